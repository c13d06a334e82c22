/*
 * Draws one preview line with QTextLayout and tells the layout around it how high it must be.
 * shownAt() settles the text for a width, shownFormats() styles the whole of it and layOut()
 * breaks it into rows; layoutHeight() and paintEvent() go through the same three steps, which
 * keeps the height asked for in line with what is drawn. A motion value between 0 and 1 drives
 * opacity and offset, and its settling deletes a leaving line.
 */
#include "app/shell/SettingsPreviewLine.h"

#include "app/style/Color.h"
#include "app/style/ColourEmojiFont.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Lays the line out at `width`, wrapped or on one line; answers its height.
qreal layOut(QTextLayout& layout, qreal width, bool wraps = true)
{
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        // The spacing follows the last row too, so lines stacked without layout spacing sit as far
        // apart as wrapped rows: two rows 15 high answer 34.
        y += line.height() + SettingsPreviewLine::lineSpacing;
    }
    layout.endLayout();
    return y;
}

// The line's formats over the whole of its text (the base face wherever the colourer set none),
// with each emoji set in the colour emoji font: the text faces draw some in outline and break
// sequences apart.
QList<QTextLayout::FormatRange> shownFormats(const SettingsPreview::Line& line, const QFont& base)
{
    QList<QTextLayout::FormatRange> ranges(line.formats.begin(), line.formats.end());
    // The walk below needs ascending starts. A range that starts inside one already taken is
    // dropped: with 10 units, ranges 2 to 5 and 4 to 6 yield plain 0 to 2, the range 2 to 5 and
    // plain 5 to 10.
    std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    QTextCharFormat plain;
    plain.setFont(base);
    QList<QTextLayout::FormatRange> whole;
    int at = 0;
    for (const QTextLayout::FormatRange& range : ranges) {
        if (range.start < at)
            continue;
        if (range.start > at)
            whole.append({at, range.start - at, plain});
        whole.append(range);
        at = range.start + range.length;
    }
    if (at < line.text.size())
        whole.append({at, static_cast<int>(line.text.size()) - at, plain});
    return ColourEmoji::withColourEmoji(line.text, whole, base);
}

}  // namespace

SettingsPreviewLine::SettingsPreviewLine(SettingsPreview::Line line, QWidget* parent)
    : QWidget(parent), line_(std::move(line)), appear_(new MotionValue(1.0, this))
{
    // The height comes from the width the line is given: a fixed height would hold the
    // preview to the height at the hint's width, taller than the lines need, and scroll.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(line_.text);
    connect(appear_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
    connect(appear_, &MotionValue::settled, this, [this] {
        if (leaving_)
            deleteLater();
    });
}

QFont SettingsPreviewLine::baseFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    return font;
}

void SettingsPreviewLine::setLine(SettingsPreview::Line line)
{
    if (line == line_)
        return;
    line_ = std::move(line);
    updateGeometry();
    update();
}

void SettingsPreviewLine::enter()
{
    const auto animation = Motion::forChange(Motion::snap());
    slides_ = !Motion::reduceMotion();
    appear_->jumpTo(0.0);
    appear_->moveTo(1.0, animation);
}

void SettingsPreviewLine::leave()
{
    // Set before the motion starts, for the settled handler reads it to tell a finished exit from
    // a finished entrance.
    leaving_ = true;
    slides_ = false;
    const auto animation = Motion::forChange(Motion::fade());
    // With no animation to wait for, the deletion is asked for here. deleteLater() waits for the
    // event loop, so SettingsPreview::apply() can still place the widget in the same pass.
    if (!animation) {
        deleteLater();
        return;
    }
    appear_->moveTo(0.0, animation);
}

void SettingsPreviewLine::setOneLine(bool oneLine)
{
    if (oneLine == oneLine_)
        return;
    oneLine_ = oneLine;
    updateGeometry();
    update();
}

SettingsPreview::Line SettingsPreviewLine::shownAt(int width) const
{
    if (!oneLine_)
        return line_;
    // Measured unwrapped and with the shown styling, as semibold or emoji runs may differ in width
    // from the base face.
    QTextLayout whole(line_.text, baseFont());
    whole.setFormats(shownFormats(line_, baseFont()));
    layOut(whole, width, false);
    if (whole.lineCount() == 0 || whole.lineAt(0).naturalTextWidth() <= width)
        return line_;
    // Cut between characters where the rest and "…" fit; the styling keeps to what is left.
    static const QString ellipsis = QStringLiteral("\u2026");
    const qreal room = width - QFontMetricsF(baseFont()).horizontalAdvance(ellipsis);
    const QTextLine line = whole.lineAt(0);
    int cut = room > 0 ? line.xToCursor(room, QTextLine::CursorOnCharacter) : 0;
    // Should the position found lie past the room, the cut steps back by whole cursor positions,
    // which do not split a surrogate pair.
    while (cut > 0 && line.cursorToX(cut) > room)
        cut = whole.previousCursorPosition(cut);
    // Spaces before the cut go, so "one two" cut after "one " reads "one…".
    while (cut > 0 && line_.text.at(cut - 1).isSpace())
        --cut;
    SettingsPreview::Line shown{line_.id, line_.text.left(cut) + ellipsis, {}};
    for (const QTextLayout::FormatRange& range : line_.formats) {
        // A run from 3 to 9 with the cut at 5 becomes 3 to 5; one that starts at 5 or later is
        // dropped, and "…" takes the base face.
        const int end = std::min(range.start + range.length, cut);
        if (range.start < end)
            shown.formats.append({range.start, end - range.start, range.format});
    }
    return shown;
}

int SettingsPreviewLine::layoutHeight(int width) const
{
    const SettingsPreview::Line shown = shownAt(width);
    QTextLayout layout(shown.text, baseFont());
    layout.setFormats(shownFormats(shown, baseFont()));
    return static_cast<int>(std::ceil(layOut(layout, width, !oneLine_)));
}

int SettingsPreviewLine::heightForWidth(int width) const
{
    return layoutHeight(width);
}

QSize SettingsPreviewLine::sizeHint() const
{
    return {200, layoutHeight(200)};
}

QSize SettingsPreviewLine::minimumSizeHint() const
{
    // One line of text, whatever the width.
    return {0, layoutHeight(QWIDGETSIZE_MAX)};
}

void SettingsPreviewLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal shown = std::clamp(appear_->value().toDouble(), 0.0, 1.0);
    // The entrance and the lasting fade multiply: half way in, a line faded to 0.45 is drawn at
    // 0.225.
    painter.setOpacity(shown * opacity_);
    const SettingsPreview::Line drawn = shownAt(width());
    QTextLayout layout(drawn.text, baseFont());
    layout.setFormats(shownFormats(drawn, baseFont()));
    layOut(layout, width(), !oneLine_);
    // The pen colours the runs that set no foreground of their own.
    painter.setPen(Color::textPrimary().resolved(this));
    // At 0.25 an entering line stands 6 to the left; at 1, or while leaving, it is in place.
    const qreal offset = slides_ ? -8.0 * (1.0 - shown) : 0.0;
    layout.draw(&painter, QPointF(offset, 0));
}

}  // namespace ostrel
