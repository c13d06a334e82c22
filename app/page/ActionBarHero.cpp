/*
 * Paints a filled capsule in which the symbol and the title are centred together as one group.
 * setFace stores the symbol and tint and keeps the title as the button's own text. paintEvent
 * reads all three at each repaint and resolves the tint against the widget's current colour
 * scheme, so the stored tint holds for both schemes.
 */
#include "app/page/ActionBarHero.h"

#include "app/style/CapsuleMetrics.h"
#include "app/style/Color.h"
#include "app/style/HeroButton.h"
#include "app/style/Palette.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SurfacePainter.h"
#include "app/style/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ostrel {

namespace {

constexpr int symbolSize = 14;
constexpr int gap = 7;

}  // namespace

ActionBarHero::ActionBarHero(QWidget* parent) : CapsuleButton(QString(), false, parent), tint_(Color::brandAccent())
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ActionBarHero::setFace(const QString& title, const QString& symbol, const DynamicColor& tint)
{
    // Compared before setText overwrites the old title. Only a new title can change the width,
    // because the symbol's box has a fixed size; a new symbol or tint needs just the repaint.
    const bool resized = title != text();
    setText(title);
    setAccessibleName(title);
    symbol_ = symbol;
    tint_ = tint;
    if (resized)
        updateGeometry();
    update();
}

QFont ActionBarHero::labelFont() const
{
    return ostrel::font(CapsuleMetrics::of(compact()).heroFont);
}

int ActionBarHero::accessoryWidth() const
{
    return symbolSize + gap;
}

void ActionBarHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF capsule = capsuleRect();
    pressScale().apply(painter, capsule);
    const ColorScheme scheme = colorSchemeOf(this);
    HeroButton::paintBackground(painter, capsule, tint_.resolved(scheme), isDown(), scheme);
    const QColor white = DynamicColor(PaletteColor::white).resolved(scheme);
    const QFont font = labelFont();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    // With the capsule centred at 100 and text 79 wide, the group is 79 + 21 = 100 wide: the
    // symbol starts at 50 and the text at 71.
    const double left = capsule.center().x() - (textWidth + accessoryWidth()) / 2;
    Symbols::paint(painter, QRectF(left, capsule.center().y() - symbolSize / 2.0, symbolSize, symbolSize), symbol_,
                       white);
    painter.setFont(font);
    painter.setPen(white);
    painter.drawText(QRectF(left + symbolSize + gap, capsule.top(), textWidth, capsule.height()), Qt::AlignCenter,
                     text());
    if (hasFocus()) {
        // The ring's path runs 2 outside the capsule with a pen 2 wide, so it covers the band from
        // 1 to 3 beyond the edge.
        painter.setPen(QPen(Color::brandAccent().opacity(0.5).resolved(scheme), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(SurfacePainter::capsule(capsule.adjusted(-2, -2, 2, 2)));
    }
}

}  // namespace ostrel
