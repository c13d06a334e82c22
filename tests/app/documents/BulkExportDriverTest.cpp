// Export All through the model: the flow from the format to the confirmation, the run's
// names, skips and failures, its pause, stop and resume, and results of a closed flow.

#include "app/documents/BulkExportDriver.h"
#include "app/support/AppTestSupport.h"
#include "app/support/FakeFileChooser.h"
#include "app/support/SqlFile.h"

#include "ostrelkit/base/WorkStop.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace ostrel::test {
namespace {

using Driver = BulkExportDriver;

std::string contents(const std::filesystem::path& path)
{
    const auto bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

// Sorted because directory iteration has no set order. Hidden files are listed too, so a leftover
// temporary file would show up in a comparison.
std::vector<std::string> folderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes one string of the names, so a failed comparison prints the whole listing. An empty folder
// gives an empty string.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

// Two groups whose names differ only in letter case, on the same day; a one-to-one chat
// over two days in March 2024; one whose only message is from 2023.
class BulkExportTest : public ::testing::Test {
protected:
    static constexpr const char* hikersLower = "hikers (Mar 5, 2024 to Mar 5, 2024).txt";
    // Has no extension, because the tests append either ".txt" or " (2).txt".
    static constexpr const char* hikersUpper = "Hikers (Mar 5, 2024 to Mar 5, 2024)";
    static constexpr const char* ann = "(415) 555-0101 (Mar 1, 2024 to Mar 2, 2024).txt";
    static constexpr const char* ben = "(415) 555-0102 (Jan 10, 2023 to Jan 10, 2023).txt";

    // The expected order in the tests is newest first: "hikers" at 13:00, "Hikers" at 12:00, Ann,
    // then Ben. Changing a date here changes which conversation is first, gets a plain name or is
    // reached before a pause.
    void SetUp() override
    {
        using sample::storedNanoseconds;
        {
            // The inner block ends the fixture's life before the model opens the same database.
            sample::Fixture f(home.chatDB());
            const int64_t a = f.addHandle({.id = "+14155550101"});
            const int64_t b = f.addHandle({.id = "+14155550102"});
            const int64_t c = f.addHandle({.id = "+14155550103"});
            const int64_t d = f.addHandle({.id = "+14155550104"});
            const int64_t upper = f.addChat(
                {.guid = "chat-upper", .style = 43, .chatIdentifier = "chat901", .displayName = "Hikers"}, {a, b});
            const int64_t lower = f.addChat(
                {.guid = "chat-lower", .style = 43, .chatIdentifier = "chat902", .displayName = "hikers"}, {c, d});
            const int64_t annChat = f.addChat({.guid = "chat-ann", .chatIdentifier = "+14155550101"}, {a});
            const int64_t benChat = f.addChat({.guid = "chat-ben", .chatIdentifier = "+14155550102"}, {b});
            f.addMessage({.guid = "u1", .text = "trail at nine", .date = storedNanoseconds(2024, 3, 5, 12),
                          .handleId = a},
                         {upper});
            f.addMessage({.guid = "l1", .text = "bring water", .date = storedNanoseconds(2024, 3, 5, 13),
                          .handleId = c},
                         {lower});
            f.addMessage({.guid = "a1", .text = "see you friday", .date = storedNanoseconds(2024, 3, 1, 9),
                          .handleId = a},
                         {annChat});
            // The one text the confirmation is expected to count as a secret.
            f.addMessage({.guid = "a2", .text = "my password is hunter2", .date = storedNanoseconds(2024, 3, 2, 9),
                          .isFromMe = true},
                         {annChat});
            f.addMessage({.guid = "b1", .text = "happy new year", .date = storedNanoseconds(2023, 1, 10, 9),
                          .handleId = b},
                         {benChat});
        }
        // Set before the model is made, so that the model is created with the fake chooser in
        // place.
        home.fileChooser = &chooser;
        model = home.makeModel();
        model->start();
        home.settle();
        ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
        ASSERT_EQ(model->conversations().size(), 4u);
        // Collects the number of finished conversations at each phase change that carries
        // progress; other phases give null and are ignored.
        QObject::connect(&bulk(), &Driver::phaseChanged, &bulk(), [this] {
            if (const auto* progress = bulk().phase() ? bulk().phase()->progressValue() : nullptr)
                progressSeen.push_back(progress->done);
        });
    }

    Driver& bulk() { return model->bulk(); }
    // Neither this folder nor its parent is created by the set-up, so an ordinary run has to make
    // both.
    std::filesystem::path folder() const { return home.home() / "Exports" / "Ostrel Export"; }

    // Opens Export All, names the folder and waits for the count.
    const Driver::Confirm& confirmWith(ExportFormat format = ExportFormat::txt)
    {
        // The answer must be in place before chooseDestination, which asks the chooser. The
        // returned reference points into the current phase, so a test that goes on to change the
        // phase should keep a copy.
        chooser.answer = folder();
        model->beginExportAll();
        bulk().chooseDestination(format);
        home.settle();
        const auto* confirm = bulk().phase() ? bulk().phase()->confirmation() : nullptr;
        // A fatal gtest assertion cannot be used in a function that returns a value, so a missing
        // confirmation throws and fails the test that way.
        if (confirm == nullptr)
            throw std::runtime_error("no confirmation");
        return *confirm;
    }
    // "Export Anyway", then waits for the run.
    Driver::Summary proceedToSummary()
    {
        // Returns the summary by value, so it stays usable after the phase changes.
        bulk().proceed();
        home.settle();
        const auto* summary = bulk().phase() ? bulk().phase()->summaryValue() : nullptr;
        if (summary == nullptr)
            throw std::runtime_error("no summary");
        return *summary;
    }

    // Members are destroyed in reverse order, so the model goes before the home and the chooser it
    // works with.
    ModelHome home;
    FakeFileChooser chooser;
    std::unique_ptr<AppModel> model;
    std::vector<int64_t> progressSeen;
};

// Four conversations are two groups and two one-to-one chats. The folder panel must be asked
// exactly once, with its proposed name dated by the scheduler's clock and not the system's.
TEST_F(BulkExportTest, ConfirmationCountsEveryConversationAndThePanelIsDressed)
{
    const Driver::Confirm confirm = confirmWith();
    EXPECT_EQ(confirm.conversationCount, 4);
    EXPECT_EQ(confirm.groupCount, 2);
    EXPECT_EQ(confirm.secretCount, 1) << "the password in Ann's chat";
    EXPECT_EQ(confirm.folder, folder());
    EXPECT_FALSE(confirm.inICloud);

    ASSERT_EQ(chooser.folderRequests.size(), 1u);
    const FileChooser::NewFolder& request = chooser.folderRequests.front();
    EXPECT_EQ(request.title, "Export All Conversations");
    EXPECT_EQ(request.nameLabel, "Folder Name:");
    EXPECT_EQ(request.prompt, "Export");
    EXPECT_EQ(request.message, "Name a new folder. Ostrel writes one file per conversation inside it.");
    EXPECT_EQ(request.proposedName, "Ostrel Export " + Driver::folderDateStamp(home.scheduler.currentDate()));
}

// The desktop's folder panel answers later: the count starts then; a sheet closed meanwhile
// stays closed, and a cancelled panel closes it.
TEST_F(BulkExportTest, AFolderPanelThatAnswersLaterStartsTheCountThen)
{
    chooser.answersLater = true;
    chooser.answer = folder();
    model->beginExportAll();
    bulk().chooseDestination(ExportFormat::txt);
    home.settle();
    ASSERT_EQ(chooser.waiting(), 1u) << "the panel was not asked";
    ASSERT_TRUE(bulk().phase());
    EXPECT_TRUE(bulk().phase()->isPickFormat()) << "the sheet waits for the panel";
    chooser.answerWaiting();
    home.settle();
    ASSERT_TRUE(bulk().phase());
    ASSERT_NE(bulk().phase()->confirmation(), nullptr);
    EXPECT_EQ(bulk().phase()->confirmation()->folder, folder());
    // Closes the confirmation, since beginExportAll does nothing while a flow is open.
    bulk().dismiss();

    model->beginExportAll();
    bulk().chooseDestination(ExportFormat::txt);
    // The sheet is closed while the panel is still waiting, so the answer that follows belongs to
    // a flow that has ended.
    bulk().dismiss();
    chooser.answerWaiting();
    home.settle();
    EXPECT_FALSE(bulk().phase()) << "an answer after the sheet closed reopened it";

    // An empty answer is how the fake chooser reports a cancelled panel.
    chooser.answer.reset();
    model->beginExportAll();
    bulk().chooseDestination(ExportFormat::txt);
    chooser.answerWaiting();
    home.settle();
    EXPECT_FALSE(bulk().phase()) << "a cancelled panel left the sheet open";
}

TEST(BulkExportDriver, FolderDateStampIsWesternDigitsInEveryLocale)
{
    // 2024-03-04 23:30 UTC; the tests run in UTC.
    const Date date{1709595000};
    // These locales would otherwise bring Arabic-Indic or Devanagari digits, or the Buddhist year
    // 2567 for 2024.
    for (const char* locale : {"en_US", "ar_EG", "hi_IN@numbers=deva", "th_TH@calendar=buddhist"}) {
        UErrorCode status = U_ZERO_ERROR;
        // The default locale is shared by the whole process, so it is put back before the next
        // case and the tests that follow.
        const icu::Locale previous = icu::Locale::getDefault();
        icu::Locale::setDefault(icu::Locale(locale), status);
        EXPECT_EQ(Driver::folderDateStamp(date), "2024-03-04") << locale;
        icu::Locale::setDefault(previous, status);
    }
}

// "hikers" comes first in the list and keeps the plain name, so "Hikers" takes " (2)". On a file
// system that ignores case, the two plain names would be one file.
TEST_F(BulkExportTest, LetterCaseClashesTakeTheNextNumber)
{
    confirmWith();
    const Driver::Summary summary = proceedToSummary();
    EXPECT_EQ(summary.written, 4);
    EXPECT_TRUE(std::filesystem::exists(folder() / hikersLower));
    EXPECT_TRUE(std::filesystem::exists(folder() / (std::string(hikersUpper) + " (2).txt")))
        << joined(folderNames(folder()));
}

TEST_F(BulkExportTest, AnExistingFileIsLeftAndTheNewOneTakesTheNextNumber)
{
    std::filesystem::create_directories(folder());
    // Takes the very name the first conversation would get, with contents that show whether it was
    // overwritten.
    writeFile(folder() / hikersLower, "mine");
    confirmWith();
    const Driver::Summary summary = proceedToSummary();

    EXPECT_EQ(summary.written, 4);
    EXPECT_EQ(summary.skipped, 0);
    EXPECT_TRUE(summary.failures.empty());
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(contents(folder() / hikersLower), "mine") << "an existing file is never replaced";
    // "Hikers" clashes with the name this flow used in another case, not with the file
    // that was there before (the folder is case-sensitive).
    const std::vector<std::string> expected{ann, ben, hikersLower,
                                            "hikers (Mar 5, 2024 to Mar 5, 2024) (2).txt",
                                            std::string(hikersUpper) + ".txt"};
    std::vector<std::string> sorted = expected;
    // Puts the expected names in the same byte order that folderNames uses, where capitals come
    // before small letters.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(joined(folderNames(folder())), joined(sorted)) << "no hidden file is left behind";
    // Progress is reported with the count finished before each of the four conversations. After
    // the last one the phase becomes the summary, so no 4 is seen.
    EXPECT_EQ(progressSeen, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(bulk().written().done.size(), 0u) << "finishing empties the run's state";
}

TEST_F(BulkExportTest, CustomRangeSkipsAConversationWithNothingInIt)
{
    model->setPreset(DatePreset::year);
    EXPECT_FALSE(model->bulkInputs().dateRange) << "only a custom range narrows Export All";
    // The range holds the messages of March 1, 2 and 5, but not Ben's single message from 2023.
    model->setCustomRange(Date{1709251200}, Date{1709856000});  // Mar 1 to Mar 8, 2024
    home.settle();
    ASSERT_TRUE(model->bulkInputs().dateRange);

    confirmWith();
    const Driver::Summary summary = proceedToSummary();
    // Three written and one skipped account for the four conversations; an empty one is not a
    // failure.
    EXPECT_EQ(summary.written, 3);
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_FALSE(std::filesystem::exists(folder() / ben));
    EXPECT_TRUE(std::filesystem::exists(folder() / ann));
}

TEST_F(BulkExportTest, AConversationUnreadableAtTheCountIsNotReadAgain)
{
    // The conversation list was loaded during set-up, so the four entries remain while reading
    // their messages now fails.
    execSql(home.chatDB(), "ALTER TABLE chat_message_join RENAME TO hidden_join");
    const Driver::Confirm confirm = confirmWith();
    EXPECT_EQ(confirm.conversationCount, 4) << "unreadable conversations are still counted";
    // No text could be read, so not even the password in Ann's chat is found.
    EXPECT_EQ(confirm.secretCount, 0);
    // Readable again: a second read would now succeed and write a file.
    execSql(home.chatDB(), "ALTER TABLE hidden_join RENAME TO chat_message_join");

    const Driver::Summary summary = proceedToSummary();
    EXPECT_EQ(summary.written, 0);
    ASSERT_EQ(summary.failures.size(), 4u);
    // A conversation that could not be read is named by its title, as it never came to a file
    // name. The failures follow the list order, which puts Ann at index 2.
    EXPECT_EQ(summary.failures[0], (Driver::Summary::Failure{"hikers", "Couldn\u2019t read this conversation."}));
    EXPECT_EQ(summary.failures[2].name, "(415) 555-0101");
}

TEST_F(BulkExportTest, AFolderThatCannotBeMadeEndsTheRunWithOneFailure)
{
    // A plain file in the parent's place makes creating the folder fail, whatever the user's
    // permissions are.
    writeFile(home.home() / "Exports", "a file where the parent folder should be");
    confirmWith();
    const Driver::Summary summary = proceedToSummary();
    EXPECT_EQ(summary.written, 0);
    EXPECT_EQ(summary.skipped, 0);
    // One failure for the folder, not one for each of the four conversations that could not be
    // written.
    ASSERT_EQ(summary.failures.size(), 1u);
    EXPECT_EQ(summary.failures[0].name, "Ostrel Export");
    // Looking for the text at position 0 alone makes this a prefix check; the rest of the reason
    // may differ between systems.
    EXPECT_EQ(summary.failures[0].reason.rfind("Couldn\u2019t create the folder: ", 0), 0u) << summary.failures[0].reason;
    EXPECT_FALSE(summary.stopped);
}

TEST_F(BulkExportTest, AWriterFailureIsAFailureNotASkip)
{
    // Replaces the real writer, so each conversation is read normally and fails when its document
    // is made.
    bulk().setPDFWriter([](const DocumentExport&) { return DocumentBytes::failure("The page could not be drawn."); });
    confirmWith(ExportFormat::pdf);
    const Driver::Summary summary = proceedToSummary();
    EXPECT_EQ(summary.written, 0);
    EXPECT_EQ(summary.skipped, 0);
    ASSERT_EQ(summary.failures.size(), 4u);
    // The failure carries the file name here, unlike an unreadable conversation, because the name
    // was already chosen.
    EXPECT_EQ(summary.failures[0],
              (Driver::Summary::Failure{"hikers (Mar 5, 2024 to Mar 5, 2024).pdf", "The page could not be drawn."}));
}

TEST_F(BulkExportTest, StopLetsTheCurrentConversationFinishThenEndsStopped)
{
    // The writer of the first file holds until the stop has been pressed.
    std::promise<void> started;
    std::promise<void> release;
    // A shared future can be copied along with the writer, which a plain future cannot.
    std::shared_future<void> released = release.get_future().share();
    // Held by a shared pointer so that copies of the writer use one flag; an atomic itself cannot
    // be copied.
    auto first = std::make_shared<std::atomic<bool>>(true);
    bulk().setPDFWriter([&started, released, first](const DocumentExport&) {
        // exchange returns true for the first call alone, so later files neither wait nor set the
        // promise again, which would throw.
        if (first->exchange(false)) {
            started.set_value();
            released.wait();
        }
        return DocumentBytes::of("%PDF-1.4\n");
    });
    confirmWith(ExportFormat::pdf);
    bulk().proceed();
    ASSERT_TRUE(bulk().task());
    // Waits until the writer is inside the first file, so the stop is sure to come during that
    // conversation and not before it.
    started.get_future().wait();
    bulk().stop();
    // Released after the stop, so the run cannot move on to the second conversation before the
    // stop is known.
    release.set_value();
    home.settle();
    const auto* summary = bulk().phase() ? bulk().phase()->summaryValue() : nullptr;
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->stopped);
    EXPECT_EQ(summary->written, 1) << "the conversation being written when the stop came is kept";
    EXPECT_EQ(folderNames(folder()), (std::vector<std::string>{"hikers (Mar 5, 2024 to Mar 5, 2024).pdf"}));
}

// Differs from pressing stop: there the current file is finished and kept, here it is given up and
// the count stays 0.
TEST_F(BulkExportTest, QuittingWhileAFileIsMadeEndsItAndWritesNothingOfIt)
{
    // The writer of the first file works until its thread is asked to stop (a minute at the
    // most), as the real writers do between pages.
    std::promise<void> started;
    auto first = std::make_shared<std::atomic<bool>>(true);
    bulk().setPDFWriter([&started, first](const DocumentExport&) {
        if (first->exchange(false)) {
            started.set_value();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            // The deadline lets the test fail instead of hanging if the stop request never reaches
            // this thread.
            while (!WorkStop::requested() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // If the writer went on past this point after a stop, it would return a complete
            // document and the file could be written.
            WorkStop::check();
        }
        return DocumentBytes::of("%PDF-1.4\n");
    });
    confirmWith(ExportFormat::pdf);
    bulk().proceed();
    started.get_future().wait();
    // What the application does on its way out.
    home.pools.stopJobs();
    home.settle();
    const auto* summary = bulk().phase() ? bulk().phase()->summaryValue() : nullptr;
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->stopped);
    EXPECT_EQ(summary->written, 0);
    // Work broken off by quitting is reported as a stopped run, not as a failed conversation.
    EXPECT_TRUE(summary->failures.empty());
    EXPECT_EQ(joined(folderNames(folder())), "") << "nothing of the file being made is left in the folder";
}

TEST_F(BulkExportTest, AChangedConversationPausesAndExportResumesWhereItStopped)
{
    // Kept as a copy, because the run replaces the phase this confirmation lives in.
    const Driver::Confirm before = confirmWith();
    // Ann's chat (third in the list) gets a card number after the count.
    execSql(home.chatDB(),
            "INSERT INTO message (guid, text, date, handle_id, is_from_me) VALUES ('a3', 'card 4111 1111 1111 1111', "
            "731000000000000000, 1, 0); INSERT INTO chat_message_join (chat_id, message_id) "
            "SELECT 3, ROWID FROM message WHERE guid = 'a3'");
    bulk().proceed();
    home.settle();
    const auto* again = bulk().phase() ? bulk().phase()->confirmation() : nullptr;
    ASSERT_NE(again, nullptr) << "the run paused for a new confirmation";
    EXPECT_FALSE(bulk().isRechecking());
    // The card number joins the password, so the count goes from 1 to 2.
    EXPECT_EQ(again->secretCount, before.secretCount + 1);
    // The two groups come before Ann's chat in the list, so they were written before the run
    // noticed the change.
    EXPECT_EQ(bulk().written().done.size(), 2u);
    EXPECT_EQ(folderNames(folder()).size(), 2u) << "the files written before the pause stay";

    // Drops the values from before the pause, so the first one seen next belongs to the resumed
    // run.
    progressSeen.clear();
    const Driver::Summary summary = proceedToSummary();
    EXPECT_EQ(progressSeen.front(), 2) << "the run resumes at the changed conversation";
    // The summary covers both halves of the run: two files before the pause and two after it.
    EXPECT_EQ(summary.written, 4);
    EXPECT_EQ(folderNames(folder()).size(), 4u) << "nothing written before the pause is written again";
}

// The added message holds nothing secret, yet the run still pauses. Dismissing then shows a
// summary instead of closing the sheet, because two files have already been written.
TEST_F(BulkExportTest, CancelAfterAPauseEndsWithAStoppedSummary)
{
    confirmWith();
    execSql(home.chatDB(),
            "INSERT INTO message (guid, text, date, handle_id, is_from_me) VALUES ('a3', 'later', "
            "731000000000000000, 1, 0); INSERT INTO chat_message_join (chat_id, message_id) "
            "SELECT 3, ROWID FROM message WHERE guid = 'a3'");
    bulk().proceed();
    home.settle();
    ASSERT_NE(bulk().phase()->confirmation(), nullptr);
    // No settling follows: the summary has to be there as soon as dismiss returns.
    bulk().dismiss();
    const auto* summary = bulk().phase() ? bulk().phase()->summaryValue() : nullptr;
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->stopped);
    EXPECT_EQ(summary->written, 2);
}

TEST_F(BulkExportTest, ResultsOfADismissedFlowAreDropped)
{
    struct Case {
        const char* name;
        bool reopen;  // a new flow is open when the old count lands
    };
    for (const Case& c : {Case{"dismissed", false}, Case{"dismissed and opened again", true}}) {
        chooser.answer = folder();
        model->beginExportAll();
        // Remembered to show that dismissing changes the flow's id even before a new flow is
        // opened.
        const Uuid first = bulk().flowID();
        bulk().chooseDestination(ExportFormat::txt);
        // Comes before the home settles, so the result of the count has not been delivered yet.
        bulk().dismiss();
        EXPECT_NE(bulk().flowID(), first) << c.name;
        if (c.reopen)
            model->beginExportAll();
        // Lets the outdated count land; it must change neither a closed sheet nor the newly opened
        // one.
        home.settle();
        if (c.reopen)
            EXPECT_TRUE(bulk().phase() && bulk().phase()->isPickFormat()) << c.name;
        else
            EXPECT_FALSE(bulk().phase()) << c.name;
        // Closes what the second case left open, so each case ends with no flow.
        bulk().dismiss();
    }
}

TEST_F(BulkExportTest, OpeningAndTheFolderPanel)
{
    model->beginExportAll();
    const Uuid flow = bulk().flowID();
    // A second begin must keep the id, otherwise results on their way to the open flow would no
    // longer match it.
    model->beginExportAll();
    EXPECT_EQ(bulk().flowID(), flow) << "begin while a flow is open does nothing";
    chooser.answer.reset();
    // The chooser answers at once here, so the cancelled panel takes effect without settling.
    bulk().chooseDestination(ExportFormat::txt);
    EXPECT_FALSE(bulk().phase()) << "a cancelled panel closes the sheet";

    // An empty conversation list must not open the sheet at all.
    model->setConversations({});
    model->beginExportAll();
    EXPECT_FALSE(bulk().phase()) << "nothing to export with an empty list";
}

TEST_F(BulkExportTest, ChangedOptionsAtExportRecountAndGoOnWhenTheCountsHold)
{
    confirmWith();
    // Flips an option after the count was made, so the confirmed numbers were taken under other
    // settings.
    model->setDropReactions(!model->trim().dropReactions);
    bulk().proceed();
    // The first press starts a new count instead of writing files with numbers that may no longer
    // hold.
    EXPECT_TRUE(bulk().isRechecking());
    bulk().proceed();  // pressed again while the re-count runs: nothing
    home.settle();
    const auto* summary = bulk().phase() ? bulk().phase()->summaryValue() : nullptr;
    ASSERT_NE(summary, nullptr) << "equal counts start the run without asking again";
    // Four and not eight: the second press did not start another run.
    EXPECT_EQ(summary->written, 4);
}

}  // namespace
}  // namespace ostrel::test
