/*
 * Drives the model's copy, download and export commands and checks what reaches the clipboard, the
 * save panel, the alert, the announcer and the disk. The fixture opens a real conversation, then
 * overwrites its rendered result with fixed texts, so copies and downloads can be compared with
 * literals, while exported files are compared with what the model's own file renderer makes. A
 * command given while the transcript is marked as rendering waits in a queue until the page's
 * commands are run with that mark cleared. File work ends later than the call that asked for it,
 * so tests settle the home before they look at requests, alerts or saved files.
 */
#include "app/support/AppTestSupport.h"

#include "ostrelkit/documents/ExportFormatName.h"
#include "ostrelkit/platform/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ostrel::test {
namespace {

// A model over a generated home with a conversation open and its payload settled as the
// render publishes it.
class ModelOutputsTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base set-up returns from that function alone, so the check
        // after it is needed to stop here before a model that may not be ready is used.
        ReadyModelTest::SetUp();
        if (HasFatalFailure())
            return;
        // Later code relies on both conditions: otherID() dereferences the selected id, and the
        // test of an older render takes the first record.
        ASSERT_TRUE(model->selectedID());
        ASSERT_FALSE(model->fullRecords().empty());
        // This must follow the base set-up, whose own render would otherwise leave the generated
        // conversation's text where the tests expect the fixed one.
        publish();
        home.chooser.folder = saves.path();
    }

    // What a finished render leaves behind: a known payload without flagged items.
    void publish(std::string transcript = "The transcript.\n")
    {
        // A default result carries no highlight marks, so the gate has nothing to warn about until
        // flag() replaces it.
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>());
        model->setMeter(TokenMeter{.tokens = 40, .window = 1000, .targetLabel = "ChatGPT", .messageCount = 12});
        model->setRenderedTranscript(transcript);
        // The payload is the transcript, a blank line and the prompt. The default transcript
        // already ends in a newline, so the copied text has three in a row: "The
        // transcript.\n\n\nThe prompt."
        model->setPayloadText(transcript + "\n\nThe prompt.");
        model->setIsRenderingTranscript(false);
    }

    // A render result that still shows `count` flagged items.
    void flag(int count)
    {
        // The marks are empty because their number is what matters here: flag(2) gives two marks,
        // enough to turn a plain copy into one that waits for the user's go-ahead.
        Transcript::RenderResultBuilder builder;
        for (int i = 0; i < count; ++i)
            builder.addHighlightMark({});
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>(builder.finish()));
    }

    // Gives the first conversation in the list that is not the open one, or an empty id if there
    // is no other. A conversation must be selected, since the selected id is dereferenced without
    // a check.
    std::string otherID() const
    {
        for (const Conversation& conversation : model->conversations())
            if (conversation.id != *model->selectedID())
                return conversation.id;
        return {};
    }

    // Gives the latest announcement, or an empty text when there was none. Expecting "" therefore
    // proves silence only if the list was cleared beforehand.
    std::string announced() const { return home.announcer.texts.empty() ? "" : home.announcer.texts.back(); }

    // Folder the chooser answers with by default, so a saved file is expected at this path joined
    // with the requested name.
    TempDir saves;
};

TEST_F(ModelOutputsTest, PerformActsOnEachAnswerOfTheGate)
{
    const std::string copied = "Copied. Paste it into " + model->target().name + ".";
    const std::string tooFew = "Pick a conversation with messages to copy.";
    // The first three fields set up a case and the rest are its outcome. An empty clipboard value
    // means nothing was copied; pending means the request waits for the user's answer to a
    // warning, queued that it waits for the render.
    struct Case {
        const char* name;
        std::function<void(AppModel&)> arrange;
        bool acknowledged;
        std::optional<std::string> clipboard;
        std::optional<std::string> blocker;
        bool pending;
        bool queued;
        std::string announcement;
    };
    // Removing the meter makes the gate refuse, two flagged items make it ask first, and a render
    // in flight makes it queue. The second refusal passes the go-ahead as already given, which
    // shows that acknowledging a warning does not get past a refusal.
    const std::vector<Case> cases{
        {"proceed", [](AppModel&) {}, false, "The transcript.\n\n\nThe prompt.", std::nullopt, false, false, copied},
        {"blocked", [](AppModel& m) { m.setMeter(std::nullopt); }, false, std::nullopt, tooFew, false, false, tooFew},
        // The go-ahead has closed the warning already: the reason must still reach the user.
        {"blocked after the go-ahead", [](AppModel& m) { m.setMeter(std::nullopt); }, true, std::nullopt, tooFew,
         false, false, tooFew},
        {"warn", [this](AppModel&) { flag(2); }, false, std::nullopt, std::nullopt, true, false, ""},
        {"not ready", [](AppModel& m) { m.setIsRenderingTranscript(true); }, false, std::nullopt, std::nullopt, false,
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home.announcer.texts.clear();
        home.clipboard = MemoryClipboard();
        model->setRenderedResult(nullptr);
        model->setPendingExport(std::nullopt);
        publish();
        // The stale refusal is planted after publishing and before the case is arranged. Cases
        // that expect no blocker thus prove that a new request clears the old one, even when it
        // ends in a warning or in the queue and copies nothing.
        model->setExportBlocker(std::string("an earlier refusal"));
        c.arrange(*model);

        model->perform(PendingExport::copy(), c.acknowledged);

        EXPECT_EQ(home.clipboard.readText(), c.clipboard);
        EXPECT_EQ(model->exportBlocker(), c.blocker);
        EXPECT_EQ(model->pendingExport().has_value(), c.pending);
        EXPECT_EQ(model->queuedExport().has_value(), c.queued);
        EXPECT_EQ(announced(), c.announcement);
        model->runPageCommands();  // leaves the queue empty for the next case
    }
}

TEST_F(ModelOutputsTest, QueuedCopyKeepsTheKeyboardFlagItWasAskedWith)
{
    // With the render marked as in flight, both requests below are queued instead of run. The
    // first is made without a key press and the second with one, so the flag seen at the end tells
    // whose press was kept.
    model->setIsRenderingTranscript(true);
    home.keyPress = false;
    model->perform(PendingExport::download(), false);
    home.keyPress = true;
    model->perform(PendingExport::copy(), false);
    ASSERT_TRUE(model->queuedExport());
    EXPECT_EQ(model->queuedExport()->verb, PendingExport::copy()) << "the newer request replaces the older";

    // The payload is published by something that is no key press.
    home.keyPress = false;
    model->runPageCommands();
    EXPECT_TRUE(model->queuedExport()) << "nothing runs while the render is in flight";
    publish();
    model->runPageCommands();
    EXPECT_FALSE(model->queuedExport());
    EXPECT_TRUE(model->didCopy());
    EXPECT_TRUE(model->copiedByKeyboard());

    // A direct copy reads the event it was asked from.
    model->perform(PendingExport::copy(), false);
    // The key press is still off here, so the flag left true by the queued copy must be
    // overwritten by this one.
    EXPECT_FALSE(model->copiedByKeyboard());
}

TEST_F(ModelOutputsTest, QueuedOutputsOfAnotherConversationLeaveANotice)
{
    struct Case {
        PendingExport output;
        std::string notice;
    };
    // A copy has its own wording, while a download and an export share the one about a file.
    const std::vector<Case> cases{
        {PendingExport::copy(), "Not copied. You switched conversations before it was ready."},
        {PendingExport::download(), "Not saved. You switched conversations before the file was ready."},
        {PendingExport::exportFile(ExportFormat::pdf), "Not saved. You switched conversations before the file was ready."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        const std::optional<std::string> opened = model->selectedID();
        model->setIsRenderingTranscript(true);
        model->perform(c.output, false);
        model->select(otherID());
        home.settle();
        // The fixed payload is put back as a finished render of the new conversation. A request
        // wrongly kept in the queue would now have something to output, so the untouched clipboard
        // and chooser mean it was dropped.
        publish();
        model->runPageCommands();
        EXPECT_EQ(model->exportNotice(), c.notice);
        EXPECT_EQ(announced(), c.notice);
        EXPECT_FALSE(model->queuedExport());
        EXPECT_EQ(home.clipboard.writes, 0);
        EXPECT_TRUE(home.chooser.requests.empty());

        // The two steps bracket the limit: 5.9 seconds in the notice is still there, and 0.2
        // later, at 6.1, it is gone.
        home.advance(std::chrono::milliseconds(5900), std::chrono::milliseconds(100));
        EXPECT_TRUE(model->exportNotice()) << "the notice stays 6 seconds";
        home.advance(std::chrono::milliseconds(200), std::chrono::milliseconds(100));
        EXPECT_FALSE(model->exportNotice());
        // Going back to the first conversation lets the next case start from the same selection.
        model->select(opened);
        home.settle();
    }
}

TEST_F(ModelOutputsTest, AnExportFileFinishedAfterASwitchIsNotSaved)
{
    model->perform(PendingExport::exportFile(ExportFormat::txt), false);
    // The file is still being made when the call returns, which leaves room for the switch below
    // to overtake it.
    EXPECT_TRUE(model->isPreparingFile());
    model->select(otherID());
    home.settle();
    EXPECT_FALSE(model->isPreparingFile());
    EXPECT_EQ(model->exportNotice(), "Not saved. You switched conversations before the file was ready.");
    EXPECT_TRUE(home.chooser.requests.empty());
}

TEST_F(ModelOutputsTest, AnExportOfAnOlderRenderIsRequestedAgainFromTheCurrentState)
{
    model->perform(PendingExport::exportFile(ExportFormat::txt), false);
    // A redaction lands while the file is made: the render that follows it has a new generation.
    const MessageRecord& first = model->fullRecords().front();
    RedactionSet redactions;
    redactions.add(Redaction{*first.guid, std::nullopt});
    model->setRedactions(redactions);
    // The generation changes after the export was asked for and before it is settled, so the file
    // under way belongs to an outdated render. It must be made again without the user being asked
    // where to save the old one.
    model->setRenderGeneration(model->renderGeneration() + 1);
    home.settle();

    ASSERT_EQ(home.chooser.requests.size(), 1u) << "only the file of the current render is offered";
    ASSERT_TRUE(model->lastDownload());
    const std::string saved = WholeFile::read(model->lastDownload()->url).bytes;
    // The renderer is taken after the redaction, so equal bytes show that the saved file reflects
    // it.
    const DocumentBytes current = model->fileRenderer(ExportFormat::txt)();
    EXPECT_EQ(saved, current.bytes()) << saved;
}

TEST_F(ModelOutputsTest, EveryFormatIsSavedWhereTheChooserSays)
{
    for (const ExportFormat format : allExportFormats) {
        SCOPED_TRACE(std::string(rawValue(format)));
        // Clearing the requests makes the front one belong to the format under test.
        home.chooser.requests.clear();
        model->perform(PendingExport::exportFile(format), false);
        home.settle();

        ASSERT_EQ(home.chooser.requests.size(), 1u);
        const FileChooser::SaveRequest& request = home.chooser.requests.front();
        EXPECT_EQ(request.name, model->exportNaming().savedFile(model->activeBounds(), rawValue(format)));
        EXPECT_EQ(request.folder, AppModel::downloadsFolder());
        EXPECT_EQ(request.filter, AppModel::contentType(format));
        // JSONL is the one format whose filter has no MIME type; the others must name one.
        EXPECT_EQ(request.filter.mimeType.empty(), format == ExportFormat::jsonl);
        // The panel is named after the command: "Export As PDF".
        EXPECT_EQ(request.title, "Export As " + std::string(menuName(format)));

        const std::filesystem::path url = saves / request.name;
        ASSERT_TRUE(model->lastDownload());
        EXPECT_EQ(*model->lastDownload(), (AppModel::DownloadResult{url, std::nullopt, model->target().name}));
        EXPECT_EQ(announced(), "Saved " + request.name);
        const std::string saved = WholeFile::read(url).bytes;
        // A PDF is checked by its leading signature alone, while the other formats must match a
        // fresh render byte for byte.
        if (format == ExportFormat::pdf)
            EXPECT_TRUE(saved.starts_with("%PDF"));
        else
            EXPECT_EQ(saved, model->fileRenderer(format)().bytes());
        EXPECT_EQ(saved.find("The prompt."), std::string::npos) << "an export never holds the prompt";
        EXPECT_FALSE(model->isPreparingFile());
    }
    EXPECT_EQ(home.clipboard.writes, 0);
}

// The desktop's panel answers after the call that asked it: the file is saved once it has,
// where it says; a cancelled panel, or a model gone meanwhile, saves nothing.
TEST_F(ModelOutputsTest, ASavePanelThatAnswersLaterSavesWhereItSays)
{
    // The chooser now holds its requests until answerWaiting() is called, so the state between
    // question and answer can be inspected.
    home.chooser.answersLater = true;
    for (const PendingExport& output : {PendingExport::exportFile(ExportFormat::txt), PendingExport::download()}) {
        SCOPED_TRACE(output.kind == PendingExport::Kind::download ? "download" : "export");
        home.chooser.requests.clear();
        // Without this reset, the second pass would find the first pass's result and could not
        // tell that nothing is saved early.
        model->setLastDownload(std::nullopt);
        model->perform(output, false);
        home.settle();
        ASSERT_EQ(home.chooser.waiting(), 1u) << "the panel was not asked";
        EXPECT_FALSE(model->lastDownload()) << "saved before the panel answered";
        home.chooser.answerWaiting();
        home.settle();
        ASSERT_EQ(home.chooser.requests.size(), 1u);
        EXPECT_EQ(home.chooser.requests.front().title,
                  output.kind == PendingExport::Kind::download ? "Export" : "Export As Text file (.txt)");
        const std::filesystem::path url = saves / home.chooser.requests.front().name;
        ASSERT_TRUE(model->lastDownload());
        EXPECT_EQ(model->lastDownload()->url, url);
        // A download writes the rendered transcript as published, without the prompt, whereas an
        // export writes what the file renderer makes.
        EXPECT_EQ(WholeFile::read(url).bytes, output.kind == PendingExport::Kind::download
                                                  ? std::string("The transcript.\n")
                                                  : model->fileRenderer(ExportFormat::txt)().bytes());
        EXPECT_EQ(announced(), "Saved " + url.filename().string());
    }

    // A chooser without a folder answers as a cancelled panel.
    home.chooser.folder.reset();
    model->setLastDownload(std::nullopt);
    model->perform(PendingExport::exportFile(ExportFormat::csv), false);
    home.settle();
    home.chooser.answerWaiting();
    home.settle();
    EXPECT_FALSE(model->lastDownload()) << "a cancelled panel saved";

    // Earlier passes left files in the main folder, so a new, empty one is needed for the
    // emptiness check to mean anything.
    home.chooser.folder = saves.path() / "late";
    std::filesystem::create_directories(*home.chooser.folder);
    model->perform(PendingExport::exportFile(ExportFormat::csv), false);
    home.settle();
    ASSERT_EQ(home.chooser.waiting(), 1u);
    // The model is destroyed while the panel still waits, so the answer that follows must not
    // reach it. No later step may use the model, which is why this part comes last.
    model.reset();
    home.chooser.answerWaiting();
    home.settle();
    EXPECT_TRUE(std::filesystem::is_empty(*home.chooser.folder)) << "a model gone meanwhile saved";
}

TEST_F(ModelOutputsTest, NothingToSaveAndAFailedWriteAlertWithTheirOwnReason)
{
    // A range before the history begins renders nothing.
    model->setCustomRange(Date{1'000'000.0}, Date{2'000'000.0});
    model->setPreset(DatePreset::custom);
    // The page would refuse an empty scope; the file renderer must still say so on its own.
    home.settle();
    // Publishing after settling replaces the empty page with a finished payload, so the request
    // passes the gate and the refusal has to come from the file renderer.
    publish();
    model->perform(PendingExport::exportFile(ExportFormat::txt), false);
    home.settle();
    ASSERT_EQ(home.alert.shown.size(), 1u);
    EXPECT_EQ(home.alert.shown.back(),
              std::make_pair(std::string("Ostrel could not save the file"),
                             std::string("There is nothing to save in this date range.")));
    EXPECT_TRUE(home.chooser.requests.empty()) << "no save panel for nothing";

    // A folder that is not there: the writer's own reason is shown, never "nothing to save".
    model->setPreset(DatePreset::all);
    // Saving does not create the folder, so the write itself fails although there is content to
    // save.
    home.chooser.folder = saves / "missing";
    model->perform(PendingExport::exportFile(ExportFormat::csv), false);
    home.settle();
    ASSERT_EQ(home.alert.shown.size(), 2u);
    EXPECT_EQ(home.alert.shown.back().first, "Ostrel could not save the file");
    EXPECT_NE(home.alert.shown.back().second, "There is nothing to save in this date range.");
    EXPECT_FALSE(home.alert.shown.back().second.empty());
    EXPECT_FALSE(model->lastDownload());
}

TEST_F(ModelOutputsTest, ACopyTheClipboardDidNotTakeIsNotReportedAsCopied)
{
    home.clipboard.takesWrites = false;
    model->perform(PendingExport::copy(), false);
    // The clipboard counts attempts, including refused ones: the write was tried once, and the
    // notice comes from its failure.
    EXPECT_EQ(home.clipboard.writes, 1);
    EXPECT_FALSE(model->didCopy());
    EXPECT_EQ(model->exportNotice(), "Not copied. The clipboard did not take the text.");
    EXPECT_EQ(announced(), "Not copied. The clipboard did not take the text.");
}

TEST_F(ModelOutputsTest, DownloadWritesTheTranscriptAndCopiesOnlyThePrompt)
{
    model->perform(PendingExport::download(), false);
    home.settle();
    ASSERT_TRUE(model->lastDownload());
    EXPECT_EQ(WholeFile::read(model->lastDownload()->url).bytes, "The transcript.\n");
    EXPECT_EQ(model->lastDownload()->promptCopied, std::nullopt);
    EXPECT_EQ(home.clipboard.writes, 0) << "no prompt, no clipboard";

    // The same download now has a prompt to hand over: the file takes the transcript and the
    // clipboard takes the prompt's body, without its title.
    model->setSelectedPrompt(Prompt{.id = "p", .title = "Summary", .body = "Summarise the chat."});
    model->perform(PendingExport::download(), false);
    home.settle();
    EXPECT_EQ(home.clipboard.readText(), "Summarise the chat.");
    // This marker is a pasteboard convention by which clipboard managers know the content is
    // transient and leave it out of their history.
    EXPECT_EQ(home.clipboard.markers.at("org.nspasteboard.TransientType"), "");
    EXPECT_EQ(model->lastDownload()->promptCopied, "Summarise the chat.");
    EXPECT_FALSE(model->didCopy()) << "the prompt's copy does not flash";
}

TEST_F(ModelOutputsTest, TheCopiedStateLastsTwoSecondsAfterTheLastCopy)
{
    model->perform(PendingExport::copy(), false);
    home.advance(std::chrono::milliseconds(1500), std::chrono::milliseconds(100));
    model->perform(PendingExport::copy(), false);
    // The second copy comes at 1.5 seconds and this check at 3.4, well past the first copy's two
    // seconds but 1.9 after the second. At 3.6 the second copy's time has run out too, so a
    // repeated copy must restart the countdown.
    home.advance(std::chrono::milliseconds(1900), std::chrono::milliseconds(100));
    EXPECT_TRUE(model->didCopy());
    home.advance(std::chrono::milliseconds(200), std::chrono::milliseconds(100));
    EXPECT_FALSE(model->didCopy());
}

TEST_F(ModelOutputsTest, ASecondExportWhileAFileIsPreparedIsDroppedButACopyStillRuns)
{
    model->perform(PendingExport::exportFile(ExportFormat::pdf), false);
    model->setExportBlocker(std::string("an earlier refusal"));
    model->perform(PendingExport::exportFile(ExportFormat::pdf), false);
    // The dropped request still clears the old refusal, so the user is not left with a reason that
    // no longer applies.
    EXPECT_EQ(model->exportBlocker(), std::nullopt);
    model->perform(PendingExport::copy(), false);
    EXPECT_TRUE(model->didCopy());
    home.settle();
    // One request after two exports shows that the second was dropped, not queued behind the
    // first.
    EXPECT_EQ(home.chooser.requests.size(), 1u);
}

}  // namespace
}  // namespace ostrel::test
