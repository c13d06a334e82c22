#include "app/reading/PageCard.h"

#include "app/reading/EdgeFade.h"
#include "app/reading/TranscriptView.h"
#include "app/style/Color.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/Spinner.h"
#include "app/style/Surface.h"

#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ostrel {

PageCard::PageCard(QWidget* parent)
    : QWidget(parent), fadeHeader_(new MotionValue(QVariant(), this)), ring_(new MotionValue(0.0, this))
{
    connect(fadeHeader_, &MotionValue::changed, this, [this] { followHeader(); });
    connect(ring_, &MotionValue::changed, this, [this] { update(); });
    // The card paints every pixel of its rectangle, so Qt leaves the page's layers under
    // it alone: a scroll of the text on the card repaints the card and the text only.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int PageCard::widestFor(int column)
{
    // Past a column of 1400 points the card takes half of what more there is.
    constexpr int roomyColumn = 1400;
    return std::clamp(usualWidest + (column - roomyColumn) / 2, usualWidest, wideWidest);
}

void PageCard::followColumn(QWidget* column, int margins)
{
    column_ = column;
    columnMargins_ = margins;
    column->installEventFilter(this);
    setMaximumWidth(widestFor(column->width() - margins));
}

QSize PageCard::sizeHint() const
{
    return {maximumWidth(), naturalHeight};
}

QSize PageCard::minimumSizeHint() const
{
    return leastSize;
}

void PageCard::setChrome(QWidget* floating)
{
    chrome = floating;
    chrome->installEventFilter(this);
    for (QWidget* inside : chrome->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        inside->installEventFilter(this);
}

void PageCard::place()
{
    const QRect inner = rect();
    const bool tight = inner.height() < shortCard;
    // A card not yet on screen has no height of its own to go by.
    if (tightenHeader && isVisible())
        tightenHeader(tight, inner.height() < crampedCard);
    auto* view = qobject_cast<TranscriptView*>(body);
    // The action bar stands in a band of its own at the card's foot: the text ends above it
    // and the floating controls stand above it, so the bar covers nothing the reader is
    // working with. It is centred between two columns, the trailing one holding the jump
    // button beside it; on a short card it sits lower, leaving the text more room.
    int foot = 0;
    std::optional<QPoint> jumpSpot;
    if (bar != nullptr) {
        // Centred on the card where its row fits between the two columns, else beside the
        // trailing one alone.
        const int least = bar->minimumSizeHint().width();
        const bool centred = inner.width() - 2 * jumpColumn >= least;
        const int left = centred ? jumpColumn : 0;
        const int width = std::max(0, inner.width() - left - jumpColumn);
        const QSize wanted =
            bar->sizeHint().expandedTo(bar->minimumSizeHint()).expandedTo(bar->minimumSize()).boundedTo(
                bar->maximumSize());
        const int height = bar->hasHeightForWidth() ? std::max(bar->heightForWidth(width), wanted.height())
                                                    : wanted.height();
        const int gap = tight ? tightBarBottomGap : barBottomGap;
        bar->setGeometry(left, inner.height() - gap - height, width, height);
        bar->raise();
        if (QLayout* layout = bar->layout())
            layout->activate();
        // The band reaches from the capsule's drawn top (its shadow's room above it may lie
        // over the text's fade) to the card's foot.
        const auto* glass = bar->findChild<Surface*>(QString(), Qt::FindDirectChildrenOnly);
        const QRectF drawn = glass != nullptr ? glass->surfaceRect().translated(glass->mapTo(this, QPoint(0, 0)))
                                              : QRectF(bar->geometry());
        foot = inner.height() - static_cast<int>(std::floor(drawn.top())) + footGap;
        jumpSpot = QPoint(jumpTrailing, inner.height() - static_cast<int>(std::lround(drawn.center().y())));
    }
    if (body != nullptr)
        body->setGeometry(inner);
    if (view != nullptr) {
        view->setFoot(foot);
        view->setJumpSpot(jumpSpot);
    }
    const int textBottom = inner.height() - foot;
    placeTopFade();
    if (bottomFade != nullptr)
        bottomFade->setGeometry(0, textBottom - bottomFadeHeight, inner.width(), bottomFadeHeight);
    if (chrome != nullptr) {
        const int width = inner.width() - 2 * chromeInset;
        const int height = chrome->hasHeightForWidth() ? chrome->heightForWidth(width) : chrome->sizeHint().height();
        chrome->setGeometry(chromeInset, headerTop, width, height);
        chrome->raise();
    }
    if (notices != nullptr) {
        notices->adjustSize();
        const int height = notices->sizeHint().height();
        notices->setGeometry(noticeInset, textBottom - noticeLift - height, inner.width() - 2 * noticeInset, height);
        notices->raise();
    }
    if (busy != nullptr) {
        placeBusy();
        busy->raise();
    }
}

void PageCard::setHeaderHeight(int height)
{
    const bool still = Motion::instant() || Motion::reduceMotion();
    fadeHeader_->moveTo(static_cast<double>(height), still ? std::nullopt : std::optional(Motion::snap()));
}

void PageCard::followHeader()
{
    const double height = fadeHeader_->value().toDouble();
    const double solid = height + headerTop;
    topFadeHeight = static_cast<int>(std::lround(solid + topFadeReach));
    if (topFade != nullptr) {
        topFade->setSolid(solid);
        // The rows the fade hides whole; the text view fills the card from its top.
        if (auto* view = qobject_cast<TranscriptView*>(body))
            view->setCoveredTop(static_cast<int>(std::floor(solid)));
    }
    placeTopFade();
}

void PageCard::setFocusRing(bool shown)
{
    ring_->moveTo(shown ? 1.0 : 0.0, TranscriptView::fadeAnimation());
}

void PageCard::placeTopFade()
{
    if (topFade != nullptr)
        topFade->setGeometry(0, 0, width(), topFadeHeight);
}

void PageCard::placeBusy()
{
    const QSize side = busy->sizeHint();
    busy->setGeometry((width() - side.width()) / 2, busyTop, side.width(), side.height());
}

void PageCard::resizeEvent(QResizeEvent*)
{
    place();
}

bool PageCard::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

bool PageCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == column_ && event->type() == QEvent::Resize)
        setMaximumWidth(widestFor(column_->width() - columnMargins_));
    // A view inside that shrinks asks only itself for a new layout, not the holder.
    if (event->type() == QEvent::ChildAdded && watched == chrome)
        if (auto* added = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            added->installEventFilter(this);
    if (event->type() == QEvent::LayoutRequest && (watched == chrome || watched->parent() == chrome))
        place();
    return QWidget::eventFilter(watched, event);
}

void PageCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Outside the rounded corners the page's background shows, as it would through them;
    // a paper that is not opaque shows it everywhere.
    const QColor paper = Color::paperSheet().resolved(this);
    const QColor background = Color::windowBackground().resolved(this);
    QRegion page(rect());
    if (paper.alpha() == 255) {
        page -= QRegion(rect().adjusted(radius, 0, -radius, 0));
        page -= QRegion(rect().adjusted(0, radius, 0, -radius));
    }
    for (const QRect& piece : page)
        painter.fillRect(piece, background);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(sheet, paper);
    if (const double ring = ring_->value().toDouble(); ring > 0) {
        painter.setOpacity(ring);
        painter.setPen(QPen(palette().color(QPalette::Highlight), focusRingWidth));
        const double half = focusRingWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
    }
}

}  // namespace ostrel
