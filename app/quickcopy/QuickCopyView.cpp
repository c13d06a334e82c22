/*
 * Builds the panel's widgets once, then keeps them in step with the flow and the model. Keys,
 * clicks and typed text go mostly to the flow, whose changed signal comes back through refresh():
 * that updates the results, speaks them, renews the fit sentence and the footer, and last reports
 * the height. Model changes that concern the footer go straight to refreshFooter(). The status
 * line's symbol and tones stay in members, because its fade repaints them between refreshes.
 */
#include "app/quickcopy/QuickCopyView.h"

#include "app/quickcopy/QuickCopyFlow.h"
#include "app/quickcopy/QuickCopyFooter.h"
#include "app/quickcopy/QuickCopyHero.h"
#include "app/quickcopy/QuickCopyResults.h"
#include "app/quickcopy/QuickCopySpoken.h"

#include "app/model/AppModel.h"
#include "app/page/FitCalibration.h"
#include "app/page/FitSentence.h"
#include "app/page/HowMuchControl.h"
#include "app/page/PageChrome.h"
#include "app/page/SearchTextField.h"
#include "app/page/SymbolMark.h"
#include "app/page/WhichAIControl.h"
#include "app/paper/SmallDistill.h"
#include "app/prompts/PromptMenuItems.h"
#include "app/tourcore/ClockTween.h"
#include "app/style/PopupMenu.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/ControlColors.h"
#include "app/style/DynamicColor.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"
#include "app/style/GlassMenuButton.h"
#include "app/style/GlassPanel.h"
#include "app/style/KeyCap.h"
#include "app/style/Motion.h"
#include "app/style/Palette.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/ToneLabel.h"

#include "ostrelkit/fit/FitEstimate.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include <unicode/calendar.h>

namespace ostrel {
namespace {

// The green and the red deepened for words: the table's own read under 4.5:1 on the panel.
DynamicColor toneColor(QuickCopyFooter::Tone tone)
{
    switch (tone) {
    case QuickCopyFooter::Tone::primary: return DynamicColor(PaletteColor::textPrimary);
    case QuickCopyFooter::Tone::over: return ControlColors::overInk();
    case QuickCopyFooter::Tone::success: return ControlColors::successInk();
    // Secondary leaves the switch for the return below, which also serves a value outside the
    // enum; the tones arrive here cast back from ints.
    case QuickCopyFooter::Tone::secondary: break;
    }
    return DynamicColor(PaletteColor::textSecondary);
}

// The rule under the search row, in the border colour of the scheme it is drawn in.
class Hairline final : public QWidget {
public:
    explicit Hairline(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("QuickCopySearchRule"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is resolved at each paint and not stored, so a repaint is enough after a
        // change of scheme.
        QPainter(this).fillRect(rect(), DynamicColor(PaletteColor::panelBorder).resolved(this));
    }
};

}  // namespace

// The widgets are made before any signal is connected and before the first refresh(), which uses
// the results, the decisions and the footer's widgets without checking for null. A new widget that
// refresh() touches must be made above that call too.
QuickCopyView::QuickCopyView(AppModel& model, QuickCopyFlow& flow, PageChrome& chrome, QWidget* parent)
    : QWidget(parent), model_(model), flow_(flow), chrome_(chrome)
{
    setObjectName(QStringLiteral("QuickCopyView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeSearchRow());
    layout->addWidget(new Hairline(this));
    results_ = new QuickCopyResults(model_, flow_, this);
    layout->addWidget(results_);
    layout->addWidget(makeDecisions());
    layout->addWidget(makeFooter());
    // Takes up any spare height, so the rows stay together at the top when the panel is taller
    // than its content.
    layout->addStretch();
    // Announcements are spoken from here; it takes no room.
    announcer_ = new AnnouncementLabel(this);
    announcer_->setObjectName(QStringLiteral("QuickCopyAnnouncer"));
    announcer_->setFixedSize(1, 1);
    announcer_->move(0, 0);
    addShortcuts();

    connect(&flow_, &QuickCopyFlow::changed, this, &QuickCopyView::refresh);
    connect(&flow_, &QuickCopyFlow::dropped, this, [this] {
        if (distill_ != nullptr)
            distill_->play();
    });
    // The braced list has one element type, so only signals whose member pointers have the same
    // type can join it; one with other parameters needs a connect of its own.
    for (auto signal : {&AppModel::meterChanged, &AppModel::detailChanged, &AppModel::isRenderingTranscriptChanged,
                        &AppModel::targetChanged, &AppModel::renderedResultChanged, &AppModel::selectedPromptChanged,
                        &AppModel::conversationsChanged, &AppModel::planChanged})
        connect(&model_, signal, this, &QuickCopyView::refreshFooter);
    FitCalibration::follow(model_, chrome_, this);
    // A new selection gets the full refresh, since the dots and the fit sentence, which follow
    // flow_.ready(), are not updated by refreshFooter().
    connect(&model_, &AppModel::selectedIDChanged, this, &QuickCopyView::refresh);
    refresh();
}

QuickCopyView::~QuickCopyView() = default;

QWidget* QuickCopyView::makeSearchRow()
{
    auto* row = new QWidget(this);
    row->setFixedHeight(56);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(18, 0, 18, 0);
    layout->setSpacing(12);
    auto* glyph = new QLabel(row);
    glyph->setObjectName(QStringLiteral("QuickCopyGlyph"));
    glyph->setPixmap(QApplication::windowIcon().pixmap(22, 22));
    glyph->setFixedSize(22, 22);
    glyph->setAccessibleName(QString());
    layout->addWidget(glyph);
    search_ = new SearchTextField(QStringLiteral("Search names and messages"), 20, row);
    search_->setAccessibleName(QStringLiteral("Search names and messages"));
    search_->setActions({
        .onMove = [this](int step) { flow_.move(step); },
        .onSubmit = [this] { flow_.submit(); },
        .onCancel = [this] { window()->hide(); },
    });
    // QLineEdit emits textEdited for the user's edits but, unlike textChanged, not for setText, so
    // text set that way by the program does not come back to the flow as a new query.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { flow_.setQuery(text.toStdString()); });
    layout->addWidget(search_, 1);
    layout->addWidget(new KeyCap(QStringLiteral("esc"), false, QStringLiteral("Escape"), row));
    return row;
}

QWidget* QuickCopyView::makeDecisions()
{
    auto* outer = new QWidget(this);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(12, 0, 12, 0);
    auto* glass = new GlassPanel(20, outer);
    outerLayout->addWidget(glass);
    auto* column = new QVBoxLayout(glass);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    decisionsRow_ = new QWidget(glass);
    // The row's resizes and layout requests reach eventFilter(), which then picks the AI control
    // that fits.
    decisionsRow_->installEventFilter(this);
    auto* first = new QHBoxLayout(decisionsRow_);
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(0);
    howMuch_ = new HowMuchControl(model_, chrome_, [this] { flow_.openMain(true); }, false, decisionsRow_);
    first->addWidget(howMuch_, 0, Qt::AlignBottom);
    first->addStretch();
    // The row itself keeps at least 8 between the controls. The 16 wanted beside the control with
    // all names counts only in chooseDecisionsLayout().
    first->addSpacing(8);
    // The order is a rule: a control's index here is the layout number that
    // chooseDecisionsLayout() returns and decisionsLayout_ holds. All three are made once, and a
    // change of layout only changes which one is visible.
    const WhichAIControl::Names names[] = {WhichAIControl::Names::all, WhichAIControl::Names::selected,
                                           WhichAIControl::Names::none};
    for (size_t index = 0; index < whichAI_.size(); ++index) {
        whichAI_[index] = new WhichAIControl(model_, names[index], decisionsRow_);
        whichAI_[index]->setVisible(static_cast<int>(index) == decisionsLayout_);
        first->addWidget(whichAI_[index], 0, Qt::AlignBottom);
    }
    column->addWidget(decisionsRow_);
    // Holds the fit sentence's place in the column, as refreshFit() deletes the sentence and makes
    // another.
    fitHolder_ = new QWidget(glass);
    auto* fitLayout = new QVBoxLayout(fitHolder_);
    fitLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fitHolder_);
    // refresh() disables this outermost widget, which in Qt disables the controls inside it as
    // well.
    decisions_ = outer;
    return outer;
}

QWidget* QuickCopyView::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(10);
    // The status line's mark and words are resolved as they are drawn, in the scheme the panel
    // has then.
    statusIcon_ = new SymbolMark({}, 14, DynamicColor(PaletteColor::textSecondary), footer);
    layout->addWidget(statusIcon_);
    statusFade_ = new ClockTween(model_.scheduler(), 1, footer);
    // Each step of the fade repaints from the symbol and tones refreshFooter() stored last,
    // without asking the flow or the model again.
    connect(statusFade_, &ClockTween::changed, this, &QuickCopyView::paintStatus);
    status_ = new ToneLabel({}, DynamicColor(PaletteColor::textSecondary), footer);
    status_->setObjectName(QStringLiteral("QuickCopyStatus"));
    status_->setFont(ostrel::font(FontRole::caption));
    // The status takes the width the buttons leave, but the layout does not squeeze it below 80.
    status_->setMinimumWidth(80);
    layout->addWidget(status_, 1);
    promptMenu_ = new QMenu(footer);
    PopupMenu::followWindow(*promptMenu_);
    PromptMenuItems::attach(*promptMenu_, model_,
                            {
                                .pick = [this](const std::optional<Prompt>& prompt) { model_.pickQuickCopyPrompt(prompt); },
                                .compose = [this](std::function<void()> action) { flow_.composeInMain(std::move(action)); },
                                .manage = [this] { flow_.managePrompts(); },
                                .tourShowsStep = {},
                            });
    promptButton_ = new GlassMenuButton(QStringLiteral("Add a prompt"), promptMenu_, footer);
    promptButton_->setToolTip(QStringLiteral("Add a prompt after the transcript, so the AI knows what to do"));
    layout->addWidget(promptButton_);
    copyAnyway_ = new SecondaryGlassButton(QStringLiteral("Copy Anyway"), false, footer);
    connect(copyAnyway_, &QAbstractButton::clicked, this, [this] { flow_.copyAnyway(heroByKeyboard()); });
    layout->addWidget(copyAnyway_);
    hero_ = new QuickCopyHero(model_.scheduler(), footer);
    hero_->setObjectName(QStringLiteral("QuickCopyHero"));
    // One button serves two actions. The phase is read at the click, not when the button is set
    // up, and refreshFooter() gives it the title that matches.
    connect(hero_, &QAbstractButton::clicked, this, [this] {
        if (flow_.phase() == QuickCopyPhase::flagged)
            flow_.redactAndCopy(heroByKeyboard());
        else
            flow_.commit(heroByKeyboard());
    });
    layout->addWidget(hero_);
    distill_ = new SmallDistill(model_.scheduler(), hero_, 36);
    return footer;
}

// Infers the keyboard from the absence of the mouse. A click is emitted on release, when no button
// may count as held any more, so the pointer resting on either copy button also counts as the
// mouse, even if a key pressed the button.
bool QuickCopyView::heroByKeyboard() const
{
    return !(QApplication::mouseButtons() != Qt::NoButton || hero_->underMouse() || copyAnyway_->underMouse());
}

void QuickCopyView::addShortcuts()
{
    const std::pair<Qt::Key, DatePreset> presets[] = {
        {Qt::Key_1, DatePreset::all}, {Qt::Key_2, DatePreset::year}, {Qt::Key_3, DatePreset::thirtyDays}};
    // Ctrl+1, Ctrl+2 and Ctrl+3 choose the presets in the order of the table.
    for (const auto& [key, preset] : presets) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        // The window context lets the shortcut work while the keyboard is in the search field,
        // which is another widget of the same window.
        action->setShortcutContext(Qt::WindowShortcut);
        // The init capture copies the structured binding, which a plain capture cannot name before
        // C++20.
        connect(action, &QAction::triggered, this, [this, preset = preset] { flow_.choosePreset(preset); });
        addAction(action);
    }
    // The targets are counted once, at construction, so one added to the catalog later gets no
    // shortcut. The digits allow nine at most: index 0 is Ctrl+Alt+1 and index 8 is Ctrl+Alt+9,
    // relying on Qt's digit keys being consecutive.
    const size_t targets = model_.catalog().targets.size();
    for (size_t index = 0; index < targets && index < 9; ++index) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + index)));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, index] { flow_.chooseTarget(index); });
        addAction(action);
    }
}

void QuickCopyView::restart()
{
    search_->setBoundText(QString::fromStdString(flow_.query()));
    search_->setFocused(true);
    search_->setFocus(Qt::ActiveWindowFocusReason);
    calibrate();
    // Called directly, so the content is brought up to date even if the flow signals no change.
    // While the panel is still hidden this also clears heardList_, and the show event then speaks
    // the list in full.
    refresh();
}

// Qt marks a widget visible before sending this event, so speakResults() gets past its own
// visibility check. Spontaneous events come from the window system, for instance when a minimized
// window is restored, and are not spoken.
void QuickCopyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing tells what the panel lists, as it comes up.
    if (!event->spontaneous())
        speakResults();
}

void QuickCopyView::announce(const std::string& text)
{
    announcer_->say(QString::fromStdString(text));
}

void QuickCopyView::calibrate()
{
    FitCalibration::calibrate(model_, chrome_);
}

// Runs when the fit sentence calls back; the ratio is read at that moment, so a calibration made
// since the sentence was built counts.
void QuickCopyView::trim()
{
    model_.trimToFit(chrome_.ratio());
}

void QuickCopyView::refresh()
{
    // Must come before speakResults(), which reads the row count, the highlighted row and the
    // empty text from the results.
    results_->refresh();
    speakResults();
    decisions_->setEnabled(flow_.highlighted() != nullptr);
    // The dots tell of the conversation the model holds: only once that is the highlighted one.
    howMuch_->setShowsFit(flow_.ready());
    // Both parts can change the height, so they are renewed before the size hint below is taken.
    // The callback runs on every refresh, even with the same height, and its receiver must bear
    // repeats; refreshFooter() on its own reports nothing.
    refreshFit();
    refreshFooter();
    if (onResize_)
        onResize_(sizeHint().height());
}

void QuickCopyView::speakResults()
{
    // The keyboard stays in the search field while the arrows move the highlight: a reader hears
    // each new list through these announcements, and each row reached through the list's focus
    // (QuickCopyResults); a hidden panel says nothing.
    const QuickCopySpoken::List now{flow_.debounced(), results_->rowCount(),
                                    results_->rowName(results_->highlightedRow()).toStdString(),
                                    results_->emptyText().toStdString()};
    // Hiding forgets what was heard. The next showing is compared with a blank list, so 3 rows
    // against 0 count as new and are spoken again, even if the search is the same.
    if (!isVisible()) {
        heardList_ = QuickCopySpoken::List{};
        return;
    }
    if (const std::optional<std::string> said = QuickCopySpoken::change(heardList_, now))
        announce(*said);
    // Stored even when nothing was said, so the next refresh is compared with the present list and
    // a repeated refresh stays silent.
    heardList_ = now;
}

void QuickCopyView::refreshFit()
{
    // The sentence reads "Reading messages…" until the model has the highlighted conversation.
    const bool reading = flow_.highlighted() != nullptr && !flow_.ready();
    // The sentence is told whether it is reading only when it is made, so a change of that state
    // needs a new widget; otherwise the present one stays.
    if (fit_ != nullptr && reading == fitReading_)
        return;
    // A deleted widget takes itself out of its parent and layout. On the first call the pointer is
    // null, and deleting that does nothing.
    delete fit_;
    fitReading_ = reading;
    fit_ = new FitSentence(model_, &chrome_, reading, false, [this] { trim(); }, fitHolder_);
    fitHolder_->layout()->addWidget(fit_);
}

void QuickCopyView::refreshFooter()
{
    const QuickCopyPhase phase = flow_.phase();
    const QuickCopyFooter::Inputs in = QuickCopyFooter::Inputs::of(model_, phase, flow_.ready());
    const QuickCopyFooter::Status status = QuickCopyFooter::status(in);
    status_->setText(QString::fromStdString(status.text));
    setSpokenName(*status_, QString::fromStdString(status.text));
    statusSymbol_ = status.symbol;
    statusSymbolTone_ = static_cast<int>(status.symbolTone);
    statusTextTone_ = static_cast<int>(status.textTone);
    // The line is made anew, fading in, whenever the phase changes.
    if (statusPhase_ && *statusPhase_ != static_cast<int>(phase))
        statusFade_->start(Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::fade()));
    // Stored after the comparison above, which needs the earlier phase. The first call has none to
    // compare with, so the line appears without a fade.
    statusPhase_ = static_cast<int>(phase);
    // Needed besides the fade, because a symbol or tone can change within one phase, when no fade
    // starts.
    paintStatus();

    // In the flagged phase Copy Anyway takes the prompt button's place, and the main button
    // redacts before it copies.
    const bool flagged = phase == QuickCopyPhase::flagged;
    promptButton_->setVisible(!flagged);
    promptButton_->setEnabled(phase != QuickCopyPhase::working);
    if (const auto& prompt = model_.selectedPrompt()) {
        const std::string title =
            model_.selectedIsGroup() && prompt->groupTitle ? *prompt->groupTitle : prompt->title;
        // Cut to 220 pixels, so a long title does not take the room of the status line.
        promptButton_->setText(promptButton_->fontMetrics().elidedText(QString::fromStdString(title), Qt::ElideRight, 220));
    } else {
        promptButton_->setText(QStringLiteral("Add a prompt"));
    }
    copyAnyway_->setVisible(flagged);
    const QString title = flagged ? QStringLiteral("Redact All and Copy")
                                  : QString::fromStdString(QuickCopyFooter::heroTitle(in));
    hero_->setContent(title, QString::fromStdString(QuickCopyFooter::heroSymbol(in)), phase == QuickCopyPhase::copied);
    // Off without a highlighted conversation and while a copy is being worked on, so a second
    // press cannot start another.
    hero_->setEnabled(flow_.highlighted() != nullptr && phase != QuickCopyPhase::working);
}

double QuickCopyView::statusOpacity() const
{
    // The clamp keeps a tween value past either end out of the colour's opacity: 1.1 is drawn as
    // 1.
    return std::clamp(statusFade_->value(), 0.0, 1.0);
}

// Sets colours and symbol only; the words are set in refreshFooter(), so a fade step leaves text
// and spoken name alone.
void QuickCopyView::paintStatus()
{
    const double opacity = statusOpacity();
    status_->setColor(toneColor(static_cast<QuickCopyFooter::Tone>(statusTextTone_)).opacity(opacity));
    statusIcon_->setSymbol(QString::fromStdString(statusSymbol_));
    statusIcon_->setColor(toneColor(static_cast<QuickCopyFooter::Tone>(statusSymbolTone_)).opacity(opacity));
}

// Tries the layouts in order, and an exact fit is enough. With 500 available, a range control of
// 300 and AI controls of 220, 150 and 40, layout 0 needs 300 + 16 + 220 = 536 and fails, while
// layout 1 needs 458 and is taken.
int QuickCopyView::chooseDecisionsLayout(int available, int howMuch, const std::array<int, 3>& whichAI)
{
    const int spacers[] = {16, 8, 8};
    for (int index = 0; index < 3; ++index)
        if (howMuch + spacers[index] + whichAI[static_cast<size_t>(index)] <= available)
            return index;
    return 2;
}

void QuickCopyView::layOutDecisions()
{
    std::array<int, 3> widths{};
    for (size_t index = 0; index < whichAI_.size(); ++index)
        widths[index] = whichAI_[index]->sizeHint().width();
    // All three are measured each time, since a hidden control still gives a size hint.
    const int chosen = chooseDecisionsLayout(decisionsRow_->width(), howMuch_->sizeHint().width(), widths);
    // Showing and hiding controls makes Qt send the row another layout request, which leads back
    // here; stopping at an unchanged choice ends that round.
    if (chosen == decisionsLayout_)
        return;
    decisionsLayout_ = chosen;
    for (size_t index = 0; index < whichAI_.size(); ++index)
        whichAI_[index]->setVisible(static_cast<int>(index) == chosen);
}

bool QuickCopyView::eventFilter(QObject* watched, QEvent* event)
{
    // A layout request comes when a child's size hint may have changed, so the choice is made
    // again even if the row keeps its width. The event is only observed and still reaches the row.
    if (watched == decisionsRow_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        layOutDecisions();
    return QWidget::eventFilter(watched, event);
}

QString QuickCopyView::statusText() const
{
    return status_->text();
}

}  // namespace ostrel
