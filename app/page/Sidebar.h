#pragma once

// The left column of a main window: the search field, the conversation list with the open
// conversation highlighted, and the footer line; a refresh button sits above the list.
// The list is the model's: picking a row opens it through the model, and a selection made
// anywhere shows here. Typing narrows the list once the user pauses; the search itself
// runs on the pool and a stale answer is dropped.

// Qt's moc needs none of these and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/page/SearchDebounce.h"
#include "app/platform/Scheduler.h"

#include "ostrelkit/conversations/ConversationSearch.h"
#endif

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;

namespace ostrel {

class AppModel;
class ConversationListModel;
class ConversationListView;
class ConversationRow;
class ConversationRowDelegate;
class RefreshButton;
class SidebarFooter;
class SparseBanner;

class Sidebar final : public QWidget {
    Q_OBJECT
public:
    // The vendor's guide to turning on Messages in iCloud, which the sparse-history card links to.
    static const QUrl& guideURL();

    explicit Sidebar(AppModel& model, QWidget* parent = nullptr);
    ~Sidebar() override;

    // The window's "Search Conversations" request: focus into the search field.
    void focusSearch();

    QLineEdit* searchField() const { return search_; }
    QListView* list() const;
    ConversationListModel* rows() const { return rows_; }
    ConversationRow& rowPainter() const { return *row_; }
    RefreshButton* refreshButton() const { return refresh_; }
    SparseBanner* banner() const;
    // The query the list follows (the search text after the pause).
    const std::string& query() const { return debounce_.query(); }
    // The empty-results text over the list, while it shows.
    std::optional<QString> placeholder() const;

    // While a screen reader listens, a row the keyboard reaches opens once the list has rested
    // this long: opening a conversation keeps the application busy for a moment, and a reader
    // that asks about the next row meanwhile gets no answer in time and drops it. Walking the
    // list at a key a second, each row is read and only the one the user stops on opens.
    static constexpr Scheduler::Duration readerRest = std::chrono::milliseconds(1500);
    // Whether a screen reader listens now (by default, whether a client of the accessibility
    // bus follows state changes, as Orca does).
    void setReaderListening(std::function<bool()> listening) { readerListening_ = std::move(listening); }
    // Where what a search found is said (by default, the window's announcement label).
    void setAnnounce(std::function<void(const QString&)> announce) { announce_ = std::move(announce); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void runSearch();
    void showHits(std::vector<ConversationSearch::Hit> hits, const std::string& query);
    // Selects the open conversation's row; `reveal` scrolls the list to it.
    void followSelection(bool reveal = true);
    void picked();
    // The keyboard left the list for `reason`: a row it reached and that waits opens now.
    void leftList(Qt::FocusReason reason);
    void followBanner();
    void updatePlaceholder();
    // Says how many conversations the search found, when that is news.
    void speakCount(const std::string& query);
    void layoutBanner();
    void windowFocused(QWindow* window);
    // Puts the keyboard in the list when nothing in the main window has it.
    void claimFocus();
    bool readerListens() const { return readerListening_ && readerListening_(); }

    AppModel& model_;
    std::unique_ptr<ConversationRow> row_;
    SearchDebounce debounce_;
    QLineEdit* search_;
    RefreshButton* refresh_;
    ConversationListView* list_;
    ConversationListModel* rows_;
    ConversationRowDelegate* delegate_;
    QPointer<SparseBanner> banner_;
    QLabel* placeholder_;
    SidebarFooter* footer_;
    std::shared_ptr<const std::vector<Conversation>> conversations_;
    int searchGeneration_ = 0;
    int pickGeneration_ = 0;  // the last row picked, which alone opens
    std::function<bool()> readerListening_;
    Scheduler::Handle restingOpen_;  // the opening of the row the keyboard reached, waiting for the list to rest
    std::optional<std::string> shownQuery_;  // the query of the rows on screen
    std::function<void(const QString&)> announce_;
    std::optional<int> spokenCount_;  // the count last said of the search under way
    bool following_ = false;
};

}  // namespace ostrel
