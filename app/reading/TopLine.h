#pragma once

// The line over the transcript card: the contacts notice and the page's toolbar. Where the
// notice and the toolbar's words do not both fit, the toolbar shows its symbols alone and the
// notice keeps its sentence and link whole.

#include <QSize>
#include <QWidget>

class QResizeEvent;

namespace ostrel {

class PageToolbar;

class TopLine : public QWidget {
public:
    using QWidget::QWidget;

    // The room kept after the toolbar, at the line's trailing edge.
    static constexpr int trailing = 16;
    QWidget* notice = nullptr;
    PageToolbar* toolbar = nullptr;

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace ostrel
