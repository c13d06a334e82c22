#pragma once

// The sidebar's list of conversations as screen readers meet it: a list named "Conversations"
// whose children are its conversation rows and nothing else, counted, numbered and found by
// position as the list holds them at the moment of the question.

#include <QAccessibleWidget>

namespace ostrel {

class ConversationListView;

class ConversationListAccessible final : public QAccessibleWidget {
public:
    explicit ConversationListAccessible(ConversationListView* view);

    // Makes every sidebar list answer with this interface; once per process.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    ConversationListView* view() const;
};

}  // namespace ostrel
