/*
 * Checks the sheet that leads through exporting all conversations: picking a format, scanning,
 * confirming, the run and its summary. Some tests launch the application and move the model's
 * driver through its phases, with a folder chooser whose answer is set beforehand. The others
 * build a sheet on a driver that is never started and hand it phases directly, which allows exact
 * counts and texts. Animation and frame limits run on clocks the test advances. Motion settings
 * are global, so the tests that change them put them back at their end.
 */
#include "app/shell/ContentView.h"
#include "app/shell/ExportAllScreens.h"
#include "app/shell/EventContext.h"
#include "app/shell/ExportAllSheet.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OverlayHost.h"
#include "app/shell/ShellPalette.h"
#include "app/style/ColorScheme.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/HeadingLabel.h"
#include "app/style/HeroButton.h"
#include "app/style/KitScrollBar.h"
#include "app/style/Motion.h"
#include "app/style/RollingNumber.h"
#include "app/style/SecondaryGlassButton.h"

#include "ShellFixture.h"
#include "app/support/AnimationClock.h"
#include "app/support/Contrast.h"
#include "app/support/EventsUntil.h"
#include "app/support/FakeScheduler.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <set>

using namespace ostrel;
using namespace ostrel::test;

namespace {

class ExportAllSheetTest : public ShellFixture {
protected:
    // Launches the application on the first call and reuses it afterwards. Tests that work on a
    // sheet of their own never call this and so run without a main window.
    ContentView& content()
    {
        if (!app) {
            makeApp().launch();
            processEvents();
        }
        return *app->mainWindow()->content();
    }
    // Looks the sheet up anew on each call and gives null while none is up. A pointer from an
    // earlier call must not be kept across a phase change that can close the sheet.
    BulkExportSheet* sheet() { return qobject_cast<BulkExportSheet*>(content().sheetHost()->content()); }
    // Sends the key press alone, without a release. The handler has run by the time this returns,
    // but work it queued still needs processEvents.
    void press(QWidget* target, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
    // Runs the driver's background steps until its phase is no longer `waiting`.
    void settleUntil(const std::function<bool()>& done)
    {
        // Gives up after 200 rounds without reporting it, so a driver that gets stuck does not
        // hang the test. The caller has to check the phase or the screen afterwards.
        for (int i = 0; i < 200 && !done(); ++i)
            processEvents();
    }
};

}  // namespace

TEST_F(ExportAllSheetTest, TheSheetIsUpExactlyWhileTheDriverHasAPhase)
{
    ContentView& view = content();
    ASSERT_EQ(model->phase().kind, ModelPhase::Kind::ready);
    EXPECT_EQ(sheet(), nullptr);
    model->beginExportAll();
    ASSERT_NE(sheet(), nullptr);
    auto* pick = qobject_cast<PickFormatView*>(sheet()->screen());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->rows().size(), 6u);

    // A cancelled folder panel closes the sheet instead of going back to the list.
    home.chooser.answer.reset();
    // With no answer set, the chooser behaves like a folder panel the user cancelled.
    pick->choose(ExportFormat::txt);
    processEvents();
    EXPECT_EQ(model->bulk().phase(), std::nullopt);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(view.sheetHost()->isVisible());
    ASSERT_EQ(home.chooser.folderRequests.size(), 1u);
    EXPECT_EQ(home.chooser.folderRequests[0].title, "Export All Conversations");
}

TEST_F(ExportAllSheetTest, EscapeCancelsTheConfirmationAndReturnExportsToTheSummary)
{
    content();
    const std::filesystem::path folder = home.home() / "Exported";
    home.chooser.answer = folder;
    model->beginExportAll();
    qobject_cast<PickFormatView*>(sheet()->screen())->choose(ExportFormat::txt);
    // Scanning has no screen of its own: the format list stays up and shows that it is busy.
    EXPECT_TRUE(qobject_cast<PickFormatView*>(sheet()->screen())->scanning());
    settleUntil([this] { return model->bulk().phase() && model->bulk().phase()->confirmation(); });
    auto* confirm = qobject_cast<ConfirmView*>(sheet()->screen());
    ASSERT_NE(confirm, nullptr);

    // Escape reaches the sheet through the layer's own key handling.
    press(content().sheetHost(), Qt::Key_Escape);
    processEvents();
    EXPECT_EQ(model->bulk().phase(), std::nullopt);
    EXPECT_EQ(sheet(), nullptr);

    // The cancelled run left no phase behind, so the second one starts from the format list and
    // has to ask for the folder and scan again.
    model->beginExportAll();
    qobject_cast<PickFormatView*>(sheet()->screen())->choose(ExportFormat::txt);
    settleUntil([this] { return model->bulk().phase() && model->bulk().phase()->confirmation(); });
    // Return goes to the sheet and not to a button, so the sheet itself must map it to the action
    // of its current screen: export here, close on the summary.
    press(sheet(), Qt::Key_Return);
    settleUntil([this] { return model->bulk().phase() && model->bulk().phase()->summaryValue(); });
    auto* summary = qobject_cast<SummaryView*>(sheet()->screen());
    ASSERT_NE(summary, nullptr);
    const BulkExportDriver::Summary& result = *model->bulk().phase()->summaryValue();
    EXPECT_GT(result.written, 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The sheet celebrates only a complete run; one failed file or a stop by the user is enough to
    // leave it out.
    EXPECT_EQ(summary->dripped(), result.failures.empty() && !result.stopped);
    // The end is announced from the window: the headline and the line of files written.
    auto* announcement = summary->window()->findChild<AnnouncementLabel*>();
    ASSERT_NE(announcement, nullptr);
    // The label holds its text back for a moment, so the test waits until it is both shown and no
    // longer waiting before it reads the words.
    EXPECT_TRUE(test::processEventsUntil([&] { return announcement->isVisible() && !announcement->isWaiting(); }));
    EXPECT_EQ(announcement->text(), summary->spoken());
    EXPECT_TRUE(summary->spoken().startsWith(QStringLiteral("Export complete. "))) << summary->spoken().toStdString();
    press(sheet(), Qt::Key_Return);
    processEvents();
    EXPECT_EQ(sheet(), nullptr);
}

TEST_F(ExportAllSheetTest, EveryScreenOfTheRunHasRoomOnScreen)
{
    content();
    home.chooser.answer = home.home() / "Everything";
    model->beginExportAll();
    // Lets pending layout finish before it measures. The lambda returns nothing because ASSERT
    // macros can only be used in a function that returns void.
    const auto roomy = [this](const char* screen) {
        processEvents();
        ASSERT_NE(sheet(), nullptr) << screen;
        ASSERT_NE(sheet()->screen(), nullptr) << screen;
        EXPECT_GT(sheet()->height(), 0) << screen;
    };
    roomy("pick");
    qobject_cast<PickFormatView*>(sheet()->screen())->choose(ExportFormat::docx);
    roomy("scanning");
    settleUntil([this] { return model->bulk().phase() && model->bulk().phase()->confirmation(); });
    roomy("confirm");
    press(sheet(), Qt::Key_Return);
    // The run goes by without a check of its own here, since it may end before a round of events
    // is over; the wait goes straight to the summary.
    settleUntil([this] { return model->bulk().phase() && model->bulk().phase()->summaryValue(); });
    roomy("summary");
}

TEST_F(ExportAllSheetTest, CancelDuringTheRunTurnsIntoStoppingAndKeepsTheHeading)
{
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    BulkExportSheet sheet(driver, {});
    sheet.showPhase(BulkExportDriver::Phase::progress(0, 5));
    auto* progress = qobject_cast<ProgressSheet*>(sheet.screen());
    ASSERT_NE(progress, nullptr);
    // The text names the file being worked on, one more than the number done: 0 done reads "1 of
    // 5". It is capped at the total, so 5 done reads "5 of 5" and not "6 of 5".
    EXPECT_EQ(progress->countText().toStdString(), "1 of 5");
    sheet.showPhase(BulkExportDriver::Phase::progress(5, 5));
    EXPECT_EQ(progress->countText().toStdString(), "5 of 5");
    progress->cancelButton()->click();
    EXPECT_TRUE(progress->stopping());
    EXPECT_EQ(progress->cancelButton()->text().toStdString(), "Stopping\u2026");
    // Disabled at once, so that a second click cannot ask for the stop again.
    EXPECT_FALSE(progress->cancelButton()->isEnabled());
    // A new count keeps the screen, and with it the stopping button.
    sheet.showPhase(BulkExportDriver::Phase::progress(4, 5));
    // The same pointer means that the screen was updated in place. A rebuilt screen would come
    // with a fresh, enabled cancel button.
    EXPECT_EQ(sheet.screen(), progress);
    EXPECT_TRUE(progress->stopping());
    const auto headings = progress->findChildren<SheetHeading*>();
    ASSERT_EQ(headings.size(), 1);
    EXPECT_EQ(headings[0]->title().toStdString(), "Distilling your archive\u2026");

    auto* bar = progress->findChild<CopperProgress*>();
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), "Export progress");
    // Follows the number done, 4 of 5, and not the text beside it, which already counts the file
    // in work.
    EXPECT_EQ(spoken->text(QAccessible::Value).toStdString(), "80 percent");
    // The number screen readers follow as it changes: without it Qt drops every change.
    QAccessibleValueInterface* value = spoken->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 80.0);
    EXPECT_EQ(value->minimumValue().toDouble(), 0.0);
    EXPECT_EQ(value->maximumValue().toDouble(), 100.0);
}

TEST_F(ExportAllSheetTest, TheRecheckDisablesExportAnyway)
{
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    BulkExportSheet sheet(driver, {});
    // After the format and the folder come the number of flagged items, of conversations and of
    // group chats: here 0, 3 and 0.
    sheet.showPhase(BulkExportDriver::Phase::confirm({ExportFormat::csv, "/tmp/Out", 0, 3, 0, false}));
    auto* confirm = qobject_cast<ConfirmView*>(sheet.screen());
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->exportButton()->isEnabled());
    confirm->setRechecking(true);
    EXPECT_FALSE(confirm->exportButton()->isEnabled());
    const auto headings = confirm->findChildren<SheetHeading*>();
    ASSERT_EQ(headings.size(), 1);
    EXPECT_EQ(headings[0]->title().toStdString(), "Export 3 conversations");
    // Only the last part of the path is shown, so "/tmp/Out" reads as "Out".
    EXPECT_EQ(headings[0]->line().toStdString(), "One CSV file each, into \u201COut\u201D.");
}

TEST_F(ExportAllSheetTest, AFastRunRepaintsItsCountAtMostOnceAFrame)
{
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    // Declared before the sheet, which holds a pointer to it, so that it is destroyed after the
    // sheet.
    FakeScheduler frames;
    BulkExportSheet sheet(driver, {.frames = &frames});
    sheet.showPhase(BulkExportDriver::Phase::progress(0, 100));
    auto* progress = qobject_cast<ProgressSheet*>(sheet.screen());
    ASSERT_NE(progress, nullptr);
    for (int done = 1; done <= 10; ++done)
        sheet.showPhase(BulkExportDriver::Phase::progress(done, 100));
    EXPECT_EQ(progress->countText().toStdString(), "2 of 100") << "the first step shows, the rest wait for the frame";
    // Fifteen milliseconds are still within the frame; the next one completes 16 ms and lets the
    // waiting step through.
    frames.advance(std::chrono::milliseconds(15));
    EXPECT_EQ(progress->countText().toStdString(), "2 of 100");
    frames.advance(std::chrono::milliseconds(1));
    // Steps 2 to 10 were waiting and only the last is drawn: 10 done reads "11 of 100".
    EXPECT_EQ(progress->countText().toStdString(), "11 of 100") << "the frame shows the latest step only";
    frames.advance(std::chrono::milliseconds(40));
    sheet.showPhase(BulkExportDriver::Phase::progress(20, 100));
    EXPECT_EQ(progress->countText().toStdString(), "21 of 100") << "a step after a quiet frame shows at once";

    // A step still waiting when the run ends is dropped with its screen.
    sheet.showPhase(BulkExportDriver::Phase::progress(21, 100));
    sheet.showPhase(BulkExportDriver::Phase::summary({"/tmp/Out", 22, 0, {}, false}));
    // Runs well past the frame the dropped step was waiting for. If that step were still pending,
    // it would now act on a screen that has been replaced.
    frames.advance(std::chrono::milliseconds(100));
    EXPECT_NE(qobject_cast<SummaryView*>(sheet.screen()), nullptr);
}

TEST_F(ExportAllSheetTest, TheTitleIsAHeadingAndNewTextsCrossFadeAsTheScreenFadesIn)
{
    test::AnimationClock clock;
    // Motion's switches are shared by the whole test program, so the old value is kept and put
    // back at the end.
    const bool wasInstant = Motion::instant();
    Motion::setInstant(false);
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    BulkExportSheet sheet(driver, {});
    sheet.showPhase(BulkExportDriver::Phase::pickFormat());
    sheet.show();
    // Searches the current screen each time, because the heading goes away with its screen
    // whenever the phase brings another one.
    const auto heading = [&sheet] { return sheet.screen()->findChild<SheetHeading*>(); };
    QLabel* title = heading()->findChild<HeadingLabel*>();
    ASSERT_NE(title, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(title);
    EXPECT_EQ(spoken->role(), QAccessible::Heading);
    EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), "Export All");

    struct Case {
        bool reduceMotion;
        // Milliseconds after the change at which the fade must be under way, neither at its start
        // nor at its end. The moment differs because reduced motion uses a different animation.
        int midway;
    };
    // Grows by 1233 in each pass, so the titles go from 1 to 1234 and then from 1234 to 2467. Each
    // update therefore has a title that differs from the one before.
    int count = 1;
    for (const Case& c : {Case{false, 40}, Case{true, 100}}) {
        Motion::setReduceMotion(c.reduceMotion);
        sheet.showPhase(BulkExportDriver::Phase::confirm({ExportFormat::csv, "/tmp/Out", 0, count, 0, false}));
        clock.advance(c.midway);
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(sheet.screen()->graphicsEffect());
        ASSERT_NE(effect, nullptr);
        // Values strictly between 0 and 1 prove a fade in progress; a screen that jumped would
        // already be at rest with the effect switched off.
        EXPECT_TRUE(effect->isEnabled() && effect->opacity() > 0 && effect->opacity() < 1)
            << "the new screen fades in, reduce motion " << c.reduceMotion;
        clock.advance(2000);
        EXPECT_FALSE(effect->isEnabled()) << "at rest the screen is drawn directly";

        // The same screen with a new count: its heading crosses from the old texts.
        const QString before = heading()->title();
        count += 1233;
        sheet.showPhase(BulkExportDriver::Phase::confirm({ExportFormat::csv, "/tmp/Out", 0, count, 0, false}));
        // Only the drawing crosses over. The title itself changes immediately, so code that reads
        // it never gets the old count.
        EXPECT_NE(heading()->title(), before) << "the new count is the title at once";
        clock.advance(c.midway);
        EXPECT_GT(heading()->crossing(), 0.0);
        EXPECT_LT(heading()->crossing(), 1.0);
        clock.advance(2000);
        EXPECT_EQ(heading()->crossing(), 1.0);
        // Goes back to the format list and lets it settle, so that the next pass again begins with
        // one screen replacing another.
        sheet.showPhase(BulkExportDriver::Phase::pickFormat());
        clock.advance(2000);
    }
    Motion::setReduceMotion(false);
    Motion::setInstant(wasInstant);
}

TEST_F(ExportAllSheetTest, TheOldScreenFadesOutAsTheHeightGlidesToTheNewScreen)
{
    test::AnimationClock clock;
    const bool wasInstant = Motion::instant();
    Motion::setInstant(false);
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    // The sheet's parent, and so declared before it: the sheet on the stack is destroyed first and
    // leaves the layer's children. Its size gives the sheet room to grow and a centre to keep.
    QWidget layer;
    layer.resize(900, 900);
    BulkExportSheet sheet(driver, {}, &layer);
    sheet.showPhase(BulkExportDriver::Phase::pickFormat());
    layer.show();
    struct Case {
        bool reduceMotion;
        int midway;
    };
    for (const Case& c : {Case{false, 60}, Case{true, 100}}) {
        Motion::setReduceMotion(c.reduceMotion);
        const int before = sheet.height();
        ASSERT_EQ(before, sheet.contentHeight()) << "at rest the sheet is as tall as its screen";
        sheet.showPhase(BulkExportDriver::Phase::summary({"/tmp/Out", 3, 0, {}, false}));
        const int after = sheet.contentHeight();
        // The checks below need a distance to glide; with equal heights there would be no value
        // strictly between the two.
        ASSERT_NE(before, after) << "the two screens differ in height";
        // Read before the clock moves: the new screen already has its final content height while
        // the sheet itself still has the old one.
        EXPECT_EQ(sheet.height(), before) << "the height starts where it was";
        EXPECT_DOUBLE_EQ(sheet.leavingOpacity(), 1.0) << "the old screen starts fully drawn";

        clock.advance(c.midway);
        EXPECT_GT(sheet.leavingOpacity(), 0.0) << "reduce motion " << c.reduceMotion;
        EXPECT_LT(sheet.leavingOpacity(), 1.0) << "reduce motion " << c.reduceMotion;
        EXPECT_GT(sheet.height(), std::min(before, after)) << "reduce motion " << c.reduceMotion;
        EXPECT_LT(sheet.height(), std::max(before, after)) << "reduce motion " << c.reduceMotion;
        // One pixel is allowed because an odd height cannot be centred exactly on whole pixels.
        EXPECT_NEAR(sheet.geometry().center().y(), layer.rect().center().y(), 1) << "it stays centred as it glides";

        clock.advance(2000);
        EXPECT_EQ(sheet.height(), after);
        EXPECT_DOUBLE_EQ(sheet.leavingOpacity(), 0.0);
        sheet.showPhase(BulkExportDriver::Phase::pickFormat());
        clock.advance(2000);
    }
    Motion::setReduceMotion(false);

    // A change made by a key press jumps: no picture of the old screen is left behind.
    Motion::setKeyEventProbe([] { return true; });
    // The probe now claims that a key is in dispatch, so the same change that glided above must
    // reach its end without any advance of the clock.
    sheet.showPhase(BulkExportDriver::Phase::summary({"/tmp/Out", 3, 0, {}, false}));
    EXPECT_EQ(sheet.height(), sheet.contentHeight());
    EXPECT_DOUBLE_EQ(sheet.leavingOpacity(), 0.0);
    // The application's own probe again, which the program's later tests read through.
    EventContext::install();
    Motion::setInstant(wasInstant);
}

TEST_F(ExportAllSheetTest, TheHeadingsLineWrapsOntoAsManyLinesAsItNeeds)
{
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    QWidget layer;
    layer.resize(900, 900);
    BulkExportSheet sheet(driver, {}, &layer);
    // The long folder name together with the note on 3 group chats makes a line too long for the
    // sheet's width, which forces it to wrap.
    sheet.showPhase(BulkExportDriver::Phase::confirm({ExportFormat::pdf, "/home/maya/Downloads/Ostrel Export 2026-03-14",
                                                      0, 1234, 3, false}));
    layer.show();
    QCoreApplication::processEvents();
    auto* heading = sheet.screen()->findChild<SheetHeading*>();
    ASSERT_NE(heading, nullptr);
    for (QLabel* label : heading->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        // Asks each label how tall its text is at the width it was given; a smaller height would
        // cut off the last line.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line of the text has room";
    }
}

TEST_F(ExportAllSheetTest, EachScreenThatReplacesAnotherIsSpokenWithItsHeadingAndLine)
{
    // The first screen is spoken by the sheet itself as the keyboard enters it; each screen
    // after it comes while the keyboard stays on the sheet, and is announced.
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    QWidget window;
    // The sheet is not told about this label: it gets only the window as its parent and must find
    // the label there.
    auto* announcement = new AnnouncementLabel(&window);
    window.resize(900, 900);
    BulkExportSheet sheet(driver, {}, &window);
    sheet.showPhase(BulkExportDriver::Phase::pickFormat());
    window.show();
    // Waits out a pending announcement first. An empty string means that the label is hidden, so
    // nothing was said.
    const auto spoken = [announcement] {
        EXPECT_TRUE(test::processEventsUntil([announcement] { return !announcement->isWaiting(); }));
        return announcement->isVisible() ? announcement->text().toStdString() : std::string();
    };
    EXPECT_EQ(spoken(), "") << "the first screen";

    using Phase = BulkExportDriver::Phase;
    struct Case {
        const char* what;
        Phase phase;
        std::string said;
    };
    // Each text is the heading followed by the screen's line, and parts with a zero count are left
    // out: 2 group chats are mentioned in the first case, 11 flagged items in the second.
    const Case cases[] = {
        {"the confirmation", Phase::confirm({ExportFormat::txt, "/tmp/Everything", 0, 300, 2, false}),
         "Export 300 conversations. One TXT file each, into \u201CEverything\u201D. This includes 2 group chats."},
        {"the confirmation with flagged items", Phase::confirm({ExportFormat::pdf, "/tmp/Everything", 11, 57, 0, false}),
         "Export 57 conversations. One PDF file each, into \u201CEverything\u201D. 11 flagged items are not redacted."},
        {"the run", Phase::progress(0, 57),
         "Distilling your archive\u2026 Ostrel writes one file per conversation."},
        {"the summary", Phase::summary({"/tmp/Everything", 57, 0, {}, false}),
         "Export complete. 57 files in \u201CEverything\u201D."},
    };
    for (const Case& c : cases) {
        // From the pick screen each time, so each case is a screen replacing another.
        sheet.showPhase(Phase::pickFormat());
        // Uses up the announcement of the format list, so that the text read next can only come
        // from the case's own screen.
        spoken();
        sheet.showPhase(c.phase);
        EXPECT_EQ(spoken(), c.said) << c.what;
    }
    // The same screen with new values is no new screen: nothing more is said.
    announcement->setVisible(false);
    // The label was hidden just before, so spoken() returns text only if this call shows it again.
    sheet.showPhase(Phase::summary({"/tmp/Everything", 57, 0, {}, false}));
    EXPECT_EQ(spoken(), "") << "the summary again";
}

TEST_F(ExportAllSheetTest, ARunTellsScreenReadersOfItsProgressAtMostOnceAStep)
{
    // A change for every conversation, or for every percent of a run of a few seconds, keeps
    // a screen reader busy until past the summary, whose announcement it then drops. The
    // count reaches readers as the bar does, every fifth percent, and ends on the end.
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    ProgressSheet progress(driver, 0, 500);
    progress.show();
    QAccessibleInterface* count = QAccessible::queryAccessibleInterface(progress.count());
    ASSERT_NE(count, nullptr);
    // A set keeps each text once, so its size is the number of different counts a reader was given
    // over the 500 steps.
    std::set<std::string> told;
    for (int64_t done = 1; done <= 500; ++done) {
        progress.setProgress(done, 500);
        told.insert(count->text(QAccessible::Name).toStdString());
    }
    // Five percent of 500 is 25 conversations, which makes 20 steps up to the end. The text from
    // before the first step may be seen as well, hence 21.
    EXPECT_LE(told.size(), 21u);
    EXPECT_GE(told.size(), 20u) << "each step is told";
    EXPECT_EQ(progress.countText().toStdString(), "500 of 500");
    // The last step must not be held back, or a reader would be left with a count short of the
    // end.
    EXPECT_EQ(count->text(QAccessible::Name).toStdString(), "500 of 500");
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(progress.findChild<CopperProgress*>());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Value).toStdString(), "100 percent");
}

// The format list's "AI Optimized" tag writes its words in the accent on a wash of it: they
// read at 4.5:1 in either scheme.
TEST_F(ExportAllSheetTest, TheAIOptimizedTagReadsInEitherScheme)
{
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        BulkExportSheet sheet(driver, {});
        // Set before the format list is built, so that its widgets are created in the scheme under
        // test.
        applyWindowScheme(&sheet, scheme);
        sheet.showPhase(BulkExportDriver::Phase::pickFormat());
        sheet.show();
        processEvents();
        QWidget* tag = nullptr;
        // The tag is found by its accessible name, since the test has no access to it through the
        // sheet.
        for (QWidget* widget : sheet.findChildren<QWidget*>())
            if (widget->accessibleName() == QStringLiteral("AI Optimized"))
                tag = widget;
        ASSERT_NE(tag, nullptr);
        // Grabs the tag's area out of the sheet and not the tag alone, so the picture includes
        // whatever the sheet paints beneath its translucent wash.
        const QImage picture = sheet.grab(QRect(tag->mapTo(&sheet, QPoint(0, 0)), tag->size())).toImage();
        const double contrast = test::inkContrast(picture);
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the tag reads at "
                                 << contrast << ":1";
    }
}

// The list of files that could not be written lies on its card's paper, with the kit's
// scroll bar: no box of the window's colour under it, in either scheme.
TEST_F(ExportAllSheetTest, TheFailureListLiesOnItsCard)
{
    Pools pools;
    BulkExportDriver driver(pools, nullptr);
    BulkExportDriver::Summary summary{"/tmp/Ostrel Export", 12, 1, {}, true};
    // Forty entries give the list plenty to scroll, and the same number appears in the title
    // looked up below.
    for (int i = 0; i < 40; ++i)
        summary.failures.push_back({"Conversation " + std::to_string(i + 1), "No space left on device"});
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        BulkExportSheet sheet(driver, {});
        applyWindowScheme(&sheet, scheme);
        sheet.showPhase(BulkExportDriver::Phase::summary(summary));
        sheet.show();
        processEvents();
        auto* scroll = sheet.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        const QImage picture = sheet.grab().toImage();
        const QRect area(scroll->mapTo(&sheet, QPoint(0, 0)), scroll->size());
        // The card's paper just beside the list, and the list's own ground.
        const QColor card = picture.pixelColor(area.left() - 6, area.center().y());
        const QColor ground = test::groundOf(picture.copy(area));
        // A ratio of 1 means equal brightness; the small margin allows for rounding but not for a
        // box in another colour.
        EXPECT_LT(test::contrastRatio(ground, card), 1.05)
            << (scheme == ColorScheme::dark ? "dark" : "light") << ": the list lies on " << ground.name().toStdString()
            << ", its card is " << card.name().toStdString();
        EXPECT_NE(qobject_cast<KitScrollBar*>(scroll->verticalScrollBar()), nullptr)
            << (scheme == ColorScheme::dark ? "dark" : "light") << ": the desktop's scroll bar";
        // The list's title, in the red of words, reads on the card.
        QLabel* title = nullptr;
        for (QLabel* label : sheet.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("40 files could not be written"))
                title = label;
        ASSERT_NE(title, nullptr);
        const double contrast =
            test::inkContrast(picture.copy(QRect(title->mapTo(&sheet, QPoint(0, 0)), title->size())));
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the title reads at "
                                 << contrast << ":1";
    }
}

// Return on a focused format row chooses it, as Space and a click do, and Enter on the
// keypad as well: the row is a button the default key presses. It is chosen as the key comes
// up, so that the folder panel takes no key still held, and a key that went down elsewhere
// chooses nothing as it comes up here.
TEST_F(ExportAllSheetTest, ReturnOnAFocusedFormatRowChoosesIt)
{
    content();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        home.chooser.answer.reset();
        // Emptied in each round, so that the requests counted below belong to the key under test.
        home.chooser.folderRequests.clear();
        model->beginExportAll();
        auto* pick = qobject_cast<PickFormatView*>(sheet()->screen());
        ASSERT_NE(pick, nullptr);
        FormatRow* pdf = pick->rows().at(1);
        // The rows are picked by position, so this stops the test if the order of the formats
        // changes.
        ASSERT_EQ(pdf->format(), ExportFormat::pdf);
        QKeyEvent stray(QEvent::KeyRelease, key, Qt::NoModifier);
        // A release without a press before it on this row, as when the key went down on another
        // widget that then lost the focus.
        QCoreApplication::sendEvent(pdf, &stray);
        processEvents();
        EXPECT_TRUE(home.chooser.folderRequests.empty()) << "a key that went down elsewhere chose the row";
        press(pdf, key);
        processEvents();
        EXPECT_TRUE(home.chooser.folderRequests.empty()) << "the row was chosen with the key still down";
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(pdf, &release);
        processEvents();
        EXPECT_EQ(home.chooser.folderRequests.size(), 1u) << "the folder is asked for";
        // The cancelled panel ends the run, so pick and pdf must not be used any more and the next
        // key starts with a new sheet.
        EXPECT_EQ(sheet(), nullptr) << "the cancelled panel closed the sheet";
    }
}
