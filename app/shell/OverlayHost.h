#pragma once

// A layer over a whole window that holds one presented widget, centred: the window's sheet
// (dimming the page and keeping clicks and focus from it) or the warning dialog (which
// draws its own backdrop). Empty, it is hidden and lets everything through. While it holds
// something, Tab and Shift+Tab go round the presented widget's controls and never leave it;
// when it empties, the keyboard goes back to the control that had it before.

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

namespace ostrel {

class OverlayHost : public QWidget {
    Q_OBJECT
public:
    enum class Backdrop { dimmed, none };

    OverlayHost(Backdrop backdrop, QWidget* parent);

    // Shows `content` over the window, replacing what was shown.
    void present(std::unique_ptr<QWidget> content);
    void dismiss();
    QWidget* content() const { return content_; }
    // The control the keyboard goes back to when the layer empties, if it can still take it.
    QWidget* returnFocus() const { return returnFocus_; }

signals:
    // Escape while presented: the binding decides whether the content goes.
    void dismissRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToParent();
    void placeContent();

    Backdrop backdrop_;
    QPointer<QWidget> content_;
    QPointer<QWidget> returnFocus_;
    QSize placedSize_;  // the size the layer last gave its content
};

}  // namespace ostrel
