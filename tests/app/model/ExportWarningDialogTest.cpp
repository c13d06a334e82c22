/*
 * Covers the warning shown when output still holds items that look sensitive: its texts, its
 * count, and what going ahead or cancelling does. An output asked for while items are flagged is
 * parked on the model as the pending export, and the dialog works from that. Going ahead takes the
 * pending export away and then either carries it out, reports what blocks it, or queues it while
 * the transcript is rendering.
 */
#include "app/model/ExportWarningDialog.h"

#include "app/support/AppTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(ExportWarningDialogTextTest, HeadingAgreesWithTheCount)
{
    // Only a count of 1 takes the singular; 0 reads as a plural.
    const std::vector<std::pair<int, std::string>> cases{
        {1, "We found 1 thing that looks sensitive. Review before this leaves your computer."},
        {3, "We found 3 things that look sensitive. Review before this leaves your computer."},
        {0, "We found 0 things that look sensitive. Review before this leaves your computer."},
    };
    for (const auto& [count, heading] : cases)
        EXPECT_EQ(ExportWarningDialog::titleText(count), heading) << count;
}

TEST(ExportWarningDialogTextTest, GoAheadNamesTheOutputAndGroupsTheCount)
{
    // The locale is fixed so that 1234 is written "1,234" whatever the machine's own settings are.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct Case {
        std::optional<PendingExport> pending;
        int count;
        std::string title;
    };
    // With no pending output the button is worded as a copy, in line with how the dialog counts
    // its items in that state.
    const std::vector<Case> cases{
        {std::nullopt, 3, "Copy anyway (3 unredacted)"},
        {PendingExport::copy(), 1, "Copy anyway (1 unredacted)"},
        {PendingExport::download(), 2, "Download anyway (2 unredacted)"},
        {PendingExport::exportFile(ExportFormat::txt), 2, "Export Text anyway (2 unredacted)"},
        {PendingExport::exportFile(ExportFormat::jsonl), 2, "Export JSONL anyway (2 unredacted)"},
        {PendingExport::exportFile(ExportFormat::pdf), 2, "Export PDF anyway (2 unredacted)"},
        {PendingExport::exportFile(ExportFormat::csv), 2, "Export CSV anyway (2 unredacted)"},
        {PendingExport::exportFile(ExportFormat::xlsx), 1234, "Export Excel anyway (1,234 unredacted)"},
        {PendingExport::exportFile(ExportFormat::docx), 2, "Export Word anyway (2 unredacted)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportWarningDialog::goAheadTitle(c.pending, c.count, us), c.title);
    EXPECT_EQ(ExportWarningDialog::message,
              "These stay in the text unless you redact them. You're the final reviewer.");
}

class ExportWarningDialogTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        if (HasFatalFailure())
            return;
        model->setMeter(TokenMeter{.tokens = 40, .window = 1000, .targetLabel = "ChatGPT", .messageCount = 12});
        model->setRenderedTranscript("The transcript.\n");
        // Equal to the transcript, as no prompt is added here; the clipboard checks below compare
        // against this text.
        model->setPayloadText("The transcript.\n");
    }
    // Replaces the whole result, so counts do not add up over calls. A count of 0 leaves a result
    // without marks rather than a null one.
    void flagTranscript(int count)
    {
        Transcript::RenderResultBuilder builder;
        for (int i = 0; i < count; ++i)
            builder.addHighlightMark({});
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>(builder.finish()));
    }

};

// The prompt travels with a copy but not with an exported file. With 2 marks in the transcript and
// 1 in the prompt, a copy counts 3 and a PDF export 2.
TEST_F(ExportWarningDialogTest, CopyCountsThePromptsItemsAndAnExportDoesNot)
{
    flagTranscript(2);
    model->setSelectedPrompt(Prompt{.id = "p", .title = "Check", .body = "My password is hunter22, is it safe?"});
    // If the detector no longer flagged this sample, the counts below would fail for a reason
    // unrelated to the dialog, so the test stops here first.
    ASSERT_EQ(model->outputGate(OutputGate::Verb::copy()).promptFlags, 1) << "the sample prompt must be flagged";

    // With flagged items and false as the second argument the copy is not made; it becomes the
    // pending export that the dialog asks about.
    model->perform(PendingExport::copy(), false);
    EXPECT_EQ(model->pendingExport(), PendingExport::copy());
    EXPECT_EQ(ExportWarningDialog::count(*model), 3);
    model->setPendingExport(PendingExport::exportFile(ExportFormat::pdf));
    EXPECT_EQ(ExportWarningDialog::count(*model), 2);
    model->setPendingExport(std::nullopt);
    EXPECT_EQ(ExportWarningDialog::count(*model), 3) << "no pending output counts as a copy";
    EXPECT_TRUE(ExportWarningDialog::offersRedactAll(*model));

    flagTranscript(0);
    EXPECT_FALSE(ExportWarningDialog::offersRedactAll(*model)) << "the prompt's items cannot be redacted all";
}

TEST_F(ExportWarningDialogTest, GoAheadClosesTheDialogAndCarriesTheOutputOut)
{
    flagTranscript(1);
    model->perform(PendingExport::copy(), false);
    ASSERT_TRUE(model->pendingExport());
    ExportWarningDialog::goAhead(*model);
    EXPECT_FALSE(model->pendingExport());
    EXPECT_EQ(home.clipboard.readText(), "The transcript.\n");
    EXPECT_TRUE(model->didCopy());

    // Without a pending output the go-ahead does nothing.
    home.clipboard = MemoryClipboard();
    // The clipboard was replaced just before, so its write count no longer includes the copy made
    // above.
    ExportWarningDialog::goAhead(*model);
    EXPECT_EQ(home.clipboard.writes, 0);
}

// Conditions can change while the dialog is open, so going ahead has to check the output again.
// The reason is both kept as the export blocker and announced, since the dialog that asked is gone
// by then.
TEST_F(ExportWarningDialogTest, GoAheadIntoABlockClosesTheDialogAndSaysWhy)
{
    flagTranscript(1);
    model->perform(PendingExport::copy(), false);
    model->setMeter(std::nullopt);  // the payload is gone meanwhile
    ExportWarningDialog::goAhead(*model);
    EXPECT_FALSE(model->pendingExport());
    EXPECT_EQ(home.clipboard.writes, 0);
    EXPECT_EQ(model->exportBlocker(), "Pick a conversation with messages to copy.");
    // Calling back() on an empty list is undefined, so the test must stop here if nothing was
    // announced.
    ASSERT_FALSE(home.announcer.texts.empty());
    EXPECT_EQ(home.announcer.texts.back(), "Pick a conversation with messages to copy.");
}

// The go-ahead was given for the transcript as it stood before rendering, so it does not carry
// over to the queued request. Once that request runs, the one flagged item raises the warning
// again.
TEST_F(ExportWarningDialogTest, GoAheadWhileRenderingQueuesAnUnacknowledgedRequest)
{
    flagTranscript(1);
    model->perform(PendingExport::exportFile(ExportFormat::csv), false);
    model->setIsRenderingTranscript(true);
    ExportWarningDialog::goAhead(*model);
    ASSERT_TRUE(model->queuedExport());
    // Rendering must be over before the commands run, as the request was queued because of it.
    model->setIsRenderingTranscript(false);
    model->runPageCommands();
    EXPECT_EQ(model->pendingExport(), PendingExport::exportFile(ExportFormat::csv)) << "the gate warns again";
    ExportWarningDialog::cancel(*model);
    EXPECT_FALSE(model->pendingExport());
}

}  // namespace
}  // namespace ostrel::test
