/*
 * Builds the header row and paints its two text widgets, the dates button and the readout. present
 * is the one way in for new content: it hands the texts to those widgets, each of which draws
 * through its own RollingDigits and repaints when that signals a change. Trim to Fit follows
 * offersTrim_ and trimShown_, whose changes set its opacity and finally hide it. Clicks on the
 * three buttons leave as the header's own signals.
 */
#include "app/timeline/TimelineHeader.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/timeline/TimelineKeys.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ostrel {

namespace {

constexpr int rowSpacing = 10;
constexpr int titleGap = 4;
constexpr qreal chevronSize = 9;
constexpr int minimumSpacer = 8;

}  // namespace

TimelineDatesButton::TimelineDatesButton(QWidget* parent)
    : QAbstractButton(parent), pressScale_(new PressScaleEffect(this)), title_(new RollingDigits(this))
{
    connect(title_, &RollingDigits::changed, this, [this] {
        // Steps of a roll only repaint. The layout is asked again once the roll is over, because
        // sizeHint measures the width with the rolling flag.
        if (!title_->rolling())
            updateGeometry();
        update();
    });
    setToolTip("Set exact dates");
    setAccessibleDescription("Opens exact date fields");
    setCursor(Qt::ArrowCursor);
}

void TimelineDatesButton::setTitle(const QString& title, bool animated)
{
    // The button's own text is kept as the value to compare with, so presenting the same title
    // again does not start another roll. The painting uses title_, not this text.
    if (title == text())
        return;
    setText(title);
    setAccessibleName("Dates, " + title);
    title_->setText(title, RollingDigits::Direction::up, animated);
    updateGeometry();
    update();
}

QSize TimelineDatesButton::sizeHint() const
{
    const QFont font = ostrel::font(FontRole::headline);
    // Rounded up so that a fractional text width does not cut the last character.
    const int textWidth = static_cast<int>(std::ceil(title_->width(font, title_->rolling())));
    return {textWidth + titleGap + static_cast<int>(chevronSize) + 2, QFontMetrics(font).height() + 4};
}

void TimelineDatesButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    pressScale_->apply(painter, rect());
    const QFont title = ostrel::font(FontRole::headline);
    const QFontMetricsF metrics(title);
    const qreal textWidth = title_->width(title);
    title_->paint(painter, QRectF(0, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, title,
                  Color::textPrimary().resolved(this));
    // The chevron: a small semibold "v" in the secondary colour.
    const qreal x = textWidth + titleGap;
    const qreal cy = height() / 2.0;
    // With a size of 9 the stroke starts 2.25 above the centre line, drops to 2.25 below it at 4.5
    // across, and climbs back.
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
        // The 1-wide pen is centred on its path, so the half-pixel inset keeps the whole focus
        // ring inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

TimelineReadout::TimelineReadout(QWidget* parent) : QWidget(parent), digits_(new RollingDigits(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(digits_, &RollingDigits::changed, this, [this] {
        if (!digits_->rolling())
            updateGeometry();
        update();
    });
}

void TimelineReadout::setText(const QString& text, std::optional<int64_t> count, bool animated)
{
    // An unchanged text returns before count_ is touched, so the remembered count stays as it was.
    if (text == digits_->text())
        return;
    // Only a count that follows a count rolls; the hover text comes and goes at once.
    const bool rolls = animated && count && count_;
    // Has to run before count_ is replaced, as it compares the old count with the new one. Both
    // are known to be set when `rolls` is true.
    const RollingDigits::Direction direction =
        rolls ? RollingDigits::direction(*count_, *count) : RollingDigits::Direction::up;
    // Hover text stores no count here, so the first count after it jumps: 120, a hovered bin, then
    // 130 does not roll.
    count_ = count;
    digits_->setText(text, direction, rolls);
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize TimelineReadout::sizeHint() const
{
    const QFont callout = ostrel::font(FontRole::callout);
    return {static_cast<int>(std::ceil(digits_->width(callout, digits_->rolling()))) + 1, QFontMetrics(callout).height()};
}

QSize TimelineReadout::minimumSizeHint() const
{
    // A minimum width of 0 lets the row squeeze the readout below its text; paintEvent then
    // shortens the line instead of the header forcing the window wider.
    return {0, QFontMetrics(ostrel::font(FontRole::callout)).height()};
}

void TimelineReadout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont callout = ostrel::font(FontRole::callout);
    const QColor color = Color::textSecondary().resolved(this);
    if (digits_->width(callout) <= width()) {
        digits_->paint(painter, QRectF(rect()), Qt::AlignVCenter | Qt::AlignLeft, callout, color);
        return;
    }
    // Too narrow for the whole line: the plain text, cut short.
    painter.setFont(callout);
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(callout).elidedText(digits_->text(), Qt::ElideRight, width()));
}

TimelineHeader::TimelineHeader(QWidget* parent)
    : QWidget(parent),
      dates_(new TimelineDatesButton(this)),
      readout_(new TimelineReadout(this)),
      trim_(new SecondaryGlassButton("Trim to Fit", true, this)),
      done_(new SecondaryGlassButton("Done", true, this)),
      trimShown_(new MotionValue(0.0, this)),
      trimFade_(new QGraphicsOpacityEffect(trim_))
{
    // Matches the 0.0 that trimShown_ starts from; the button is also hidden below, so it takes no
    // room until it is first offered.
    trimFade_->setOpacity(0);
    trim_->setGraphicsEffect(trimFade_);
    connect(trimShown_, &MotionValue::changed, this, [this] {
        const double shown = trimShown_->value().toDouble();
        trimFade_->setOpacity(shown);
        // Faded out, the button leaves the row.
        if (!offersTrim_ && shown <= 0)
            trim_->hide();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(rowSpacing);
    row->addWidget(dates_, 0, Qt::AlignVCenter);
    row->addWidget(readout_, 0, Qt::AlignVCenter);
    // The row's own spacing of 10 already exceeds the minimum of 8, so this adds 0. It only counts
    // if minimumSpacer becomes the larger of the two.
    row->addSpacing(minimumSpacer - rowSpacing > 0 ? minimumSpacer - rowSpacing : 0);
    // Takes up the spare width, which pushes Trim to Fit and Done to the trailing edge.
    row->addStretch(1);
    row->addWidget(trim_, 0, Qt::AlignVCenter);
    row->addWidget(done_, 0, Qt::AlignVCenter);
    done_->setToolTip(QString::fromStdString(TimelineKeys::doneTooltip()));
    trim_->hide();
    connect(dates_, &QAbstractButton::clicked, this, &TimelineHeader::datesRequested);
    connect(trim_, &QAbstractButton::clicked, this, &TimelineHeader::trimToFitRequested);
    connect(done_, &QAbstractButton::clicked, this, &TimelineHeader::doneRequested);
}

void TimelineHeader::present(const Content& content, bool animated)
{
    dates_->setTitle(content.datesTitle, animated);
    readout_->setText(content.readout, content.readoutCount, animated);
    trim_->setToolTip(content.trimTooltip);
    // An unchanged offer stops here and leaves a running fade alone; the tooltip above has been
    // updated by then.
    if (content.offersTrim == offersTrim_)
        return;
    // Set before moveTo, because the changed handler reads it to tell a finished fade-out from the
    // first step of a fade-in, which is also at 0.
    offersTrim_ = content.offersTrim;
    // Shown before the fade-in so that there is something to see. On the way out it is not hidden
    // here but by the handler, once the opacity reaches 0.
    if (offersTrim_)
        trim_->show();
    trimShown_->moveTo(offersTrim_ ? 1.0 : 0.0, animated ? Motion::forChange(Motion::snap()) : std::nullopt);
}

double TimelineHeader::trimOpacity() const
{
    // isVisible is also false while a parent is hidden, so the result is 0 then, whatever the
    // effect holds.
    return trim_->isVisible() ? trimFade_->opacity() : 0.0;
}

}  // namespace ostrel
