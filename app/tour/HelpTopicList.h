#pragma once

// The Help window's list of topics. Its current row is where a screen reader's focus goes only
// while the list itself has the keyboard: rows chosen for a search the user types stay out of
// the reader's way, so the reader stays in the search field.

#include <QAccessible>
#include <QListWidget>

#include <functional>

namespace ostrel {

class HelpTopicList : public QListWidget {
    Q_OBJECT
public:
    explicit HelpTopicList(QWidget* parent = nullptr);

    // Where the list's notices to screen readers go: Qt's accessibility unless replaced.
    void setNotify(std::function<void(QAccessibleEvent&)> notify) { notify_ = std::move(notify); }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // Taking the keyboard, the list says the row it is on: the next Down is the row after.
    void focusInEvent(QFocusEvent* event) override;

private:
    void notifyCurrent();

    std::function<void(QAccessibleEvent&)> notify_;
};

}  // namespace ostrel
