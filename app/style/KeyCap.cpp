/*
 * Draws a label inside a rounded outline, at a fixed size worked out from the key cap font. The
 * optional spoken text isn't drawn: the kit's accessible factory reads it to choose between a
 * named text and a hidden element.
 */
#include "app/style/KeyCap.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"
#include "app/style/SurfacePainter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr int capMinimumWidth = 20;
constexpr int capMinimumHeight = 18;
constexpr int sideInset = 5;
constexpr qreal cornerRadius = 5;

}  // namespace

KeyCap::KeyCap(QString label, bool onAccent, std::optional<QString> spoken, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), onAccent_(onAccent), spoken_(std::move(spoken))
{
    installKitAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With no fill of its own, the cap lets the surface behind it show through.
    setAttribute(Qt::WA_NoSystemBackground);
    if (spoken_)
        setAccessibleName(*spoken_);
}

QSize KeyCap::capSize(const QString& label)
{
    const double text = QFontMetricsF(ostrel::font(FontRole::keyCap)).horizontalAdvance(label);
    // Rounding up keeps a fractional text width from being cut. A width of 7.3 gives 8 + 10 = 18,
    // raised to the minimum of 20; 23.4 gives 24 + 10 = 34. The height gets no inset.
    const int width = static_cast<int>(std::ceil(text)) + 2 * sideInset;
    const int height = static_cast<int>(std::ceil(QFontMetricsF(ostrel::font(FontRole::keyCap)).height()));
    return {std::max(capMinimumWidth, width), std::max(capMinimumHeight, height)};
}

void KeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Colours are resolved at each paint, so a change of scheme needs a repaint and no stored
    // state.
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor text = onAccent_ ? DynamicColor(PaletteColor::onAccentLabel).resolved(scheme)
                                  : Color::textSecondary().resolved(scheme);
    const QColor border = onAccent_ ? DynamicColor(PaletteColor::onAccentBorder).resolved(scheme)
                                    : Color::panelBorder().resolved(scheme);
    SurfacePainter::paintInsideBorder(painter, QRectF(rect()), cornerRadius, border, 1);
    painter.setFont(ostrel::font(FontRole::keyCap));
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, label_);
}

}  // namespace ostrel
