#pragma once

// The Help menu's search field: typing lists up to five matching help articles under it,
// then "Show All Help Topics", which opens the Help window on that search. Choosing an
// article opens the window on it.

#include "app/tourcore/HelpTopic.h"

#include <QStringList>
#include <QWidgetAction>

class QLineEdit;
class QMenu;

namespace ostrel {

class HelpMenuSearch : public QWidgetAction {
    Q_OBJECT
public:
    static constexpr int resultLimit = 5;

    explicit HelpMenuSearch(QMenu* menu);
    ~HelpMenuSearch() override;

    // The topics' names of the first `limit` articles that match `search`, in result order.
    static QStringList searchForItems(const QString& search, int limit);
    // The article's title for a topic's name; nothing for any other item.
    static QStringList localizedTitles(const QString& item);
    // Opens the Help window on a topic's name; any other item does nothing.
    static void performAction(const QString& item);
    // Opens the Help window on the search and its first result.
    static void showAllHelpTopics(const QString& search);

    // The result items now listed in the menu, after the search field.
    QList<QAction*> resultActions() const { return results_; }
    QAction* showAllAction() const { return showAll_; }
    QLineEdit* field() const { return field_; }

protected:
    QWidget* createWidget(QWidget* parent) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const QString& search);
    // Gives the field the keyboard while the menu is up, its item the menu's current one.
    void takeKeyboard();

    QMenu* menu_;
    QLineEdit* field_ = nullptr;
    QList<QAction*> results_;
    QAction* showAll_ = nullptr;
    QString search_;
    bool forwarding_ = false;
};

}  // namespace ostrel
