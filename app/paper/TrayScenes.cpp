/*
 * Paints two paper pictures piece by piece, back to front, in fixed picture coordinates, and runs
 * the wave of flyers in the second. The wave starts from setFiling() or stageShown(), which call
 * file(); after a delay launchWave() fills flyers_ and starts one script per flyer. The scripts
 * steer the tracks that sceneMoving() polls and paintPieces() reads. Flyers are never removed, so
 * a filled flyers_ also marks the wave as spent.
 */
#include "app/paper/TrayScenes.h"

#include "app/paper/QuietTone.h"
#include "app/paper/SceneParts.h"
#include "app/style/Motion.h"
#include "app/style/SurfacePainter.h"

#include <QPointer>

#include <algorithm>

namespace ostrel {

namespace {

const DynamicColor& entryTone(int index)
{
    switch (index) {
    case 0:
        return QuietTone::stone();
    case 1:
        return QuietTone::ash();
    case 2:
        return QuietTone::sand();
    case 3:
        return QuietTone::greige();
    case 4:
        return QuietTone::cream();
    default:
        return QuietTone::ivory();
    }
}

// Must agree with the cases of entryTone(), where 5 and any unknown index end in the default,
// ivory.
constexpr int stone = 0, ash = 1, sand = 2, greige = 3, cream = 4, ivory = 5;

struct Face {
    PaperShapes::PaperPolygon polygon;
    // Held as a function, so the tone is fetched when the face is painted, not when the static
    // list is built.
    const DynamicColor& (*tone)();
};

// Right wall, back and floor meet at shared corners such as (937, 497), so moving one corner means
// changing each face that uses it. The left wall has no entry: it is the ground colour the faces
// leave uncovered.
const std::vector<Face>& faces()
{
    static const QRectF box(541, 424, 454, 176);
    static const std::vector<Face> list = {
        {{box, {{940, 425}, {995, 425}, {995, 600}, {975, 600}, {937, 497}}, {0}}, &QuietTone::wellRight},
        {{box, {{598, 425}, {945, 425}, {937, 497}, {606, 497}}, {0}}, &QuietTone::wellBack},
        {{box, {{606, 497}, {937, 497}, {975, 600}, {561, 600}}, {0}}, &QuietTone::wellFloor},
    };
    return list;
}

}  // namespace

EmptyScene::EmptyScene(Scheduler& scheduler, double height, bool parallax, QWidget* parent)
    : QuietStage(scheduler, {QRectF(377, 260, 820, 480), height, parallax, false, QString::fromUtf8(spokenLabel)},
                 parent)
{
}

void EmptyScene::paintPieces(PaperCanvas& canvas)
{
    PaperPiece tray;
    tray.shape = [](const QRectF& rect) {
        static const PaperShapes::PaperPolygon board{QRectF(541, 424, 454, 176),
                                                     {{591, 424}, {952, 424}, {995, 520}, {995, 600}, {541, 600}, {541, 520}},
                                                     {22, 22, 10, 0, 0, 10}};
        return board.path(rect);
    };
    tray.tone = QuietTone::cream();
    tray.lift = 2;
    tray.from = QSizeF(0, -6);
    tray.print = [](PaperCanvas& print) {
        // Same box as the board, so both outlines fit the same rectangle. The rim is 10 wide at
        // the sides (541 to 551) and absent at the bottom, which the lip covers.
        static const PaperShapes::PaperPolygon inner{QRectF(541, 424, 454, 176),
                                                     {{601, 431}, {942, 431}, {985, 521}, {985, 600}, {551, 600}, {551, 521}},
                                                     {15, 15, 6, 0, 0, 6}};
        const QRectF rect = print.printedPiece();
        const QPainterPath outline = inner.path(rect);
        QPainter& painter = print.painter();
        painter.save();
        // The faces overrun the inner outline (the right wall reaches x 995, the outline stops at
        // 985), so without the clip they would paint over the rim.
        painter.setClipPath(outline, Qt::IntersectClip);
        painter.fillPath(outline, QuietTone::wellLeft().resolved(print.scheme()));
        for (const Face& face : faces())
            painter.fillPath(face.polygon.path(rect), face.tone().resolved(print.scheme()));
        // Comes after the faces, which would otherwise cover the grain.
        SurfacePainter::paintGrain(painter, outline, 0.5, print.scheme());
        painter.restore();
    };
    canvas.piece(tray, {541, 424, 454, 176});

    PaperPiece lip;
    lip.shape = [](const QRectF& rect) {
        // The notch between x 681 and 863 dips from 520 to 563 and leaves the well visible behind
        // it.
        static const PaperShapes::PaperPolygon front{
            QRectF(541, 520, 454, 89),
            {{541, 520}, {681, 520}, {700, 563}, {845, 563}, {863, 520}, {995, 520}, {995, 609}, {541, 609}},
            {6, 16, 20, 20, 16, 6, 14, 14}};
        return front.path(rect);
    };
    lip.tone = QuietTone::cream();
    lip.lift = 3;
    lip.beat = 0.04;
    lip.from = QSizeF(0, -6);
    canvas.piece(lip, {541, 520, 454, 89});

    PaperPiece coin;
    coin.shape = [](const QRectF& rect) { return PaperShapes::circle(rect); };
    coin.tone = QuietTone::copper();
    coin.lift = 2.5;
    coin.beat = 0.36;
    coin.spring = Motion::drop();
    coin.from = QSizeF(0, -12);
    canvas.piece(coin, {984, 387, 48, 48});
}

const std::array<ExportScene::Entry, 5>& ExportScene::bubbles()
{
    // Listed front to back, each 15 right of and 52 below the one before; paintPieces() walks the
    // list backwards so that the first ends up on top.
    static const std::array<Entry, 5> list = {{
        {350, 307, stone},
        {365, 359, ash},
        {380, 411, sand},
        {395, 463, greige},
        {410, 515, stone},
    }};
    return list;
}

const std::array<ExportScene::Entry, 3>& ExportScene::pages()
{
    // Listed back to front, the reverse of bubbles().
    static const std::array<Entry, 3> list = {{
        {890, 305, cream},
        {925, 340, ivory},
        {960, 375, ivory},
    }};
    return list;
}

ExportScene::ExportScene(Scheduler& scheduler, double height, bool filing, QWidget* parent)
    : QuietStage(scheduler, {QRectF(315, 277.5, 920, 440), height, false, false, QString::fromUtf8(spokenLabel),
                             QMarginsF(0, 46, 0, 0)},
                 parent),
      filing_(filing)
{
}

// Before the scene has landed this only stores the flag, which stageShown() reads at the first
// showing. Turning it off does not stop a wave already scheduled or flying.
void ExportScene::setFiling(bool filing)
{
    if (filing == filing_)
        return;
    filing_ = filing;
    if (filing_ && hasLanded())
        file();
}

void ExportScene::stageShown(bool first)
{
    if (first && filing_)
        file();
}

void ExportScene::file()
{
    // flyers_ stays empty during the delay below, so a second call in that time also schedules a
    // launch; launchWave() checks again and drops it.
    if (!flyers_.empty() || reduceMotion())
        return;
    // The wave outlives the scene's time on screen on purpose: it is not kept nor cancelled.
    const QPointer<ExportScene> self(this);
    scheduler().schedule(seconds(0.38), [self] {
        if (self)
            self->launchWave();
    });
}

void ExportScene::launchWave()
{
    if (!flyers_.empty())
        return;
    for (int i = 0; i < 3; ++i) {
        auto flyer = std::make_unique<Flyer>();
        // Stays valid for the callbacks: the flyer lives on the heap, so neither the move into the
        // vector nor its growth relocates it, and the script holding the callbacks belongs to that
        // flyer.
        Flyer* f = flyer.get();
        f->script = std::make_unique<PaperScript>(
            scheduler(), this,
            std::vector<PaperScript::Step>{
                {FlyerTiming::launch(i),
                 [this, f] {
                     f->launched = true;
                     f->progress.moveTo(1, now(), Motion::forChange(Motion::scene()));
                     animate();
                 }},
                {FlyerTiming::fadeAfter,
                 [this, f] {
                     f->shown.moveTo(0, now(), Motion::forChange(Motion::fade()));
                     animate();
                 }},
            });
        flyers_.push_back(std::move(flyer));
    }
    // Started only when all three flyers are in the vector that painting and sceneMoving() walk.
    for (const std::unique_ptr<Flyer>& flyer : flyers_)
        flyer->script->start();
    animate();
}

// A running script counts as movement even while both tracks rest, because a launch or fade is
// still due.
bool ExportScene::sceneMoving(double t) const
{
    return std::any_of(flyers_.begin(), flyers_.end(), [t](const std::unique_ptr<Flyer>& f) {
        return f->script->running() || f->progress.moving(t) || f->shown.moving(t);
    });
}

// Finishes the scripts but keeps the flyers, so showing the scene again does not replay the wave.
void ExportScene::stageHidden()
{
    for (const std::unique_ptr<Flyer>& flyer : flyers_)
        flyer->script->finishNow();
}

void ExportScene::paintPieces(PaperCanvas& canvas)
{
    const double unit = canvas.unit();
    const int n = static_cast<int>(bubbles().size());
    for (int i = n - 1; i >= 0; --i) {
        const Entry& entry = bubbles()[static_cast<size_t>(i)];
        PaperPiece bubble;
        bubble.shape = [card = PaperShapes::CardShape{24 * unit, 42 * unit, 0}](const QRectF& rect) {
            return card.path(rect);
        };
        bubble.tone = entryTone(entry.tone);
        bubble.lift = 2;
        // Staggers from the back: with five bubbles the last entry gets 0 and the first 0.16, so
        // the cap of 5 is not reached.
        bubble.beat = 0.04 * std::min(n - 1 - i, 5);
        bubble.from = QSizeF(0, -6);
        canvas.piece(bubble, {entry.x, entry.y, 250, 177});
    }
    const int m = static_cast<int>(pages().size());
    for (int i = 0; i < m; ++i) {
        const Entry& entry = pages()[static_cast<size_t>(i)];
        // Here the stagger runs the other way: the rearmost page gets 0.14 and the front one 0.06.
        SceneParts::FoldedPage page{220, 50, 14, entryTone(entry.tone), 2, 0, 0.04 * std::min(m - 1 - i, 5) + 0.06, {}};
        canvas.piece(page.piece(unit), {entry.x, entry.y, 220, 310});
    }
    PaperPiece arrow;
    arrow.shape = [shape = PaperShapes::ArrowShape{0.38, 0.435, 3 * unit}](const QRectF& rect) {
        return shape.path(rect);
    };
    arrow.tone = QuietTone::copper();
    arrow.lift = 2.5;
    arrow.beat = 0.36;
    arrow.spring = Motion::drop();
    arrow.from = QSizeF(-10, 0);
    canvas.piece(arrow, {690, 420, 168, 150});
    // Painted last, so that flyers pass over the arrow and the pages.
    for (const std::unique_ptr<Flyer>& flyer : flyers_) {
        // An unlaunched flyer has progress 0 and full opacity, so it would show at the start of
        // its flight too early.
        if (!flyer->launched)
            continue;
        const Flight flight{flyer->progress.value(canvas.now())};
        PaperPiece body = flight.piece(entryTone(bubbles()[0].tone), unit);
        body.opacity = flyer->shown.value(canvas.now());
        canvas.piece(body, flight.rect());
    }
}

}  // namespace ostrel
