#pragma once

// The Help window's content: a sidebar with the search field, the matching articles and a
// way to the support site, and the chosen article beside it. What it shows is the help
// center's state, so every way into help shows the same.

#include "app/tour/HelpArticle.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace ostrel {

class AnnouncementLabel;
class HelpCenter;

class HelpView : public QWidget {
    Q_OBJECT
public:
    struct Support {
        QUrl url;
        // Opens the address in the browser; none: QDesktopServices.
        std::function<void(const QUrl&)> open;
    };

    HelpView(HelpCenter& center, Support support, QWidget* parent = nullptr);

    // The articles listed for the current search.
    const std::vector<HelpArticle>& results() const { return results_; }
    // The article on show, if any.
    std::optional<HelpTopic> shownTopic() const { return shown_; }
    // "No Results for “…”" while the search finds nothing, else empty.
    QString noResultsText() const;
    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }

    // The sidebar keeps the selection among the results, or takes the first result.
    void keepSelectionInResults();
    // What a screen reader hears of a search the user typed: how many topics it found.
    QString foundText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeSidebar();
    QWidget* makeSupportBlock();
    void queryChanged();
    void refreshList();
    // Lists the results anew, each row with its symbol in the list's colours.
    void fillList();
    void refreshDetail();
    // The keyboard on the article on show, which a screen reader then reads out.
    void openArticle();

    HelpCenter& center_;
    Support support_;
    std::vector<HelpArticle> results_;
    std::optional<HelpTopic> shown_;
    // The topics the list's rows stand for, in order.
    std::vector<HelpTopic> listed_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* noResults_ = nullptr;
    QStackedWidget* listStack_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QAbstractButton* supportLink_ = nullptr;
    AnnouncementLabel* announcer_ = nullptr;
    bool filling_ = false;
};

}  // namespace ostrel
