#include "app/style/PaperGrain.h"

#include "app/style/KitAccessibility.h"
#include "app/style/SurfacePainter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>

namespace ostrel {

namespace {

constexpr int tileSize = 128;

// A fixed seed keeps the texture the same in every run and every screenshot.
uint32_t nextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

PaperGrain::PaperGrain(double strength, QWidget* parent) : QWidget(parent), strength_(strength)
{
    installKitAccessibility();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

const QPixmap& PaperGrain::tile()
{
    static const QPixmap pixmap = [] {
        QImage image(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
        uint32_t state = 0x9E3779B9U;
        for (int y = 0; y < tileSize; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < tileSize; ++x) {
                // Mostly faint fibres, a few stronger specks; warm brown rather than grey. One
                // pixel in four is a pale fleck, so the grain still reads on dark paper.
                const uint32_t r = nextRandom(state);
                int alpha = static_cast<int>(r & 0x3F);
                if ((r >> 8 & 0xFF) < 10)
                    alpha = 120 + static_cast<int>(r >> 16 & 0x7F);
                const bool pale = (r >> 24 & 0x3) == 0;
                line[x] = pale ? qPremultiply(qRgba(255, 244, 226, alpha)) : qPremultiply(qRgba(70, 50, 30, alpha));
            }
        }
        return QPixmap::fromImage(image);
    }();
    return pixmap;
}

double PaperGrain::opacity(double strength, ColorScheme scheme)
{
    return strength * (scheme == ColorScheme::dark ? 0.28 : 0.4);
}

void PaperGrain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath all;
    all.addRect(rect());
    SurfacePainter::paintGrain(painter, all, strength_, colorSchemeOf(this));
}

}  // namespace ostrel
