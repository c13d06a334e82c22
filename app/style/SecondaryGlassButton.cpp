/*
 * Paints a capsule button in two looks: flat on glass, a shadowed paper sheet elsewhere.
 * paintEvent scales the painter for the press first and then draws background, label and focus
 * ring, so that all of them shrink together. The background goes through a kept drawing, with
 * paintBackgroundAfresh doing the work behind it; both are static and take their whole state as
 * arguments, so they need no button.
 */
#include "app/style/SecondaryGlassButton.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/GlassPanel.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SurfacePainter.h"

#include <QPainter>

namespace ostrel {

SecondaryGlassButton::SecondaryGlassButton(const QString& text, bool compact, QWidget* parent)
    : CapsuleButton(text, compact, parent)
{
}

QFont SecondaryGlassButton::labelFont() const
{
    return ostrel::font(CapsuleMetrics::of(compact()).secondaryFont);
}

// The key has to name every state the drawing depends on, or one state could be shown with the
// picture of another; the capsule is passed beside it. Flat, pressed and dark gives
// "secondary:1:1:1".
void SecondaryGlassButton::paintBackground(QPainter& painter, const QRectF& capsule, bool flat, bool pressed,
                                           ColorScheme scheme)
{
    // The shadow reaches 3 points out and 1 down.
    const QString what = QStringLiteral("secondary:%1:%2:%3")
                             .arg(flat ? 1 : 0)
                             .arg(pressed ? 1 : 0)
                             .arg(scheme == ColorScheme::dark ? 1 : 0);
    // The margins are the room around the capsule for the shadow, with 1 to spare on each side: it
    // reaches 3 to the left and right, 2 up and 4 down, hence 4, 3, 4 and 5.
    SurfacePainter::paintKept(painter, what, capsule, QMarginsF(4, 3, 4, 5),
                              [&](QPainter& layer) { paintBackgroundAfresh(layer, capsule, flat, pressed, scheme); });
}

void SecondaryGlassButton::paintBackgroundAfresh(QPainter& painter, const QRectF& capsule, bool flat, bool pressed,
                                                 ColorScheme scheme)
{
    const QPainterPath shape = SurfacePainter::capsule(capsule);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (flat) {
        painter.fillPath(shape, (pressed ? Color::controlTrackStrong() : Color::controlTrack()).resolved(scheme));
    } else {
        // Pressed shows only through the press scale here.
        SurfacePainter::paintShadow(painter, capsule, capsule.height() / 2,
                                    {DynamicColor(PaletteColor::secondaryShadow).resolved(scheme), 3, {0, 1}});
        // Filled after the shadow, so that the sheet lies on top of it.
        painter.fillPath(shape, Color::paperSheet().resolved(scheme));
        // The edge a control needs to show on any paper, not the panels' faint hairline: the
        // sheet's white on light paper is nearly the paper's own colour.
        SurfacePainter::paintInsideBorder(painter, capsule, capsule.height() / 2,
                                          ControlColors::outline().resolved(scheme), 1.0);
    }
    painter.restore();
}

void SecondaryGlassButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = capsuleRect();
    pressScale().apply(painter, capsule);
    const ColorScheme scheme = colorSchemeOf(this);
    paintBackground(painter, capsule, onGlass(this), isDown(), scheme);
    paintLabel(painter, capsule, Color::textPrimary().opacity(isEnabled() ? 1.0 : 0.4).resolved(scheme));
    if (hasFocus()) {
        painter.setPen(QPen(Color::brandAccent().opacity(0.5).resolved(scheme), 2));
        painter.setBrush(Qt::NoBrush);
        // The line is 2 wide on a capsule grown by 2, so it runs from 1 to 3 outside the edge and
        // leaves a gap of 1. capsuleRect() has to leave that much room inside the widget.
        painter.drawPath(SurfacePainter::capsule(capsule.adjusted(-2, -2, 2, 2)));
    }
}

// An override gets a painter already scaled for the press and a colour already faded if the button
// is disabled.
void SecondaryGlassButton::paintLabel(QPainter& painter, const QRectF& capsule, const QColor& color)
{
    painter.setFont(labelFont());
    painter.setPen(color);
    painter.drawText(capsule, Qt::AlignCenter, text());
}

}  // namespace ostrel
