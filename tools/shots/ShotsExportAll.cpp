// The Export All sheet in each of its screens: the format list and its scanning state, the
// confirmation for one and for many conversations with and without group chats and flagged
// items, the progress (0 of 0, a run under way, stopping) and the four kinds of summary.

#include "tools/shots/PictureClock.h"
#include "tools/shots/Screen.h"
#include "tools/shots/StillClock.h"

#include "app/documents/BulkExportDriver.h"
#include "app/paper/TrayScenes.h"
#include "app/platform/Pools.h"
#include "app/shell/ExportAllScreens.h"
#include "app/shell/ExportAllSheet.h"
#include "app/shell/ShellPalette.h"
#include "app/style/Color.h"
#include "app/style/DynamicColor.h"
#include "app/style/Palette.h"
#include "app/style/Motion.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ostrel::shots {

namespace {

using Phase = BulkExportDriver::Phase;
using Confirm = BulkExportDriver::Confirm;
using Summary = BulkExportDriver::Summary;

// Only carried as a value into the Confirm and Summary phases below; nothing in these pictures
// creates or reads the folder.
const std::filesystem::path folder = "/home/maya/Downloads/Ostrel Export 2026-03-14";

// A step of the sheet caught `milliseconds` into its motion.
struct Midway {
    // The phase to move to, from the one the picture was first given.
    Phase next;
    int milliseconds;
};

// The sheet over a dimmed stretch of window, as it sits over the page.
class SheetPicture : public QWidget {
public:
    // Builds the picture in a fixed order: the first phase is shown, `after` adjusts the screen
    // that phase made, and only then does an optional Midway start a second phase and stop part of
    // the way into it. The driver gets a clock function that returns one constant date, so what it
    // reads there is the same on each run.
    SheetPicture(const Phase& phase, const std::function<void(BulkExportSheet&)>& after,
                 std::optional<Midway> midway = std::nullopt)
        : driver_(pools_, nullptr, [] { return Date{1'773'511'320.0}; })
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(40, 32, 40, 32);
        // The illustration the application gives the sheet, at rest on the picture's clock.
        auto* sheet = new BulkExportSheet(driver_, {.makeScene = [this](bool filing) -> QWidget* {
                                              // The scene runs on scenes_, a member of this
                                              // picture, and the lambda holds `this`, so neither
                                              // the sheet nor its scene may outlive the picture.
                                              return new ExportScene(scenes_, BulkExportSheet::sceneHeight, filing);
                                          }});
        // Has to come before `after`, which works on the screen this call brings up: setScanning
        // needs the format list, and escape needs a run in progress.
        sheet->showPhase(phase);
        after(*sheet);
        if (midway) {
            clock_ = std::make_unique<StillClock>();
            // The instant setting is static and so reaches beyond this sheet. It is switched off
            // just for the second phase and the advance, then put back to what it was, or the
            // pictures made afterwards would be affected.
            const bool wasInstant = Motion::instant();
            Motion::setInstant(false);
            sheet->showPhase(midway->next);
            clock_->advance(midway->milliseconds);
            Motion::setInstant(wasInstant);
        }
        layout->addWidget(sheet, 0, Qt::AlignHCenter);
        // The widget has not been shown yet, so the layout is run by hand instead of waiting for
        // Qt to do it.
        layout->activate();
        // The extra 80 and 64 are the layout's margins, 40 on the left and right and 32 at the top
        // and bottom.
        resize(BulkExportSheet::width + 80, sheet->sizeHint().height() + 64);
    }

    // C++ destroys the members right after this body and before the QWidget base deletes its
    // children. Left to the base, the sheet would still be there when driver_, pools_ and scenes_
    // were already gone. The loop walks a list of direct children only, so no deletion can take
    // another entry of the list with it.
    ~SheetPicture() override
    {
        // The sheet and its scene go before the clock and the driver they use.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
        painter.fillRect(rect(), DynamicColor(PaletteColor::sheetDim).resolved(this));
    }

private:
    PictureClock scenes_;
    // Declared before driver_, which is constructed from it; members are built in this order and
    // destroyed in reverse, so the pools outlast the driver.
    Pools pools_;
    BulkExportDriver driver_;
    // Null unless the picture was given a Midway.
    std::unique_ptr<StillClock> clock_;
};

// Wraps a phase and an optional adjustment as a Screen. Both are captured by value, because the
// function is called long after the arguments of this call are gone, and each call builds a new
// picture.
Screen sheet(const char* name, const char* summary, Phase phase,
             std::function<void(BulkExportSheet&)> after = [](BulkExportSheet&) {})
{
    return Screen{name, summary, [phase, after](const ShotContext& context) {
                      auto picture = std::make_unique<SheetPicture>(phase, after);
                      applyWindowScheme(picture.get(), context.scheme);
                      return std::unique_ptr<QWidget>(std::move(picture));
                  }};
}

// The parameters are not in the order of the Confirm fields, where the flagged count comes first.
// confirm(12, 1, 0) fills in 0 flagged, 12 conversations and 1 group.
Confirm confirm(int64_t conversations, int64_t groups, int64_t flagged)
{
    return Confirm{ExportFormat::pdf, folder, flagged, conversations, groups, false};
}

// Makes up a Summary with as many failures as asked for. Their names are numbered from 1 and the
// two reasons take turns, so 40 failures give 20 of each, and a single failure gets the unreadable
// conversation.
Summary summary(int64_t written, int64_t skipped, int failures, bool stopped)
{
    Summary result{folder, written, skipped, {}, stopped};
    for (int i = 0; i < failures; ++i)
        result.failures.push_back({"Conversation with Alex Rivera " + std::to_string(i + 1),
                                   i % 2 == 0 ? "Couldn\u2019t read this conversation." : "No space left on device"});
    return result;
}

const Registration format{sheet("export-all-format", "Export All: the format list", Phase::pickFormat())};
const Registration scanning{sheet("export-all-scanning", "Export All: counting after a format was chosen",
                                  Phase::pickFormat(), [](BulkExportSheet& sheet) {
                                      // The cast is unchecked. It holds because this picture is
                                      // registered with the pickFormat phase, so the two must be
                                      // changed together.
                                      static_cast<PickFormatView*>(sheet.screen())->setScanning();
                                  })};
const Registration confirmOne{
    sheet("export-all-confirm-1", "Export All: one conversation, nothing flagged", Phase::confirm(confirm(1, 0, 0)))};
// Both counts are equal: the case where every conversation is a group chat.
const Registration confirmMany{sheet("export-all-confirm-1234", "Export All: 1,234 conversations, 1234 group chats",
                                     Phase::confirm(confirm(1234, 1234, 0)))};
const Registration confirmGroup{sheet("export-all-confirm-group", "Export All: one group chat among 12",
                                      Phase::confirm(confirm(12, 1, 0)))};
const Registration confirmFlagged{sheet("export-all-confirm-flagged", "Export All: 1,234 flagged items left",
                                        Phase::confirm(confirm(1234, 3, 1234)))};
const Registration confirmOneFlagged{sheet("export-all-confirm-flagged-1", "Export All: one flagged item left",
                                           Phase::confirm(confirm(2, 0, 1)))};
const Registration progressEmpty{sheet("export-all-progress-0-of-0", "Export All: progress with nothing to write",
                                       Phase::progress(0, 0))};
// The first argument is one below the number in the summary: 1023 goes with "1,024 of 1,500". The
// rolling picture below follows the same pattern, from 1023 to 1024.
const Registration progressRunning{
    sheet("export-all-progress", "Export All: 1,024 of 1,500", Phase::progress(1023, 1500))};
const Registration progressRolling{Screen{
    "export-all-progress-rolling", "Export All: the count rolling from 1,024 to 1,025 of 1,500",
    [](const ShotContext& context) {
        auto picture = std::make_unique<SheetPicture>(Phase::progress(1023, 1500), [](BulkExportSheet&) {},
                                                      Midway{Phase::progress(1024, 1500), 60});
        applyWindowScheme(picture.get(), context.scheme);
        return std::unique_ptr<QWidget>(std::move(picture));
    }}};
// The sheet going from one screen to the next, `milliseconds` in: the old screen fading out
// over the new one as the height glides, centred over the window as the application places it.
class GlidePicture : public QWidget {
public:
    // Shows both phases once to measure them, returns to the first, and only then starts the real
    // change under a StillClock and stops it after `milliseconds`. There is no layout here, so the
    // sheet's place is not set by this class.
    GlidePicture(const Phase& from, const Phase& to, int milliseconds, ColorScheme scheme)
        : driver_(pools_, nullptr, [] { return Date{1'773'511'320.0}; })
    {
        applyWindowScheme(this, scheme);
        sheet_ = new BulkExportSheet(driver_, {}, this);
        sheet_->showPhase(from);
        const int before = sheet_->height();
        sheet_->showPhase(to);
        const int after = sheet_->contentHeight();
        // Back to the starting phase, so that the change caught below begins from it and not from
        // the phase just measured.
        sheet_->showPhase(from);
        // Sized for the taller of the two phases, so neither end of the glide is cut off: heights
        // of 300 and 200 would give 364.
        resize(BulkExportSheet::width + 80, std::max(before, after) + 64);
        // The window is on screen before the change starts, so the motion begins from a sheet that
        // is already visible.
        show();
        clock_ = std::make_unique<StillClock>();
        const bool wasInstant = Motion::instant();
        Motion::setInstant(false);
        sheet_->showPhase(to);
        clock_->advance(milliseconds);
        Motion::setInstant(wasInstant);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
        // Black at 40 of 255, about 16 percent, in both colour schemes; SheetPicture resolves its
        // dim by scheme instead.
        painter.fillRect(rect(), QColor(0, 0, 0, 40));
    }

private:
    Pools pools_;
    BulkExportDriver driver_;
    // Not owned through this pointer: the picture is the sheet's Qt parent.
    BulkExportSheet* sheet_ = nullptr;
    std::unique_ptr<StillClock> clock_;
};

const Registration glide{Screen{"export-all-glide",
                                "Export All: confirm to progress 120 ms in, the confirmation fading out as the "
                                "height glides",
                                [](const ShotContext& context) -> std::unique_ptr<QWidget> {
                                    return std::make_unique<GlidePicture>(Phase::confirm(confirm(1234, 3, 1234)),
                                                                          Phase::progress(0, 1234), 120,
                                                                          context.scheme);
                                }}};

const Registration progressStopping{sheet("export-all-progress-stopping", "Export All: Cancel pressed, Stopping…",
                                          Phase::progress(12, 40), [](BulkExportSheet& sheet) {
                                              // The stopping state is reached through the sheet's
                                              // own escape handling, on the run that showPhase has
                                              // just put up, and not through a phase of its own.
                                              sheet.escape();
                                          })};
const Registration summaryComplete{
    sheet("export-all-summary-complete", "Export All: complete, 3 skipped", Phase::summary(summary(1234, 3, 0, false)))};
const Registration summaryFailures{sheet("export-all-summary-40-failures", "Export All: 40 failures, the list scrolls",
                                         Phase::summary(summary(960, 0, 40, false)))};
const Registration summaryStopped{
    sheet("export-all-summary-stopped", "Export All: stopped with one failure", Phase::summary(summary(12, 1, 1, true)))};
// Five skipped and none written: this case is not the same as having all counts at zero.
const Registration summaryNothing{
    sheet("export-all-summary-nothing", "Export All: nothing to export", Phase::summary(summary(0, 5, 0, false)))};

}  // namespace

}  // namespace ostrel::shots
