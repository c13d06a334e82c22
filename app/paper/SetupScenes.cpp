/*
 * Draws three still-life scenes as fixed layouts of paper pieces in canvas units, rebuilding the
 * pieces at every paint. Two of them also move: scripts set new targets on tracks and call
 * animate(), and painting reads the tracks' present values. sceneMoving() reports whether that
 * movement is still going on, and hiding a stage finishes its scripts.
 */
#include "app/paper/SetupScenes.h"

#include "app/paper/QuietTone.h"
#include "app/paper/SceneParts.h"
#include "app/style/Motion.h"

namespace ostrel {

namespace {

// The radius goes into the shape as given, so callers multiply it by the unit first; the place
// they pass to the canvas stays unscaled.
PaperPiece roundPiece(double radius, const DynamicColor& tone, double lift, double beat, const Animation& spring,
                      QSizeF from)
{
    PaperPiece piece;
    piece.shape = [radius](const QRectF& rect) { return PaperShapes::continuousRect(rect, radius); };
    piece.tone = tone;
    piece.lift = lift;
    piece.beat = beat;
    piece.spring = spring;
    piece.from = from;
    return piece;
}

PaperPiece dot(const DynamicColor& tone, double lift, double beat)
{
    PaperPiece piece;
    piece.shape = [](const QRectF& rect) { return PaperShapes::circle(rect); };
    piece.tone = tone;
    piece.lift = lift;
    piece.beat = beat;
    piece.spring = Motion::drop();
    piece.from = QSizeF(0, -12);
    return piece;
}

}  // namespace

WelcomeScene::WelcomeScene(Scheduler& scheduler, double height, QWidget* parent)
    : QuietStage(scheduler, {QRectF(230, 201, 1060, 620), height, true, false, QString::fromUtf8(spokenLabel)}, parent)
{
}

void WelcomeScene::paintPieces(PaperCanvas& canvas)
{
    const double unit = canvas.unit();
    canvas.piece(SceneParts::cleanPage(unit), {927, 347, 246, 333});
    // The values follow the order of MessageCard's fields, so reordering those would silently
    // change the cards. Width and height must equal the sizes in `places`, because the ink lines
    // are laid out from them: the second line of the 115 high card starts at 115 / 2 + 14 = 71.5.
    const SceneParts::MessageCard cards[] = {
        {QuietTone::greige(), 0.3, 246, 121, 9.5, 2, 0.06, QSizeF(-24, -4)},
        {QuietTone::sand(), 0.2, 255, 115, 4.5, 2.5, 0.1, QSizeF(-24, -4)},
        {QuietTone::stone(), 0.28, 275, 124, -10, 3, 0.14, QSizeF(-24, -4)},
    };
    const QRectF places[] = {{386, 549.5, 246, 121}, {439.5, 464.5, 255, 115}, {356.5, 356, 275, 124}};
    for (int i = 0; i < 3; ++i)
        canvas.piece(cards[i].piece(unit), places[i]);
    PaperPiece arrow;
    // The two fractions are taken from the arrow's height of 116 and width of 130, the size it is
    // placed with below; change them together.
    arrow.shape = [shape = PaperShapes::ArrowShape{50.0 / 116, 59.0 / 130, 2 * unit}](const QRectF& rect) {
        return shape.path(rect);
    };
    arrow.tone = QuietTone::ivory();
    arrow.lift = 2;
    arrow.beat = 0.4;
    arrow.from = QSizeF(-12, 0);
    canvas.piece(arrow, {742, 452, 130, 116});
    canvas.piece(dot(QuietTone::copper(), 3.5, 0.62), {1118, 334, 46, 46});
}

AskScene::AskScene(Scheduler& scheduler, double height, std::optional<QString> choice, QWidget* parent)
    : QuietStage(scheduler, {QRectF(284, 191, 1060, 620), height, true, false, QString::fromUtf8(spokenLabel)}, parent),
      choice_(std::move(choice))
{
}

// Giving the same answer again does nothing, so only a real change can cause a hop.
void AskScene::setChoice(std::optional<QString> choice)
{
    if (choice == choice_)
        return;
    // Stored before the checks below, so choice() is right even when no hop follows.
    choice_ = std::move(choice);
    if (reduceMotion() || !hasLanded())
        return;
    // Finished scripts are dropped only here, at the next change. Running ones stay, so after
    // quick answers several may steer the same track.
    std::erase_if(hops_, [](const std::unique_ptr<PaperScript>& script) { return !script->running(); });
    auto script = std::make_unique<PaperScript>(
        scheduler(), this,
        std::vector<PaperScript::Step>{
            {0, [this] { hop_.moveTo(3, now(), Motion::forChange(Motion::snap())), animate(); }},
            {0.14, [this] { hop_.moveTo(0, now(), Motion::forChange(Motion::drop())), animate(); }},
        });
    script->start();
    hops_.push_back(std::move(script));
}

bool AskScene::sceneMoving(double t) const
{
    return hop_.moving(t);
}

void AskScene::stageHidden()
{
    // The list can still hold scripts that ended by themselves, since only setChoice() clears them
    // out.
    for (const std::unique_ptr<PaperScript>& script : hops_)
        script->finishNow();
}

void AskScene::paintPieces(PaperCanvas& canvas)
{
    const double unit = canvas.unit();
    canvas.piece(SceneParts::cleanPage(unit), {640, 330, 246, 333});
    PaperPiece bubble;
    // The last length is the fold, and 0 leaves the corner flat. The bubble covers the page's
    // lower right corner, from x 832 to 886 and y 556 to 663.
    bubble.shape = [card = PaperShapes::CardShape{26 * unit, 26 * unit, 0}](const QRectF& rect) {
        return card.path(rect);
    };
    bubble.tone = QuietTone::copper();
    bubble.lift = 3;
    bubble.aloft = hop_.value(canvas.now());
    bubble.beat = 0.34;
    bubble.spring = Motion::drop();
    bubble.from = QSizeF(0, -12);
    canvas.piece(bubble, {832, 556, 156, 118});
}

ICloudScene::ICloudScene(Scheduler& scheduler, double height, QWidget* parent)
    : QuietStage(scheduler, {QRectF(268, 190, 1060, 620), height, true, false, QString::fromUtf8(spokenLabel)}, parent)
{
}

double ICloudScene::dotShift() const
{
    if (reduceMotion())
        return 0;
    // At 0 the dot is drawn 165 units to the left, at x 447 instead of 612. Its centre is then at
    // 486, the middle of the phone; at 1 the shift is gone.
    return -165 * (1 - traveled_.value(now()));
}

bool ICloudScene::sceneMoving(double t) const
{
    // The script counts as movement too, because while it waits for a step neither track need be
    // moving.
    return traveled_.moving(t) || aloft_.moving(t) || (travel_ && travel_->running());
}

void ICloudScene::stageShown(bool)
{
    // The journey is made once: traveled() looks at the target, so it holds from the moment the
    // second step sets it. Before that, the running script keeps another showing from starting a
    // second one.
    if (reduceMotion() || traveled() || (travel_ && travel_->running()))
        return;
    // Brings the float back to 0. The last step and the closing callback share it.
    const auto lift = [this] { aloft_.moveTo(0, now(), Motion::forChange(Motion::drop())), animate(); };
    travel_ = std::make_unique<PaperScript>(
        scheduler(), this,
        std::vector<PaperScript::Step>{
            {1.0, [this] { aloft_.moveTo(5, now(), Motion::forChange(Motion::settle())), animate(); }},
            {0.08, [this] { traveled_.moveTo(1, now(), Motion::forChange(Motion::scene())), animate(); }},
            {0.42, lift},
        },
        [this, lift] {
            // Sets the end state outright, so it doesn't depend on which steps have run: 1 means
            // no shift, and the float goes to 0.
            traveled_.jumpTo(1);
            lift();
        });
    travel_->start();
}

void ICloudScene::stageHidden()
{
    // No script exists until the stage is first shown with motion allowed.
    if (travel_)
        travel_->finishNow();
}

void ICloudScene::paintPieces(PaperCanvas& canvas)
{
    const double unit = canvas.unit();
    // Each device is a slate body with a smaller cream screen handed over after it. The phone's
    // screen leaves 13 units of slate at either side.
    canvas.piece(roundPiece(30 * unit, QuietTone::slate(), 2, 0, Motion::scene(), {0, -6}), {405, 346, 162, 307});
    canvas.piece(roundPiece(18 * unit, QuietTone::cream(), 1, 0.04, Motion::scene(), {0, -6}), {418, 360, 136, 280});
    PaperPiece display;
    display.shape = [top = 26 * unit, bottom = 4 * unit](const QRectF& rect) {
        return PaperShapes::continuousRect(rect, top, top, bottom, bottom);
    };
    display.tone = QuietTone::slate();
    display.lift = 2;
    display.beat = 0.08;
    display.from = QSizeF(0, -6);
    canvas.piece(display, {738, 346, 411, 282});
    canvas.piece(roundPiece(13 * unit, QuietTone::cream(), 1, 0.12, Motion::scene(), {0, -6}), {753, 363, 378, 244});
    PaperPiece base;
    base.shape = [](const QRectF& rect) {
        // Built once and reused by every paint, in the scene's own coordinates, so its frame must
        // match the rectangle the base is placed in below. The sides slope in by 20: 695 to 715
        // and 1192 to 1172.
        static const PaperShapes::PaperPolygon slab{QRectF(695, 617, 497, 36),
                                                    {{695, 617}, {1192, 617}, {1172, 653}, {715, 653}},
                                                    {3, 3, 18, 18}};
        return slab.path(rect);
    };
    base.tone = QuietTone::slate();
    base.lift = 2.5;
    base.beat = 0.16;
    base.from = QSizeF(0, -6);
    canvas.piece(base, {695, 617, 497, 36});
    PaperPiece copper = dot(QuietTone::copper(), 3, 0.36);
    copper.aloft = aloft_.value(canvas.now());
    // The offset is scaled by hand, unlike the place given to the canvas on the next line.
    copper.offset = QPointF(dotShift() * unit, 0);
    canvas.piece(copper, {612, 462, 78, 78});
}

}  // namespace ostrel
