#include "app/shell/OverlayHost.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace ostrel {

OverlayHost::OverlayHost(Backdrop backdrop, QWidget* parent) : QWidget(parent), backdrop_(backdrop)
{
    hide();
    if (parent != nullptr)
        parent->installEventFilter(this);
}

void OverlayHost::present(std::unique_ptr<QWidget> content)
{
    if (content_)
        delete content_.data();
    content_ = content.release();
    if (content_ == nullptr) {
        hide();
        return;
    }
    content_->setParent(this);
    content_->show();
    fitToParent();
    show();
    raise();
    content_->setFocus(Qt::OtherFocusReason);
}

void OverlayHost::dismiss()
{
    present(nullptr);
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToParent();
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::paintEvent(QPaintEvent*)
{
    if (backdrop_ != Backdrop::dimmed)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 64));
}

void OverlayHost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && content_) {
        emit dismissRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlayHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void OverlayHost::fitToParent()
{
    if (parentWidget() != nullptr)
        setGeometry(parentWidget()->rect());
    placeContent();
}

void OverlayHost::placeContent()
{
    if (!content_)
        return;
    const QSize size = content_->size().isValid() && content_->testAttribute(Qt::WA_Resized)
                           ? content_->size()
                           : content_->sizeHint().boundedTo(this->size());
    content_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

}  // namespace ostrel
