#pragma once

// The Export All sheet over the main window: one screen per phase of the model's Export All
// driver, under the sheet's illustration slot, 600 wide with its height following the
// screen: the old screen fades out as the new one fades in and the height glides between
// them. Escape and Return go to the screen's cancel and default buttons.

#include "app/documents/BulkExportDriver.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#ifndef Q_MOC_RUN
#include "app/platform/Scheduler.h"

#include <filesystem>
#include <functional>
#include <optional>
#endif

class QLabel;
class QVBoxLayout;

namespace ostrel {

class SheetRoom;

class AppModel;
class MotionValue;
class Scheduler;

// The title-over-line heading of every Export All screen; new texts cross-fade with the old.
class SheetHeading : public QWidget {
    Q_OBJECT
public:
    SheetHeading(const QString& title, const QString& line, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& line);
    QString title() const;
    QString line() const;
    // 0 while the old texts show alone … 1 once only the new ones do.
    double crossing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCrossing();

    QLabel* title_;
    QLabel* line_;
    MotionValue* crossing_;
    QPixmap before_;  // the heading as it was, fading out
};

// One screen of the sheet: what Escape and Return do on it.
class ExportAllScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void escape() = 0;
    // Presses the default button when it is there and enabled.
    virtual void accept() {}
    // What a screen reader hears as this screen replaces another while the keyboard stays on
    // the sheet: its heading's title and line.
    virtual QString spoken() const;
};

class BulkExportSheet : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The drip of a clean summary.
        std::function<void()> drip;
        // "Show in Folder"; none: the desktop's file manager.
        std::function<void(const std::filesystem::path& folder)> reveal;
        // The illustration above the screen (filing or not); none: an empty slot.
        std::function<QWidget*(bool filing)> makeScene;
        // The clock that paces the progress screen to one repaint a frame; none: every step
        // of the run shows at once.
        Scheduler* frames = nullptr;
    };

    // The shortest time between two progress repaints.
    static constexpr Scheduler::Duration frame = std::chrono::milliseconds(16);

    static constexpr int width = 600;
    // The illustration's height above each screen.
    static constexpr int sceneHeight = 96;

    BulkExportSheet(BulkExportDriver& driver, Hooks hooks, QWidget* parent = nullptr);
    ~BulkExportSheet() override;

    ExportAllScreen* screen() const { return screen_; }
    // Shows the screen of `phase` (the driver's own, as it changes; pictures pass theirs).
    void showPhase(const BulkExportDriver::Phase& phase);
    void escape();
    void accept();
    // Takes the height of the screen as it is now, centred in the layer.
    void fitContent();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return heightAtWidth(); }
    QSize sizeHint() const override;

    // The height the current screen needs; the sheet glides there.
    int contentHeight() const { return heightAtWidth(); }
    // 1 while the screen before is fully drawn over the new one … 0 once it has gone.
    double leavingOpacity() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int heightAtWidth() const;
    void follow();
    // Takes a step of the run now, or at the next frame when one was shown less than a
    // frame ago.
    void paceProgress(int64_t done, int64_t total);
    void applyProgress();
    void fadeIn(QWidget* screen, bool animated);
    void showHeight();

    BulkExportDriver& driver_;
    Hooks hooks_;
    SheetRoom* room_ = nullptr;  // the height the layer gives the sheet
    // The screens at their own height, pinned to the top of the sheet; the sheet's gliding
    // height shows as much of them as it has reached.
    QWidget* body_;
    QVBoxLayout* layout_;
    QPointer<QWidget> scene_;
    QPointer<ExportAllScreen> screen_;
    std::optional<size_t> kind_;   // the variant index of the phase shown
    std::optional<bool> filing_;   // what the scene shows
    std::optional<std::pair<int64_t, int64_t>> pendingProgress_;
    std::optional<Scheduler::TimePoint> lastProgress_;
    Scheduler::Handle frameTask_;
    bool frameQueued_ = false;
    MotionValue* screenShown_;  // the new screen's opacity
    MotionValue* shownHeight_;  // the sheet's height as drawn
    QPixmap leaving_;           // the screen before, fading out where it stood
    QPoint leavingAt_;
};

// Opens the folder in the desktop's file manager with the folder selected, else opens it.
void revealInFileManager(const std::filesystem::path& folder);

}  // namespace ostrel
