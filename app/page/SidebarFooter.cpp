/*
 * Paints one line whose mark and text follow two flags of the model. A change of either flag, and
 * construction itself, runs follow(), which renews the spoken name, starts or stops the turning
 * and repaints. The text is not stored: each use asks the model again. The animation supplies just
 * the angle, and its ticks repaint the mark alone.
 */
#include "app/page/SidebarFooter.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Motion.h"
#include "app/style/Symbols.h"

#include "app/model/AppModel.h"

#include "ostrelkit/platform/PlatformTexts.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace ostrel {

SidebarFooter::SidebarFooter(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), turn_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sidebarFooter"));
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(900);
    // Minus one loops until stop() is called.
    turn_->setLoopCount(-1);
    // Only the mark turns: the line beside it stays as it is.
    connect(turn_, &QVariantAnimation::valueChanged, this,
            [this] { update(markRect().toAlignedRect().adjusted(-1, -1, 1, 1)); });
    connect(&model_, &AppModel::isIndexingContentChanged, this, &SidebarFooter::follow);
    connect(&model_, &AppModel::databaseBeingReplacedChanged, this, &SidebarFooter::follow);
    follow();
}

bool SidebarFooter::working() const
{
    return model_.databaseBeingReplaced() || model_.isIndexingContent();
}

QString SidebarFooter::text() const
{
    // Replacement is tested first, so its line wins when indexing is under way too.
    if (model_.databaseBeingReplaced())
        return QString::fromUtf8(AppModel::databaseReplacedLine.data(),
                                 static_cast<qsizetype>(AppModel::databaseReplacedLine.size()));
    if (model_.isIndexingContent())
        return QStringLiteral("Indexing messages for search");
    return QString::fromUtf8(platformText("Private. It stays on this Mac.").data());
}

QSize SidebarFooter::sizeHint() const
{
    const QFontMetricsF metrics(ostrel::font(FontRole::caption));
    // The height is rounded up so the text isn't clipped: a font height of 14.2 gives 15 + 24 =
    // 39.
    return {200, static_cast<int>(std::ceil(metrics.height())) + 24};
}

void SidebarFooter::follow()
{
    setSpokenName(*this, text());
    // Starting an animation that already runs does nothing, so a second signal doesn't set the
    // mark back. With reduced motion the arc is still drawn, but rests.
    if (working() && !Motion::reduceMotion() && !Motion::instant())
        turn_->start();
    else
        turn_->stop();
    update();
}

QRectF SidebarFooter::markRect() const
{
    return QRectF(16, (height() - 12) / 2.0, 12, 12);
}

void SidebarFooter::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = Color::textSecondary().resolved(this);
    const QRectF mark = markRect();
    if (working()) {
        QPen pen(secondary, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // QPainter counts angles in sixteenths of a degree, anticlockwise when positive, so the
        // minus sign turns the mark clockwise: 90 degrees gives -1440. The arc spans three
        // quarters of the circle.
        const int start = static_cast<int>(-turn_->currentValue().toDouble() * 16);
        painter.drawArc(mark.adjusted(1, 1, -1, -1), start, 270 * 16);
    } else {
        Symbols::paint(painter, mark, QStringLiteral("lock"), secondary);
    }
    // At a width of 200 the mark ends at 28, the text starts at 34 and has 150 left before the
    // right margin.
    const QRectF textRect(mark.right() + 6, 0, width() - mark.right() - 6 - 16, height());
    // A tick's repaint reaches just one pixel past the mark, short of the text, so measuring and
    // drawing the line are skipped.
    if (!event->rect().intersects(textRect.toAlignedRect()))
        return;
    painter.setFont(ostrel::font(FontRole::caption));
    painter.setPen(secondary);
    const QString shown = QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace ostrel
