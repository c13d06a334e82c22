/*
 * Draws the main button as a centred row inside the capsule and fades between two contents.
 * setContent() keeps the outgoing title, symbol and success flag beside the new ones and starts
 * the tween, whose changes ask for repaints. paintEvent() and tintNow() both read transition(), so
 * text and tint move together. The key cap is a child widget, so it is positioned by placeKeyCap()
 * and not painted here.
 */
#include "app/quickcopy/QuickCopyHero.h"

#include "app/tourcore/ClockTween.h"

#include "app/style/Color.h"
#include "app/style/KeyCap.h"
#include "app/style/Motion.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SurfacePainter.h"
#include "app/style/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

QuickCopyHero::QuickCopyHero(Scheduler& scheduler, QWidget* parent)
    : HeroButton(QString(), DynamicColor(PaletteColor::accentColor), false, parent),
      tween_(new ClockTween(scheduler, 1, this)),
      keyCap_(new KeyCap(QStringLiteral("↩"), true, QStringLiteral("Return"), this))
{
    // The key cap only shows which key presses the button: clicks and screen readers go to
    // the button itself.
    keyCap_->setAttribute(Qt::WA_TransparentForMouseEvents);
    keyCap_->setAccessibleName(QString());
    connect(tween_, &ClockTween::changed, this, qOverload<>(&QWidget::update));
}

void QuickCopyHero::setContent(const QString& title, const QString& symbol, bool success)
{
    // Setting the same content again returns before the tween, so it does not restart a running
    // fade. The first call passes even if its content equals the initial empty values.
    if (shown_ && title == text() && symbol == symbol_ && success == success_)
        return;
    // The outgoing title lives only in the button's text, so it must be saved before setText()
    // replaces it.
    oldTitle_ = text();
    oldSymbol_ = symbol_;
    oldSuccess_ = success_;
    setText(title);
    setAccessibleName(title);
    symbol_ = symbol;
    success_ = success;
    if (shown_)
        tween_->start(Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::fade()));
    else
        tween_->jumpTo(1);
    shown_ = true;
    // The title's width decides both the size hint and the cap's place. The cap is moved here too,
    // since a new title need not bring a resize.
    updateGeometry();
    placeKeyCap();
    update();
}

double QuickCopyHero::transition() const
{
    // The value serves as an opacity and a blend weight, so it is held within 0 to 1.
    return std::clamp(tween_->value(), 0.0, 1.0);
}

QColor QuickCopyHero::tintNow() const
{
    const auto tintOf = [this](bool success) {
        return success ? Color::success().resolved(this) : DynamicColor(PaletteColor::accentColor).resolved(this);
    };
    return blended(tintOf(oldSuccess_), tintOf(success_), transition());
}

int QuickCopyHero::accessoryWidth() const
{
    // Everything in the row but the title: 14 for the symbol, 8 on each side of the title, and the
    // cap. A cap 20 wide gives 50.
    return symbolSize + 2 * gap + KeyCap::capSize(keyCap_->label()).width();
}

double QuickCopyHero::rowLeft() const
{
    // With a title 100 wide and an accessory width of 50, the row is 150 wide and starts 75 left
    // of the capsule's centre.
    const double title = QFontMetricsF(labelFont()).horizontalAdvance(text());
    return capsuleRect().center().x() - (title + accessoryWidth()) / 2;
}

void QuickCopyHero::placeKeyCap()
{
    const QSize cap = KeyCap::capSize(keyCap_->label());
    const double title = QFontMetricsF(labelFont()).horizontalAdvance(text());
    // Must add up the same parts as accessoryWidth(), or the row would no longer be centred.
    const double left = rowLeft() + symbolSize + gap + title + gap;
    keyCap_->setGeometry(QRect(QPoint(static_cast<int>(std::round(left)),
                                      static_cast<int>(std::round(capsuleRect().center().y() - cap.height() / 2.0))),
                               cap));
}

void QuickCopyHero::resizeEvent(QResizeEvent* event)
{
    HeroButton::resizeEvent(event);
    placeKeyCap();
}

void QuickCopyHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF capsule = capsuleRect();
    pressScale().apply(painter, capsule);
    const ColorScheme scheme = colorSchemeOf(this);
    paintBackground(painter, capsule, tintNow(), isDown(), scheme);
    const QColor white = DynamicColor(PaletteColor::white).resolved(scheme);
    const double t = transition();
    const double left = rowLeft();
    const QRectF symbolRect(left, capsule.center().y() - symbolSize / 2.0, symbolSize, symbolSize);
    // Both layers share these rectangles, which are measured from the current title.
    const QRectF titleRect(left + symbolSize + gap, capsule.top(), capsule.right() - left, capsule.height());
    painter.setFont(labelFont());
    // The old content fades out where it stood while the new one fades in.
    const auto layer = [&](const QString& title, const QString& symbol, double opacity) {
        if (opacity <= 0)
            return;
        painter.setOpacity(opacity);
        if (!symbol.isEmpty())
            Symbols::paint(painter, symbolRect, symbol, white);
        painter.setPen(white);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    };
    if (t < 1)
        layer(oldTitle_, oldSymbol_, 1 - t);
    layer(text(), symbol_, t);
    // The layers leave their own opacity on the painter, and the focus ring must be drawn in full.
    painter.setOpacity(1);
    if (hasFocus()) {
        painter.setPen(QPen(Color::brandAccent().opacity(0.5).resolved(scheme), 2));
        painter.setBrush(Qt::NoBrush);
        // The path lies 2 outside the capsule and the pen is 2 wide, so the ring covers 1 to 3
        // outside the edge.
        painter.drawPath(SurfacePainter::capsule(capsule.adjusted(-2, -2, 2, 2)));
    }
}

}  // namespace ostrel
