#include "app/paper/PaperCanvas.h"

#include "app/paper/DevicePixels.h"
#include "app/paper/DrawingKey.h"
#include "app/paper/PaperLook.h"
#include "app/paper/PaperShadow.h"
#include "app/paper/PaperShapes.h"
#include "app/paper/PaperSheets.h"
#include "app/style/PaperGrain.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace ostrel {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// The tone laid over with black at `amount`, as one opaque colour.
QColor darkened(const QColor& tone, double amount)
{
    const double keep = 1 - amount;
    return QColor::fromRgbF(static_cast<float>(tone.redF() * keep), static_cast<float>(tone.greenF() * keep),
                            static_cast<float>(tone.blueF() * keep), tone.alphaF());
}

// A piece drawn at its own scale about its centre (where it floats to), when it has one.
void scaleAbout(QPainter& painter, const PaperPiece& piece, const QRectF& rect)
{
    if (piece.scale == 1 || !std::isfinite(piece.scale) || !(piece.scale > 0))
        return;
    const QPointF c = rect.center() + piece.offset;
    painter.translate(c);
    painter.scale(piece.scale, piece.scale);
    painter.translate(-c);
}

QTransform turnAbout(const QPointF& centre, double degrees)
{
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
    return t;
}

// A tile of the grain laid over a face of one opaque tone, made once per tone and strength:
// a face and its grain are then one fill instead of a fill and a second, soft-light pass
// through the face's outline, by far the dearest part of a frame.
const QImage& grainedTile(const QColor& tone, double opacity)
{
    static std::map<std::pair<QRgb, int>, QImage> tiles;
    const std::pair<QRgb, int> key{tone.rgba(), static_cast<int>(std::lround(opacity * 4096))};
    if (auto found = tiles.find(key); found != tiles.end())
        return found->second;
    // A handful of tones and strengths are in use at a time; a stray mix of them is not kept.
    if (tiles.size() >= 64)
        tiles.clear();
    // Pixel for pixel: the brush that lays it scales it to half its size, as grain() does.
    QImage grain = PaperGrain::tile().toImage();
    grain.setDevicePixelRatio(1);
    QImage tile(grain.size(), QImage::Format_ARGB32_Premultiplied);
    tile.fill(tone);
    {
        QPainter painter(&tile);
        painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
        painter.setOpacity(std::min(opacity, 1.0));
        painter.drawImage(QPointF(0, 0), grain);
    }
    return tiles.emplace(key, std::move(tile)).first->second;
}

}  // namespace

PaperCanvas::PaperCanvas(QPainter& painter, const QuietStageState& state, const QRectF& frame, ColorScheme scheme,
                         Clock clock)
    : painter_(painter), state_(state), base_(frame.topLeft()), scheme_(scheme), clock_(clock)
{
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
}

void PaperCanvas::setSheets(PaperSheets* sheets)
{
    sheets_ = sheets;
    if (sheets_)
        sheets_->beginFrame();
}

QRectF PaperCanvas::place(const QRectF& canvasRect) const
{
    return state_.cut(canvasRect).translated(base_);
}

double PaperCanvas::landing(double beat, const Animation& spring) const
{
    if (!clock_.landedAt)
        return 0;
    const double since = clock_.now - *clock_.landedAt;
    if (!std::isfinite(since))
        return 1;
    if (clock_.reduceMotion)
        return Motion::reduced().progress(since);
    const double t = since - std::max(beat, 0.0);
    return t <= 0 ? 0 : spring.progress(t);
}

double PaperCanvas::fadeIn(double beat) const
{
    if (!clock_.landedAt)
        return 0;
    const double since = clock_.now - *clock_.landedAt;
    if (!std::isfinite(since))
        return 1;
    if (clock_.reduceMotion)
        return Motion::reduced().progress(since);
    const double t = since - std::max(beat, 0.0);
    return t <= 0 ? 0 : std::clamp(Motion::fade().progress(t), 0.0, 1.0);
}

bool PaperCanvas::landingMoves(const PaperPiece& piece) const
{
    if (!clock_.landedAt || clock_.reduceMotion)
        return false;
    const double since = clock_.now - *clock_.landedAt;
    if (!std::isfinite(since))
        return false;
    return since < std::max(piece.beat, 0.0) + std::max(piece.spring.duration(), Motion::fade().duration());
}

bool PaperCanvas::copySheet(const PaperPiece& piece, const QRectF& rect, double edgeDepth, double shown, bool ahead)
{
    const std::optional<double> scale = DevicePixels::scale(painter_);
    if (!scale)
        return false;
    // The paper is drawn from its own corner, so that wherever it lies it draws the same.
    const QRectF local(QPointF(0, 0), rect.size());
    const QPainterPath shape = piece.shape(local);
    if (shape.isEmpty())
        return false;
    const QRectF area = turnAbout(local.center(), piece.angle).mapRect(local).adjusted(-2, -2, 2, 2 + edgeDepth);
    const QSize pixels(static_cast<int>(std::ceil(area.width() * *scale)) + 1,
                       static_cast<int>(std::ceil(area.height() * *scale)) + 1);
    // A piece too large to keep (on a huge stage) is drawn directly.
    if (!sheets_->fits(pixels))
        return false;
    const auto drawInto = [&](QPainter& inner) {
        inner.setRenderHints(painter_.renderHints());
        inner.translate(-area.topLeft());
        PaperCanvas nested(inner, state_, QRectF(), scheme_, clock_);
        nested.drawPaper(piece, shape, local, edgeDepth);
    };
    // What the drawing draws is its key: a print that changes (a flap still landing on its
    // page) makes another.
    DrawingKey recorder(pixels, *scale);
    {
        QPainter inner(&recorder);
        drawInto(inner);
    }
    const QByteArray& key = recorder.record();
    const bool worth = ahead || sheets_->worthKeeping(key);
    const QImage* sheet = sheets_->find(key);
    if (ahead && sheet)
        return false;
    if (!sheet) {
        if (!worth)
            return false;
        QImage made(pixels, QImage::Format_ARGB32_Premultiplied);
        made.setDevicePixelRatio(*scale);
        made.fill(Qt::transparent);
        {
            QPainter inner(&made);
            drawInto(inner);
        }
        sheets_->keep(key, made);
        sheet = sheets_->find(key);
        if (!sheet || ahead)
            return false;
    }
    painter_.save();
    painter_.setOpacity(painter_.opacity() * shown);
    const bool copied = DevicePixels::copy(painter_, rect.topLeft() + area.topLeft(), *sheet);
    painter_.restore();
    return copied;
}

void PaperCanvas::makeSheetAhead(const PaperPiece& piece, const QRectF& rect)
{
    // Two frames at sixty a second: a piece's sheet is made one or two frames before it shows.
    constexpr double ahead = 0.034;
    if (!sheets_ || sheets_->madeInFrame() || clock_.reduceMotion || !clock_.landedAt || !(piece.opacity > 0))
        return;
    const double until = std::max(piece.beat, 0.0) - (clock_.now - *clock_.landedAt);
    if (!(until > 0 && until <= ahead))
        return;
    // The sheet as the piece's first frames will ask for it: its depth at the landing's start,
    // drawn at the piece's scale.
    const PaperLook look = PaperLook::of(piece.lift, piece.aloft, state_, scheme_, clock_.reduceMotion, 0);
    painter_.save();
    scaleAbout(painter_, piece, rect);
    copySheet(piece, rect, look.edgeDepth, 0, true);
    painter_.restore();
}

void PaperCanvas::grain(const QPainterPath& shape, double opacity)
{
    if (!(opacity > 0) || shape.isEmpty())
        return;
    painter_.save();
    painter_.setClipPath(shape, Qt::IntersectClip);
    painter_.setCompositionMode(QPainter::CompositionMode_SoftLight);
    painter_.setOpacity(painter_.opacity() * std::min(opacity, 1.0));
    // The tile at half its natural size, anchored at the piece's corner: told that it is a
    // double-density image, it is tiled without a transform of its own.
    static const QPixmap half = [] {
        QPixmap tile = PaperGrain::tile();
        tile.setDevicePixelRatio(2);
        return tile;
    }();
    const QRectF area = shape.boundingRect();
    painter_.drawTiledPixmap(area, half, QPointF(0, 0));
    painter_.restore();
}

void PaperCanvas::inkLine(const QRectF& canvasRect, double strength, std::optional<double> radius)
{
    const QRectF rect = place(canvasRect);
    if (!PaperShapes::drawable(rect))
        return;
    const double r = radius ? std::max(*radius, 0.0) : std::min(rect.width(), rect.height()) / 2;
    painter_.fillPath(PaperShapes::continuousRect(rect, r), PaperLook::ink(strength, scheme_));
}

void PaperCanvas::drawPaper(const PaperPiece& piece, const QPainterPath& shape, const QRectF& rect, double edgeDepth)
{
    const QColor tone = piece.tone.resolved(scheme_);
    const QPointF centre = rect.center();
    // The edge: a darker copy under the face, straight down whatever the rotation.
    painter_.save();
    painter_.translate(0, edgeDepth);
    painter_.setTransform(turnAbout(centre, piece.angle), true);
    painter_.fillPath(shape, darkened(tone, PaperLook::edgeDarkening(scheme_)));
    painter_.restore();

    painter_.save();
    painter_.setTransform(turnAbout(centre, piece.angle), true);
    const double grainOpacity = PaperLook::grainOpacity(state_.unit, scheme_);
    if (tone.alpha() == 255 && grainOpacity > 0 && painter_.opacity() >= 1) {
        // The grained tile at half its natural size, anchored at the face's corner, as grain() lays it.
        const QRectF area = shape.boundingRect();
        QBrush face(grainedTile(tone, grainOpacity));
        face.setTransform(QTransform::fromTranslate(area.left(), area.top()).scale(0.5, 0.5));
        painter_.fillPath(shape, face);
    } else {
        painter_.fillPath(shape, tone);
        grain(shape, grainOpacity);
    }
    const bool isDark = dark();
    QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
    sheen.setColorAt(0, withAlpha(Qt::white, isDark ? 0.03 : 0.08));
    sheen.setColorAt(0.5, withAlpha(Qt::white, 0));
    sheen.setColorAt(1, withAlpha(Qt::black, isDark ? 0.06 : 0.025));
    painter_.fillPath(shape, sheen);
    if (piece.print) {
        const QuietStageState outer = state_;
        const QPointF outerBase = base_;
        const QRectF outerPrinted = printed_;
        state_.origin = QPointF(0, 0);
        base_ = rect.topLeft();
        printed_ = rect;
        painter_.save();
        piece.print(*this);
        painter_.restore();
        state_ = outer;
        base_ = outerBase;
        printed_ = outerPrinted;
    }
    // The rim light: only the inner half of the stroke shows.
    painter_.setClipPath(shape, Qt::IntersectClip);
    QLinearGradient rim(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
    rim.setColorAt(0, withAlpha(Qt::white, isDark ? 0.16 : 0.75));
    rim.setColorAt(1, withAlpha(Qt::white, 0));
    painter_.strokePath(shape, QPen(QBrush(rim), 1.2));
    painter_.restore();
}

void PaperCanvas::piece(const PaperPiece& piece, const QRectF& canvasRect)
{
    const QRectF rect = place(canvasRect);
    if (!PaperShapes::drawable(rect) || !piece.shape)
        return;
    const double landed = landing(piece.beat, piece.spring);
    const double shown = fadeIn(piece.beat) * std::clamp(piece.opacity, 0.0, 1.0);
    if (clock_.landedAt) {
        const double duration = clock_.reduceMotion ? Motion::reduced().duration()
                                                    : std::max(piece.beat, 0.0) +
                                                          std::max(piece.spring.duration(), Motion::fade().duration());
        settlesAt_ = std::max(settlesAt_, *clock_.landedAt + duration);
    }
    if (!(shown > 0.001)) {
        makeSheetAhead(piece, rect);
        return;
    }
    const QPainterPath shape = piece.shape(rect);
    if (shape.isEmpty())
        return;
    const PaperLook look = PaperLook::of(piece.lift, piece.aloft, state_, scheme_, clock_.reduceMotion, landed);
    QPointF shift = look.drift - QPointF(0, look.floatUp) + piece.offset;
    if (!clock_.reduceMotion)
        shift += QPointF(piece.from.width(), piece.from.height()) * (1 - landed);

    // While it moves, a piece goes onto whole device pixels: its paper copied from an image
    // drawn once, its shadows copied; at rest everything is drawn where it lies.
    const bool moving = sheets_ && !clock_.reduceMotion && (clock_.moving || landingMoves(piece));

    painter_.save();
    scaleAbout(painter_, piece, rect);
    if (piece.lift > 0) {
        const QPainterPath turned = turnAbout(rect.center(), piece.angle).map(shape);
        const QColor color = PaperLook::shadowColor(scheme_);
        const QPointF at = look.shadowDrift + piece.offset;
        PaperShadow::draw(painter_, turned, look.soft.blur, color, at + look.soft.offset, look.soft.opacity * shown,
                          moving);
        PaperShadow::draw(painter_, turned, look.contact.blur, color, at + look.contact.offset,
                          look.contact.opacity * shown, moving);
    }
    painter_.translate(shift);
    if (moving && copySheet(piece, rect, look.edgeDepth, shown)) {
        // Copied.
    } else if (shown < 0.999) {
        // A fading piece fades as one sheet: its edge must not show through its face.
        const QRectF area = turnAbout(rect.center(), piece.angle)
                                .mapRect(rect)
                                .adjusted(-2, -2, 2, 2 + look.edgeDepth);
        const QRectF device = painter_.transform().mapRect(area);
        const double ratio = painter_.device() ? painter_.device()->devicePixelRatioF() : 1.0;
        const QSize pixels(static_cast<int>(std::ceil(device.width() * ratio)),
                           static_cast<int>(std::ceil(device.height() * ratio)));
        if (pixels.width() > 0 && pixels.height() > 0 && pixels.width() < 8000 && pixels.height() < 8000) {
            QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(ratio);
            layer.fill(Qt::transparent);
            {
                QPainter inner(&layer);
                inner.setRenderHints(painter_.renderHints());
                inner.translate(-device.topLeft());
                inner.setTransform(painter_.transform(), true);
                PaperCanvas nested(inner, state_, QRectF(base_, QSizeF()), scheme_, clock_);
                nested.drawPaper(piece, shape, rect, look.edgeDepth);
            }
            painter_.save();
            painter_.resetTransform();
            painter_.setOpacity(painter_.opacity() * shown);
            painter_.drawImage(device.topLeft(), layer);
            painter_.restore();
        }
    } else {
        drawPaper(piece, shape, rect, look.edgeDepth);
    }
    painter_.restore();
}

}  // namespace ostrel
