#pragma once

// The Export All sheet over the main window: one screen per phase of the model's Export All
// driver, under the sheet's illustration slot, 600 wide with its height following the
// screen. Escape and Return go to the screen's cancel and default buttons.

#include "app/documents/BulkExportDriver.h"

#include <QPointer>
#include <QWidget>

#ifndef Q_MOC_RUN
#include <filesystem>
#include <functional>
#include <optional>
#endif

class QLabel;
class QVBoxLayout;

namespace ostrel {

class AppModel;

// The title-over-line heading of every Export All screen.
class SheetHeading : public QWidget {
    Q_OBJECT
public:
    SheetHeading(const QString& title, const QString& line, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& line);
    QString title() const;
    QString line() const;

private:
    QLabel* title_;
    QLabel* line_;
};

// One screen of the sheet: what Escape and Return do on it.
class ExportAllScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void escape() = 0;
    // Presses the default button when it is there and enabled.
    virtual void accept() {}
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
    };

    static constexpr int width = 600;
    // The illustration's height above each screen.
    static constexpr int sceneHeight = 96;

    BulkExportSheet(BulkExportDriver& driver, Hooks hooks, QWidget* parent = nullptr);

    ExportAllScreen* screen() const { return screen_; }
    // Shows the screen of `phase` (the driver's own, as it changes; pictures pass theirs).
    void showPhase(const BulkExportDriver::Phase& phase);
    void escape();
    void accept();
    // Takes the height of the screen as it is now, centred in the layer.
    void fitContent();

    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int heightAtWidth() const;
    void follow();

    BulkExportDriver& driver_;
    Hooks hooks_;
    QVBoxLayout* layout_;
    QPointer<QWidget> scene_;
    QPointer<ExportAllScreen> screen_;
    std::optional<size_t> kind_;   // the variant index of the phase shown
    std::optional<bool> filing_;   // what the scene shows
};

// Opens the folder in the desktop's file manager with the folder selected, else opens it.
void revealInFileManager(const std::filesystem::path& folder);

}  // namespace ostrel
