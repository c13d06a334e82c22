/*
 * Exercises redaction of message text in AppModel, from a selection on the page to the stored set,
 * the undo steps and the words a screen reader hears. The fixture starts a model on generated
 * messages, then publishes a small hand-made rendering whose body offsets it keeps, so that tests
 * select by known positions. Calls such as redact change the set at once, while the new page and
 * its announcement come later, when home.settle() lets pending work finish. A settled render puts
 * the model's own page in place of the hand-made one, so tests that go on selecting call
 * showRendering again.
 */
#include "app/support/AppTestSupport.h"

#include "app/model/SpokenRedaction.h"
#include "app/platform/Announcer.h"
#include "app/readingcore/ColoredTranscript.h"

#include "ostrelkit/base/Text.h"

#include <gtest/gtest.h>

#include <QUndoStack>

#include <functional>
#include <memory>

namespace ostrel::test {
namespace {

// Each count that is not zero adds its own sentence or sentences, in the order moved, hidden
// whole, unchecked, joined by one space; with all three at zero there is no notice. A count of one
// is worded without a number ("The redaction moved"), a larger one starts with the number, and
// 1200 is written without a thousands separator.
TEST(RedactionTextsTest, NoticeNamesMovedAndWidenedRedactions)
{
    const struct {
        int64_t moved, wholeMessage, unchecked;
        std::optional<std::string> notice;
    } cases[] = {
        {0, 0, 0, std::nullopt},
        {1, 0, 0, "A message changed after you redacted it. The redaction moved with its words."},
        {3, 0, 0, "3 redactions moved with their words after their messages changed."},
        {0, 1, 0,
         "A redacted message changed and the redacted words are gone. Ostrel now hides the whole message."},
        {1, 2, 0,
         "A message changed after you redacted it. The redaction moved with its words. 2 redacted messages "
         "changed and the redacted words are gone. Ostrel now hides each whole message."},
        {1200, 0, 0, "1200 redactions moved with their words after their messages changed."},
        {0, 0, 1,
         "Ostrel could not get its redaction key from the keyring, so it cannot check a redaction made earlier. It "
         "hides the whole message."},
        {2, 1, 9,
         "2 redactions moved with their words after their messages changed. A redacted message changed and the "
         "redacted words are gone. Ostrel now hides the whole message. Ostrel could not get its redaction key from "
         "the keyring, so it cannot check 9 redactions made earlier. It hides each whole message."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppModel::redactionNotice(c.moved, c.wholeMessage, c.unchecked), c.notice)
            << c.moved << " " << c.wholeMessage << " " << c.unchecked;
}

// The words come from the difference of the two counts, not from the new total: 2 to 5 says 3
// items. A rise of one leaves the number out, a fall says "Unredacted" however large it is (4 to 3
// and 4 to 0 alike), and equal counts say nothing.
TEST(RedactionTextsTest, SpokenChangeFollowsTheCount)
{
    const struct {
        int64_t before, after;
        std::optional<std::string> spoken;
    } cases[] = {
        {0, 1, "Redacted"}, {2, 5, "Redacted 3 items"}, {4, 3, "Unredacted"}, {4, 0, "Unredacted"}, {2, 2, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpokenText::redactionChange(c.before, c.after), c.spoken) << c.before << " -> " << c.after;
}

// Members are destroyed in reverse order, so the model goes before the undo stack and the home it
// works with. Keep `model` declared after both. `bodies` and `spans` run in parallel: spans[i] is
// where the text of bodies[i] stands in the latest hand-made rendering.
class ModelRedactionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.generate(600);
        // The home gets the stack before it makes the model, so that the steps tests look at in
        // `undo` are the ones this model pushes.
        home.undoStack = &undo;
        model = home.makeModel();
        model->start();
        home.settle();
        ASSERT_TRUE(model->selectedID());
        // A redaction names its message by guid, so records without one are passed over. A body
        // without a line break stays on one line of the rendering, and six UTF-16 units leave room
        // for the partial ranges used below, the furthest of which is 2 to 5.
        for (const MessageRecord& record : model->fullRecords())
            if (record.guid && record.text.find('\n') == std::string::npos && toUtf16(record.text).size() >= 6 &&
                bodies.size() < 3)
                bodies.push_back(record);
        // Tests index bodies and spans up to 2 without checking; a fatal failure here keeps the
        // test body from running at all.
        ASSERT_EQ(bodies.size(), 3u);
        showRendering();
    }

    // A rendering of three bodies, one a line after their speaker, under a header line, as
    // the payload render would publish it; the prompt follows after a blank line.
    void showRendering(std::vector<Transcript::RedactedMark> redacted = {},
                       std::vector<Transcript::HighlightMark> flagged = {}, const std::string& prompt = "")
    {
        Transcript::RenderResultBuilder builder;
        builder.text() = u"Conversation with Alex\n";
        // Emptied first because tests call this repeatedly; otherwise spans[0] would go on
        // describing the first rendering.
        spans.clear();
        for (const MessageRecord& record : bodies) {
            builder.text() += u"Them: ";
            // Positions count UTF-16 units, while the record holds UTF-8, so the body is converted
            // before it is measured. The location is taken after the label is appended and before
            // the body is: the header line has 23 units and "Them: " has 6, so spans[0].location
            // is 29.
            const U16String body = toUtf16(record.text);
            const Transcript::RenderSpan span{*record.guid,
                                              {static_cast<int64_t>(builder.text().size()), static_cast<int64_t>(body.size())}};
            builder.text() += body + u"\n";
            builder.addPlainSpan(span);
            spans.push_back(span.outputBody);
        }
        for (Transcript::RedactedMark& mark : redacted)
            builder.addRedactedMark(std::move(mark));
        for (Transcript::HighlightMark& mark : flagged)
            builder.addHighlightMark(std::move(mark));
        // The text is read out of the result before the last line moves the pointer into the
        // model. The model gets the same transcript twice, as UTF-8 text and as the result that
        // ties positions to messages.
        auto result = std::make_shared<const Transcript::RenderResult>(builder.finish());
        const std::string transcript = toUtf8(result->text());
        model->setRenderedTranscript(transcript);
        // Two line breaks stand between transcript and prompt, so in payload positions the prompt
        // starts at the size of the result's text plus 2. Tests that select in the prompt rely on
        // that sum.
        model->setPayloadText(prompt.empty() ? transcript : transcript + "\n\n" + prompt);
        model->setRenderedResult(std::move(result));
    }
    // Takes a start and an end, not a length: range(30, 33) is three units at 30, and equal
    // arguments make a caret.
    static TextRange range(int64_t from, int64_t to) { return {from, to - from}; }
    std::string guid(size_t index) const { return *bodies.at(index).guid; }
    // A redaction without a range hides the whole message. The result is a vector so that it can
    // be compared with what the set lists for a message.
    std::vector<Redaction> wholeOf(size_t index) const { return {Redaction{guid(index), std::nullopt}}; }
    // Asks the store rather than the model's set in memory, so a test can tell a redaction that
    // was kept from one that is merely shown. A conversation must be selected.
    RedactionSet saved() const { return model->redactionStore().load(*model->selectedMessages()).redactions; }
    // The first listed conversation that is not the selected one, or an empty string when there is
    // no other.
    std::string other() const
    {
        for (const Conversation& conversation : model->conversations())
            if (conversation.id != *model->selectedID())
                return conversation.id;
        return {};
    }

    ModelHome home;
    QUndoStack undo;
    std::unique_ptr<AppModel> model;
    std::vector<MessageRecord> bodies;
    std::vector<Transcript::OutputRange> spans;
};

// The title counts bodies the selection covers completely. Labels and line breaks between them do
// not matter: from the start of the first body to the end of the second also takes in "Them: ",
// and the title is still "Redact Messages". One body covered in part turns it into plain "Redact",
// and without any body text there is no title.
TEST_F(ModelRedactionsTest, RedactTitleCountsWholeBodies)
{
    showRendering();
    const struct {
        const char* what;
        TextRange selection;
        std::optional<std::string> title;
    } cases[] = {
        {"one whole body", range(spans[0].location, spans[0].end()), "Redact Message"},
        {"two whole bodies", range(spans[0].location, spans[1].end()), "Redact Messages"},
        {"part of a body", range(spans[0].location + 1, spans[0].location + 3), "Redact"},
        {"two bodies and part of a third", range(spans[0].location, spans[2].location + 2), "Redact"},
        {"the header alone", range(0, 12), std::nullopt},
        {"a caret", range(spans[0].location, spans[0].location), std::nullopt},
    };
    for (const auto& c : cases) {
        model->updateSelection(c.selection);
        EXPECT_EQ(model->redactButtonTitle(), c.title) << c.what;
    }
}

// The note appears where a selection holds words but no message text. Its wording depends on the
// place, label or header against prompt, and on whether the conversation is a group. ": " after a
// speaker has no words and gives no note, nor does a range that runs one unit past the end of the
// payload.
TEST_F(ModelRedactionsTest, NoteExplainsWhatCannotBeRedacted)
{
    const std::string prompt = "Summarise this conversation.";
    showRendering({}, {}, prompt);
    const int64_t label = spans[0].location - 6;  // "Them: " before the first body
    // The 2 is the blank line showRendering puts before the prompt.
    const int64_t promptStart = static_cast<int64_t>(model->renderedResult()->text().size()) + 2;
    const std::string oneToOne =
        "Only message text can be redacted. Ostrel removes flagged items from names and the header for you. To "
        "hide names and numbers, turn on Use Person 1 and Person 2 in Settings.";
    const std::string group =
        "Only message text can be redacted. Ostrel removes flagged items from names, the group name, and events "
        "for you. To hide names and numbers, turn on Use Person 1 and Person 2 in Settings.";
    const struct {
        const char* what;
        bool isGroup;
        TextRange selection;
        std::optional<std::string> note;
    } cases[] = {
        {"a speaker label", false, range(label, label + 4), oneToOne},
        {"the header in a group", true, range(0, 12), group},
        {"the prompt", false, range(promptStart + 2, promptStart + 9), "The prompt cannot be redacted. Edit the prompt instead."},
        {"punctuation only", false, range(label + 4, label + 6), std::nullopt},
        {"a message body", false, range(spans[0].location, spans[0].end()), std::nullopt},
        {"past the end", false, range(promptStart, promptStart + static_cast<int64_t>(prompt.size()) + 1), std::nullopt},
    };
    for (const auto& c : cases) {
        // Set for each case, so that the group flag of one does not carry over to the next.
        model->setSelectedIsGroup(c.isGroup);
        model->updateSelection(c.selection);
        EXPECT_EQ(model->redactUnavailableNote(), c.note) << c.what;
    }
}

TEST_F(ModelRedactionsTest, RedactUndoRedoSavesEachTimeAndSpeaksOnce)
{
    showRendering();
    // With the body at 29 this selects 30 to 33 on the page, which redact turns into positions
    // within the message: IntRange{1, 4}, a start and an end that is not included.
    model->updateSelection(range(spans[0].location + 1, spans[0].location + 4));
    model->redact(*model->selectionOutputRange());
    RedactionSet expected;
    expected.add(Redaction{guid(0), IntRange{1, 4}});
    EXPECT_EQ(model->redactions(), expected);
    EXPECT_FALSE(model->selectionOutputRange());
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(model->userRedactions(), 1);
    home.settle();  // said once the page shows it
    EXPECT_EQ(home.announcer.texts, std::vector<std::string>{"Redacted"});
    EXPECT_EQ(undo.undoText(), "Redact");

    undo.undo();
    EXPECT_EQ(model->redactions(), RedactionSet());
    EXPECT_EQ(saved(), RedactionSet());
    // Each step gets its own page before the next one is taken. Without this, undo and redo would
    // fall before the same page, and just the last of them would be spoken.
    home.settle();
    undo.redo();
    EXPECT_EQ(model->redactions(), expected);
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(model->userRedactions(), 1) << "undo and redo are not the user's new redactions";
    home.settle();
    // Each step is named as the Edit menu names it; "Redacted" is not said again.
    const std::vector<std::string> said{"Redacted", "Undo Redact", "Redo Redact"};
    EXPECT_EQ(home.announcer.texts, said);
}

// A redaction is said once the page shows it: said while the transcript and the review list
// are made again, a screen reader drops it in the burst of changes that follows. A step undone
// before its page came is said as the step the page then shows, and a page of another
// conversation says nothing of it.
TEST_F(ModelRedactionsTest, ARedactionIsSpokenOnceItsPageIsShown)
{
    // The cases run in this order on one model and build on each other: "Undo" takes back the
    // redaction that the first case made.
    const struct {
        const char* what;
        // Runs after showRendering has refilled `spans`; the lambdas capture by reference, so they
        // read the offsets of the rendering in place at that moment.
        std::function<void()> act;
        std::vector<std::string> said;
    } cases[] = {
        {"Redact", [&] { model->redact(range(spans[0].location + 1, spans[0].location + 4)); }, {"Redacted"}},
        {"Undo", [&] { undo.undo(); }, {"Undo Redact"}},
        {"Redact then Undo before the page",
         [&] {
             model->redact(range(spans[1].location + 1, spans[1].location + 4));
             undo.undo();
         },
         {"Undo Redact"}},
        {"Redact, then another conversation",
         [&] {
             model->redact(range(spans[2].location + 1, spans[2].location + 4));
             model->select(other());
         },
         {}},
    };
    for (const auto& c : cases) {
        // Settling comes first because a page that arrives later would replace the hand-made one.
        // The announcer is cleared last, so that what it holds afterwards comes from this case's
        // act.
        home.settle();
        showRendering();
        home.announcer.texts.clear();
        c.act();
        // Proves that the act left a render under way, without which the check for silence on the
        // next line would say nothing about the order of page and speech.
        ASSERT_TRUE(model->isRenderingTranscript()) << c.what;
        EXPECT_TRUE(home.announcer.texts.empty()) << c.what << ": said before its page";
        home.settle();
        EXPECT_FALSE(model->isRenderingTranscript()) << c.what;
        EXPECT_EQ(home.announcer.texts, c.said) << c.what;
    }
}

TEST_F(ModelRedactionsTest, AStoreWithoutItsKeySaysSoInsteadOfFailing)
{
    model->updateSelection(range(spans[0].location + 1, spans[0].location + 4));
    model->redact(*model->selectionOutputRange());
    ASSERT_EQ(saved().all().size(), 1u);

    const std::string failure = "The system's random source failed to make a redaction key.";
    // From here making the redaction key fails, for saving and for loading alike, until the flag
    // is cleared.
    home.redactionKeyFails = true;
    // Saving: the step shows, and the notice says it could not be kept.
    showRendering();
    model->updateSelection(range(spans[1].location + 1, spans[1].location + 4));
    model->redact(*model->selectionOutputRange());
    // The set in memory grows to two although the second redaction could not be stored; the notice
    // is what tells the user.
    EXPECT_EQ(model->redactions().all().size(), 2u);
    EXPECT_EQ(model->redactionNotice(), failure);
    // Loading: another conversation and back, with nothing matched and the reason told.
    const std::string first = *model->selectedID();
    model->select(other());
    home.settle();
    model->select(first);
    home.settle();
    EXPECT_EQ(model->selectedID(), first);
    // Empty although the store still holds the first redaction: without the key nothing saved can
    // be matched to its message.
    EXPECT_EQ(model->redactions(), RedactionSet());
    EXPECT_EQ(model->redactionNotice(), failure);
    EXPECT_EQ(home.announcer.texts.back(), failure);

    home.redactionKeyFails = false;
    // One redaction comes back, not two: the second was made while the key failed and so was not
    // kept, and neither the failed save nor the failed load removed the first.
    model->select(other());
    home.settle();
    model->select(first);
    home.settle();
    EXPECT_EQ(model->redactions().all().size(), 1u) << "the redaction saved before the failure is back";
}

// A message that is hidden whole already covers any range within it. The second call must
// therefore leave the set, the stored data, the undo stack, the announcements and the render count
// as they were, and not add a narrower entry beside the whole one.
TEST_F(ModelRedactionsTest, RangeInsideAWhollyHiddenMessageChangesNothing)
{
    showRendering();
    model->redact(range(spans[1].location, spans[1].end()));
    ASSERT_EQ(model->redactions().redactions(guid(1)), wholeOf(1));
    // Both values are taken after the first redaction and before the second, so the comparisons
    // below concern the second call alone.
    const auto stored = home.settings.data(RedactionStore::anchorsKey);
    const int renders = model->renderCount();

    model->redact(range(spans[1].location + 1, spans[1].location + 3));
    EXPECT_EQ(model->redactions().all(), wholeOf(1));
    home.settle();
    EXPECT_EQ(home.announcer.texts.size(), 1u);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(home.settings.data(RedactionStore::anchorsKey), stored);
    EXPECT_EQ(model->renderCount(), renders);
}

TEST_F(ModelRedactionsTest, ASelectionInAnotherTranscriptRedactsNothing)
{
    // Without a rendering there is nothing to map page positions to messages, so the call changes
    // nothing.
    model->setRenderedResult(nullptr);
    model->redact(range(spans[0].location, spans[0].end()));
    EXPECT_EQ(model->redactions(), RedactionSet()) << "no rendering";
    showRendering();
    // A view's transcript that is not the model's current one may show other messages.
    const auto stale = std::make_shared<const ColoredTranscript>(
        TranscriptColorizer::colorize(toUtf16("An earlier transcript"), {}, {}), nullptr, std::nullopt);
    model->updateSelection(range(spans[0].location, spans[0].end()), stale);
    EXPECT_FALSE(model->redactButtonTitle());
    model->redact(range(spans[0].location, spans[0].end()), stale);
    EXPECT_EQ(model->redactions(), RedactionSet());
}

// An undo step holds for the conversation it was made in. Opening another one normally clears the
// stack; while a Quick Copy return is set the stack is kept, and then the step itself must notice
// that a different conversation is shown.
TEST_F(ModelRedactionsTest, StepsDoNotFollowTheUserIntoAnotherConversation)
{
    showRendering();
    model->redact(range(spans[0].location, spans[0].end()));
    ASSERT_EQ(undo.count(), 1);
    const std::string first = *model->selectedID();
    model->select(other());
    home.settle();
    EXPECT_EQ(undo.count(), 0) << "opening another conversation drops the steps";

    // A step that survives the change (Quick Copy borrowed the model) does nothing.
    model->select(first);
    home.settle();
    showRendering();
    model->redact(range(spans[1].location, spans[1].end()));
    ASSERT_EQ(undo.count(), 1);
    // With a return place set, the select below leaves the step on the stack, as the count of 1
    // after it shows.
    model->setQuickCopyReturn(QuickCopyReturn{first, DatePreset::all, std::nullopt});
    model->select(other());
    home.settle();
    ASSERT_EQ(undo.count(), 1);
    const RedactionSet there = model->redactions();
    const int renders = model->renderCount();
    // QUndoStack counts undone commands too, so an ordinary undo would leave the count at 1 with a
    // redo available. A count of 0 means the step is gone, and it can't be redone into the wrong
    // conversation.
    undo.undo();
    EXPECT_EQ(model->redactions(), there);
    EXPECT_EQ(model->renderCount(), renders);
    EXPECT_EQ(undo.count(), 0) << "and leaves nothing to redo";
    EXPECT_FALSE(undo.canRedo());
}

// The redaction itself takes effect, but no step is pushed while a Quick Copy return is set.
TEST_F(ModelRedactionsTest, NoStepWhileQuickCopyShowsAnotherConversation)
{
    showRendering();
    model->setQuickCopyReturn(QuickCopyReturn{std::string("chat:main-window"), DatePreset::all, std::nullopt});
    model->redact(range(spans[0].location, spans[0].end()));
    EXPECT_FALSE(model->redactions().isEmpty());
    EXPECT_EQ(undo.count(), 0);
}

// All detected items become one change: one save, one announcement with the number of items, and
// one step that a single undo takes back whole.
TEST_F(ModelRedactionsTest, RedactAllAndItsUndo)
{
    showRendering();
    const std::vector<DetectedSecret> detected{DetectedSecret{guid(0), IntRange{0, 2}, SecretCategory::password},
                                               DetectedSecret{guid(1), IntRange{1, 3}, SecretCategory::apiKey}};
    model->setDetectedSecrets(detected);
    model->setPendingExport(PendingExport::copy());
    model->redactAllDetected();
    RedactionSet all;
    all.add(Redaction{guid(0), IntRange{0, 2}});
    all.add(Redaction{guid(1), IntRange{1, 3}});
    EXPECT_EQ(model->redactions(), all);
    EXPECT_EQ(saved(), all);
    EXPECT_FALSE(model->pendingExport()) << "the warning dialog closes";
    home.settle();
    EXPECT_EQ(home.announcer.texts, std::vector<std::string>{"Redacted 2 items"});
    EXPECT_EQ(undo.undoText(), "Redact All");
    // The page the render published flags what the generated messages hold; these two again.
    showRendering();
    model->setDetectedSecrets(detected);

    // Second run with the same two items, both already covered. The dialog still has to close, but
    // there is no new step and nothing more is said.
    model->setPendingExport(PendingExport::copy());
    model->redactAllDetected();
    EXPECT_FALSE(model->pendingExport()) << "closes even when nothing was left to redact";
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(home.announcer.texts.size(), 1u);

    undo.undo();
    EXPECT_EQ(model->redactions(), RedactionSet());
    EXPECT_EQ(saved(), RedactionSet());
    undo.redo();
    EXPECT_EQ(model->redactions(), all);
}

// The item at 0 to 2 lies in a message hidden whole, so it adds no entry, and with nothing else
// detected no second step is pushed either.
TEST_F(ModelRedactionsTest, RedactAllSkipsItemsOfWhollyHiddenMessages)
{
    showRendering();
    model->redact(range(spans[0].location, spans[0].end()));
    model->setDetectedSecrets({DetectedSecret{guid(0), IntRange{0, 2}, SecretCategory::password}});
    model->redactAllDetected();
    EXPECT_EQ(model->redactions().all(), wholeOf(0));
    EXPECT_EQ(undo.count(), 1);
}

TEST_F(ModelRedactionsTest, SavedRedactionsComeBackWithTheirConversation)
{
    showRendering();
    model->redact(range(spans[0].location + 2, spans[0].location + 5));
    const RedactionSet set = model->redactions();
    const std::string first = *model->selectedID();
    model->select(other());
    home.settle();
    EXPECT_EQ(model->redactions(), RedactionSet());
    model->select(first);
    home.settle();
    EXPECT_EQ(model->redactions(), set);
    EXPECT_FALSE(model->redactionNotice()) << "nothing moved";

    // A model of the next run finds them too.
    model.reset();
    model = home.makeModel();
    model->start();
    home.settle();
    ASSERT_EQ(model->selectedID(), first);
    EXPECT_EQ(model->redactions(), set);
}

// Steps describe changes to the set they were made on. Installing an equal set leaves them valid;
// a different one drops them, since undoing would then work on redactions they do not know.
TEST_F(ModelRedactionsTest, InstallingADifferentSavedSetDropsTheSteps)
{
    showRendering();
    model->redact(range(spans[0].location, spans[0].end()));
    ASSERT_EQ(undo.count(), 1);
    model->installRedactions(model->selectedMessages());
    EXPECT_EQ(undo.count(), 1) << "the same set keeps the steps";

    RedactionSet elsewhere;
    elsewhere.add(Redaction{guid(2), std::nullopt});
    // Writes to the store directly, past the model, so that the next install finds a set the model
    // has not seen.
    model->redactionStore().save(elsewhere, *model->selectedMessages());
    model->installRedactions(model->selectedMessages());
    EXPECT_EQ(model->redactions(), elsewhere);
    EXPECT_EQ(undo.count(), 0);
}

// A caret keeps the mark armed at either edge, a selection only if it shares a position with it.
// With the mark at 30 to 40, carets at 30 and 40 touch and 41 does not; 39 to 43 overlaps, while
// 40 to 43 and 27 to 30 merely meet an edge.
TEST_F(ModelRedactionsTest, ArmedMarkStaysWhileTheSelectionTouchesIt)
{
    const Redaction redaction{guid(0), IntRange{1, 4}};
    RedactionSet set;
    set.add(redaction);
    model->commitRedactions(set, "Redact");
    showRendering();
    // The mark's length on the page is independent of the redaction's: ten units stand here for
    // three units of message text.
    const Transcript::RedactedMark shown{{spans[0].location + 1, 10}, redaction};
    showRendering({shown});
    const int64_t a = shown.outputRange.location;
    const int64_t end = shown.outputRange.end();
    const struct {
        const char* what;
        TextRange selection;
        bool armed;
    } cases[] = {
        {"a caret at the end", range(end, end), true},
        {"a caret one after the end", range(end + 1, end + 1), false},
        {"a caret at the start", range(a, a), true},
        {"a selection over the last position", range(end - 1, end + 3), true},
        {"a selection starting at the end", range(end, end + 3), false},
        {"a selection ending at the start", range(a - 3, a), false},
    };
    for (const auto& c : cases) {
        // Armed anew for each case, because the one before may have disarmed it.
        model->armUnredact(redaction);
        ASSERT_TRUE(model->armedUnredact()) << c.what;
        model->updateSelection(c.selection);
        EXPECT_EQ(model->armedUnredact().has_value(), c.armed) << c.what;
    }

    // Arming looks for a mark of exactly this redaction; 1 to 5 is not the 1 to 4 that the page
    // shows, so nothing is armed.
    model->armUnredact(Redaction{guid(0), IntRange{1, 5}});
    EXPECT_FALSE(model->armedUnredact()) << "no mark of that redaction";
    model->armUnredact(redaction);
    model->unredactArmed();
    EXPECT_FALSE(model->armedUnredact());
    EXPECT_EQ(model->redactions(), RedactionSet());
    home.settle();
    ASSERT_FALSE(home.announcer.texts.empty());
    EXPECT_EQ(home.announcer.texts.back(), "Unredacted");
    EXPECT_EQ(undo.undoText(), "Unredact");
}

// Arming by selection is stricter than staying armed: the selection must not be empty and must lie
// wholly within the chip. With the chip at 30 to 40, 30 to 40 and 32 to 38 arm it; a caret at 32,
// or a selection reaching out to 29 or 42, does not.
TEST_F(ModelRedactionsTest, SelectingARedactedChipArmsItForUnredact)
{
    const Redaction redaction{guid(0), IntRange{1, 4}};
    RedactionSet set;
    set.add(redaction);
    model->commitRedactions(set, "Redact");
    const Transcript::RedactedMark shown{{spans[0].location + 1, 10}, redaction};
    showRendering({shown});
    const int64_t a = shown.outputRange.location;
    const int64_t end = shown.outputRange.end();
    const struct {
        const char* what;
        TextRange selection;
        bool armed;
    } cases[] = {
        {"the whole chip", range(a, end), true},
        {"inside the chip", range(a + 2, end - 2), true},
        {"a caret inside the chip", range(a + 2, a + 2), false},
        {"the chip and the text after it", range(a, end + 2), false},
        {"the text before the chip and the chip", range(a - 1, end), false},
    };
    for (const auto& c : cases) {
        // Disarmed first, because a mark armed by the case before would stay armed while the next
        // selection touches it and hide a wrong result.
        model->setArmedUnredact(std::nullopt);
        model->updateSelection(c.selection);
        EXPECT_EQ(model->armedUnredact().has_value(), c.armed) << c.what;
        if (c.armed) {
            EXPECT_EQ(model->armedUnredact()->redaction, redaction) << c.what;
            EXPECT_FALSE(model->redactButtonTitle()) << c.what << ": nothing there is left to redact";
            EXPECT_FALSE(model->redactUnavailableNote()) << c.what;
        }
    }
    model->updateSelection(range(a, end));
    model->unredactArmed();
    EXPECT_EQ(model->redactions(), RedactionSet()) << "the selected chip's redaction is put back";
}

// Review goes to the first flagged item on the page; without one, to a prompt that holds a flagged
// item; failing both, it just closes the warning dialog. The signal count runs on through all
// three parts: 1, 2, and still 2.
TEST_F(ModelRedactionsTest, ReviewSelectsTheFirstFlaggedItemElseAFlaggedPrompt)
{
    showRendering({}, {Transcript::HighlightMark{{spans[1].location, 2}, SecretCategory::password},
                       Transcript::HighlightMark{{spans[2].location, 2}, SecretCategory::creditCard}});
    model->setPendingExport(PendingExport::copy());
    const int epoch = model->renderEpoch();
    SignalCount shown(model.get(), &AppModel::reviewShown);
    home.announcer.texts.clear();
    model->reviewFirstSecret();
    EXPECT_EQ(model->selectionOutputRange(), (TextRange{spans[1].location, 2}));
    EXPECT_EQ(model->scrollTarget(), (TextRange{spans[1].location, 2})) << "and brought into view";
    EXPECT_FALSE(model->pendingExport());
    EXPECT_EQ(model->renderEpoch(), epoch + 1);
    EXPECT_EQ(shown.count(), 1) << "the page takes the keyboard to it";
    EXPECT_EQ(home.announcer.texts, std::vector<std::string>{bodies[1].text.substr(0, 2) + ", password, 1 of 2"})
        << "the item is heard with its kind and place";

    const std::string body = "Check the card 4111 1111 1111 1111 they used.";
    model->applyPrompt(Prompt{"flagged", "Flagged", body, PromptKind::needle, false, std::nullopt, std::nullopt,
                              PromptOrigin::ostrel()});
    // No marks this time, so the review falls through to the prompt. It selects the prompt from
    // end to end, yet speaks only the card number found in it.
    showRendering({}, {}, body);
    home.announcer.texts.clear();
    model->reviewFirstSecret();
    EXPECT_EQ(model->selectionOutputRange(),
              (TextRange{static_cast<int64_t>(model->renderedResult()->text().size()) + 2,
                         static_cast<int64_t>(toUtf16(body).size())}))
        << "the whole prompt";
    EXPECT_EQ(model->scrollTarget(), model->selectionOutputRange());
    EXPECT_EQ(shown.count(), 2);
    home.settle();
    EXPECT_EQ(home.announcer.texts, std::vector<std::string>{"4111 1111 1111 1111, card number, in the prompt"});

    model->applyPrompt(std::nullopt);
    model->setPendingExport(PendingExport::copy());
    // The review before left the target on the prompt; cleared here, so that an empty target
    // afterwards shows that this review set none.
    model->setScrollTarget(std::nullopt);
    home.announcer.texts.clear();
    model->reviewFirstSecret();
    EXPECT_FALSE(model->selectionOutputRange());
    EXPECT_FALSE(model->scrollTarget()) << "nothing to bring into view";
    EXPECT_FALSE(model->pendingExport());
    EXPECT_EQ(shown.count(), 2) << "nothing to take the keyboard to";
    EXPECT_TRUE(home.announcer.texts.empty());
}

// Spaces around the item and the closing "!" are dropped before it is spoken, while marks inside
// it, such as "-" and "_", stay. With no text left the words begin with the kind, without a
// leading comma. An item in the prompt has no place in the count and says "in the prompt" instead.
TEST(RedactionTextsTest, AReviewedItemIsHeardWithItsKindAndPlace)
{
    EXPECT_EQ(SpokenText::reviewedItem(" Sunflower-0832! ", SecretCategory::password, 1, 3),
              "Sunflower-0832!, password, 1 of 3");
    EXPECT_EQ(SpokenText::reviewedItem("sk_live_4eC39", SecretCategory::apiKey, 2, 2), "sk_live_4eC39, API key, 2 of 2");
    EXPECT_EQ(SpokenText::reviewedItem("", SecretCategory::creditCard, 1, 1), "card number, 1 of 1")
        << "an item past the text's end is heard by its kind";
    EXPECT_EQ(SpokenText::reviewedPromptItem("0832", SecretCategory::standingCode), "0832, door or PIN code, in the prompt");
}

// A pending find is handed over once: consuming it also clears it. Navigating twice to the same
// range signals one change, since the target is already there the second time.
TEST_F(ModelRedactionsTest, FindAndScrollTargets)
{
    model->setPendingFind(std::string("dinner"));
    EXPECT_EQ(model->consumePendingFind(), "dinner");
    EXPECT_FALSE(model->pendingFind());
    SignalCount scrolls(model.get(), &AppModel::scrollTargetChanged);
    model->navigate(TextRange{5, 3});
    model->navigate(TextRange{5, 3});
    EXPECT_EQ(scrolls.count(), 1);
    EXPECT_TRUE(model->reviewMarks().detected.empty());
}

}  // namespace
}  // namespace ostrel::test
