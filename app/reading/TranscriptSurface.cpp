/*
 * Captures the transcript view as an image, erasing the bands that the page's chrome covers, and
 * hands the view keyboard focus. Both act through the guarded scrollView pointer and do nothing
 * once it is null.
 */
#include "app/reading/TranscriptSurface.h"

#include "app/reading/TranscriptTextView.h"

#include <QLinearGradient>
#include <QPainter>

namespace ostrel {

QImage TranscriptSurface::capture() const
{
    if (!scrollView || scrollView->width() <= 1 || scrollView->height() <= 1)
        return {};
    const QImage page = scrollView->grab().toImage();
    if (page.isNull())
        return {};
    if (hiddenTop > 0 || hiddenBottom > 0)
        return fadingEdges(page, hiddenTop, hiddenBottom);
    return page;
}

void TranscriptSurface::focusText() const
{
    if (!scrollView || scrollView->window() == nullptr || scrollView->focusPolicy() == Qt::NoFocus)
        return;
    scrollView->setFocus(Qt::OtherFocusReason);
}

QImage TranscriptSurface::fadingEdges(const QImage& page, double hiddenTop, double hiddenBottom)
{
    // Erasing needs an alpha channel, which the grabbed image may lack.
    QImage faded = page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Image sizes are in device pixels and the bands in logical ones: at ratio 2, 1600 pixels are
    // 800 units wide.
    const double scale = page.devicePixelRatio();
    const double width = faded.width() / scale;
    const double height = faded.height() / scale;
    QPainter painter(&faded);
    painter.scale(scale, scale);
    // What is drawn now erases, as far as it is opaque.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    if (hiddenTop > 0) {
        const double top = std::min(hiddenTop, height);
        painter.fillRect(QRectF(0, 0, width, top), Qt::black);
        // The gradient runs upwards: with 50 hidden, 0 to 50 is erased fully and the erasing
        // weakens to none at 78.
        QLinearGradient fade(0, top + topFade, 0, top);
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(1, Qt::black);
        painter.fillRect(QRectF(0, top, width, topFade), fade);
    }
    if (hiddenBottom > 0) {
        // A band taller than the page is cut to its height, so the fade starts no higher than the
        // top edge.
        const double bottom = std::min(hiddenBottom, height);
        QLinearGradient fade(0, height - bottom, 0, height);
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(1, Qt::black);
        painter.fillRect(QRectF(0, height - bottom, width, bottom), fade);
    }
    return faded;
}

}  // namespace ostrel
