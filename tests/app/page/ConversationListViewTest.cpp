#include "app/model/AppModel.h"
#include "app/page/ConversationListModel.h"
#include "app/page/ConversationListView.h"
#include "app/page/ConversationRow.h"
#include "app/page/Sidebar.h"
#include "app/page/SparseBanner.h"

#include "app/support/AppTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace ostrel;
using std::chrono::milliseconds;

namespace {

// What the list tells screen readers, as the platform's bridge would hear it.
struct Heard {
    QAccessible::Event type;
    QObject* object;
    int child;
    QAccessible::Id id;
};
std::vector<Heard> heard;
std::vector<QString> complaints;

void hear(QAccessibleEvent& event)
{
    QAccessible::Id id = 0;
    if (QAccessibleInterface* iface = event.accessibleInterface())
        id = QAccessible::uniqueId(iface);
    heard.push_back({event.type(), event.object(), event.child(), id});
}

void listen(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && message.contains(QStringLiteral("Accessib")))
        complaints.push_back(message);
}

// A screen reader's view of the sidebar: every notice of the list and every complaint of Qt's
// accessibility kept.
class ConversationListViewTest : public test::ReadyModelTest {
protected:
    void SetUp() override
    {
        test::ReadyModelTest::SetUp();
        previousMessages_ = qInstallMessageHandler(listen);
        heard.clear();
        complaints.clear();
    }

    void TearDown() override
    {
        qInstallMessageHandler(previousMessages_);
    }

    // The label the row painter gives the conversation hit at `at` of the sidebar's rows.
    static QString label(Sidebar& sidebar, size_t at)
    {
        const ConversationSearch::Hit& hit = sidebar.rows()->hits().at(at);
        return QString::fromStdString(sidebar.rowPainter().accessibleLabel(hit.conversation, hit.snippetQuery));
    }

    // Every child of the list is a conversation row read as its label, where the list says it is.
    static void expectRowsAsListed(Sidebar& sidebar, QAccessibleInterface* list)
    {
        const int count = static_cast<int>(sidebar.rows()->hits().size());
        ASSERT_EQ(list->childCount(), count) << "one child per conversation, the card's row aside";
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* row = list->child(i);
            ASSERT_NE(row, nullptr) << "row " << i;
            EXPECT_EQ(row->role(), QAccessible::ListItem) << "row " << i;
            EXPECT_EQ(row->text(QAccessible::Name), label(sidebar, static_cast<size_t>(i))) << "row " << i;
            EXPECT_EQ(list->indexOfChild(row), i);
            EXPECT_EQ(row->parent(), list);
        }
        EXPECT_EQ(list->child(count), nullptr);
        EXPECT_EQ(list->child(count + 5), nullptr);
    }

    // The sidebar on screen, its list's notices to screen readers heard by the test.
    static void showHeard(Sidebar& sidebar)
    {
        static_cast<ConversationListView*>(sidebar.list())->setNotify(hear);
        sidebar.resize(300, 600);
        sidebar.show();
    }

    // The sidebar on screen as the active window, its list's notices heard by the test.
    static bool showActive(Sidebar& sidebar)
    {
        showHeard(sidebar);
        QApplication::setActiveWindow(&sidebar);
        return QTest::qWaitForWindowActive(&sidebar, 60000);
    }

    // The conversation of the list's row `at` open, and the keyboard in the list.
    bool standInList(Sidebar& sidebar, size_t at)
    {
        model->select(sidebar.rows()->hits().at(at).id);
        home.settle();
        sidebar.list()->setFocus();
        return sidebar.list()->hasFocus();
    }

private:
    QtMessageHandler previousMessages_ = nullptr;
};

}  // namespace

TEST_F(ConversationListViewTest, TheListCountsItsConversationsAndTheCardIsTheSidebarsOwnChild)
{
    model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::staleNewest));
    ASSERT_TRUE(model->showSparseBanner());
    Sidebar sidebar(*model);
    showHeard(sidebar);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar, 60000));
    ASSERT_NE(sidebar.banner(), nullptr);

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Conversations"));
    expectRowsAsListed(sidebar, list);

    // The card is the sidebar's child, just before the list, and says so from both ends.
    QAccessibleInterface* side = QAccessible::queryAccessibleInterface(&sidebar);
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(sidebar.banner());
    const int place = side->indexOfChild(card);
    ASSERT_GE(place, 0);
    EXPECT_EQ(side->child(place), card);
    EXPECT_EQ(card->parent(), side);
    EXPECT_EQ(card->role(), QAccessible::Grouping);
    EXPECT_EQ(card->text(QAccessible::Name), QStringLiteral("Only seeing old messages?"));
    EXPECT_EQ(side->child(place + 1), list);
    for (int i = 0; i < side->childCount(); ++i)
        EXPECT_EQ(side->indexOfChild(side->child(i)), i) << "the sidebar's child " << i;
    EXPECT_TRUE(complaints.empty()) << complaints.front().toStdString();

    // The card scrolls with the rows it lies over.
    QListView* view = sidebar.list();
    const QRect over = view->visualRect(sidebar.rows()->index(0)).adjusted(8, 6, -8, -6);
    EXPECT_EQ(sidebar.banner()->geometry(), over);
    view->verticalScrollBar()->setValue(40);
    QCoreApplication::processEvents();
    ASSERT_EQ(view->verticalScrollBar()->value(), 40) << "the list should be long enough to scroll";
    EXPECT_EQ(sidebar.banner()->geometry(), over.translated(0, -40));

    // Gone with the card: the list is unchanged, the sidebar has one child less.
    const int before = side->childCount();
    model->dismissSparseBanner();
    EXPECT_EQ(side->childCount(), before - 1);
    expectRowsAsListed(sidebar, list);
}

TEST_F(ConversationListViewTest, ARowAReaderHoldsStaysWithItsConversationThroughEveryFilter)
{
    model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::staleNewest));
    Sidebar sidebar(*model);
    showHeard(sidebar);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar, 60000));
    home.advance(milliseconds(0));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list());
    const int all = list->childCount();
    ASSERT_GT(all, 4);
    const QPointer<SparseBanner> card = sidebar.banner();
    ASSERT_FALSE(card.isNull());
    const QAccessible::Id cardId = QAccessible::uniqueId(QAccessible::queryAccessibleInterface(card));

    // A reader has met every row; then the user types, and clears the field again.
    struct Step {
        const char* search;
        bool narrower;
    };
    for (const Step step : {Step{"dinner", true}, Step{"", false}, Step{"zzqxv", true}, Step{"dinner", true},
                            Step{"dinn", true}, Step{"", false}}) {
        SCOPED_TRACE(step.search);
        struct Held {
            QAccessible::Id id;
            std::string conversation;
        };
        std::vector<Held> held;
        for (int i = 0; i < list->childCount(); ++i)
            held.push_back({QAccessible::uniqueId(list->child(i)), sidebar.rows()->hits()[static_cast<size_t>(i)].id});
        heard.clear();
        sidebar.searchField()->setText(QString::fromLatin1(step.search));
        home.advance(milliseconds(180), milliseconds(180));
        ASSERT_EQ(list->childCount() < all, step.narrower);
        expectRowsAsListed(sidebar, list);
        // The card the reader may be on stays through the rebuild, on screen over the first row.
        ASSERT_FALSE(card.isNull()) << "the card was rebuilt with the rows";
        EXPECT_EQ(sidebar.banner(), card.data());
        EXPECT_EQ(QAccessible::accessibleInterface(cardId), QAccessible::queryAccessibleInterface(card));
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(card->geometry().intersects(sidebar.list()->visualRect(sidebar.rows()->index(0))));

        // A held row whose conversation is still listed is still there, answering for it where
        // the list has it now; one whose conversation left is gone, its going told while it
        // could still say where it was.
        const auto& hits = sidebar.rows()->hits();
        for (const Held& row : held) {
            const auto listed = std::find_if(hits.begin(), hits.end(),
                                             [&row](const auto& hit) { return hit.id == row.conversation; });
            QAccessibleInterface* iface = QAccessible::accessibleInterface(row.id);
            if (listed == hits.end()) {
                EXPECT_EQ(iface, nullptr) << "a row outlived its conversation in the list";
                const bool told = std::any_of(heard.begin(), heard.end(), [&row](const Heard& said) {
                    return said.type == QAccessible::ObjectDestroyed && said.id == row.id;
                });
                EXPECT_TRUE(told) << "a row left the list untold";
                continue;
            }
            ASSERT_NE(iface, nullptr) << "a row whose conversation stays listed went away under the reader";
            const int at = static_cast<int>(listed - hits.begin());
            EXPECT_EQ(list->indexOfChild(iface), at);
            EXPECT_EQ(list->child(at), iface);
            EXPECT_EQ(iface->text(QAccessible::Name), label(sidebar, static_cast<size_t>(at)));
        }
    }
    EXPECT_TRUE(complaints.empty()) << complaints.front().toStdString();
}

TEST_F(ConversationListViewTest, NoticesNumberTheConversationsAndFocusFollowsTheKeyboard)
{
    model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::staleNewest));
    Sidebar sidebar(*model);
    ASSERT_TRUE(showActive(sidebar));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list());
    const auto hits = sidebar.rows()->hits();
    ASSERT_GT(hits.size(), 6u);

    const auto rowNotices = [&](QAccessible::Event type) {
        std::vector<int> children;
        for (const Heard& said : heard)
            if (said.type == type && said.object == sidebar.list())
                children.push_back(said.child);
        return children;
    };

    // While the user types in the search field, the open row changes without the keyboard's
    // focus going to the list.
    sidebar.searchField()->setFocus();
    ASSERT_TRUE(sidebar.searchField()->hasFocus());
    heard.clear();
    model->select(hits[3].id);
    home.settle();
    EXPECT_EQ(rowNotices(QAccessible::SelectionAdd), std::vector<int>{3}) << "the conversation's place, the card aside";
    EXPECT_TRUE(rowNotices(QAccessible::Focus).empty()) << "focus stays in the search field";

    // In the list, the keyboard's row is the focus, numbered as the list numbers it.
    sidebar.list()->setFocus();
    ASSERT_TRUE(sidebar.list()->hasFocus());
    heard.clear();
    QTest::keyClick(sidebar.list(), Qt::Key_Down);
    home.settle();
    ASSERT_EQ(model->selectedID(), hits[4].id);
    EXPECT_EQ(rowNotices(QAccessible::Focus), std::vector<int>{4});
    QAccessibleInterface* focused = list->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), label(sidebar, 4));
    EXPECT_TRUE(focused->state().focused && focused->state().selected);
    EXPECT_FALSE(list->child(3)->state().selected);

    // Pressing a row through the reader picks it as a click does.
    QAccessibleInterface* sixth = list->child(6);
    ASSERT_NE(sixth->actionInterface(), nullptr);
    sixth->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    home.settle();
    EXPECT_EQ(model->selectedID(), hits[6].id);
    EXPECT_TRUE(complaints.empty()) << complaints.front().toStdString();
}

// The keyboard walks the conversations, the card's row above them aside: Home lands on the
// first as End on the last, and each row reached is told as the focus before its
// conversation opens (opening a large page sends readers a burst of notices).
TEST_F(ConversationListViewTest, KeysReachEveryConversationAndItsRowIsToldBeforeItOpens)
{
    model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::staleNewest));
    ASSERT_TRUE(model->showSparseBanner());
    Sidebar sidebar(*model);
    ASSERT_TRUE(showActive(sidebar));
    const auto hits = sidebar.rows()->hits();
    ASSERT_GT(hits.size(), 6u);
    const int last = static_cast<int>(hits.size()) - 1;
    ASSERT_TRUE(standInList(sidebar, 3));

    // Where the notices stood when the model's selection changed.
    size_t heardAtOpen = 0;
    QObject::connect(model.get(), &AppModel::selectedIDChanged, &sidebar, [&] { heardAtOpen = heard.size(); });

    struct Case {
        Qt::Key key;
        int row;  // the conversation the key reaches
    };
    const Case cases[] = {{Qt::Key_End, last}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0}, {Qt::Key_PageUp, 0},
                          {Qt::Key_Down, 1},   {Qt::Key_End, last}, {Qt::Key_Home, 0}};
    std::string before = hits[3].id;
    for (const Case& each : cases) {
        SCOPED_TRACE(QKeySequence(each.key).toString().toStdString());
        heard.clear();
        heardAtOpen = 0;
        QTest::keyClick(sidebar.list(), each.key);
        home.settle();
        EXPECT_EQ(model->selectedID(), hits[static_cast<size_t>(each.row)].id);
        EXPECT_EQ(sidebar.list()->currentIndex(), sidebar.rows()->index(sidebar.rows()->rowOf(hits[static_cast<size_t>(each.row)].id)));
        if (hits[static_cast<size_t>(each.row)].id == before) {
            EXPECT_EQ(heardAtOpen, 0u) << "the open conversation is not opened again";
            continue;
        }
        before = hits[static_cast<size_t>(each.row)].id;
        const auto told = std::find_if(heard.begin(), heard.end(), [&](const Heard& said) {
            return said.type == QAccessible::Focus && said.object == sidebar.list() && said.child == each.row;
        });
        ASSERT_NE(told, heard.end()) << "the row reached is the focus";
        EXPECT_GT(heardAtOpen, static_cast<size_t>(told - heard.begin())) << "told before the conversation opens";
    }
    EXPECT_TRUE(complaints.empty()) << complaints.front().toStdString();
}

// While a screen reader listens, the keys walk the list at a user's pace and each row reached
// is told as the focus at once, but nothing opens while the keys keep coming: opening a page
// keeps the application from answering the reader about the next row. The row the walk stops
// on opens once the list has rested; a press of a row opens it at once.
TEST_F(ConversationListViewTest, WithAReaderListeningTheRowTheKeysStopOnOpensOnceTheListRests)
{
    Sidebar sidebar(*model);
    sidebar.setReaderListening([] { return true; });
    ASSERT_TRUE(showActive(sidebar));
    const auto hits = sidebar.rows()->hits();
    ASSERT_GT(hits.size(), 7u);
    ASSERT_TRUE(standInList(sidebar, 3));
    std::vector<std::string> opened;
    QObject::connect(model.get(), &AppModel::selectedIDChanged, &sidebar,
                     [&] { opened.push_back(model->selectedID().value_or("")); });

    heard.clear();
    std::vector<int> focused;
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(sidebar.list(), Qt::Key_Down);
        home.settle();
        home.scheduler.advance(Sidebar::readerRest / 2);
        home.settle();
    }
    for (const Heard& said : heard)
        if (said.type == QAccessible::Focus && said.object == sidebar.list())
            focused.push_back(said.child);
    EXPECT_EQ(focused, (std::vector<int>{4, 5, 6})) << "each row reached is told as the focus";
    EXPECT_TRUE(opened.empty()) << "nothing opens while the keys keep coming";

    home.scheduler.advance(Sidebar::readerRest);
    home.settle();
    EXPECT_EQ(opened, std::vector<std::string>{hits[6].id}) << "the row the walk stopped on opens";

    opened.clear();
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(sidebar.list())->child(1);
    ASSERT_NE(second, nullptr);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    home.settle();
    EXPECT_EQ(opened, std::vector<std::string>{hits[1].id}) << "a press opens at once";
    EXPECT_TRUE(complaints.empty()) << complaints.front().toStdString();
}

// A command given before the row the keys reached has opened is for that row: it opens at once
// and the command acts on its payload (never on the page it replaces); the keyboard leaving
// the list (Tab into the page) opens it too, and another window taking the keyboard does not.
TEST_F(ConversationListViewTest, WithAReaderListeningACommandOrTabBeforeTheListRestsOpensTheRowReached)
{
    Sidebar sidebar(*model);
    sidebar.setReaderListening([] { return true; });
    ASSERT_TRUE(showActive(sidebar));
    const auto hits = sidebar.rows()->hits();
    ASSERT_GT(hits.size(), 5u);
    ASSERT_TRUE(standInList(sidebar, 3));
    model->select(hits[4].id);
    home.settle();
    const std::string reached = model->payloadText();
    model->select(hits[3].id);
    home.settle();
    ASSERT_NE(model->payloadText(), reached);

    home.clipboard = MemoryClipboard();
    sidebar.list()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(sidebar.list(), Qt::Key_Down);
    home.settle();
    ASSERT_EQ(model->selectedID(), hits[3].id) << "the list has not rested";
    model->perform(PendingExport::copy(), false);
    home.settle();
    EXPECT_EQ(model->selectedID(), hits[4].id);
    EXPECT_TRUE(home.clipboard.readText() == reached) << "the payload of the row reached is copied";
    heard.clear();
    home.scheduler.advance(Sidebar::readerRest);
    home.settle();
    EXPECT_EQ(model->selectedID(), hits[4].id) << "nothing more opens once the list rests";

    struct Case {
        const char* name;
        Qt::FocusReason reason;
        bool opens;
    };
    const Case cases[] = {{"Tab", Qt::TabFocusReason, true},
                          {"a click", Qt::MouseFocusReason, true},
                          {"another window", Qt::ActiveWindowFocusReason, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->select(hits[3].id);
        home.settle();
        sidebar.list()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(standInList(sidebar, 3));
        QTest::keyClick(sidebar.list(), Qt::Key_Down);
        home.settle();
        ASSERT_EQ(model->selectedID(), hits[3].id);
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(sidebar.list(), &out);
        home.settle();
        EXPECT_EQ(model->selectedID(), c.opens ? hits[4].id : hits[3].id);
        home.scheduler.advance(Sidebar::readerRest);
        home.settle();
        EXPECT_EQ(model->selectedID(), hits[4].id) << "the row reached opens once the list rests, if not before";
    }
    EXPECT_TRUE(complaints.empty()) << complaints.front().toStdString();
}

// A key that moves the list tells screen readers of the row it reaches, first as the focus,
// which a reader speaks, and then as the selected row; the row it left says nothing more
// (that the list's one selection moved is told by the row that has it now). While a reader
// listens, a walk's keys tell only the focus and the row the walk rests on tells its selection
// as it opens: a reader behind by a few notices skips a focus that a later one overtakes, so
// each key sends no more than the reader speaks. A walk back to the open row tells no
// selection, and a row that loses the selection with no row gaining it still says so.
TEST_F(ConversationListViewTest, AKeyTellsTheRowItReachesAsTheFocusAndItsSelectionOnceAndNothingOfTheRowItLeft)
{
    model->setListCompleteness(Completeness::sparse(Completeness::SparseReason::staleNewest));
    Sidebar sidebar(*model);
    bool listening = false;
    sidebar.setReaderListening([&listening] { return listening; });
    ASSERT_TRUE(showActive(sidebar));
    const auto hits = sidebar.rows()->hits();
    ASSERT_GT(hits.size(), 6u);
    const int last = static_cast<int>(hits.size()) - 1;
    ASSERT_TRUE(standInList(sidebar, 3));

    using Notices = std::vector<std::pair<QAccessible::Event, int>>;
    const auto listNotices = [&] {
        Notices told;
        for (const Heard& said : heard)
            if (said.object == sidebar.list())
                told.emplace_back(said.type, said.child);
        return told;
    };
    const auto press = [&](Qt::Key key) {
        heard.clear();
        QTest::keyClick(sidebar.list(), key);
        home.settle();
        return listNotices();
    };
    struct Case {
        Qt::Key key;
        int row;  // the conversation the key reaches
    };
    // From the open row and back to it.
    const Case walk[] = {{Qt::Key_Down, 4}, {Qt::Key_Up, 3},   {Qt::Key_End, last}, {Qt::Key_Up, last - 1},
                         {Qt::Key_Home, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2},   {Qt::Key_Down, 3}};
    for (const Case& each : walk) {
        SCOPED_TRACE(QKeySequence(each.key).toString().toStdString());
        EXPECT_EQ(press(each.key), (Notices{{QAccessible::Focus, each.row}, {QAccessible::SelectionAdd, each.row}}));
    }

    // A second key before the first one's row opens, back on the open row: the row says so.
    heard.clear();
    QTest::keyClick(sidebar.list(), Qt::Key_Down);
    QTest::keyClick(sidebar.list(), Qt::Key_Up);
    home.settle();
    EXPECT_EQ(listNotices(), (Notices{{QAccessible::Focus, 4},
                                      {QAccessible::SelectionAdd, 4},
                                      {QAccessible::Focus, 3},
                                      {QAccessible::SelectionAdd, 3}}));

    listening = true;
    ASSERT_EQ(model->selectedID(), hits[3].id);
    for (const Case& each : walk) {
        SCOPED_TRACE(QKeySequence(each.key).toString().toStdString() + " heard");
        EXPECT_EQ(press(each.key), (Notices{{QAccessible::Focus, each.row}}));
    }
    heard.clear();
    home.scheduler.advance(Sidebar::readerRest);
    home.settle();
    EXPECT_EQ(model->selectedID(), hits[3].id) << "the walk rested on the open row";
    EXPECT_EQ(listNotices(), Notices{}) << "the walk came back to the open row: its selection did not change";

    EXPECT_EQ(press(Qt::Key_Down), (Notices{{QAccessible::Focus, 4}}));
    EXPECT_EQ(press(Qt::Key_Down), (Notices{{QAccessible::Focus, 5}}));
    heard.clear();
    home.scheduler.advance(Sidebar::readerRest);
    home.settle();
    EXPECT_EQ(model->selectedID(), hits[5].id);
    EXPECT_EQ(listNotices(), (Notices{{QAccessible::SelectionAdd, 5}})) << "the row the walk rests on, once, as it opens";

    // The list's selection cleared: the row that had it says it has it no more.
    const QModelIndex selected = sidebar.list()->currentIndex();
    heard.clear();
    sidebar.list()->selectionModel()->select(selected, QItemSelectionModel::Deselect);
    const Notices told = listNotices();
    EXPECT_NE(std::find(told.begin(), told.end(), std::make_pair(QAccessible::SelectionRemove, 5)), told.end());
    EXPECT_TRUE(complaints.empty()) << complaints.front().toStdString();
}

// The list taking the keyboard says the row it stands on, after its own notice: Tab from the
// search field, the keyboard coming back to it (a sheet closing), and Down in the search field,
// which reaches the first row as the list's own Down does, the row opening once the list rests
// while a reader listens.
TEST_F(ConversationListViewTest, TakingTheKeyboardTheListTellsTheRowItStandsOn)
{
    Sidebar sidebar(*model);
    sidebar.setReaderListening([] { return true; });
    ASSERT_TRUE(showActive(sidebar));
    const auto hits = sidebar.rows()->hits();
    ASSERT_GT(hits.size(), 5u);
    model->select(hits[3].id);
    home.settle();
    std::vector<std::string> opened;
    QObject::connect(model.get(), &AppModel::selectedIDChanged, &sidebar,
                     [&] { opened.push_back(model->selectedID().value_or("")); });
    const auto focusNotices = [&] {
        std::vector<int> told;
        for (const Heard& said : heard)
            if (said.type == QAccessible::Focus && said.object == sidebar.list() && said.child >= 0)
                told.push_back(said.child);
        return told;
    };

    const Qt::FocusReason reasons[] = {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::OtherFocusReason,
                                       Qt::ActiveWindowFocusReason};
    for (Qt::FocusReason reason : reasons) {
        SCOPED_TRACE(static_cast<int>(reason));
        sidebar.searchField()->setFocus();
        ASSERT_TRUE(sidebar.searchField()->hasFocus());
        heard.clear();
        sidebar.list()->setFocus(reason);
        ASSERT_TRUE(sidebar.list()->hasFocus());
        home.settle();
        EXPECT_EQ(focusNotices(), std::vector<int>{3}) << "the open row, once";
    }

    sidebar.searchField()->setFocus();
    heard.clear();
    QTest::keyClick(sidebar.searchField(), Qt::Key_Down);
    home.settle();
    EXPECT_TRUE(sidebar.list()->hasFocus());
    EXPECT_EQ(focusNotices(), std::vector<int>{0}) << "the first row, once";
    EXPECT_TRUE(opened.empty()) << "nothing opens before the list rests";
    home.scheduler.advance(Sidebar::readerRest);
    home.settle();
    EXPECT_EQ(opened, std::vector<std::string>{hits[0].id});

    // Down again in the field, on the first row already current: it is told all the same.
    sidebar.searchField()->setFocus();
    heard.clear();
    QTest::keyClick(sidebar.searchField(), Qt::Key_Down);
    home.settle();
    EXPECT_EQ(focusNotices(), std::vector<int>{0});
    EXPECT_TRUE(complaints.empty()) << complaints.front().toStdString();
}
