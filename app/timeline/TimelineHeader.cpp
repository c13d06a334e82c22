#include "app/timeline/TimelineHeader.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/timeline/TimelineKeys.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {

namespace {

constexpr int rowSpacing = 10;
constexpr int titleGap = 4;
constexpr qreal chevronSize = 9;
constexpr int minimumSpacer = 8;

}  // namespace

TimelineDatesButton::TimelineDatesButton(QWidget* parent)
    : QAbstractButton(parent), pressScale_(new PressScaleEffect(this))
{
    setToolTip("Set exact dates");
    setAccessibleDescription("Opens exact date fields");
    setCursor(Qt::ArrowCursor);
}

void TimelineDatesButton::setTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title);
    setAccessibleName("Dates, " + title);
    updateGeometry();
    update();
}

QSize TimelineDatesButton::sizeHint() const
{
    const QFontMetrics metrics(ostrel::font(FontRole::headline));
    return {metrics.horizontalAdvance(text()) + titleGap + static_cast<int>(chevronSize) + 2, metrics.height() + 4};
}

void TimelineDatesButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    pressScale_->apply(painter, rect());
    const QFont title = ostrel::font(FontRole::headline);
    const QFontMetricsF metrics(title);
    painter.setFont(title);
    painter.setPen(Color::textPrimary().resolved(this));
    const qreal textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRectF(0, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    // The chevron: a small semibold "v" in the secondary colour.
    const qreal x = textWidth + titleGap;
    const qreal cy = height() / 2.0;
    const qreal half = chevronSize / 2;
    QPainterPath chevron;
    chevron.moveTo(x, cy - half / 2);
    chevron.lineTo(x + half, cy + half / 2);
    chevron.lineTo(x + chevronSize, cy - half / 2);
    painter.setPen(QPen(Color::textSecondary().resolved(this), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
    if (hasFocus()) {
        painter.setPen(QPen(Color::brandAccent().resolved(this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

TimelineReadout::TimelineReadout(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TimelineReadout::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize TimelineReadout::sizeHint() const
{
    const QFontMetrics metrics(ostrel::font(FontRole::callout));
    return {metrics.horizontalAdvance(text_) + 1, metrics.height()};
}

QSize TimelineReadout::minimumSizeHint() const
{
    return {0, QFontMetrics(ostrel::font(FontRole::callout)).height()};
}

void TimelineReadout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont callout = ostrel::font(FontRole::callout);
    painter.setFont(callout);
    painter.setPen(Color::textSecondary().resolved(this));
    const QString shown = QFontMetrics(callout).elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

TimelineHeader::TimelineHeader(QWidget* parent)
    : QWidget(parent),
      dates_(new TimelineDatesButton(this)),
      readout_(new TimelineReadout(this)),
      trim_(new SecondaryGlassButton("Trim to Fit", true, this)),
      done_(new SecondaryGlassButton("Done", true, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    row->addWidget(dates_, 0, Qt::AlignVCenter);
    row->addWidget(readout_, 0, Qt::AlignVCenter);
    row->addSpacing(minimumSpacer - rowSpacing > 0 ? minimumSpacer - rowSpacing : 0);
    row->addStretch(1);
    row->addWidget(trim_, 0, Qt::AlignVCenter);
    row->addWidget(done_, 0, Qt::AlignVCenter);
    done_->setToolTip(QString::fromStdString(TimelineKeys::doneTooltip()));
    trim_->hide();
    connect(dates_, &QAbstractButton::clicked, this, &TimelineHeader::datesRequested);
    connect(trim_, &QAbstractButton::clicked, this, &TimelineHeader::trimToFitRequested);
    connect(done_, &QAbstractButton::clicked, this, &TimelineHeader::doneRequested);
}

void TimelineHeader::present(const Content& content)
{
    dates_->setTitle(content.datesTitle);
    readout_->setText(content.readout);
    trim_->setToolTip(content.trimTooltip);
    trim_->setVisible(content.offersTrim);
}

}  // namespace ostrel
