/*
 * Lays out a capsule-shaped button from the shared metrics, leaving the label font and any extra
 * width to subclasses. The size hint adds the shadow room around the capsule and capsuleRect()
 * takes it off again, so both must use the same margins.
 */
#include "app/style/CapsuleButton.h"

#include "app/style/ButtonKeys.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SurfacePainter.h"

#include <QFontMetricsF>

#include <cmath>

namespace ostrel {

CapsuleButton::CapsuleButton(const QString& text, bool compact, QWidget* parent)
    : QAbstractButton(parent), compact_(compact), pressScale_(new PressScaleEffect(this))
{
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    ButtonKeys::install(*this);
}

QSize CapsuleButton::sizeHint() const
{
    const CapsuleMetrics& metrics = CapsuleMetrics::of(compact_);
    const double label = QFontMetricsF(labelFont()).horizontalAdvance(text());
    // A regular button with a 40.2 px label and no accessory is 41 + 32 = 73 wide, and 89 by 48
    // with the shadow room.
    const int width = static_cast<int>(std::ceil(label)) + accessoryWidth() + 2 * metrics.horizontalInset;
    const QMargins room = CapsuleMetrics::shadowRoom();
    return {width + room.left() + room.right(), metrics.height + room.top() + room.bottom()};
}

QRectF CapsuleButton::capsuleRect() const
{
    const QMargins room = CapsuleMetrics::shadowRoom();
    const QRectF inner = QRectF(rect()).adjusted(room.left(), room.top(), -room.right(), -room.bottom());
    const double height = CapsuleMetrics::of(compact_).height;
    // On a whole row: centred in an odd height, the capsule's one-point edge would straddle two
    // rows and show at half its colour.
    return {inner.left(), std::floor(inner.center().y() - height / 2), inner.width(), height};
}

bool CapsuleButton::hitButton(const QPoint& position) const
{
    // The shadow room belongs to the widget but not to the capsule, so a click there misses.
    return SurfacePainter::capsule(capsuleRect()).contains(QPointF(position));
}

}  // namespace ostrel
