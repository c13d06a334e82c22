#pragma once

// The Quick Copy window: frameless, over every other window, made once and then only
// shown and hidden. It goes away when it stops being the active window (its own menus and
// tooltips aside), on Escape and on exactly Ctrl+W, and says so once per showing.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ostrel {

class QuickCopyPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int standardWidth = 720;
    static constexpr int standardHeight = 420;
    static constexpr double radius = 20;
    static constexpr const char* name = "Ostrel Quick Copy";

    explicit QuickCopyPanel(QWidget* content, QWidget* parent = nullptr);

    // Runs when a shown panel is hidden, whatever hid it.
    void setOnHide(std::function<void()> onHide) { onHide_ = std::move(onHide); }
    // Without a compositor the window cannot be see-through: its corners are cut instead.
    void setCompositing(bool compositing);
    // Centred on the screen under the pointer, its top edge a fifth of the way down.
    void place();
    // The content's new height, keeping the top edge; ignored for changes of half a pixel or less.
    void resizeTo(double contentHeight);
    // Shows, raises and takes the keyboard. A window of the application that had the keyboard
    // gets it back when the panel goes with the keyboard.
    void present();

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    std::function<void()> onHide_;
    QPointer<QWidget> returnTo_;
    bool compositing_ = true;
};

}  // namespace ostrel
