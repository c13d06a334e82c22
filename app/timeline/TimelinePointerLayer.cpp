/*
 * Turns Qt's mouse, key and focus events into calls on the panel, which does the actual work. A
 * left press is only remembered; moving far enough makes it a drag, and the release reports either
 * dragEnded or click. While pressedAt_ is set, moves go to the drag and not to hover.
 */
#include "app/timeline/TimelinePointerLayer.h"

#include "app/timeline/RelationshipTimeline.h"
#include "app/timeline/TimelineAccessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ostrel {

TimelinePointerLayer::TimelinePointerLayer(RelationshipTimeline& panel, QWidget* parent)
    : QWidget(parent), panel_(panel)
{
    // Before anything here asks for this widget's accessible interface, which is then kept.
    installTimelineAccessibility();
    // Without tracking, Qt sends moves only while a button is down, and hover would not reach the
    // panel.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName("Conversation timeline");
}

Qt::CursorShape TimelinePointerLayer::cursorShape(TimelineGesture::Cursor cursor)
{
    switch (cursor) {
    case TimelineGesture::Cursor::arrow:
        return Qt::ArrowCursor;
    case TimelineGesture::Cursor::pointingHand:
        return Qt::PointingHandCursor;
    case TimelineGesture::Cursor::sizeHorizontal:
        return Qt::SizeHorCursor;
    case TimelineGesture::Cursor::cross:
        return Qt::CrossCursor;
    }
    return Qt::ArrowCursor;
}

void TimelinePointerLayer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressedAt_ = event->position();
    dragging_ = false;
}

void TimelinePointerLayer::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (pressedAt_) {
        // The distance counts both axes, so 1 across and 2 down, about 2.24, is enough. Once set,
        // the flag stays until release, so returning to the starting point is still a drag and not
        // a click.
        if (!dragging_ && QLineF(*pressedAt_, at).length() >= TimelineGesture::minimumDrag)
            dragging_ = true;
        if (dragging_)
            panel_.dragChanged(pressedAt_->x(), at.x(), width());
        return;
    }
    setCursor(cursorShape(panel_.hover(at.x(), width())));
}

void TimelinePointerLayer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedAt_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool dragged = dragging_;
    // The press is cleared before the panel is called, so an event that arrives during that call
    // finds no press under way.
    pressedAt_.reset();
    dragging_ = false;
    if (dragged)
        panel_.dragEnded();
    else
        panel_.click();
    // Moves during the press skipped hover, so the date and cursor are brought up to date here.
    setCursor(cursorShape(panel_.hover(event->position().x(), width())));
}

void TimelinePointerLayer::leaveEvent(QEvent* event)
{
    panel_.hoverLeft();
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void TimelinePointerLayer::keyPressEvent(QKeyEvent* event)
{
    // Qt marks keypad keys with a modifier of their own, which is masked out so that the keypad's
    // Enter works. Other combinations, such as Ctrl+Left, go on to the default handling.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        panel_.defaultAction();
        return;
    case Qt::Key_Left:
        // Increment moves the range's start one bin earlier, which is to the left on the chart.
        panel_.adjust(TimelineGesture::Adjustment::increment);
        return;
    case Qt::Key_Right:
        panel_.adjust(TimelineGesture::Adjustment::decrement);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TimelinePointerLayer::focusInEvent(QFocusEvent* event)
{
    // This layer draws nothing, so a change of focus repaints the parent. It has to be created
    // with one.
    parentWidget()->update();
    QWidget::focusInEvent(event);
}

void TimelinePointerLayer::focusOutEvent(QFocusEvent* event)
{
    parentWidget()->update();
    QWidget::focusOutEvent(event);
}

}  // namespace ostrel
