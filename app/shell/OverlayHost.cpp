#include "app/shell/OverlayHost.h"

#include "app/style/DynamicColor.h"
#include "app/style/Palette.h"

#include <QApplication>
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
    if (!content_ && content) {
        // The window's focus child, whether or not the window is active now.
        QWidget* focused = parentWidget() != nullptr ? parentWidget()->window()->focusWidget() : nullptr;
        returnFocus_ = focused != nullptr && !isAncestorOf(focused) && focused != focused->window() ? focused : nullptr;
    }
    if (content_)
        delete content_.data();
    content_ = content.release();
    placedSize_ = QSize();
    if (content_ == nullptr) {
        hide();
        if (returnFocus_ && returnFocus_->isVisible() && returnFocus_->isEnabled())
            returnFocus_->setFocus(Qt::OtherFocusReason);
        returnFocus_ = nullptr;
        return;
    }
    content_->setParent(this);
    content_->show();
    fitToParent();
    show();
    raise();
    // A content that put the keyboard on one of its own controls as it showed keeps that
    // choice (the warning's default button); any other takes the keyboard itself.
    QWidget* focused = window()->focusWidget();
    if (focused == nullptr || !content_->isAncestorOf(focused))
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

bool OverlayHost::focusNextPrevChild(bool next)
{
    if (!content_)
        return QWidget::focusNextPrevChild(next);
    // The presented widget's Tab stops in the window's Tab order, gone round in a ring.
    QList<QWidget*> stops;
    for (QWidget* each = content_->nextInFocusChain(); each != content_; each = each->nextInFocusChain()) {
        if (!content_->isAncestorOf(each))
            continue;
        if ((each->focusPolicy() & Qt::TabFocus) && each->isVisible() && each->isEnabled())
            stops.append(each);
    }
    if ((content_->focusPolicy() & Qt::TabFocus) && stops.isEmpty())
        stops.append(content_);
    if (stops.isEmpty())
        return true;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void OverlayHost::paintEvent(QPaintEvent*)
{
    if (backdrop_ != Backdrop::dimmed)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), DynamicColor(PaletteColor::sheetDim).resolved(this));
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
    // The width it will have (a sheet of fixed width asks for less than it takes).
    QSize wanted = content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize());
    // A content with wrapped lines is as tall as its width needs.
    if (content_->hasHeightForWidth())
        wanted.setHeight(content_->heightForWidth(wanted.width()));
    // A content that sized itself keeps its size; one the layer sized follows the layer.
    const bool ownSize =
        content_->size().isValid() && content_->testAttribute(Qt::WA_Resized) && content_->size() != placedSize_;
    const QSize size = ownSize ? content_->size() : wanted.boundedTo(this->size());
    content_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    placedSize_ = size;
}

}  // namespace ostrel
