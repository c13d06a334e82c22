// Pieces that move are copied onto whole device pixels from an image of their paper drawn
// once: each frame shows what the direct drawing shows within the snap to the pixel, at rest
// and under reduced motion nothing changes, and the image is kept by what it draws.

#include "app/paper/DrawingKey.h"
#include "app/paper/PaperCanvas.h"
#include "app/paper/PaperSheets.h"
#include "app/paper/QuietTone.h"
#include "app/paper/SceneParts.h"
#include "app/paper/SetupScenes.h"
#include "app/style/Motion.h"
#include "app/support/FakeScheduler.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace ostrel {
namespace {

const QColor screenColour(40, 90, 160);

struct Frame {
    double ratio = 1;
    ColorScheme scheme = ColorScheme::light;
    PaperCanvas::Clock clock;
};

// One piece on a small screen, placed at a fraction of a point, moved a further `offset` in
// device pixels; with `sheets` it may be copied from its image.
QImage draw(const Frame& f, PaperPiece piece, const QRectF& place, QPointF offset, PaperSheets* sheets)
{
    QImage image((QSizeF(300, 240) * f.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(f.ratio);
    image.fill(screenColour);
    QPainter painter(&image);
    QuietStageState state;
    state.unit = 0.55;
    state.pointer = QSizeF(0.21, -0.13);
    PaperCanvas canvas(painter, state, QRectF(QPointF(9.3, 11.65), QSizeF()), f.scheme, f.clock);
    canvas.setSheets(sheets);
    piece.offset += offset / f.ratio;
    canvas.piece(piece, place);
    return image;
}

// The least and the most each byte of a pixel is over several pictures of one size.
struct Envelope {
    std::vector<uchar> low;
    std::vector<uchar> high;

    void add(const QImage& image)
    {
        const auto* bytes = image.constBits();
        const auto size = static_cast<size_t>(image.sizeInBytes());
        if (low.empty()) {
            low.assign(bytes, bytes + size);
            high.assign(bytes, bytes + size);
            return;
        }
        for (size_t i = 0; i < size; ++i) {
            low[i] = std::min(low[i], bytes[i]);
            high[i] = std::max(high[i], bytes[i]);
        }
    }
    // Pixels of `image` with a byte outside the envelope by more than `slack`.
    int outside(const QImage& image, int slack) const
    {
        const auto* bytes = image.constBits();
        int count = 0;
        for (size_t i = 0; i < low.size(); i += 4) {
            bool within = true;
            for (size_t k = i; k < i + 4; ++k)
                within = within && bytes[k] + slack >= low[k] && bytes[k] <= high[k] + slack;
            count += within ? 0 : 1;
        }
        return count;
    }
};

PaperPiece turnedCard()
{
    SceneParts::MessageCard card{QuietTone::stone(), 0.28, 275, 124, -10, 3, 0.14, QSizeF(-24, -4)};
    return card.piece(0.55);
}

PaperPiece flatDot()
{
    PaperPiece dot;
    dot.shape = [](const QRectF& rect) { return PaperShapes::circle(rect); };
    dot.tone = QuietTone::copper();
    dot.from = QSizeF(0, -6);
    return dot;
}

TEST(MovingPieces, ACopiedPieceShowsTheDirectDrawingWithinHalfADevicePixel)
{
    Motion::setInstant(false);
    struct Case {
        const char* name;
        PaperPiece piece;
        QRectF place;
        double since;  // seconds after the landing
        bool drifting;
        double opacity;
        // How far the copy may stray from the direct drawing, in device pixels: half a pixel
        // of snap; a fading piece's direct drawing is itself resampled by a fraction of one.
        double reach;
        // By how much a byte may leave what the direct drawing shows within that reach: the
        // rounding of blending the paper onto a clear image first, and the shadow of a piece
        // printed on the paper, which falls on its own grid of whole points.
        int slack;
    };
    const Case cases[] = {
        {"turned card with its lines, shadows, landed and drifting", turnedCard(), {20.3, 30.7, 275, 124}, 5, true, 1, 0.5, 10},
        {"turned card sliding in and fading", turnedCard(), {20.3, 30.7, 275, 124}, 0.18, false, 1, 1, 10},
        {"turned card sliding in, faded in", turnedCard(), {20.3, 30.7, 275, 124}, 0.5, false, 1, 0.5, 10},
        {"clean page drifting, half see-through", SceneParts::cleanPage(0.55), {60.45, 12.2, 246, 333}, 5, true, 0.5, 1,
         10},
        {"folded page whose flap lands on it", SceneParts::FoldedPage{}.piece(0.55), {40.7, 8.1, 220, 310}, 0.3, false, 1,
         1, 24},
        {"flat dot drifting", flatDot(), {100.2, 50.9, 46, 46}, 5, true, 1, 0.5, 10},
    };
    for (const Case& c : cases) {
        for (const double ratio : {1.0, 2.0}) {
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                SCOPED_TRACE(testing::Message() << c.name << ", ratio " << ratio
                                                << (scheme == ColorScheme::dark ? ", dark" : ", light"));
                PaperPiece piece = c.piece;
                piece.opacity = c.opacity;
                const Frame f{ratio, scheme, PaperCanvas::Clock{100 + c.since, 100.0, false, c.drifting}};
                PaperSheets sheets;
                draw(f, piece, c.place, {}, &sheets);
                const QImage copied = draw(f, piece, c.place, {}, &sheets);
                ASSERT_EQ(sheets.count(), 1);

                Envelope direct;
                const int steps = 2;
                for (int i = -steps; i <= steps; ++i)
                    for (int j = -steps; j <= steps; ++j)
                        direct.add(draw(f, piece, c.place, QPointF(i, j) * c.reach / steps, nullptr));
                EXPECT_EQ(direct.outside(copied, c.slack), 0);
            }
        }
    }
}

TEST(MovingPieces, OneImageServesAPieceThatSlidesAndNoneIsMadeFrameAfterFrameForOneThatChanges)
{
    Motion::setInstant(false);
    struct Case {
        const char* name;
        PaperPiece piece;
        QRectF place;
        int keptAtMost;
    };
    const Case cases[] = {
        {"card sliding in and fading", turnedCard(), {20.3, 30.7, 275, 124}, 1},
        // Its flap lands on it a little behind, so the drawing differs from frame to frame:
        // kept when first seen and again once the flap has come to rest, not in between.
        {"folded page whose flap lands on it", SceneParts::FoldedPage{}.piece(0.55), {40.7, 8.1, 220, 310}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaperSheets sheets;
        for (int frame = 0; frame < 20; ++frame) {
            const Frame f{2, ColorScheme::light, PaperCanvas::Clock{100.15 + frame * 0.016, 100.0, false, true}};
            draw(f, c.piece, c.place, {}, &sheets);
        }
        EXPECT_GE(sheets.count(), 1);
        EXPECT_LE(sheets.count(), c.keptAtMost);
    }
}

TEST(MovingPieces, APieceAboutToShowHasItsImageMadeAFrameAheadAndOneAtMostAFrame)
{
    Motion::setInstant(false);
    // The card's fade-in starts 0.14 s after the landing; the dot's at once.
    const PaperPiece card = turnedCard();
    PaperPiece dot = flatDot();
    const QRectF cardPlace(20.3, 30.7, 275, 124);
    const QRectF dotPlace(150.4, 60.2, 40, 40);
    struct Case {
        const char* name;
        double since;  // seconds since the landing
        bool reduceMotion;
        bool withDotFirst;  // the dot shows first in the same frame, its image made there
        int madeAhead;
    };
    const Case cases[] = {
        {"a frame before it shows", 0.124, false, false, 1},
        {"two frames before", 0.108, false, false, 1},
        {"long before", 0.02, false, false, 0},
        {"under reduced motion", 0.124, true, false, 0},
        {"in a frame that already made an image", 0.124, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaperCanvas::Clock clock{100 + c.since, 100.0, c.reduceMotion, false};
        PaperSheets sheets;
        // Nothing of the card shows while its image is made.
        QImage ahead;
        QImage direct;
        for (PaperSheets* kept : {&sheets, static_cast<PaperSheets*>(nullptr)}) {
            QImage image(QSize(600, 480), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(screenColour);
            QPainter painter(&image);
            QuietStageState state;
            state.unit = 0.55;
            PaperCanvas canvas(painter, state, QRectF(QPointF(9.3, 11.65), QSizeF()), ColorScheme::light, clock);
            canvas.setSheets(kept);
            if (c.withDotFirst)
                canvas.piece(dot, dotPlace);
            canvas.piece(card, cardPlace);
            painter.end();
            (kept ? ahead : direct) = image;
        }
        EXPECT_TRUE(ahead == direct);
        EXPECT_EQ(sheets.count(), c.madeAhead + (c.withDotFirst ? 1 : 0));
        if (c.madeAhead == 0 || c.withDotFirst)
            continue;
        // The frames where the card shows copy the image made ahead and make none.
        const int before = sheets.count();
        for (const double since : {0.156, 0.172}) {
            const Frame f{2, ColorScheme::light, PaperCanvas::Clock{100 + since, 100.0, false, false}};
            QImage empty(QSize(600, 480), QImage::Format_ARGB32_Premultiplied);
            empty.setDevicePixelRatio(2);
            empty.fill(screenColour);
            EXPECT_FALSE(draw(f, card, cardPlace, {}, &sheets) == empty) << "the card shows at " << since;
        }
        EXPECT_EQ(sheets.count(), before);
    }
}

TEST(MovingPieces, AtRestAndUnderReducedMotionNothingIsCopied)
{
    Motion::setInstant(false);
    struct Case {
        const char* name;
        PaperCanvas::Clock clock;
    };
    const Case cases[] = {
        {"landed long ago, still", {105, 100.0, false, false}},
        {"never landed", {105, std::nullopt, false, true}},
        {"reduced motion, fading in", {100.08, 100.0, true, false}},
        {"reduced motion, pointer moving", {105, 100.0, true, true}},
    };
    for (const Case& c : cases) {
        for (const double ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.name << ", ratio " << ratio);
            const Frame f{ratio, ColorScheme::light, c.clock};
            PaperSheets sheets;
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(draw(f, turnedCard(), {20.3, 30.7, 275, 124}, {}, &sheets),
                          draw(f, turnedCard(), {20.3, 30.7, 275, 124}, {}, nullptr));
            EXPECT_EQ(sheets.count(), 0);
        }
    }
}

TEST(MovingPieces, AStageThatLandedRestsOnTheSamePixelsAsOneThatNeverMoved)
{
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << "ratio " << ratio);
        test::FakeScheduler clock;
        Motion::setInstant(false);
        WelcomeScene landing(clock, 300);
        landing.resize(900, 300);
        landing.appear();
        QImage frame((QSizeF(900, 300) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        QImage during;
        for (int ms = 0; ms <= 2000; ms += 16) {
            frame.fill(Qt::transparent);
            landing.render(&frame);
            if (ms == 320)
                during = frame;
            clock.advance(std::chrono::milliseconds(16));
        }
        frame.fill(Qt::transparent);
        landing.render(&frame);

        Motion::setInstant(true);
        WelcomeScene still(clock, 300);
        still.resize(900, 300);
        still.appear();
        QImage rest(frame.size(), QImage::Format_ARGB32_Premultiplied);
        rest.setDevicePixelRatio(ratio);
        rest.fill(Qt::transparent);
        still.render(&rest);
        Motion::setInstant(false);
        EXPECT_EQ(frame, rest);
        EXPECT_NE(during, rest);
    }
}

TEST(DrawingKey, TheSameDrawingGivesTheSameRecordAndAnyChangeAnother)
{
    const auto record = [](const std::function<void(QPainter&)>& paint) {
        DrawingKey key(QSize(200, 100), 2);
        QPainter painter(&key);
        paint(painter);
        painter.end();
        return key.record();
    };
    QImage made(20, 20, QImage::Format_ARGB32_Premultiplied);
    made.fill(QColor(10, 20, 30, 40));
    const auto base = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(PaperShapes::circle(QRectF(10, 10, 50, 40)), QColor(200, 100, 50));
        QLinearGradient sheen(QPointF(0, 0), QPointF(0, 40));
        sheen.setColorAt(0, QColor(255, 255, 255, 20));
        sheen.setColorAt(1, QColor(0, 0, 0, 10));
        p.fillPath(PaperShapes::circle(QRectF(10, 10, 50, 40)), sheen);
        p.drawImage(QPointF(3, 4), made);
    };
    const QByteArray first = record(base);
    EXPECT_EQ(record(base), first);
    // An image made anew with the same pixels draws the same.
    EXPECT_EQ(record([&](QPainter& p) {
                  made = made.copy();
                  base(p);
              }),
              first);

    struct Change {
        const char* name;
        std::function<void(QPainter&)> paint;
    };
    const Change changes[] = {
        {"moved", [&](QPainter& p) { p.translate(0.25, 0); base(p); }},
        {"see-through", [&](QPainter& p) { p.setOpacity(0.5); base(p); }},
        {"clipped", [&](QPainter& p) { p.setClipRect(QRectF(0, 0, 30, 30)); base(p); }},
        {"another mark", [&](QPainter& p) { base(p); p.fillRect(QRectF(1, 1, 2, 2), Qt::black); }},
        {"another colour", [&](QPainter& p) { base(p); p.fillPath(PaperShapes::circle(QRectF(0, 0, 5, 5)), QColor(1, 2, 3)); }},
        {"another image", [&](QPainter& p) { made.setPixel(3, 3, 0xff000000); base(p); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(record(c.paint), first);
    }
}

}  // namespace
}  // namespace ostrel
