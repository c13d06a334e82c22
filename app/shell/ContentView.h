#pragma once

// The root of every main window: one full-window screen for the model's phase, wrapped in
// the first-run gate, on the window background, under the window's sheet layer. The
// window shows no title while a loading screen is up.

#include "app/shell/ExportAllSheet.h"
#include "app/shell/PhaseRouting.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ostrel {

class AppModel;
class OverlayHost;

class ContentView : public QWidget {
    Q_OBJECT
public:
    // Makes the ready page.
    using MainViewMaker = std::function<std::unique_ptr<QWidget>()>;
    // Puts a phase screen in the first-run gate and gives the widget that shows it, laid out
    // (and owned) here unless it is the one already shown; the default shows the screen itself.
    using Gate = std::function<QWidget*(std::unique_ptr<QWidget> screen)>;

    ContentView(AppModel& model, MainViewMaker makeMainView, QWidget* parent = nullptr);

    void setGate(Gate gate);
    // The window's sheet layer (Export All, What's New): window-modal over the page.
    OverlayHost* sheetHost() const { return sheetHost_; }
    // The screen for the current phase (inside the gate).
    QWidget* screen() const { return screen_; }
    const PhaseScreen& shown() const { return shown_; }
    // "" while loading, else "Ostrel".
    QString windowTitle() const;
    // What the Export All sheet plays and opens; set before it first shows.
    void setExportAllHooks(BulkExportSheet::Hooks hooks) { exportAllHooks_ = std::move(hooks); }

signals:
    void windowTitleChanged(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void route();
    // What's New opens itself over a calm page and shows in the sheet layer.
    void attachWhatsNewHookup();
    void attachContactsSheet();
    std::unique_ptr<QWidget> makeScreen(const PhaseScreen& screen);
    // Shows the Export All sheet exactly while the model's active sheet is Export All.
    void followActiveSheet();

    AppModel& model_;
    MainViewMaker makeMainView_;
    Gate gate_;
    PhaseScreen shown_;
    QPointer<QWidget> screen_;
    QPointer<QWidget> wrapped_;
    OverlayHost* sheetHost_;
    BulkExportSheet::Hooks exportAllHooks_;
};

}  // namespace ostrel
