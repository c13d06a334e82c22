#pragma once

// The drawing of the kit's surfaces, for widgets that paint them behind their own content:
// paper sheets and panels with their grain, glass stand-ins (a flat material with a
// hairline and a shadow), chips and setup cards. Shadows and grain are cached pixmaps.

#include "app/style/ColorScheme.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace ostrel::SurfacePainter {

enum class Material { regular, thin };

// A drop shadow under `shape`: `blur` is the radius of the soft edge.
struct Shadow {
    QColor color;
    qreal blur;
    QPointF offset;
};

QPainterPath roundedRect(const QRectF& rect, qreal radius);
// Softens an 8-bit mask in place so that an edge spreads over about `blur` pixels (three
// box passes each way, close to a Gaussian).
void blurMask(std::vector<uint8_t>& pixels, int width, int height, qreal blur);
QPainterPath capsule(const QRectF& rect);
// A capsule filled with `color`, antialiased; drawn once per size and colour into a cached
// layer, then blitted.
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& color);

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const Shadow& shadow);
// The border of the rounded rectangle drawn inside its edge, so it never grows the shape.
void paintInsideBorder(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width);
// The tiled grain at `strength`, clipped to `shape`.
void paintGrain(QPainter& painter, const QPainterPath& shape, double strength, ColorScheme scheme);
// Stands in for the desktop's translucent materials: the panel colour, partly transparent.
void paintMaterial(QPainter& painter, const QPainterPath& shape, Material material, ColorScheme scheme);
// A glass surface of any shape: the shape filled, its edge stroked inside with `border`.
void paintGlassSurface(QPainter& painter, const QPainterPath& shape, const QColor& fill, const QColor& border,
                       qreal borderWidth);

// Extra room a surface needs around its shape for the shadows it casts.
QMarginsF paperSheetShadowMargins();
QMarginsF glassShadowMargins();

// `paint` drawn into a layer covering `rect` grown by `margins`, kept under `what` (all it
// depends on besides the rect's size, its place within a pixel and the device's ratio), and
// copied from there: a warm repaint is a single blit. The first paint at a size draws
// straight onto the painter, as does every paint onto a painter that scales or turns.
void paintKept(QPainter& painter, const QString& what, const QRectF& rect, const QMarginsF& margins,
               const std::function<void(QPainter&)>& paint);

// The sheets, glass panels and clusters are drawn once per size and scheme into a cached
// layer, then blitted.
void paintPaperSheet(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);
void paintPaperSheetUncached(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);
void paintPaperSheetBorder(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);
void paintPaperPanel(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);
void paintPaperPanelBorder(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);
void paintGlassPanel(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme, bool reduceTransparency);
void paintGlassPanelUncached(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme,
                             bool reduceTransparency);
void paintGlassPanelBorder(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);
void paintGlassCluster(QPainter& painter, const QRectF& rect, ColorScheme scheme);
void paintGlassClusterUncached(QPainter& painter, const QRectF& rect, ColorScheme scheme);
void paintMaterialChip(QPainter& painter, const QRectF& rect, ColorScheme scheme);
void paintSetupCard(QPainter& painter, const QRectF& rect, ColorScheme scheme, bool featured);
void paintSetupCardBorder(QPainter& painter, const QRectF& rect, ColorScheme scheme, bool featured);

// The grain's strength on paper surfaces and the desktop's Reduce Transparency switch.
constexpr double paperGrainStrength = 0.22;
bool reduceTransparency();
void setReduceTransparency(bool on);

}  // namespace ostrel::SurfacePainter
