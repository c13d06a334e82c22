// The paper-cut pictures: every scene at rest at three heights, the key frames of their
// scripts on a clock the picture moves by hand, and the reduced-motion forms.

#include "tools/shots/Screen.h"

#include "app/paper/DistillOverlay.h"
#include "app/paper/DistillStage.h"
#include "app/paper/LockScene.h"
#include "app/paper/SmallDistill.h"
#include "app/paper/SetupScenes.h"
#include "app/paper/TrayScenes.h"
#include "app/shell/ShellPalette.h"
#include "tools/shots/PictureClock.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/Motion.h"
#include "app/style/SurfacePainter.h"

#include <QPushButton>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace ostrel::shots {

namespace {

// The window background behind the pictures, and the clocks the pictures run on.
class Board : public QWidget {
public:
    // The base class need not fill the background, since paintEvent covers the whole rect itself.
    Board() { setAutoFillBackground(false); }
    // Members of Board are destroyed before the QWidget base gets to delete its children, so
    // without this body clocks_ would be gone while the stages still held references into it.
    // findChildren returns its own list, so deleting while walking it is fine.
    ~Board() override
    {
        // The pictures go before the clocks they read.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            delete child;
    }
    // Makes a clock the board owns and returns a reference that stays good for the board's life.
    // Each clock sits behind its own unique_ptr, so growing the vector moves the pointers and not
    // the clocks that earlier stages refer to.
    PictureClock& newClock() { return *clocks_.emplace_back(std::make_unique<PictureClock>()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }

private:
    std::vector<std::unique_ptr<PictureClock>> clocks_;
};

using Make = std::function<QuietStage*(Scheduler&, double height)>;
// What a frame does to its scene after it appears and before the clock moves on.
using Poke = std::function<void(QuietStage*, PictureClock&)>;

// The label belongs to the parent passed in. palette() gives a const reference, so the palette is
// copied, changed in one role and set back.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font(FontRole::caption));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Color::textSecondary().resolved(ColorScheme::light));
    label->setPalette(palette);
    return label;
}

// One picture on a board: the scene is built at this height, poked if there is a poke, and then
// run for the given time.
struct Frame {
    QString title;
    double height;
    // A poke may move the clock itself, and this time is then added to it: hopNow advances 1.5 s,
    // so a frame with 0.12 shows the scene 1.62 s after it appeared.
    double seconds;  // after appearing; negative: at rest
    Poke poke;
    bool reduced = false;
};

// Builds a grid of captioned scenes, each stopped at its own moment. Every frame goes through the
// same steps in the same order: make the scene, set its motion, give it a parent and a size, let
// it appear, poke it, then advance its clock. The returned board owns both scenes and clocks.
std::unique_ptr<QWidget> board(const Make& make, const std::vector<Frame>& frames, int columns, int width)
{
    auto widget = std::make_unique<Board>();
    auto* grid = new QGridLayout(widget.get());
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    int index = 0;
    for (const Frame& frame : frames) {
        // A clock for each frame, so that running one scene forward leaves the scenes already
        // placed at the moment where they stopped.
        PictureClock& clock = widget->newClock();
        // The instant flag belongs to the whole process and not to one stage, so its value is kept
        // here and put back at the end of the turn. Otherwise a resting frame would change the
        // timed frame after it.
        const bool wasInstant = Motion::instant();
        // Set before the scene is made, so the constructor, appear(), the poke and the clock's
        // advance all run under the same setting.
        Motion::setInstant(frame.seconds < 0);
        // The new scene has no parent yet; setParent below hands it to the board.
        QuietStage* stage = make(clock, frame.height);
        // Has to come before appear(), so that the scene already knows which form to take when it
        // starts.
        stage->setReduceMotion(frame.reduced);
        stage->setParent(widget.get());
        stage->resize(width, static_cast<int>(frame.height));
        // The grid decides the final geometry, so resize() alone would not hold the width. With
        // two columns of 420 the board is at least 16 + 420 + 16 + 420 + 16 = 888 wide.
        stage->setMinimumWidth(width);
        stage->appear();
        // Frames written with {} carry an empty std::function, and calling one throws, hence the
        // test.
        if (frame.poke)
            frame.poke(stage, clock);
        // A negative time is only a mark for "at rest" and never reaches the clock; such a frame
        // runs 5 s with the instant flag on.
        clock.advance(frame.seconds < 0 ? 5 : frame.seconds);
        Motion::setInstant(wasInstant);
        // Each frame takes two grid rows, the caption above its picture. With two columns, index 3
        // gives 3 / 2 * 2 = 2 and column 1, so the caption lands in row 2 and the scene in row 3.
        const int row = index / columns * 2;
        const int column = index % columns;
        grid->addWidget(caption(frame.title, widget.get()), row, column);
        grid->addWidget(stage, row + 1, column);
        ++index;
    }
    return widget;
}

// The -1 in each entry selects the resting branch of board(), and the heights are passed on to the
// scene's constructor.
std::vector<Frame> restingAtThreeHeights()
{
    return {{"140 points", 140, -1, {}}, {"180 points", 180, -1, {}}, {"300 points", 300, -1, {}}};
}

const Make welcome = [](Scheduler& s, double h) -> QuietStage* { return new WelcomeScene(s, h); };
const Make ask = [](Scheduler& s, double h) -> QuietStage* { return new AskScene(s, h, std::nullopt); };
const Make icloud = [](Scheduler& s, double h) -> QuietStage* { return new ICloudScene(s, h); };
const Make lockClosed = [](Scheduler& s, double h) -> QuietStage* { return new LockScene(s, h, false, true); };
const Make lockOpen = [](Scheduler& s, double h) -> QuietStage* { return new LockScene(s, h, true, true); };
const Make empty = [](Scheduler& s, double h) -> QuietStage* { return new EmptyScene(s, h, true); };
const Make exporting = [](Scheduler& s, double h) -> QuietStage* { return new ExportScene(s, h, true); };

// Answers the question some time after the scene has appeared, so that the frame's own seconds
// count from the answer and not from the appearance.
const Poke hopNow = [](QuietStage* stage, PictureClock& clock) {
    clock.advance(1.5);
    // The cast is unchecked, so this poke may be used only in boards built with ask; on another
    // scene the behaviour would be undefined.
    static_cast<AskScene*>(stage)->setChoice(QStringLiteral("summary"));
};

// Two moments of the landing, the end state, and the reduced form. The reduced frame uses the same
// 0.1 s as the first one, so the two can be compared directly.
std::vector<Frame> landingFrames()
{
    return {{"0.1 s", 180, 0.1, {}}, {"0.3 s", 180, 0.3, {}}, {"landed", 180, -1, {}}, {"reduced, 0.1 s", 180, 0.1, {}, true}};
}

// These objects are constructed during static initialization, when no QApplication need exist yet.
// The widgets are therefore made inside the lambda, which builds them when it is called. The Make
// and Poke constants stand above their users because objects in one source file are initialized in
// the order they are written.
const Registration welcomeRest{{"paper-welcome", "the welcome picture at rest at 140, 180 and 300 points",
                                [](const ShotContext&) { return board(welcome, restingAtThreeHeights(), 1, 560); }}};
const Registration welcomeLanding{{"paper-welcome-landing", "the welcome picture landing",
                                   [](const ShotContext&) { return board(welcome, landingFrames(), 2, 420); }}};
const Registration askRest{{"paper-ask", "the question picture at rest at 140, 180 and 300 points",
                            [](const ShotContext&) { return board(ask, restingAtThreeHeights(), 1, 560); }}};
const Registration askHop{{"paper-ask-hop", "the question picture landing and at the peak of a hop",
                           [](const ShotContext&) {
                               // The first frame has no poke and shows the landing alone. The
                               // others answer after 1.5 s, so they show the scene at 1.62, 1.8
                               // and 1.62 s after it appeared.
                               return board(ask,
                                            {{"0.3 s", 180, 0.3, {}},
                                             {"hop at its peak", 180, 0.12, hopNow},
                                             {"hop landing", 180, 0.3, hopNow},
                                             {"reduced, answered", 180, 0.12, hopNow, true}},
                                            2, 420);
                           }}};
const Registration icloudRest{{"paper-icloud", "the iCloud picture at rest at 140, 180 and 300 points",
                               [](const ShotContext&) { return board(icloud, restingAtThreeHeights(), 1, 560); }}};
const Registration icloudTravel{{"paper-icloud-travel", "the copper dot on its way from the phone to the laptop",
                                 [](const ShotContext&) {
                                     // The reduced frame stops at 1.3 s like the one in flight, so
                                     // the pair shows what each form does at the same moment.
                                     return board(icloud,
                                                  {{"0.5 s: on the phone", 180, 0.5, {}},
                                                   {"1.08 s: lifted", 180, 1.08, {}},
                                                   {"1.3 s: in flight", 180, 1.3, {}},
                                                   {"reduced", 180, 1.3, {}, true}},
                                                  2, 420);
                                 }}};
const Registration lockRest{{"paper-lock", "the padlock shut at 140, 180 and 300 points",
                             [](const ShotContext&) { return board(lockClosed, restingAtThreeHeights(), 1, 560); }}};
const Registration lockOpening{{"paper-lock-open", "the padlock opening when access is granted",
                                [](const ShotContext&) {
                                    // The open frames use 2.0 s and not -1, so the script is
                                    // played through on the clock with the instant flag off.
                                    return board(lockOpen,
                                                 {{"0.3 s: shut", 180, 0.3, {}},
                                                  {"0.8 s: lifting", 180, 0.8, {}},
                                                  {"0.95 s: click", 180, 0.95, {}},
                                                  {"open", 180, 2.0, {}},
                                                  {"reduced, 0.75 s", 180, 0.75, {}, true},
                                                  {"reduced, open", 180, 2.0, {}, true}},
                                                 2, 420);
                                }}};
const Registration emptyRest{{"paper-empty", "the empty tray at 140, 180 and 300 points",
                              [](const ShotContext&) { return board(empty, restingAtThreeHeights(), 1, 560); }}};
const Registration exportRest{{"paper-export", "the Export All picture at 96 points and larger",
                               [](const ShotContext&) {
                                   // A local maker, because stillExport is declared further down
                                   // and cannot be named here. It differs from exporting in the
                                   // last argument, which is false.
                                   const Make still = [](Scheduler& s, double h) -> QuietStage* {
                                       return new ExportScene(s, h, false);
                                   };
                                   // The list is written out because this scene starts at 96
                                   // points, where restingAtThreeHeights() starts at 140.
                                   return board(still, {{"96 points", 96, -1, {}}, {"180 points", 180, -1, {}},
                                                        {"300 points", 300, -1, {}}},
                                                1, 560);
                               }}};
// Every other scene landing, as the welcome picture does above.
const Make stillExport = [](Scheduler& s, double h) -> QuietStage* { return new ExportScene(s, h, false); };
const Registration askLanding{{"paper-ask-landing", "the question picture landing",
                               [](const ShotContext&) { return board(ask, landingFrames(), 2, 420); }}};
const Registration icloudLanding{{"paper-icloud-landing", "the iCloud picture landing",
                                  [](const ShotContext&) { return board(icloud, landingFrames(), 2, 420); }}};
const Registration lockLanding{{"paper-lock-landing", "the padlock landing, shut",
                                [](const ShotContext&) { return board(lockClosed, landingFrames(), 2, 420); }}};
const Registration emptyLanding{{"paper-empty-landing", "the empty tray landing",
                                 [](const ShotContext&) { return board(empty, landingFrames(), 2, 420); }}};
const Registration exportLanding{{"paper-export-landing", "the Export All picture landing",
                                  [](const ShotContext&) { return board(stillExport, landingFrames(), 2, 420); }}};
const Registration exportWave{{"paper-export-wave", "the wave of bubbles flying to the pages",
                               [](const ShotContext&) {
                                   // Uses exporting, which passes true where the still makers pass
                                   // false. The 96-point frame has index 4, so it starts the third
                                   // pair of rows and shares it with the taller reduced frame.
                                   return board(exporting,
                                                {{"0.6 s", 180, 0.6, {}},
                                                 {"0.8 s", 180, 0.8, {}},
                                                 {"1.0 s", 180, 1.0, {}},
                                                 {"2.5 s: done", 180, 2.5, {}},
                                                 {"96 points, 0.7 s", 96, 0.7, {}},
                                                 {"reduced", 180, 1.0, {}, true}},
                                                2, 420);
                               }}};

// A transcript column with a page of messages and the Copy button under it.
class SampleColumn : public QWidget {
public:
    // The fixed size holds both the page, which ends at y = 252, and the button, which spans y =
    // 276 to 308.
    explicit SampleColumn(QWidget* parent) : QWidget(parent) { setFixedSize(420, 330); }
    // In the column's own coordinates. paintEvent draws the sheet here and distillBoard passes the
    // same rectangle to the stage, so the two must stay one value.
    QRectF page() const { return QRectF(20, 16, 380, 236); }
    // The centre of the button, not its corner; paintEvent builds the capsule around it and the
    // stage gets it as its copy point.
    QPointF copyButton() const { return QPointF(340, 292); }
    // Null until distillBoard attaches a stage, and the column is painted before that, so
    // paintEvent tests it first.
    DistillStage* stage = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(scheme));
        SurfacePainter::paintPaperSheet(painter, page(), 14, scheme);
        painter.setPen(Color::textPrimary().resolved(scheme));
        // Qualified because QWidget has a font() member that would hide the free function inside
        // this class.
        QFont body = ostrel::font(FontRole::caption);
        painter.setFont(body);
        const char* lines[] = {"[Mar 3, 9:12] Ana: Are we still on for Saturday?",
                               "[Mar 3, 9:14] Me: Yes! Noon at the market.",
                               "[Mar 3, 9:15] Ana: Perfect. I'll bring the tickets.",
                               "[Mar 3, 9:20] Me: Can you send the address again?",
                               "[Mar 3, 9:21] Ana: 14 Harbour Lane, by the bakery.",
                               "[Mar 3, 9:40] Me: Got it, see you there.",
                               "[Mar 4, 8:02] Ana: Running ten minutes late.",
                               "[Mar 4, 8:03] Me: No rush, I'll grab coffee."};
        // The point given to drawText is the baseline. The first line sits at 16 + 30 = 46 and the
        // eighth at 46 + 7 * 25 = 221, inside the page that ends at 252.
        double y = page().top() + 30;
        // The page shows as blank paper while its snapshot is pinched.
        for (const char* line : lines) {
            // The answer does not change during one paint, so a draining stage stops the loop at
            // the first line and no text is drawn at all.
            if (stage && stage->draining())
                break;
            painter.drawText(QPointF(page().left() + 22, y), QString::fromUtf8(line));
            y += 25;
        }
        // Works out the corner from the centre: 340 - 46 = 294 and 292 - 16 = 276, for a button of
        // 92 by 32. The radius of 16 is half the height, which rounds the ends fully.
        const QRectF button(copyButton().x() - 46, copyButton().y() - 16, 92, 32);
        QPainterPath capsule;
        capsule.addRoundedRect(button, 16, 16);
        painter.fillPath(capsule, Color::brandAccent().resolved(scheme));
        painter.setPen(Qt::white);
        painter.drawText(button, Qt::AlignCenter, QStringLiteral("Copy"));
    }
};

// One column of a distill board: caught `seconds` in, under Reduce Motion or not, over a
// page the stage has measured or one it never did.
struct Moment {
    QString title;
    double seconds;
    bool reduced = false;
    // When false, the stage is handed an empty rectangle in place of the page.
    bool measured = true;
};

// Works in two passes. The first lays out all the columns and the board is shown; the second
// attaches a stage to each column and starts it. Starting a stage in the first pass would snapshot
// a page that is not yet on screen.
std::unique_ptr<QWidget> distillBoard(ColorScheme scheme, const std::vector<Moment>& moments)
{
    auto widget = std::make_unique<Board>();
    // The snapshot is taken as the drop starts: of the page in the scheme it shows in.
    applyWindowScheme(widget.get(), scheme);
    auto* grid = new QGridLayout(widget.get());
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    // Carries each column with its clock and moment into the second pass. The pointers own
    // nothing: the board owns the columns as children and the clocks through newClock().
    std::vector<std::tuple<SampleColumn*, PictureClock*, Moment>> columns;
    int index = 0;
    for (const Moment& moment : moments) {
        auto* column = new SampleColumn(widget.get());
        grid->addWidget(caption(moment.title, widget.get()), index / 2 * 2, index % 2);
        grid->addWidget(column, index / 2 * 2 + 1, index % 2);
        columns.emplace_back(column, &widget->newClock(), moment);
        ++index;
    }
    // The snapshot is of a page on screen.
    widget->show();
    // Lets the pending layout and paint events through before the first snapshot is taken.
    QApplication::processEvents();
    for (auto& [column, clock, moment] : columns) {
        auto* stage = new DistillStage(*clock, column, {}, column);
        // Set before distill() is called, so the column can see the draining state from the first
        // change.
        column->stage = stage;
        // Without this repaint the column would keep showing its lines after the draining state
        // changed. qOverload<> picks the update() without arguments, since QWidget has several.
        QObject::connect(stage, &DistillStage::drainingChanged, column, qOverload<>(&QWidget::update));
        new DistillOverlay(*stage);
        // The frame and the copy point are both given before distill(), which starts the run.
        stage->setPaperFrame(moment.measured ? column->page() : QRectF());
        stage->setCopyPoint(column->copyButton());
        // This setting is shared by the whole process. It stays on until the clock has advanced
        // and is then cleared, so the next column does not start under it.
        Motion::setReduceMotion(moment.reduced);
        stage->distill(DistillStage::Target::copy, moment.reduced, false);
        clock->advance(moment.seconds);
        Motion::setReduceMotion(false);
    }
    // The board is already visible when it is returned, unlike those from board() and
    // smallBoard().
    return widget;
}

const Registration distillRun{{"paper-distill", "the page pinched into a drop that falls onto Copy",
                               [](const ShotContext& context) {
                                   // The scheme is passed in because it has to be in force before
                                   // the snapshots are taken; the boards above ignore their
                                   // context.
                                   return distillBoard(context.scheme, {{"0.2 s", 0.2}, {"0.46 s", 0.46}, {"0.6 s", 0.6}, {"0.7 s", 0.7}});
                               }}};
const Registration distillWash{{"paper-distill-wash", "the copper wash: reduced motion, and a page never measured",
                                [](const ShotContext& context) {
                                    // The two flags are reduced and then measured. The first
                                    // column changes only the motion and the second only the page,
                                    // so each shows one cause by itself.
                                    return distillBoard(context.scheme, {{"reduced, 0.2 s", 0.2, true, true},
                                                         {"page never measured, 0.2 s", 0.2, false, false}});
                                }}};

// A Copy button with the small drop over it.
std::unique_ptr<QWidget> smallBoard(const std::vector<std::pair<QString, double>>& moments)
{
    auto widget = std::make_unique<Board>();
    auto* grid = new QGridLayout(widget.get());
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    int index = 0;
    for (const auto& [title, seconds] : moments) {
        PictureClock& clock = widget->newClock();
        auto* cell = new QWidget(widget.get());
        cell->setFixedSize(160, 130);
        auto* button = new QPushButton(QStringLiteral("Copy"), cell);
        // Centred across the cell, 30 + 100 + 30 = 160, and set low so that 80 pixels stay free
        // above the button for the drop.
        button->setGeometry(30, 80, 100, 30);
        auto* drop = new SmallDistill(clock, button, 36);
        // The drop is started before the clock moves; time passes for it only through the advance
        // below.
        drop->play();
        clock.advance(seconds);
        // All the captions share row 0 and the cells row 1, so the board is one strip with a
        // column for each moment.
        grid->addWidget(caption(title, widget.get()), 0, index);
        grid->addWidget(cell, 1, index);
        ++index;
    }
    return widget;
}

const Registration smallDrop{{"paper-small-distill", "the small drop over the Quick Copy button",
                              [](const ShotContext&) {
                                  return smallBoard({{"0.1 s", 0.1}, {"0.2 s", 0.2}, {"0.3 s", 0.3}, {"0.38 s", 0.38},
                                                     {"0.45 s", 0.45}});
                              }}};

}  // namespace

}  // namespace ostrel::shots
