/*
 * Checks the rules and texts behind the page's action bar, mostly as tables of inputs and exact
 * results. The payload's size against the plan's window decides whether the main button copies or
 * saves, and that one choice carries on into its face, its output and the export menu. Other
 * tables cover the hint, the animation, the prompt menu's label and help, and the download steps.
 * The last test drives the timed saved mark with a fake scheduler, so no real time passes.
 */
#include "app/page/ActionBarRules.h"
#include "app/page/DownloadConfirmationText.h"
#include "app/page/ExportMenuItems.h"
#include "app/page/PromptMenuSaveBeat.h"
#include "app/page/PromptMenuText.h"
#include "app/style/Motion.h"

#include "app/support/FakeScheduler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ostrel;
using std::chrono::milliseconds;

namespace {

Prompt prompt(std::string title, std::string body, PromptKind kind = PromptKind::holistic)
{
    Prompt result;
    result.id = "p";
    result.title = std::move(title);
    result.body = std::move(body);
    result.kind = kind;
    return result;
}

// Only the body is given; the title comes from Prompt::oneOff, which is why the label rows below
// compare with the prompt's own title.
Prompt oneOff(std::string_view body)
{
    return Prompt::oneOff(body);
}

}  // namespace

TEST(ActionBarRules, HeroSavesExactlyWhenAMeasuredPayloadPassesTheMargin)
{
    // A window of 1000 pastes 920 tokens at most (1000 × 0.92).
    struct Case {
        std::optional<TokenMeter> meter;
        std::optional<Prompt> prompt;
        bool save;
    };
    // The window for a file upload is 0 unless a row names it.
    const auto meter = [](int64_t tokens, int64_t window, int64_t api = 0) {
        return TokenMeter{.tokens = tokens, .window = window, .messageCount = 3, .apiWindow = api};
    };
    // Only tokens against 0.92 of the window decide: 5000 × 0.92 = 4600 still copies and 4601
    // saves. Neither the prompt nor apiWindow changes the answer, and a window of 0 has a limit of
    // 0, so 0 tokens copy and 1 token saves.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},                      // nothing measured yet: Copy
        {meter(920, 1000), std::nullopt, false},                   // on the margin: fits
        {meter(921, 1000), std::nullopt, true},                    // one over
        {meter(921, 1000, 200'000), prompt("Sum", "Sum it"), true}, // over, a file would do
        {meter(5'000'000, 1000, 200'000), std::nullopt, true},      // over even as a file
        {meter(0, 0), std::nullopt, false},                        // an empty payload on no plan
        {meter(1, 0), std::nullopt, true},
        {meter(92, 100), std::nullopt, false},                     // 100 × 0.92 = 92
        {meter(93, 100), std::nullopt, true},
        {meter(4600, 5000), prompt("Find", "Find it", PromptKind::needle), false},
        {meter(4601, 5000), prompt("Find", "Find it", PromptKind::needle), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(ActionBarRules::heroIsSave(c.meter, c.prompt), c.save);
    }
}

TEST(ActionBarRules, HeroFaceForEachStateAndAcknowledgement)
{
    struct Case {
        bool save;
        bool acknowledged;
        const char* title;
        const char* symbol;
        ActionBarRules::Hero::Tint tint;
    };
    using T = ActionBarRules::Hero::Tint;
    // The acknowledgement changes the title, symbol and tint only. The output, landing and help
    // checked below follow save alone, so a button that reads "Copied" still copies when pressed
    // again.
    const Case cases[] = {
        {false, false, "Copy for Claude", "doc.on.doc", T::accent},
        {false, true, "Copied", "checkmark", T::success},
        {true, false, "Save for Upload", "arrow.down.doc", T::accent},
        {true, true, "Saved", "checkmark", T::success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The target's name shows only in the title that offers a copy; the shortcut is put into
        // the help in both cases.
        const auto hero = ActionBarRules::hero(c.save, c.acknowledged, "Claude", "Ctrl+Shift+C");
        EXPECT_EQ(hero.title, c.title);
        EXPECT_EQ(hero.symbol, c.symbol);
        EXPECT_EQ(hero.tint, c.tint);
        EXPECT_EQ(hero.output, c.save ? PendingExport::download() : PendingExport::copy());
        EXPECT_EQ(hero.landing,
                  c.save ? ActionBarRules::Hero::Landing::exportFile : ActionBarRules::Hero::Landing::copy);
        EXPECT_EQ(hero.help, c.save ? "Too big to paste. Save a file you can upload (Ctrl+Shift+C)"
                                    : "Copy the transcript (Ctrl+Shift+C)");
    }
}

TEST(ActionBarRules, HintAndItsIdentity)
{
    using Hint = ActionBarRules::Hint;
    const std::optional<std::string> blocker = "Fill in the topic first.";
    struct Case {
        bool acknowledged;
        std::optional<std::string> blocker;
        std::optional<Hint> hint;
        const char* id;
    };
    // The id carries the blocker's text, so two different refusals have different ids. It takes no
    // target name, so the acknowledged hint keeps the id "pasted" whichever target it names.
    const Case cases[] = {
        {false, std::nullopt, std::nullopt, "none"},
        {true, std::nullopt, Hint{"Copied. Paste it into ChatGPT.", "checkmark.circle.fill", Hint::Tone::success}, "pasted"},
        {false, blocker, Hint{*blocker, "exclamationmark.triangle.fill", Hint::Tone::over}, "blocker:Fill in the topic first."},
        // The acknowledged copy wins over a refusal.
        {true, blocker, Hint{"Copied. Paste it into ChatGPT.", "checkmark.circle.fill", Hint::Tone::success}, "pasted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ActionBarRules::hint(c.acknowledged, c.blocker, "ChatGPT"), c.hint);
        EXPECT_EQ(ActionBarRules::hintID(c.acknowledged, c.blocker), c.id);
    }
}

TEST(ActionBarRules, PointerOnlyDropsTheAnimationForKeyboardChanges)
{
    struct Case {
        bool didCopy, byKeyboard, keyEvent, reduce;
        enum { none, reduced, given } expected;
    };
    // The animation is dropped when a copy was made by keyboard or a key event is in dispatch, and
    // this is decided before reduced motion is looked at. Otherwise reduced motion swaps in the
    // reduced animation, and with neither the given one is kept.
    const Case cases[] = {
        {true, true, false, false, Case::none},     // a copy started from the keyboard
        {true, true, false, true, Case::none},
        {false, true, false, false, Case::given},   // the keyboard flag alone is stale
        {true, false, false, false, Case::given},
        {false, false, true, false, Case::none},    // a key event in dispatch
        {false, false, true, true, Case::none},
        {false, false, false, true, Case::reduced},
        {false, false, false, false, Case::given},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const auto animation = ActionBarRules::pointerOnly(Motion::snap(), c.didCopy, c.byKeyboard, c.keyEvent, c.reduce);
        switch (c.expected) {
        case Case::none: EXPECT_FALSE(animation); break;
        // The returned animation is optional, so it is asserted before it is read. The duration
        // tells the reduced one; the given one is told by its response and kind.
        case Case::reduced:
            ASSERT_TRUE(animation);
            EXPECT_EQ(animation->duration(), Motion::reduced().duration());
            break;
        case Case::given:
            ASSERT_TRUE(animation);
            EXPECT_EQ(animation->response(), Motion::snap().response());
            EXPECT_EQ(animation->kind(), Motion::snap().kind());
            break;
        }
    }
}

TEST(ExportMenuItems, ContentFollowsTheHero)
{
    const auto titles = [](bool save) {
        std::vector<std::string> result;
        for (const auto& item : ExportMenuItems::items(save))
            result.push_back(item.kind == ExportMenuItems::Item::Kind::divider ? "—" : item.title);
        return result;
    };
    const std::vector<std::string> forCopy = {"For AI", "Text file (.txt)", "JSON Lines (.jsonl)",
                                              "Documents and spreadsheets", "PDF", "CSV", "Excel (.xlsx)",
                                              "Word (.docx)", "—", "Export All Conversations\u2026"};
    EXPECT_EQ(titles(false), forCopy);
    // When the main button saves, the menu offers the copy instead, above a divider; the rest of
    // the menu is the same in both cases.
    std::vector<std::string> forSave = {"Copy to Clipboard", "—"};
    forSave.insert(forSave.end(), forCopy.begin(), forCopy.end());
    EXPECT_EQ(titles(true), forSave);

    // What each item asks the model for; the text item saves for upload, never a txt export.
    const auto items = ExportMenuItems::items(true);
    std::vector<std::optional<PendingExport>> outputs;
    // Headings, the divider and the item that exports all conversations are not outputs, so they
    // stay out of this list.
    for (const auto& item : items)
        if (item.kind == ExportMenuItems::Item::Kind::output)
            outputs.push_back(item.output);
    const std::vector<std::optional<PendingExport>> expected = {
        PendingExport::copy(),
        PendingExport::download(),
        PendingExport::exportFile(ExportFormat::jsonl),
        PendingExport::exportFile(ExportFormat::pdf),
        PendingExport::exportFile(ExportFormat::csv),
        PendingExport::exportFile(ExportFormat::xlsx),
        PendingExport::exportFile(ExportFormat::docx),
    };
    EXPECT_EQ(outputs, expected);
    EXPECT_EQ(items.back().kind, ExportMenuItems::Item::Kind::exportAll);
    EXPECT_EQ(ExportMenuItems::symbol(false), "square.and.arrow.down");
    EXPECT_EQ(ExportMenuItems::symbol(true), "checkmark.circle.fill");
}

TEST(PromptMenuText, LabelAndHelp)
{
    Prompt group = prompt("Summarize", "Summarize it.");
    // A group title is used only in a group conversation; a prompt without one keeps its plain
    // title there.
    group.groupTitle = "Summarize the group";
    // The help for a one-off is its first line with text, trimmed and with runs of spaces and tabs
    // made single, so the leading line break and the second line leave no trace.
    const Prompt typed = oneOff("\n  What did   we\tdecide about the trip?  \nSecond line");
    const Prompt blank = oneOff("");
    // The 80th character falls inside "with", so the help goes back to a whole word and drops the
    // comma too: 76 characters up to "about", then the ellipsis.
    const Prompt longOne =
        oneOff("Please read the whole conversation and list every restaurant we talked about, with dates.");

    using L = PromptMenuText::Label;
    const std::string generic = PromptMenuText::genericHelp;
    struct Case {
        const char* name;
        std::optional<Prompt> prompt;
        bool isGroup, saved;
        L label;
        std::string help;
    };
    // The saved mark needs a prompt to show on: with none chosen the symbol stays
    // "text.badge.plus". A blank one-off gets an empty help, not the generic one.
    const Case cases[] = {
        {"none", std::nullopt, false, false, L{"Add a prompt", "text.badge.plus", false}, generic},
        {"none while saved", std::nullopt, true, true, L{"Add a prompt", "text.badge.plus", false}, generic},
        {"one-to-one", group, false, false, L{"Summarize", "text.quote", true}, generic},
        {"group variant", group, true, false, L{"Summarize the group", "text.quote", true}, generic},
        {"saved beat", group, true, true, L{"Summarize the group", "saved", true}, generic},
        {"no group title", prompt("Plain", "x"), true, false, L{"Plain", "text.quote", true}, generic},
        {"one-off", typed, false, false, L{typed.title, "text.quote", true}, "What did we decide about the trip?"},
        {"one-off cut at 80", longOne, false, false, L{longOne.title, "text.quote", true},
         "Please read the whole conversation and list every restaurant we talked about\u2026"},
        {"blank one-off", blank, false, false, L{blank.title, "text.quote", true}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PromptMenuText::label(c.prompt, c.isGroup, c.saved), c.label);
        EXPECT_EQ(PromptMenuText::help(c.prompt), c.help);
    }
}

TEST(DownloadConfirmationText, Steps)
{
    EXPECT_EQ(DownloadConfirmationText::uploadStep("Notes.txt", "ChatGPT"), "Upload Notes.txt to ChatGPT.");
    // The flag tells whether there is a prompt to paste; without one the step asks for a question
    // instead.
    EXPECT_EQ(DownloadConfirmationText::secondStep(true), "Paste the prompt. It is on your clipboard.");
    EXPECT_EQ(DownloadConfirmationText::secondStep(false), "Ask your question when the upload finishes.");
}

TEST(PromptMenuSaveBeat, ShowsTheCheckUntilOnePointTwoSecondsAfterTheLastSave)
{
    // The scheduler and the list of spoken texts are declared before the beat, so they are
    // destroyed after it and its references stay valid.
    test::FakeScheduler scheduler;
    std::vector<std::string> spoken;
    PromptMenuSaveBeat beat(scheduler, [&spoken](const std::string& text) { spoken.push_back(text); });
    int changes = 0;
    QObject::connect(&beat, &PromptMenuSaveBeat::savedChanged, [&changes] { ++changes; });

    beat.show();
    EXPECT_TRUE(beat.saved());
    EXPECT_EQ(spoken, std::vector<std::string>{"Saved to My Prompts"});
    scheduler.advance(milliseconds(1000));
    EXPECT_TRUE(beat.saved());

    // A second save a second later restarts the beat.
    beat.show();
    // The second save is spoken again although the mark is already on.
    EXPECT_EQ(spoken.size(), 2u);
    // The second beat starts at 1000 ms and ends at 2200. This step reaches 2199, well past 1200,
    // where the first beat would have ended; the next millisecond turns the mark off.
    scheduler.advance(milliseconds(1199));
    EXPECT_TRUE(beat.saved()) << "the first beat's end was cancelled";
    scheduler.advance(milliseconds(1));
    EXPECT_FALSE(beat.saved());
    // Showing the beat while it is already on sends no second change.
    EXPECT_EQ(changes, 2) << "on, then off once";
    // Neither the replaced timer nor the finished one may be left in the scheduler.
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}
