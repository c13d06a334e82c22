// The Export All sheet in each of its screens: the format list and its scanning state, the
// confirmation for one and for many conversations with and without group chats and flagged
// items, the progress (0 of 0, a run under way, stopping) and the four kinds of summary.

#include "tools/shots/Screen.h"

#include "app/documents/BulkExportDriver.h"
#include "app/platform/Pools.h"
#include "app/shell/ExportAllScreens.h"
#include "app/shell/ExportAllSheet.h"
#include "app/shell/ShellPalette.h"
#include "app/style/Color.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ostrel::shots {

namespace {

using Phase = BulkExportDriver::Phase;
using Confirm = BulkExportDriver::Confirm;
using Summary = BulkExportDriver::Summary;

const std::filesystem::path folder = "/home/maya/Downloads/Ostrel Export 2026-03-14";

// The sheet over a dimmed stretch of window, as it sits over the page.
class SheetPicture : public QWidget {
public:
    SheetPicture(const Phase& phase, const std::function<void(BulkExportSheet&)>& after)
        : driver_(pools_, nullptr, [] { return Date{1'773'511'320.0}; })
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(40, 32, 40, 32);
        auto* sheet = new BulkExportSheet(driver_, {});
        sheet->showPhase(phase);
        after(*sheet);
        layout->addWidget(sheet, 0, Qt::AlignHCenter);
        layout->activate();
        resize(BulkExportSheet::width + 80, sheet->sizeHint().height() + 64);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
        painter.fillRect(rect(), QColor(0, 0, 0, 64));
    }

private:
    Pools pools_;
    BulkExportDriver driver_;
};

Screen sheet(const char* name, const char* summary, Phase phase,
             std::function<void(BulkExportSheet&)> after = [](BulkExportSheet&) {})
{
    return Screen{name, summary, [phase, after](const ShotContext& context) {
                      auto picture = std::make_unique<SheetPicture>(phase, after);
                      applyWindowScheme(picture.get(), context.scheme);
                      return std::unique_ptr<QWidget>(std::move(picture));
                  }};
}

Confirm confirm(int64_t conversations, int64_t groups, int64_t flagged)
{
    return Confirm{ExportFormat::pdf, folder, flagged, conversations, groups, false};
}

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
                                      static_cast<PickFormatView*>(sheet.screen())->setScanning();
                                  })};
const Registration confirmOne{
    sheet("export-all-confirm-1", "Export All: one conversation, nothing flagged", Phase::confirm(confirm(1, 0, 0)))};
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
const Registration progressRunning{
    sheet("export-all-progress", "Export All: 1,024 of 1,500", Phase::progress(1023, 1500))};
const Registration progressStopping{sheet("export-all-progress-stopping", "Export All: Cancel pressed, Stopping…",
                                          Phase::progress(12, 40), [](BulkExportSheet& sheet) {
                                              sheet.escape();
                                          })};
const Registration summaryComplete{
    sheet("export-all-summary-complete", "Export All: complete, 3 skipped", Phase::summary(summary(1234, 3, 0, false)))};
const Registration summaryFailures{sheet("export-all-summary-40-failures", "Export All: 40 failures, the list scrolls",
                                         Phase::summary(summary(960, 0, 40, false)))};
const Registration summaryStopped{
    sheet("export-all-summary-stopped", "Export All: stopped with one failure", Phase::summary(summary(12, 1, 1, true)))};
const Registration summaryNothing{
    sheet("export-all-summary-nothing", "Export All: nothing to export", Phase::summary(summary(0, 5, 0, false)))};

}  // namespace

}  // namespace ostrel::shots
