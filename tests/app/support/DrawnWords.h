#pragma once

// A paint device that keeps the words drawn on it, as they were drawn, and where each lies
// across the picture, and nothing else: the checks of what a widget writes, whatever its font.

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QTextItem>
#include <QTransform>

#include <utility>
#include <vector>

namespace ostrel::test {

// Keeps each text item drawn, and its span across the picture, in the order drawn.
class WordsEngine final : public QPaintEngine {
public:
    WordsEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QPointF place = state->transform().map(at);
        words << item.text();
        spans.emplace_back(place.x(), place.x() + QFontMetricsF(item.font()).horizontalAdvance(item.text()));
    }
    void drawRects(const QRectF*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }

    QStringList words;
    // Where each word starts and ends across the picture, in the order drawn.
    std::vector<std::pair<double, double>> spans;
};

class WordsPicture final : public QPaintDevice {
public:
    explicit WordsPicture(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable WordsEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0;
        default: return 0;
        }
    }

private:
    QSize size_;
};

}  // namespace ostrel::test
