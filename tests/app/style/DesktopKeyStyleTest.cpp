#include "app/style/DesktopKeyStyle.h"

#include <QAction>
#include <QFontMetricsF>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStringList>
#include <QTextItem>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

// A picture that keeps the words drawn on it, as they were drawn, and nothing else.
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

// A menu names its items' keys as the desktop does: Super, where Qt writes Meta; the other
// keys as they are, and the item's width keeps room for the longer words.
TEST(DesktopKeyStyle, MenusNameTheMetaKeySuper)
{
    std::unique_ptr<QStyle> style = std::make_unique<DesktopKeyStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
    QMenu menu;
    menu.setStyle(style.get());
    menu.addAction(QStringLiteral("Quick Copy\u2026"))->setShortcut(QKeySequence(Qt::META | Qt::ALT | Qt::Key_L));
    menu.addAction(QStringLiteral("Export All\u2026"))->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    menu.ensurePolished();
    menu.adjustSize();
    WordsPicture picture(menu.size());
    menu.render(&picture);
    const QStringList& drawn = picture.engine.words;
    EXPECT_TRUE(drawn.contains(QStringLiteral("Super+Alt+L"))) << drawn.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(drawn.join(QLatin1Char('|')).contains(QStringLiteral("Meta"))) << drawn.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("Ctrl+Shift+E"))) << drawn.join(QLatin1Char('|')).toStdString();

    // Room for the longer words: the keys lie inside the menu, clear of the item's title.
    const qsizetype title = drawn.indexOf(QStringLiteral("Quick Copy\u2026"));
    const qsizetype keys = drawn.indexOf(QStringLiteral("Super+Alt+L"));
    ASSERT_GE(title, 0);
    ASSERT_GE(keys, 0);
    const auto& spans = picture.engine.spans;
    EXPECT_GT(spans[static_cast<size_t>(keys)].first, spans[static_cast<size_t>(title)].second);
    EXPECT_LE(spans[static_cast<size_t>(keys)].second, menu.width());
    menu.setStyle(nullptr);
}

}  // namespace
}  // namespace ostrel
