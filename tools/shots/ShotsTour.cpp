// The guided tour over a sketch of the main window, as each picture's name says: each step
// with its cut-out, ring and card; the reading step pointing at a flagged item; the copy
// step when the payload must go as a file; the Quick Copy card at its start, while it types
// and once copied; and the stage part of the way through its motion: gliding between two
// steps, leaving at the end, and the drop falling onto the Copy button.

#include "tools/shots/ApplicationIcon.h"
#include "tools/shots/PictureClock.h"
#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/page/PageChrome.h"
#include "app/reading/TranscriptView.h"
#include "app/style/DynamicColor.h"
#include "app/style/FontTable.h"
#include "app/style/GlassPanel.h"
#include "app/style/HeroButton.h"
#include "app/style/Motion.h"
#include "app/style/PaperPanel.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/ToneLabel.h"
#include "app/tour/TourCards.h"
#include "app/tour/TourController.h"
#include "app/tour/TourOverlay.h"
#include "app/tour/TourQuickCopyCard.h"
#include "app/tourcore/TourAnchors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace ostrel::shots {

namespace {

// A few lines of a conversation with one flagged card number.
class SketchText final : public SurfaceText {
public:
    SketchText()
    {
        const std::u16string lines[] = {
            u"Ann  9:12 AM",
            u"Are we still on for Saturday? I booked the table for seven.",
            u"Me  9:20 AM",
            u"Yes! I paid the deposit with my card 4111 1111 1111 1111, so it is all set.",
            u"Ann  9:21 AM",
            u"Perfect. I will bring the cake and the candles.",
        };
        for (const std::u16string& line : lines) {
            if (!text_.text.empty())
                text_.text += u'\n';
            text_.text += line;
        }
        text_.roles.assign(0, text_.length(), TextRole::body);
        const size_t card = text_.text.find(u"4111");
        text_.chips.assign(static_cast<int64_t>(card), 19, ChipStyle::flagged);
    }
    const StyledText& styled() const override { return text_; }
    std::shared_ptr<const ColoredTranscript> source() const override { return nullptr; }
    std::optional<UnitRange> docRange(UnitRange output) const override { return output; }
    std::optional<UnitRange> outputRange(UnitRange doc) const override { return doc; }
    std::optional<U16String> outputText(UnitRange) const override { return std::nullopt; }

private:
    StyledText text_;
};

QWidget* label(const QString& text, PaletteColor color, FontRole role)
{
    auto* line = new ToneLabel(text, color);
    line->setFont(font(role));
    return line;
}

// What one tour picture keeps alive: its model, tour, the window's page state and the
// clock its motion runs on.
struct TourShot {
    ShotModel shot;
    PageChrome chrome;
    TourController tour{TourStore(&shot.settings)};
    PictureClock clock;
};

enum class Demo { start, typing, copied };

// A picture taken part of the way through the tour's motion: after `steps` steps have
// settled, `change` moves the tour and the clock runs `seconds` further.
struct Moment {
    std::function<void(TourController&)> change;
    double seconds = 0;
};

// The sketch's AI control and Copy button say Claude: the cards that name the AI read the
// model's target, so it is Claude too.
void chooseClaude(AppModel& model)
{
    for (const ContextTarget& target : model.catalog().targets)
        if (target.id == "claude")
            model.setTarget(target);
}

std::unique_ptr<QWidget> tourWindow(const ShotContext& context, int steps, bool saveHero, Demo demo,
                                    const std::optional<Moment>& moment = std::nullopt)
{
    giveApplicationIcon();
    auto owned = std::make_shared<TourShot>();
    TourShot& state = *owned;
    AppModel& model = *state.shot.model;
    model.setPhase(ModelPhase::of(ModelPhase::Kind::ready));
    chooseClaude(model);
    if (saveHero)
        model.setMeter(TokenMeter{480'000, 200'000, "Claude Pro", 1200, 1'000'000});

    auto window = std::make_unique<QWidget>();
    setWindowColorScheme(window.get(), context.scheme);
    window->resize(1180, 740);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, DynamicColor(PaletteColor::windowBackground).resolved(context.scheme));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // The picture owns its model and tour.
    QObject::connect(window.get(), &QObject::destroyed, [owned] {});

    auto* outer = new QHBoxLayout(window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter;
    outer->addWidget(split);

    auto* sidebar = new QWidget;
    auto* list = new QVBoxLayout(sidebar);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(14);
    for (const char* name : {"Ann Lee", "Ben Ortiz", "Family", "Chris Park", "Dana Wu"})
        list->addWidget(label(QString::fromUtf8(name), PaletteColor::textPrimary, FontRole::conversationName));
    list->addStretch(1);
    tourTarget(sidebar, TourTarget::sidebar);
    split->addWidget(sidebar);

    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(24, 12, 24, 24);
    rows->setSpacing(10);
    auto* header = new GlassPanel(16);
    auto* headerRows = new QVBoxLayout(header);
    headerRows->setSpacing(8);
    auto* controls = new QHBoxLayout;
    auto* howMuch = new SecondaryGlassButton(QStringLiteral("All messages"));
    auto* whichAI = new SecondaryGlassButton(QStringLiteral("Claude \u00B7 Pro"));
    controls->addWidget(howMuch);
    controls->addStretch(1);
    controls->addWidget(whichAI);
    headerRows->addLayout(controls);
    auto* strip = new PaperPanel(8);
    strip->setFixedHeight(34);
    headerRows->addWidget(strip);
    auto* fit = label(QStringLiteral("Fits in one message."), PaletteColor::textSecondary, FontRole::pageLine);
    headerRows->addWidget(fit, 0, Qt::AlignRight);
    rows->addWidget(header);
    tourTarget(header, TourTarget::header);
    tourTarget(howMuch, TourTarget::howMuch);
    tourTarget(whichAI, TourTarget::whichAI);
    tourTarget(strip, TourTarget::timeline);
    tourTarget(fit, TourTarget::fit);

    auto* page = new TranscriptView(TranscriptMode::reading, nullptr);
    page->setText(std::make_shared<SketchText>(), QStringLiteral("sketch"));
    page->setInsets(16, 16);
    rows->addWidget(page, 1);
    tourTarget(page, TourTarget::page);

    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    auto* prompt = new SecondaryGlassButton(QStringLiteral("Add a Prompt"));
    auto* copy = new HeroButton(saveHero ? QStringLiteral("Save for Upload") : QStringLiteral("Copy for Claude"),
                                PaletteColor::accentColor);
    barRow->addWidget(prompt);
    barRow->addStretch(1);
    barRow->addWidget(copy);
    rows->addWidget(bar);
    tourTarget(bar, TourTarget::actionBar);
    tourTarget(prompt, TourTarget::prompts);
    tourTarget(copy, TourTarget::copy);
    split->addWidget(column);
    split->setSizes({260, 920});

    auto* overlay =
        new TourOverlay(TourOverlay::Services{model, state.clock, state.chrome, {}, &state.tour}, split);
    state.tour.start(TourController::Audience::newUser);
    for (int i = 0; i < steps; ++i)
        state.tour.next();
    if (moment) {
        // Everything up to the change is laid out and has come to rest; the change moves.
        window->show();
        QApplication::processEvents();
        state.clock.advance(2);
        const bool wasInstant = Motion::instant();
        Motion::setInstant(false);
        moment->change(state.tour);
        state.clock.advance(moment->seconds);
        Motion::setInstant(wasInstant);
    }
    if (auto* card = qobject_cast<TourQuickCopyCard*>(overlay->card())) {
        if (demo == Demo::typing) {
            card->caps().front()->setPressed(true);
            card->mock()->setTyped(QStringLiteral("An"));
        } else if (demo == Demo::copied) {
            card->mock()->setTyped(TourQuickCopyCard::firstNameWord(model));
            card->mock()->setFound(true);
            card->mock()->setCopied(true);
        }
    }
    return window;
}

Screen step(const char* name, const char* summary, int steps, bool saveHero = false, Demo demo = Demo::start)
{
    return Screen{name, summary, [=](const ShotContext& context) { return tourWindow(context, steps, saveHero, demo); }};
}

const Registration who{step("tour-sketch-who", "the first step: the sidebar, for a new user", 0)};
const Registration howMuch{step("tour-sketch-how-much", "How much: the range control and the timeline", 1)};
const Registration whichAI{step("tour-sketch-which-ai", "Which AI: the AI control and the fit sentence", 2)};
const Registration read{step("tour-sketch-read", "reading: the ring on the flagged card number", 3)};
const Registration prompts{step("tour-sketch-prompts", "the prompt menu", 4)};
const Registration copy{step("tour-sketch-copy", "the Copy button", 5)};
const Registration save{step("tour-sketch-copy-save", "too long to paste: Save for Upload", 5, true)};
const Registration demoStart{step("tour-sketch-quick-copy", "the Quick Copy card at its start", 6)};
const Registration demoTyping{step("tour-sketch-quick-copy-typing", "the Quick Copy card pressing keys and typing", 6, false,
                                   Demo::typing)};
const Registration demoCopied{step("tour-sketch-quick-copy-copied", "the Quick Copy card once copied", 6, false, Demo::copied)};

Screen moment(const char* name, const char* summary, int steps, Moment at)
{
    return Screen{name, summary, [=](const ShotContext& context) {
                      return tourWindow(context, steps, false, Demo::start, at);
                  }};
}

const Registration glide{moment("tour-sketch-glide", "between Who and How much: the cut-out gliding, the card not yet in", 0,
                                Moment{[](TourController& tour) { tour.next(); }, 0.09})};
const Registration slide{moment("tour-sketch-slide", "between Who and How much: the card sliding into place", 0,
                                Moment{[](TourController& tour) { tour.next(); }, 0.16})};
const Registration leave{moment("tour-sketch-exit", "the tour ending: the cut-out opening out as the stage fades", 2,
                                Moment{[](TourController& tour) { tour.skip(); }, 0.07})};
const Registration drop{moment("tour-sketch-copy-drop", "the copy step: the drop falling onto the Copy button", 4,
                               Moment{[](TourController& tour) { tour.next(); }, 0.62})};

}  // namespace

}  // namespace ostrel::shots
