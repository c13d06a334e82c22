#include "app/shell/ShellFixture.h"

#include "app/page/ConversationListModel.h"
#include "app/page/FindBar.h"
#include "app/page/FindSession.h"
#include "app/page/Sidebar.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuCommands.h"
#include "app/tour/TourController.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;

namespace {

using C = MenuCommand;

class HeldRowCommandsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // A returning user: no tour offered over the page.
        home.settings.setString(TourStore::seenKey, "1");
        makeApp().launch();
        processEvents();
        window = app->mainWindow();
        ASSERT_NE(window, nullptr);
        sidebar = window->findChild<Sidebar*>();
        ASSERT_NE(sidebar, nullptr);
        ASSERT_GE(model->conversations().size(), 3u);
        ASSERT_TRUE(model->selectedID());
    }

    // The conversation listed after the open one.
    std::string next() const
    {
        const auto& list = model->conversations();
        for (size_t at = 0; at + 1 < list.size(); ++at)
            if (list[at].id == model->selectedID())
                return list[at + 1].id;
        return list.front().id;
    }

    MainWindow* window = nullptr;
    Sidebar* sidebar = nullptr;
};

// A command of the menus given while the row the keys reached waits to open is for that row:
// it opens, and the command runs once its page is there, on its payload.
TEST_F(HeldRowCommandsTest, ACommandForTheOpenConversationRunsOnTheRowReached)
{
    const std::string before = model->payloadText();
    const std::string reached = next();
    home.clipboard = MemoryClipboard();
    model->holdSelection({reached, std::nullopt, true});
    app->menuCommands().run(C::copyOrSave);
    EXPECT_EQ(home.clipboard.writes, 0) << "nothing from the page the row replaces";
    processEvents();
    // Flagged items in the row reached: the warning asks first, for that conversation.
    if (const std::optional<PendingExport> warned = model->pendingExport())
        model->perform(*warned, true);
    processEvents();
    EXPECT_EQ(model->selectedID(), reached);
    ASSERT_NE(model->payloadText(), before);
    EXPECT_TRUE(home.clipboard.readText() == model->payloadText()) << "the row reached is copied";
}

// Keys quicker than the page (Down, then Copy, then Find, a few milliseconds apart): each
// runs, in the order given, on the row reached.
TEST_F(HeldRowCommandsTest, CommandsQuickerThanThePageAllActOnTheRowReached)
{
    // Rows with nothing flagged: a copy there asks nothing first.
    std::vector<std::string> plain;
    for (const Conversation& conversation : model->conversations()) {
        model->select(conversation.id);
        processEvents();
        if (model->detectedSecrets().empty() && !model->payloadText().empty())
            plain.push_back(conversation.id);
        if (plain.size() == 2)
            break;
    }
    ASSERT_EQ(plain.size(), 2u) << "two conversations with nothing flagged";
    model->select(plain[1]);
    processEvents();
    const std::string reachedPayload = model->payloadText();
    model->select(plain[0]);
    processEvents();
    auto* find = window->findChild<FindSession*>();
    if (find != nullptr)
        find->setIsOpen(false);
    home.clipboard = MemoryClipboard();

    model->holdSelection({plain[1], std::nullopt, true});
    app->menuCommands().run(C::copyOrSave);
    app->menuCommands().run(C::find);
    processEvents();
    EXPECT_EQ(model->selectedID(), plain[1]);
    EXPECT_TRUE(home.clipboard.readText() == reachedPayload) << "the row reached is copied";
    find = window->findChild<FindSession*>();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isOpen()) << "Find opens on the row reached";
}

// Trim to Fit's keys right after Down, from a conversation that fits to one that does not:
// the row reached is trimmed once its page is there.
TEST_F(HeldRowCommandsTest, TrimToFitsKeysRightAfterDownTrimTheRowReached)
{
    // The smallest conversation and the largest, and a plan between the two.
    std::optional<std::pair<std::string, int64_t>> smallest;
    std::optional<std::pair<std::string, int64_t>> largest;
    for (const Conversation& conversation : model->conversations()) {
        model->select(conversation.id);
        processEvents();
        if (!model->meter() || !model->timeline())
            continue;
        const int64_t tokens = model->meter()->tokens;
        if (!smallest || tokens < smallest->second)
            smallest = {conversation.id, tokens};
        if (!largest || tokens > largest->second)
            largest = {conversation.id, tokens};
    }
    ASSERT_TRUE(smallest && largest && smallest->second * 4 < largest->second);
    model->setPlan(PlanTier{"Between", (smallest->second + largest->second) / 2});
    model->select(smallest->first);
    processEvents();
    ASSERT_TRUE(model->meter()->fitsPaste()) << "the row the keys leave fits";
    ASSERT_NE(model->preset(), DatePreset::custom);

    model->holdSelection({largest->first, std::nullopt, true});
    window->activateWindow();
    QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    processEvents();
    home.settle();
    processEvents();
    EXPECT_EQ(model->selectedID(), largest->first);
    EXPECT_EQ(model->preset(), DatePreset::custom) << "the row reached is trimmed";
    ASSERT_TRUE(model->meter());
    EXPECT_FALSE(model->trimInFlight());
}

// An item the open conversation has no use for (Redact All with nothing flagged) is offered
// while the row the keys reached waits to open: its key is for that row, whose page decides.
TEST_F(HeldRowCommandsTest, AnItemOffWhereTheKeysLeftIsOnForTheRowReached)
{
    // The conversations with and without flagged items, as their pages show them.
    std::optional<std::string> plain;
    std::optional<std::string> flagged;
    for (const Conversation& conversation : model->conversations()) {
        model->select(conversation.id);
        processEvents();
        const bool has = !model->detectedSecrets().empty();
        (has ? flagged : plain) = (has ? flagged : plain).value_or(conversation.id);
        if (plain && flagged)
            break;
    }
    ASSERT_TRUE(plain && flagged) << "a conversation with flagged items and one without";
    model->select(*plain);
    processEvents();
    QAction* redactAll = app->menuCommands().action(C::redactAllFlagged);
    ASSERT_FALSE(redactAll->isEnabled()) << "nothing flagged where the keys are";
    model->holdSelection({*flagged, std::nullopt, true});
    processEvents();
    ASSERT_TRUE(redactAll->isEnabled()) << "its key reaches the row the keys rest on";
    redactAll->trigger();
    processEvents();
    EXPECT_EQ(model->selectedID(), flagged);
    EXPECT_FALSE(model->redactions().isEmpty())
        << "the row reached has its flagged items redacted";
    // Given on the plain row itself, the item does nothing.
    model->select(*plain);
    processEvents();
    EXPECT_FALSE(redactAll->isEnabled());
}

// A row of a message match reached by the keys opens with Find showing the match, and the
// keyboard stays in the list the user walks; a row picked otherwise hands it to Find.
TEST_F(HeldRowCommandsTest, AMessageMatchReachedByTheKeysShowsFindAndKeepsTheKeyboardInTheList)
{
    home.advance(std::chrono::milliseconds(0));
    ASSERT_NE(model->contentIndex(), nullptr);
    sidebar->searchField()->setText(QStringLiteral("dinner"));
    home.advance(std::chrono::milliseconds(200), std::chrono::milliseconds(200));
    processEvents();
    const auto& hits = sidebar->rows()->hits();
    int match = -1;
    for (size_t at = 0; at < hits.size(); ++at)
        if (hits[at].snippetQuery && hits[at].id != model->selectedID()) {
            match = static_cast<int>(at);
            break;
        }
    ASSERT_GE(match, 0) << "a message match";
    ASSERT_GT(hits.size(), 1u);
    // The keys come to it from the row above, or from the one below the first row.
    const size_t from = match > 0 ? static_cast<size_t>(match - 1) : 1;
    const Qt::Key key = match > 0 ? Qt::Key_Down : Qt::Key_Up;

    struct Case {
        const char* name;
        bool byKeys;
    };
    for (const Case c : {Case{"the keys", true}, Case{"a click", false}}) {
        SCOPED_TRACE(c.name);
        model->select(hits[from].id);
        processEvents();
        if (auto* find = window->findChild<FindSession*>(); find != nullptr)
            find->setIsOpen(false);
        processEvents();
        sidebar->list()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(sidebar->list()->hasFocus());
        if (c.byKeys)
            QTest::keyClick(sidebar->list(), key);
        else
            sidebar->list()->setCurrentIndex(sidebar->rows()->index(sidebar->rows()->rowOf(hits[static_cast<size_t>(match)].id)));
        processEvents();
        home.advance(std::chrono::duration_cast<std::chrono::milliseconds>(Sidebar::readerRest));
        processEvents();
        ASSERT_EQ(model->selectedID(), hits[static_cast<size_t>(match)].id);
        FindBar* bar = window->findChild<FindBar*>();
        ASSERT_NE(bar, nullptr) << "Find shows the match";
        EXPECT_EQ(window->findChild<FindSession*>()->query(), "dinner");
        QWidget* focus = QApplication::focusWidget();
        if (c.byKeys)
            EXPECT_EQ(focus, sidebar->list()) << (focus ? focus->objectName().toStdString() : "none");
        else
            EXPECT_TRUE(focus != nullptr && bar->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "none");
    }
}

}  // namespace
