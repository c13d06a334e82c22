#include "app/style/Surface.h"

#include <QChildEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace ostrel {

// Drawn over the content and never hit, so clicks on the edge land on what lies beneath.
class Surface::Edge : public QWidget {
public:
    explicit Edge(Surface* surface) : QWidget(surface), surface_(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        surface_->paintEdge(painter, surface_->surfaceRect());
    }

private:
    Surface* surface_;
};

Surface::Surface(QMarginsF shadowMargins, QWidget* parent)
    : QWidget(parent), shadowMargins_(shadowMargins)
{
    // Made here, not in the initialiser list: its ChildAdded event reaches event() at once.
    edge_ = new Edge(this);
    setAttribute(Qt::WA_NoSystemBackground);
    setContentsMargins(static_cast<int>(std::ceil(shadowMargins.left())), static_cast<int>(std::ceil(shadowMargins.top())),
                       static_cast<int>(std::ceil(shadowMargins.right())),
                       static_cast<int>(std::ceil(shadowMargins.bottom())));
}

QRectF Surface::surfaceRect() const
{
    return QRectF(contentsRect());
}

void Surface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBackground(painter, surfaceRect());
}

bool Surface::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (edge_)
            edge_->setGeometry(rect());
        break;
    case QEvent::ChildAdded:
        // Keep the edge above content added after it.
        if (edge_ && static_cast<QChildEvent*>(event)->child() != edge_)
            QTimer::singleShot(0, edge_.data(), [edge = edge_] {
                if (edge)
                    edge->raise();
            });
        break;
    case QEvent::Show:
        if (edge_) {
            edge_->setGeometry(rect());
            edge_->raise();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

}  // namespace ostrel
