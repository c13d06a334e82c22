#pragma once

// The transparent top layer of the timeline's chart: it turns presses, drags and hover into
// the panel's gestures, shows the cursor, and is the one focusable "Conversation timeline"
// button that keys and screen readers act on.

// Qt's moc needs none of these, and cannot parse some of them.
#ifndef Q_MOC_RUN
#include "app/timeline/TimelineGesture.h"
#endif

#include <QPointF>
#include <QWidget>

#include <optional>

namespace ostrel {

class RelationshipTimeline;

class TimelinePointerLayer : public QWidget {
    Q_OBJECT
public:
    TimelinePointerLayer(RelationshipTimeline& panel, QWidget* parent);

    RelationshipTimeline& panel() const { return panel_; }
    static Qt::CursorShape cursorShape(TimelineGesture::Cursor cursor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    RelationshipTimeline& panel_;
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
};

}  // namespace ostrel
