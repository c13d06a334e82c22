#pragma once

// The paper card that holds the transcript, with the page's floating views over it: the
// header and find bar over its top, the notices and the action bar over its bottom, the
// fades at both edges, the busy spinner and the keyboard's focus ring.

#include <QSize>
#include <QWidget>

#include <functional>

class QEvent;
class QPaintEvent;
class QResizeEvent;

namespace ostrel {

class EdgeFade;
class MotionValue;
class Spinner;

class PageCard : public QWidget {
public:
    explicit PageCard(QWidget* parent);

    QWidget* body = nullptr;
    QWidget* chrome = nullptr;   // header and find bar, over the top
    QWidget* notices = nullptr;  // over the bottom, above the action bar
    QWidget* bar = nullptr;      // the action bar, in its band at the bottom
    EdgeFade* topFade = nullptr;
    EdgeFade* bottomFade = nullptr;
    Spinner* busy = nullptr;  // over the top of the page while it is rendered again
    int busyTop = 0;
    int topFadeHeight = 0;

    // Tells the floating header whether the card is short (it then draws its controls closer)
    // and whether it is cramped (too short for the full header beside a readable transcript:
    // the header then rests in its one line).
    std::function<void(bool tight, bool cramped)> tightenHeader;

    // The floating views' places on the card.
    static constexpr int chromeInset = 12;  // the header and find bar from the card's top and sides
    static constexpr int headerTop = chromeInset;
    static constexpr int barBottomGap = 16;
    // Below this height the card gives the transcript all the room it can: the smallest
    // window's card is about 440 points tall, the default window's about 650.
    static constexpr int shortCard = 600;
    // Below this height the full header and the action bar would leave the transcript less
    // than two fifths of the card, a handful of lines: windows up to about 580 points tall.
    static constexpr int crampedCard = 500;
    static constexpr int tightBarBottomGap = 6;
    // The jump button's trailing inset, and the column beside the bar that holds it.
    static constexpr int jumpTrailing = 20;
    static constexpr int jumpSide = 34;
    static constexpr int jumpColumn = jumpTrailing + jumpSide + 8;
    // The gap between the text's end and the action bar's band.
    static constexpr int footGap = 8;
    static constexpr int bottomFadeHeight = 24;
    // The notices: inset from the card's sides, and lifted over the text's end.
    static constexpr int noticeInset = 16;
    static constexpr int noticeLift = 12;
    // How far below the header's bottom edge the top fade reaches, fading out.
    static constexpr int topFadeReach = 26;
    static constexpr int radius = 14;
    static constexpr int focusRingWidth = 3;
    // The card's own sizes: its natural height, and the least it is squeezed to.
    static constexpr int naturalHeight = 480;
    static constexpr QSize leastSize{240, 200};

    // The card's widest in a column of `column` points (its margins left out): 780 in the
    // usual windows, growing with a wide screen's column to 960, so that the page is not an
    // island in empty paper; the lines on it keep a comfortable measure (ReadingStyle).
    static int widestFor(int column);
    static constexpr int usualWidest = 780;
    static constexpr int wideWidest = 960;
    // The card follows the width of the column it stands in, less its margins at the sides.
    void followColumn(QWidget* column, int margins);

    // The card is laid out centred, so the layout gives it this width when there is room;
    // its children are placed by hand and tell the layout nothing.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The floating views are placed by hand: a header that grows or shrinks (its timeline
    // comes once the conversation is read) asks for a new layout, and gets its new height here.
    void setChrome(QWidget* floating);
    void place();

    // The top fade reaches a little below the floating header, opaque down to the header's
    // bottom edge (so a scroll of the text under it never reaches the header), and follows a
    // header that grows or shrinks on a spring (at once under Reduce Motion and for the first
    // height). Only the fade moves: the header reports its height while it is placed.
    void setHeaderHeight(int height);
    void setFocusRing(bool shown);
    void placeTopFade();
    // Centred, `busyTop` below the card's top edge.
    void placeBusy();

protected:
    void resizeEvent(QResizeEvent*) override;
    // A floating view whose size changed (the bar with its hint, a longer notice) asks its
    // parent, which places them all again.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void followHeader();

    QWidget* column_ = nullptr;
    int columnMargins_ = 0;

    MotionValue* fadeHeader_;  // the header height the top fade follows
    MotionValue* ring_;        // the focus ring's opacity
};

}  // namespace ostrel
