/*
 * Lays a blank, grained paper sheet over the page while the stage is draining, so the page looks
 * empty as its snapshot falls away. The stage's drainingChanged signal drives follow(), which
 * shows or hides the sheet, and an event filter on the page keeps the two the same size.
 */
#include "app/paper/DrainVeil.h"

#include "app/paper/DistillStage.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Motion.h"
#include "app/style/SurfacePainter.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {

namespace {

// The page card's corner radius: the sheet is cut like the page it hides.
constexpr qreal pageRadius = 14;

}  // namespace

DrainVeil::DrainVeil(DistillStage& stage, QWidget* page) : QWidget(page), stage_(&stage)
{
    installKitAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    page->installEventFilter(this);
    setGeometry(page->rect());
    connect(&stage, &DistillStage::drainingChanged, this, &DrainVeil::follow);
    // The signal reports only changes, so the state at construction has to be read once here.
    follow();
}

bool DrainVeil::eventFilter(QObject* watched, QEvent* event)
{
    // A child widget does not follow its parent's size by itself. The event is still passed on, so
    // the page handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DrainVeil::follow()
{
    const bool shown = stage_ && covers(stage_->draining(), Motion::reduceMotion());
    if (shown)
        raise();
    setVisible(shown);
}

void DrainVeil::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(rect()), pageRadius, pageRadius);
    painter.fillPath(sheet, Color::paperSheet().resolved(this));
    SurfacePainter::paintGrain(painter, sheet, SurfacePainter::paperGrainStrength, colorSchemeOf(this));
}

}  // namespace ostrel
