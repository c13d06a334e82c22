#pragma once

// A tip on screen: a small card inside the window with an arrow towards the view it
// explains, its symbol, title and message, and a close button. It takes no keyboard focus as
// it shows; Tab reaches its close button right after its view, and Escape there or the
// button closes it, the keyboard going back where it came from. It follows its view as the
// window lays out, and fades in when it shows.

#include <QPointer>
#include <QWidget>

#include "app/tour/OstrelTips.h"

class QToolButton;

namespace ostrel {

class ClockTween;
class Scheduler;

class TipPopover : public QWidget {
    Q_OBJECT
public:
    // `edge`: the view's edge the arrow points at, "bottom" (the card below the view) or "top"
    // (above it); `clearOf`, a view around the anchor the card stands beyond on that side.
    TipPopover(const QString& tip, QWidget* anchor, const QString& edge, QWidget* window, QWidget* clearOf = nullptr);
    ~TipPopover() override;

    const QString& tip() const { return tip_; }
    QWidget* anchor() const { return anchor_; }
    QToolButton* closeButton() const { return close_; }
    // Where the card's arrow ended up: on top (the card below its view), at the bottom (above
    // it), or at its trailing side (the card beside the view it keeps clear of).
    enum class Arrow { top, bottom, trailing };
    Arrow arrow() const { return arrow_; }
    // Places the card by its view again.
    void place();
    // Shows the card, fading it in on `scheduler`'s clock (at once without motion).
    void appear(Scheduler& scheduler);
    // How opaque the card is drawn now.
    double opacity() const;
    // What a screen reader says when the card shows: its title, then its message.
    QString spoken() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the close button in the Tab order right after the last control of the tip's view.
    void followAnchorInTabOrder();
    // Closed from the keyboard: the keyboard goes back where it came from, then the tip closes.
    void closeFromKeyboard();

    QString tip_;
    QPointer<QWidget> anchor_;
    QPointer<QWidget> clearOf_;
    QString edge_;
    QToolButton* close_;
    Arrow arrow_ = Arrow::top;
    ClockTween* fade_ = nullptr;
    // The control the keyboard came to the close button from.
    QPointer<QWidget> cameFrom_;
};

}  // namespace ostrel
