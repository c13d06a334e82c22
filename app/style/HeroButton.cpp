/*
 * Paints a capsule button in layers: shadow, gradient fill and rim, then the label and, with
 * keyboard focus, a ring. The paint event resolves the tint for the current scheme and passes it
 * to paintBackground, which hands paintBackgroundAfresh to SurfacePainter as the way to draw a
 * picture that is kept under a key. Both background methods are static and take their state as
 * arguments, so they need no button.
 */
#include "app/style/HeroButton.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SurfacePainter.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace ostrel {

namespace {

constexpr double pressedBrightness = -0.06;
// How far the top of the gradient is lifted toward white.
constexpr double topLift = 0.14;

// Shifts the three colour channels equally and keeps alpha. With -0.06 a channel of 0.50 becomes
// 0.44, while 0.03 is clamped to 0.
QColor brightened(const QColor& color, double delta)
{
    const auto shift = [delta](double component) { return static_cast<float>(std::clamp(component + delta, 0.0, 1.0)); };
    return QColor::fromRgbF(shift(color.redF()), shift(color.greenF()), shift(color.blueF()), color.alphaF());
}

}  // namespace

HeroButton::HeroButton(const QString& text, DynamicColor tint, bool compact, QWidget* parent)
    : CapsuleButton(text, compact, parent), tint_(std::move(tint))
{
}

QFont HeroButton::labelFont() const
{
    return ostrel::font(CapsuleMetrics::of(compact()).heroFont);
}

void HeroButton::paintBackground(QPainter& painter, const QRectF& capsule, const QColor& tint, bool pressed,
                                 ColorScheme scheme)
{
    // The shadow reaches 8 points out and 3 down, the rim stays inside.
    const QString what = QStringLiteral("hero:%1:%2:%3")
                             .arg(tint.rgba(), 0, 16)
                             .arg(pressed ? 1 : 0)
                             .arg(scheme == ColorScheme::dark ? 1 : 0);
    // The key must name whatever changes the picture besides the capsule passed with it; opaque
    // red, pressed, in the dark scheme gives hero:ffff0000:1:1. The margins hold the shadow with a
    // pixel to spare: 8 at the sides, 8 - 3 = 5 above and 8 + 3 = 11 below.
    SurfacePainter::paintKept(painter, what, capsule, QMarginsF(9, 6, 9, 12),
                              [&](QPainter& layer) { paintBackgroundAfresh(layer, capsule, tint, pressed, scheme); });
}

void HeroButton::paintBackgroundAfresh(QPainter& painter, const QRectF& capsule, const QColor& tint, bool pressed,
                                       ColorScheme scheme)
{
    const double radius = capsule.height() / 2;
    SurfacePainter::paintShadow(painter, capsule, radius,
                                {DynamicColor(PaletteColor::heroShadow).resolved(scheme), 8, {0, 3}});
    const double brightness = pressed ? pressedBrightness : 0.0;
    const QColor white = DynamicColor(PaletteColor::white).resolved(scheme);
    // The tint is fitted to the white label before the lift and the press change, so both ends of
    // the gradient start from the same colour.
    const QColor deep = ControlColors::underWhiteLabel(tint, topLift);
    QLinearGradient fill(capsule.topLeft(), capsule.bottomLeft());
    fill.setColorAt(0, brightened(blended(deep, white, topLift), brightness));
    fill.setColorAt(1, brightened(deep, brightness));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(SurfacePainter::capsule(capsule), fill);
    QLinearGradient rim(capsule.topLeft(), capsule.bottomLeft());
    rim.setColorAt(0, DynamicColor(PaletteColor::heroRimTop).resolved(scheme));
    rim.setColorAt(1, DynamicColor(PaletteColor::heroRimBottom).resolved(scheme));
    const double width = 0.75;
    painter.setPen(QPen(QBrush(rim), width));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so insetting by half the pen, 0.375, puts its outer edge on
    // the capsule's edge.
    painter.drawPath(SurfacePainter::capsule(capsule.adjusted(width / 2, width / 2, -width / 2, -width / 2)));
    painter.restore();
}

void HeroButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF capsule = capsuleRect();
    // Comes before any drawing so that the background, label and ring shrink together.
    pressScale().apply(painter, capsule);
    const ColorScheme scheme = colorSchemeOf(this);
    paintBackground(painter, capsule, tint_.resolved(scheme), isDown(), scheme);
    painter.setFont(labelFont());
    painter.setPen(DynamicColor(PaletteColor::white).resolved(scheme));
    painter.drawText(capsule, Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(Color::brandAccent().opacity(0.5).resolved(scheme), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 px pen on a path 2 px out covers 1 to 3 px beyond the capsule, leaving a 1 px gap.
        painter.drawPath(SurfacePainter::capsule(capsule.adjusted(-2, -2, 2, 2)));
    }
}

}  // namespace ostrel
