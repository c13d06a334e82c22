/*
 * Draws a row of buttons on a capsule track, with a pill behind the selected one. Segments holds
 * the items, the selected id and the pill's animated rectangle; a SegmentButton keeps its index
 * and its hover and press effects and asks its owner for the rest. A click only reaches the
 * onSelect_ callback: the selection changes through setSelection. rebuild matches the buttons to
 * the items, layoutSegments places them, and placePill reads the pill's target from their
 * geometry, so the order matters. Each change of the pill repaints the buttons too, since their
 * labels change colour along its edge.
 */
#include "app/style/Segments.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SegmentButton.h"
#include "app/style/SurfacePainter.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace ostrel {

namespace {

constexpr int trackInset = 3;
constexpr int segmentSpacing = 2;
// Used both to measure a segment and to inset its label when painting; the two have to agree, or
// labels no longer fit their segments.
constexpr qreal labelInsetX = 10;
constexpr qreal labelInsetY = 5;

// Measures and paints with the same font, so that the size reported is the size drawn.
Segments::Label defaultLabel()
{
    return {
        [](const Segments::Item& item) {
            const QFontMetricsF metrics(ostrel::font(FontRole::segmentLabel));
            return QSizeF(metrics.horizontalAdvance(item.title), metrics.height());
        },
        [](QPainter& painter, const QRectF& rect, const Segments::Item& item, bool selected, ColorScheme scheme) {
            painter.setFont(ostrel::font(FontRole::segmentLabel));
            painter.setPen(selected ? DynamicColor(PaletteColor::white).resolved(scheme)
                                    : Color::textPrimary().resolved(scheme));
            painter.drawText(rect, Qt::AlignCenter, item.title);
        },
    };
}

}  // namespace

// The pill starts with an invalid value, which pillRect reports as no pill until placePill gives
// it a rectangle.
Segments::Segments(QWidget* parent) : QWidget(parent), label_(defaultLabel()), pill_(new MotionValue(QVariant(), this))
{
    installKitAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(pill_, &MotionValue::changed, this, [this] {
        update();
        for (SegmentButton* button : buttons_)
            button->update();
    });
}

Segments::~Segments() = default;

// The selected id stays as it is: the selection follows its item to a new place, and is empty
// while no item has that id.
void Segments::setItems(std::vector<Item> items)
{
    items_ = std::move(items);
    rebuild();
}

// The id is stored even if no item has it, so it may be set before the items are. Nothing is moved
// or announced unless the selected index changes.
void Segments::setSelection(const QString& id)
{
    const std::optional<int> before = selectedIndex();
    selection_ = id;
    if (selectedIndex() == before)
        return;
    placePill(true);
    for (SegmentButton* button : buttons_) {
        // The segment just selected loses its highlight, and the one left behind gets it back if
        // the pointer is still on it.
        button->setHoverShown(hovered_ == button->index() && !button->isSelectedSegment());
        QAccessible::State changed;
        // This state says which flag changed, not its new value; a screen reader asks the button
        // for that.
        changed.checked = true;
        QAccessibleStateChangeEvent event(button, changed);
        QAccessible::updateAccessibility(&event);
        button->update();
    }
}

void Segments::setLabel(Label label)
{
    label_ = std::move(label);
    updateGeometry();
    layoutSegments();
}

std::optional<int> Segments::selectedIndex() const
{
    // If two items share an id, the first one is the selected one.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].id == selection_)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<QRectF> Segments::pillRect() const
{
    if (!pillIndex_ || !pill_->value().isValid())
        return std::nullopt;
    return pill_->value().toRectF();
}

SegmentButton* Segments::segment(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

// The index must be in range, as it is not checked here. A label of 40 by 16 gives a segment of 60
// by 26.
QSizeF Segments::labelSize(int index) const
{
    const QSizeF content = label_.size(items_[static_cast<size_t>(index)]);
    return {content.width() + 2 * labelInsetX, content.height() + 2 * labelInsetY};
}

// Segments of 60 and 50 by 26 give 118 by 32: both widths, one gap of 2, and the inset of 3 on
// each side.
QSize Segments::sizeHint() const
{
    double width = 0;
    double height = 0;
    for (int i = 0; i < count(); ++i) {
        const QSizeF size = labelSize(i);
        width += size.width();
        height = std::max(height, size.height());
    }
    // Without this check an empty row would have a gap taken off its width.
    if (count() > 1)
        width += segmentSpacing * (count() - 1);
    return {static_cast<int>(std::ceil(width)) + 2 * trackInset, static_cast<int>(std::ceil(height)) + 2 * trackInset};
}

void Segments::rebuild()
{
    // The segments already made are kept and renamed: one the keyboard is on keeps it, and
    // each keeps its place in the window's Tab order when the items change their titles.
    while (static_cast<int>(buttons_.size()) > count()) {
        // Taken from the end, so that each button left still has the index of its place in the
        // list.
        delete buttons_.back();
        buttons_.pop_back();
    }
    // A stale index would make a segment added there later count as hovered.
    if (hovered_ && *hovered_ >= count())
        hovered_.reset();
    for (int i = 0; i < count(); ++i) {
        const bool made = i >= static_cast<int>(buttons_.size());
        if (made) {
            auto* button = new SegmentButton(this, i);
            // A segment added later comes right after its neighbour, not at the window's end.
            if (i > 0)
                QWidget::setTabOrder(buttons_.back(), button);
            // Added only after the Tab order is set, which needs back() to be the neighbour before
            // it.
            buttons_.push_back(button);
        }
        SegmentButton* button = buttons_[static_cast<size_t>(i)];
        const Item& item = items_[static_cast<size_t>(i)];
        button->setText(item.title);
        // Set for every item, with an empty text if it has none, because a kept button may still
        // carry the words of its former item. The spoken value is used only along with a spoken
        // name.
        setSpokenName(*button, item.spokenName.value_or(QString()));
        setSpokenDescription(*button, item.spokenName ? item.spokenValue.value_or(QString()) : QString());
        // A child made after its parent is already on screen stays hidden until it is shown.
        if (made)
            button->show();
    }
    updateGeometry();
    layoutSegments();
}

void Segments::layoutSegments()
{
    if (buttons_.empty()) {
        placePill(false);
        update();
        return;
    }
    // Each segment gets its label's width and an equal share of what is left over.
    double natural = 0;
    for (int i = 0; i < count(); ++i)
        natural += labelSize(i).width();
    const double available = width() - 2 * trackInset - segmentSpacing * (count() - 1);
    // Labels of 60 and 50 in a width of 138 leave 130 to share, so each gets 10 more: 70 and 60.
    // In a narrower row the extra stops at 0, and segments keep their labels' widths.
    const double extra = std::max(0.0, (available - natural) / count());
    const double rowHeight = height() - 2 * trackInset;
    double x = trackInset;
    for (int i = 0; i < count(); ++i) {
        const double segmentWidth = labelSize(i).width() + extra;
        // The edges are rounded, not the widths, while x keeps its fraction: rounding errors do
        // not add up along the row.
        const double left = std::round(x);
        const double right = std::round(x + segmentWidth);
        buttons_[static_cast<size_t>(i)]->setGeometry(static_cast<int>(left), trackInset, static_cast<int>(right - left),
                                                      static_cast<int>(rowHeight));
        x += segmentWidth + segmentSpacing;
    }
    // A new measurement moves the pill without animation: only a change of selection slides it.
    placePill(false);
}

void Segments::placePill(bool animated)
{
    const std::optional<int> index = selectedIndex();
    // A pill that was not there before has no place to slide from, so it appears at its target.
    const bool wasShown = pillIndex_.has_value();
    pillIndex_ = index;
    if (!index || buttons_.empty()) {
        // The invalid value also drops the old rectangle, so that a later pill cannot start from
        // it.
        pill_->jumpTo(QVariant());
        return;
    }
    // A button's geometry is in this widget's coordinates, the ones paintEvent draws the pill in.
    const QRectF target = QRectF(buttons_[static_cast<size_t>(*index)]->geometry());
    std::optional<Animation> animation;
    // No slide under Reduce Motion or a key press: the pill is simply there.
    if (animated && wasShown && !Motion::reduceMotion() && !Motion::keyEventInDispatch() && !Motion::instant())
        animation = Motion::snap();
    pill_->moveTo(target, animation);
}

void Segments::activated(int index)
{
    if (onSelect_ && index >= 0 && index < count())
        onSelect_(items_[static_cast<size_t>(index)]);
}

// Starts fading out the former segment's highlight at once, even if its leave event has yet to
// come.
void Segments::hoverEntered(int index)
{
    hovered_ = index;
    for (SegmentButton* button : buttons_)
        button->setHoverShown(hovered_ == button->index() && !button->isSelectedSegment());
}

void Segments::hoverLeft(int index)
{
    // Another segment entered meanwhile keeps the hover, whatever order the events came in.
    if (hovered_ != index)
        return;
    hovered_.reset();
    for (SegmentButton* button : buttons_)
        button->setHoverShown(false);
}

void Segments::paintLabel(QPainter& painter, const QRectF& rect, int index, bool selected) const
{
    label_.paint(painter, rect, items_[static_cast<size_t>(index)], selected, colorSchemeOf(this));
}

void Segments::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : ControlColors::disabledOpacity);
    const ColorScheme scheme = colorSchemeOf(this);
    // Kept drawn: the control lies on the glass header, repainted whenever what scrolls or
    // moves beneath the header does.
    // The track's own edge is the control's: its fill alone all but vanishes on the paper.
    const QColor track = Color::controlTrack().resolved(scheme);
    const QColor edge = ControlColors::outline().resolved(scheme);
    const QRectF bounds(rect());
    // The resolved colours are the key, so a change of scheme asks for a new drawing by itself.
    const QString kept = QStringLiteral("segments-track:%1:%2").arg(track.rgba(), 0, 16).arg(edge.rgba(), 0, 16);
    SurfacePainter::paintKept(painter, kept, bounds, QMarginsF(1, 1, 1, 1), [&](QPainter& layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        layer.fillPath(SurfacePainter::capsule(bounds), track);
        layer.setPen(QPen(edge, 1));
        layer.setBrush(Qt::NoBrush);
        layer.drawPath(SurfacePainter::capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
    });
    if (const auto pill = pillRect()) {
        // A sliding pill changes size and place every frame: nothing kept would be drawn again.
        // Deep enough for the chosen segment's white words.
        const QColor fill = ControlColors::underWhiteLabel(Color::brandAccent().resolved(scheme));
        if (pill_->running())
            painter.fillPath(SurfacePainter::capsule(*pill), fill);
        else
            SurfacePainter::paintCapsule(painter, *pill, fill);
    }
}

void Segments::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSegments();
}

SegmentButton::SegmentButton(Segments* owner, int index)
    : QAbstractButton(owner), owner_(owner), index_(index), hover_(new MotionValue(0.0, this)),
      pressScale_(new PressScaleEffect(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] { owner_->activated(index_); });
    connect(hover_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
}

bool SegmentButton::isSelectedSegment() const
{
    // With nothing selected the empty optional equals no index, so this is false for each segment.
    return owner_->selectedIndex() == index_;
}

double SegmentButton::hoverLevel() const
{
    return hover_->value().toDouble();
}

void SegmentButton::setHoverShown(bool shown)
{
    // The highlight fades whatever Reduce Motion says; only the picture tool skips it.
    hover_->moveTo(shown ? 1.0 : 0.0, Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::fade()));
}

// A press in the corners outside the capsule does not count, though the hover takes in the whole
// rectangle.
bool SegmentButton::hitButton(const QPoint& position) const
{
    return SurfacePainter::capsule(QRectF(rect())).contains(QPointF(position));
}

void SegmentButton::enterEvent(QEnterEvent* event)
{
    owner_->hoverEntered(index_);
    QAbstractButton::enterEvent(event);
}

void SegmentButton::leaveEvent(QEvent* event)
{
    owner_->hoverLeft(index_);
    QAbstractButton::leaveEvent(event);
}

void SegmentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : ControlColors::disabledOpacity);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF bounds(rect());
    if (hoverLevel() > 0 && !isSelectedSegment())
        painter.fillPath(SurfacePainter::capsule(bounds),
                         Color::brandAccent().opacity(0.1 * hoverLevel()).resolved(scheme));

    // Applied after the hover highlight, which keeps its full size while the label and the focus
    // ring shrink.
    pressScale_->apply(painter, bounds);
    const QRectF labelRect = bounds.adjusted(labelInsetX, labelInsetY, -labelInsetX, -labelInsetY);
    QPainterPath pillShape;
    // Moved into this button's coordinates: a pill at x 40 lies at -35 for a segment at x 75.
    if (const auto pill = owner_->pillRect())
        pillShape = SurfacePainter::capsule(pill->translated(-QPointF(pos())));
    const QRectF around = bounds.adjusted(-1, -1, 1, 1);
    painter.save();
    // Cut out of the pill only where it reaches this segment: the others, most of them, draw
    // their label without working out a shape.
    if (!pillShape.isEmpty() && pillShape.intersects(around)) {
        QPainterPath outside;
        outside.addRect(around);
        painter.setClipPath(outside.subtracted(pillShape), Qt::IntersectClip);
    } else {
        painter.setClipRect(around, Qt::IntersectClip);
    }
    // The label is drawn twice with opposite clips, plain outside the pill and selected inside it,
    // so that a pill sliding across recolours the letters exactly at its edge.
    owner_->paintLabel(painter, labelRect, index_, false);
    painter.restore();
    if (!pillShape.isEmpty() && pillShape.intersects(bounds)) {
        painter.save();
        painter.setClipPath(pillShape, Qt::IntersectClip);
        owner_->paintLabel(painter, labelRect, index_, true);
        painter.restore();
    }
    if (hasFocus()) {
        painter.setPen(QPen(Color::brandAccent().opacity(0.6).resolved(scheme), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Drawn 1 in, so that the line, reaching 0.75 to either side, is not cut off by the
        // widget's edge.
        painter.drawPath(SurfacePainter::capsule(bounds.adjusted(1, 1, -1, -1)));
    }
}

}  // namespace ostrel
