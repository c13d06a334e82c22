#pragma once

// A layer over a whole window that holds one presented widget, centred: the window's sheet
// (dimming the page and keeping clicks and focus from it) or the warning dialog (which
// draws its own backdrop). Empty, it is hidden and lets everything through.

#include <QPointer>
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

signals:
    // Escape while presented: the binding decides whether the content goes.
    void dismissRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitToParent();
    void placeContent();

    Backdrop backdrop_;
    QPointer<QWidget> content_;
};

}  // namespace ostrel
