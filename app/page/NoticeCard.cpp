/*
 * Lays out a symbol, a wrapping note and an OK button in a row and paints a rounded panel behind
 * them. The card holds no shown or dismissed state: OK only runs the callback it was given, and
 * hiding the card is up to its owner.
 */
#include "app/page/NoticeCard.h"

#include "app/page/SymbolMark.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/ToneLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {

NoticeCard::NoticeCard(QString symbol, QString note, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), note_(new ToneLabel(note, Color::textPrimary(), this)),
      ok_(new SecondaryGlassButton(QStringLiteral("OK"), true, this))
{
    setObjectName(QStringLiteral("noticeCard"));
    setAccessibleName(note);
    setMaximumWidth(maximumWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    // Reads the member, since the constructor's parameter has already been moved from.
    auto* mark = new SymbolMark(symbol_, 16, Color::brandAccent(), this);
    layout->addWidget(mark, 0, Qt::AlignTop);
    note_->setWordWrap(true);
    note_->setFont(ostrel::font(FontRole::callout));
    // Plain text, in the ink of the scheme the card is drawn in.
    layout->addWidget(note_, 1, Qt::AlignTop);
    layout->addSpacing(4);
    layout->addWidget(ok_, 0, Qt::AlignTop);
    // An empty callback is allowed; OK then does nothing.
    connect(ok_, &QAbstractButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss)
            dismiss();
    });
}

int NoticeCard::heightForWidth(int width) const
{
    // The note wraps, so a narrower card is taller; the layout works out the height for the width
    // asked about.
    return layout()->totalHeightForWidth(width);
}

void NoticeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The inset of half a pixel keeps the border whole: at a width of 100 the path runs from 0.5
    // to 99.5, and its 1-wide line covers 0 to 100.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // A translucent panel stands in for the frosted material.
    painter.fillPath(card, Color::panelBackground().opacity(0.92).resolved(this));
    painter.setPen(QPen(Color::panelBorder().opacity(0.7).resolved(this), 1));
    painter.drawPath(card);
}

}  // namespace ostrel
