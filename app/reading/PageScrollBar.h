#pragma once

// The transcript's scroll bar as the page shows it: the kit's thin bar at the trailing edge of
// the transcript's column, as tall as the card it scrolls, however far the card stands from
// that edge on a wide window. It follows the text view's own bar (which the page hides) and
// moves it as the reader's own move.

#include "app/reading/TranscriptScrollBar.h"

#include <QColor>
#include <QPointer>

#include <functional>

namespace ostrel {

class PageScrollBar : public TranscriptScrollBar {
    Q_OBJECT

public:
    // `card`: the card whose top and height the bar takes; `edge`: the x of the column's
    // trailing edge in the parent's coordinates, asked whenever the bar is placed.
    PageScrollBar(QScrollBar* source, QWidget* card, std::function<int()> edge, QWidget* parent);

    void place();

    // The room kept between the bar and the column's edge.
    static constexpr int edgeGap = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QScrollBar> source_;
    QPointer<QWidget> card_;
    std::function<int()> edge_;
    QColor ink_;  // the kit's thumb ink the bar last took
};

}  // namespace ostrel
