/*
 * Checks how a menu's titles, enabled flags, check marks and key flags follow from a plain
 * MenuInputs value. Cases start from openConversation() or from default inputs, change a few
 * fields and hand the result to MenuState::of, so no window or model is built. The larger tests
 * are tables: a row carries a change to apply and the outcome expected, and its name goes into the
 * failure message because the rows share one assertion. Inputs are made afresh for each row, so a
 * change such as emptying the window cannot leak into the next one.
 */
#include "app/shell/MenuState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using C = MenuCommand;
using Kind = ModelPhase::Kind;

// A ready application with an open conversation in a focused main window that offers
// every entry point.
MenuInputs openConversation()
{
    // Fields not set here keep their defaults, and the tables lean on that: the unchanged row
    // expects redactSelection, unredact and checkForUpdates to be disabled. Setting one more field
    // here can shift the meaning of many rows at once.
    MenuInputs in;
    in.phase = Kind::ready;
    in.hasRecords = true;
    in.targetName = "ChatGPT";
    in.onboardingComplete = true;
    in.quickCopyAvailable = true;
    in.whatsNewAvailable = true;
    in.window = MenuInputs::Window{.canFind = true,
                                   .find = true,
                                   .searchConversations = true,
                                   .findNext = true,
                                   .findPrevious = true,
                                   .useSelectionForFind = true,
                                   .timelineShown = false,
                                   .toggleTimeline = true,
                                   .trimToFit = true,
                                   .review = true};
    in.sidebarShown = true;
    in.hasFlagged = true;
    return in;
}

// One case of the enabled-state table. The two lists need not cover the whole menu: a command in
// neither list is simply not checked by that row.
struct Row {
    std::string name;
    // Edits the row's own copy of openConversation() in place; an empty lambda tests the base as
    // it stands.
    std::function<void(MenuInputs&)> change;
    std::vector<C> enabled;
    std::vector<C> disabled;
};

std::string nameOf(const MenuState& state, C command)
{
    // Titles depend on the state, so a failure names the command in the words this state gives it.
    return state.title(command);
}

TEST(MenuState, EnabledStatesFollowTheInputs)
{
    // These act on the open conversation. They go off together when the phase is not ready, a
    // sheet is up or there are no records, but stay on when no main window is focused.
    const std::vector<C> outputs{C::exportFile, C::exportAs, C::copyOrSave, C::writePrompt, C::redactAllFlagged};
    // These need a focused main window rather than a ready model: they stay enabled while the
    // phase is checking and go off when the window is absent or a sheet is up.
    const std::vector<C> onWindow{C::find,     C::searchConversations, C::findNext,     C::findPrevious,
                                  C::useSelectionForFind, C::timeline, C::trimToFit, C::reviewFlagged};
    // The first list is taken by value, so outputs and onWindow stay unchanged and can be reused
    // by later rows.
    const auto join = [](std::vector<C> a, const std::vector<C>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Row> rows{
        {"an open conversation", [](MenuInputs&) {},
         join(join(outputs, onWindow), {C::exportAll, C::quickCopy, C::inspector, C::refresh, C::whatsNew, C::sidebar}),
         {C::redactSelection, C::unredact, C::checkForUpdates}},
        {"checking", [](MenuInputs& in) { in.phase = Kind::checking; }, onWindow,
         join(outputs, {C::exportAll, C::quickCopy, C::inspector, C::refresh})},
        {"no database", [](MenuInputs& in) { in.phase = Kind::noDatabase; }, {C::readingView, C::rawText, C::help},
         join(outputs, {C::exportAll, C::quickCopy, C::inspector, C::refresh})},
        {"a sheet is up",
         [](MenuInputs& in) {
             // The selection is made redactable so that the sheet alone has to disable
             // redactSelection; without it the command would be off anyway, as in the first row.
             in.sheetUp = true;
             in.selectionRedactable = true;
         },
         {C::inspector, C::refresh, C::close, C::quickCopy},
         join(join(outputs, onWindow), {C::exportAll, C::redactSelection, C::unredact})},
        {"a conversation without records", [](MenuInputs& in) { in.hasRecords = false; },
         {C::exportAll, C::refresh, C::find},
         outputs},
        {"no main window focused",
         [](MenuInputs& in) {
             // The sidebar state is an optional of its own, apart from the window, so having no
             // main window in focus takes both resets.
             in.window.reset();
             in.sidebarShown.reset();
         },
         outputs,
         join(onWindow, {C::sidebar})},
        {"a window that cannot find yet",
         [](MenuInputs& in) {
             // findNext and findPrevious keep their true flags from the base, so canFind being
             // false must be enough to disable them. find and searchConversations must stay
             // enabled in spite of it.
             in.window->canFind = false;
             in.window->useSelectionForFind = false;
             in.window->toggleTimeline = false;
             in.window->trimToFit = false;
             in.window->review = false;
         },
         {C::find, C::searchConversations},
         {C::findNext, C::findPrevious, C::useSelectionForFind, C::timeline, C::trimToFit, C::reviewFlagged}},
        {"a redactable selection with an armed mark",
         [](MenuInputs& in) {
             // With both set, the selection wins and unredact is off. The next row arms the mark
             // alone and expects the opposite pair.
             in.selectionRedactable = true;
             in.unredactArmed = true;
         },
         {C::redactSelection},
         {C::unredact}},
        {"an armed mark alone", [](MenuInputs& in) { in.unredactArmed = true; }, {C::unredact}, {C::redactSelection}},
        {"nothing flagged", [](MenuInputs& in) { in.hasFlagged = false; }, {C::reviewFlagged}, {C::redactAllFlagged}},
        {"refreshing", [](MenuInputs& in) { in.isRefreshing = true; }, {C::exportAll}, {C::refresh}},
        {"onboarding not complete", [](MenuInputs& in) { in.onboardingComplete = false; }, {C::showIntroduction},
         {C::whatsNew}},
        {"welcome replaying", [](MenuInputs& in) { in.replayWelcome = true; }, {C::showIntroduction}, {C::whatsNew}},
        {"no What's New sheet yet", [](MenuInputs& in) { in.whatsNewAvailable = false; }, {}, {C::whatsNew}},
        {"a tour step showing", [](MenuInputs& in) { in.tourStepShowing = true; }, {C::copyOrSave}, {C::writePrompt}},
        {"no Quick Copy panel yet", [](MenuInputs& in) { in.quickCopyAvailable = false; }, {}, {C::quickCopy}},
        {"an updater that can check", [](MenuInputs& in) { in.canCheckForUpdates = true; }, {C::checkForUpdates}, {}},
        // A row the keys reached waits to open: its page decides, once there.
        {"a held row where nothing can be done yet",
         [](MenuInputs& in) {
             // The fields below would normally switch these commands off, as the "nothing flagged"
             // and "cannot find yet" rows show; the held row overrides them. It does not extend to
             // redactSelection and unredact, which stay off.
             in.rowHeld = true;
             in.hasFlagged = false;
             in.window->canFind = false;
             in.window->trimToFit = false;
             in.window->review = false;
         },
         {C::redactAllFlagged, C::reviewFlagged, C::trimToFit, C::findNext, C::copyOrSave},
         {C::redactSelection, C::unredact}},
        {"a held row in a window not focused",
         [](MenuInputs& in) {
             // A held row lifts the limits only in a focused window. Here rowHeld is still true,
             // but with the window gone the same kind of commands stay disabled.
             in.rowHeld = true;
             in.hasFlagged = false;
             in.window.reset();
         },
         {},
         {C::redactAllFlagged, C::reviewFlagged, C::trimToFit}},
    };
    for (const Row& row : rows) {
        MenuInputs in = openConversation();
        row.change(in);
        const MenuState state = MenuState::of(in);
        for (C command : row.enabled)
            EXPECT_TRUE(state.enabled(command)) << row.name << ": \"" << nameOf(state, command) << "\" disabled";
        for (C command : row.disabled)
            EXPECT_FALSE(state.enabled(command)) << row.name << ": \"" << nameOf(state, command) << "\" enabled";
    }
}

TEST(MenuState, ItemsThatNeverDisable)
{
    // Nearly everything is left at its default, then the phase is made failed and a sheet put up,
    // so a command that passes here depends on neither a ready model nor a free window.
    MenuInputs nothing;
    nothing.phase = Kind::failed;
    nothing.sheetUp = true;
    const MenuState state = MenuState::of(nothing);
    for (C command : {C::about, C::support, C::settings, C::quit, C::close, C::exportJsonl, C::exportPdf, C::exportCsv,
                      C::exportXlsx, C::exportDocx, C::findMenu, C::readingView, C::rawText, C::showMain, C::help,
                      C::showIntroduction})
        EXPECT_TRUE(state.enabled(command)) << state.title(command);
}

// Quick Copy offers its key only where the key can be had from any app; every other item
// keeps its keys either way.
TEST(MenuState, QuickCopyOffersItsKeyOnlyWhereItWorksFromAnyApp)
{
    for (const bool works : {true, false}) {
        MenuInputs in = openConversation();
        in.quickCopyKeyWorks = works;
        const MenuState state = MenuState::of(in);
        EXPECT_EQ(state[C::quickCopy].keyed, works);
        EXPECT_TRUE(state.enabled(C::quickCopy)) << "the item itself stays";
        // Walks the enum by number, which relies on the commands running from 0 up to
        // menuCommandCount without gaps. A command added inside that range is then covered without
        // touching the test.
        for (std::size_t index = 0; index < menuCommandCount; ++index)
            if (static_cast<C>(index) != C::quickCopy)
                EXPECT_TRUE(state[static_cast<C>(index)].keyed) << state[static_cast<C>(index)].title;
    }
}

TEST(MenuState, TitlesNameWhatTheItemWillDo)
{
    // One title to check after one change; the same command appears in several rows to show both
    // of its wordings.
    struct TitleRow {
        std::string name;
        std::function<void(MenuInputs&)> change;
        C command;
        std::string title;
    };
    const std::vector<TitleRow> rows{
        {"fits", [](MenuInputs&) {}, C::copyOrSave, "Copy for ChatGPT"},
        {"another target", [](MenuInputs& in) { in.targetName = "Claude"; }, C::copyOrSave, "Copy for Claude"},
        {"too large", [](MenuInputs& in) { in.heroIsSave = true; }, C::copyOrSave, "Save for Upload…"},
        {"inspector hidden", [](MenuInputs&) {}, C::inspector, "Show Inspector"},
        {"inspector shown", [](MenuInputs& in) { in.showInspector = true; }, C::inspector, "Hide Inspector"},
        {"timeline collapsed", [](MenuInputs&) {}, C::timeline, "Show Timeline"},
        {"timeline expanded", [](MenuInputs& in) { in.window->timelineShown = true; }, C::timeline, "Hide Timeline"},
        {"timeline expanded under a sheet",
         [](MenuInputs& in) {
             // The timeline is expanded, yet the title must fall back to "Show Timeline", because
             // under a sheet the window's state is not used. The row after this one expects the
             // same with no window at all.
             in.window->timelineShown = true;
             in.sheetUp = true;
         },
         C::timeline, "Show Timeline"},
        {"timeline expanded, Settings in front",
         [](MenuInputs& in) { in.window.reset(); },
         C::timeline, "Show Timeline"},
        {"sidebar shown", [](MenuInputs&) {}, C::sidebar, "Hide Sidebar"},
        {"sidebar hidden", [](MenuInputs& in) { in.sidebarShown = false; }, C::sidebar, "Show Sidebar"},
        {"What's New", [](MenuInputs&) {}, C::whatsNew, "What\u2019s New in Ostrel"},
        {"Export All", [](MenuInputs&) {}, C::exportAll, "Export All Conversations\u2026"},
    };
    for (const TitleRow& row : rows) {
        MenuInputs in = openConversation();
        row.change(in);
        EXPECT_EQ(MenuState::of(in).title(row.command), row.title) << row.name;
    }
}

TEST(MenuState, ExportAsOffersFiveFormatsAndNeverPlainText)
{
    const MenuState state = MenuState::of(openConversation());
    std::vector<std::string> titles;
    for (C command : {C::exportJsonl, C::exportPdf, C::exportCsv, C::exportXlsx, C::exportDocx})
        titles.push_back(state.title(command));
    // Compared as a whole list, so a failure prints all five titles. The order is that of the
    // commands in the loop above and says nothing about their order in a menu.
    EXPECT_EQ(titles, (std::vector<std::string>{"JSON Lines (.jsonl)\u2026", "PDF\u2026", "CSV\u2026",
                                                "Excel (.xlsx)\u2026", "Word (.docx)\u2026"}));
}

TEST(MenuState, ReadingAndRawAreARadioPair)
{
    for (const auto mode : {MenuInputs::Mode::reading, MenuInputs::Mode::raw}) {
        MenuInputs in = openConversation();
        in.mode = mode;
        const MenuState state = MenuState::of(in);
        // Two unequal flags mean exactly one item is checked, and the next line settles which: in
        // raw mode rawText is true, so readingView has to be false.
        EXPECT_NE(state[C::readingView].checked, state[C::rawText].checked);
        EXPECT_EQ(state[C::rawText].checked, mode == MenuInputs::Mode::raw);
    }
}

}  // namespace
}  // namespace ostrel
