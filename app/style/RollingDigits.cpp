/*
 * Holds the old and the new text as a list of slots beside one progress value, and works out from
 * them where each character stands and how opaque it is. setText fills the slots and starts or
 * skips the roll; width and glyphs read them, and paint draws what glyphs returns. Each change of
 * the progress value is passed on as changed().
 */
#include "app/style/RollingDigits.h"

#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace ostrel {

namespace {

// Every digit takes the width of the widest one; other characters their own.
class DigitCells {
public:
    explicit DigitCells(const QFont& font) : metrics_(font)
    {
        for (char16_t d = u'0'; d <= u'9'; ++d)
            digit_ = std::max(digit_, metrics_.horizontalAdvance(QChar(d)));
    }
    double width(QChar c) const
    {
        // A null character is the empty side of a slot: its cell grows from nothing or shrinks to
        // nothing during the roll.
        if (c.isNull())
            return 0;
        return c.isDigit() ? digit_ : metrics_.horizontalAdvance(c);
    }
    double advance(QChar c) const { return c.isNull() ? 0 : metrics_.horizontalAdvance(c); }
    const QFontMetricsF& metrics() const { return metrics_; }

private:
    QFontMetricsF metrics_;
    double digit_ = 0;
};

double between(double a, double b, double t)
{
    return a + (b - a) * t;
}

}  // namespace

RollingDigits::RollingDigits(QObject* parent) : QObject(parent), progress_(new MotionValue(1.0, this))
{
    connect(progress_, &MotionValue::changed, this, &RollingDigits::changed);
}

void RollingDigits::setText(const QString& text, Direction direction, bool animated)
{
    if (text == to_)
        return;
    // A change in mid-roll starts from the text that was being rolled to, not from what is on
    // screen.
    from_ = to_;
    to_ = text;
    slots_ = arrange(from_, to_);
    direction_ = direction;
    moves_ = !Motion::reduceMotion();
    // From an empty text there is nothing to roll, so a text set after clearing jumps as the first
    // one does.
    const std::optional<Animation> animation =
        animated && !from_.isEmpty() ? Motion::forChange(Motion::snap()) : std::nullopt;
    if (!animation) {
        progress_->jumpTo(1.0);
        // Emitted by hand because the text is new even if the progress stood at 1 already.
        emit changed();
        return;
    }
    progress_->jumpTo(0.0);
    progress_->moveTo(1.0, animation);
}

double RollingDigits::progress() const
{
    // Clamped so that a value past either end cannot stretch the widths or give an opacity outside
    // 0 to 1.
    return std::clamp(progress_->value().toDouble(), 0.0, 1.0);
}

bool RollingDigits::rolling() const
{
    return progress_->running();
}

double RollingDigits::width(const QFont& font, bool widest) const
{
    const DigitCells cells(font);
    const double p = progress();
    double before = 0, after = 0, now = 0;
    for (const Slot& slot : slots_) {
        before += cells.width(slot.from);
        after += cells.width(slot.to);
        now += between(cells.width(slot.from), cells.width(slot.to), p);
    }
    if (slots_.empty())
        for (QChar c : to_)
            after += cells.width(c), now += cells.width(c);
    // From "9" to "10" with digits 8 wide, the widest is 16 throughout, while the width half way
    // is 12.
    return widest ? std::max(before, after) : now;
}

std::vector<RollingDigits::Glyph> RollingDigits::glyphs(const QRectF& box, Qt::Alignment alignment,
                                                        const QFont& font) const
{
    const DigitCells cells(font);
    const double p = rolling() ? progress() : 1.0;
    const double total = width(font);
    double x = box.left();
    if (alignment & Qt::AlignRight)
        x = box.right() - total;
    else if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - total) / 2;
    const QFontMetricsF& metrics = cells.metrics();
    // Centres ascent and descent together: with 12 and 4 the baseline lies 4 below the middle of
    // the box.
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    // A character travels its own height: the leaving one is gone as the arriving one lands.
    const double travel = moves_ ? metrics.ascent() * (direction_ == Direction::up ? 1 : -1) : 0;

    std::vector<Glyph> result;
    // Centres the character in its cell by its own advance, so a narrow 1 sits in the middle of a
    // digit's cell; empty sides and invisible characters are left out.
    const auto place = [&](QChar c, double cell, double dy, double alpha) {
        if (!c.isNull() && alpha > 0)
            result.push_back({c, QPointF(x + (cell - cells.advance(c)) / 2, baseline + dy), alpha});
    };
    if (slots_.empty())
        for (QChar c : to_) {
            place(c, cells.width(c), 0, 1);
            x += cells.width(c);
        }
    for (const Slot& slot : slots_) {
        const double cell = between(cells.width(slot.from), cells.width(slot.to), p);
        if (!slot.changes() || p >= 1) {
            place(slot.to, cell, 0, 1);
        } else {
            // Rolling up with a travel of 12, at 0.25 the leaving character is 3 above the
            // baseline at opacity 0.75 and the arriving one 9 below it at 0.25.
            place(slot.from, cell, -travel * p, 1 - p);
            place(slot.to, cell, travel * (1 - p), p);
        }
        x += cell;
    }
    return result;
}

void RollingDigits::paint(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QFont& font,
                          const QColor& color) const
{
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(color);
    const double opacity = painter.opacity();
    for (const Glyph& glyph : glyphs(box, alignment, font)) {
        // Multiplied, so that a fade the caller has set on the painter still holds.
        painter.setOpacity(opacity * glyph.opacity);
        painter.drawText(glyph.at, QString(glyph.character));
    }
    painter.restore();
}

}  // namespace ostrel
