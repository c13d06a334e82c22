#include "app/tour/TourOverlay.h"

#include "app/tour/TourCards.h"
#include "app/tour/TourEntranceEffect.h"
#include "app/tour/TourChipFinder.h"
#include "app/tour/TourQuickCopyCard.h"
#include "app/tour/TourShapes.h"
#include "app/tour/TourStage.h"
#include "app/tourcore/ClockTween.h"

#include "app/tourcore/TourAnchors.h"

#include "app/documents/BulkExportDriver.h"
#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"
#include "app/paper/SmallDistill.h"
#include "app/reading/TranscriptTextView.h"
#include "app/style/Motion.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace ostrel {

namespace {

using namespace std::chrono_literals;

// A picture of a card that has been replaced, fading out where the card stood; it takes no
// clicks and goes away once it is clear.
class LeavingCard : public QWidget {
public:
    LeavingCard(QPixmap picture, Scheduler& scheduler, QWidget* parent)
        : QWidget(parent), picture_(std::move(picture)), fade_(new ClockTween(scheduler, 0, this))
    {
        setObjectName(QStringLiteral("tourLeavingCard"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        connect(fade_, &ClockTween::changed, this, qOverload<>(&QWidget::update));
        connect(fade_, &ClockTween::finished, this, &QObject::deleteLater);
        fade_->start(Motion::fade());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(std::clamp(1 - fade_->value(), 0.0, 1.0));
        painter.drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
    ClockTween* fade_;
};

// Whether an arrow key belongs to the widget that has it: a text field or area being edited.
bool editsText(QObject* receiver)
{
    if (auto* line = qobject_cast<QLineEdit*>(receiver))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(receiver))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(receiver))
        return !plain->isReadOnly();
    return qobject_cast<QAbstractSpinBox*>(receiver) != nullptr;
}

}  // namespace

TourOverlay::TourOverlay(Services services, QWidget* over)
    : QWidget(over->parentWidget()), services_(std::move(services)), model_(services_.model),
      tour_(services_.tour != nullptr ? *services_.tour : TourController::shared()), over_(over),
      stage_(new TourStage(services_.scheduler, over->parentWidget())), targetID_(model_.target().id),
      marks_(redactedMarks()), entrance_(new ClockTween(services_.scheduler, 1, this))
{
    connect(entrance_, &ClockTween::changed, this, [this] {
        placeCard();
        drawEntrance();
    });
    setObjectName(QStringLiteral("tourOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    stage_->hide();
    setGeometry(over->geometry());
    stage_->setGeometry(over->geometry());
    over->installEventFilter(this);

    for (auto signal : {&AppModel::phaseChanged, &AppModel::replayWelcomeChanged, &AppModel::showingWhatsNewChanged,
                        &AppModel::pendingExportChanged, &AppModel::whatsNewAutoAllowedChanged,
                        &AppModel::whatsNewPendingChanged, &AppModel::conversationsChanged, &AppModel::detailChanged,
                        &AppModel::selectedIDChanged})
        connect(&model_, signal, this, &TourOverlay::reconsider);
    connect(&model_.bulk(), &BulkExportDriver::phaseChanged, this, &TourOverlay::reconsider);
    connect(&tour_, &TourController::replayRequestedChanged, this, &TourOverlay::reconsider);
    connect(&tour_, &TourController::stepChanged, this, &TourOverlay::stepChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followKeyboard(now); });

    // The user's own action on a step moves the tour on after a short pause.
    connect(&model_, &AppModel::selectedIDChanged, this, [this] { advance(TourStep::who, 500ms); });
    connect(&model_, &AppModel::presetChanged, this, [this] { advance(TourStep::howMuch, 700ms); });
    connect(&model_, &AppModel::customRangeChanged, this, [this] { advance(TourStep::howMuch, 700ms); });
    connect(&model_, &AppModel::targetChanged, this, [this] {
        if (model_.target().id == targetID_)
            return;
        targetID_ = model_.target().id;
        advance(TourStep::whichAI, 700ms);
    });
    connect(&model_, &AppModel::renderedResultChanged, this, [this] {
        const int marks = redactedMarks();
        const bool grew = marks > marks_;
        marks_ = marks;
        if (grew)
            advance(TourStep::read, 800ms);
    });
    connect(&model_, &AppModel::selectedPromptChanged, this, [this] { advance(TourStep::prompts, 700ms); });
    connect(&model_, &AppModel::didCopyChanged, this, [this] {
        if (model_.didCopy())
            advance(TourStep::copy, 1300ms);
    });
    reconsider();
}

TourOverlay::~TourOverlay()
{
    offerWait_.cancel();
    dropWait_.cancel();
    if (filtering_)
        qApp->removeEventFilter(this);
    // The page going ends the tour, unseen.
    pageGoing_ = true;
    if (tour_.step())
        tour_.stop();
}

bool TourOverlay::reduceMotion() const
{
    return Motion::reduceMotion();
}

bool TourOverlay::sheetUp() const
{
    return model_.activeSheet().has_value() || model_.pendingExport().has_value();
}

TourReadiness TourOverlay::readiness() const
{
    return TourReadiness{
        model_.phase().is(ModelPhase::Kind::ready),
        model_.replayWelcome(),
        sheetUp() || (model_.whatsNewAutoAllowed() && model_.whatsNewPending()),
        !model_.conversations().empty(),
        model_.detail().is(PageDetail::Kind::loaded),
    };
}

int TourOverlay::redactedMarks() const
{
    const auto& result = model_.renderedResult();
    return result ? static_cast<int>(result->redactedMarks().size()) : 0;
}

TourOverlay::OfferKey TourOverlay::offerKey() const
{
    return OfferKey{readiness(), tour_.due(), model_.selectedID().has_value(), over_ && over_->isVisible()};
}

void TourOverlay::reconsider()
{
    if (tour_.step() && (sheetUp() || !model_.phase().is(ModelPhase::Kind::ready)))
        stopTour();
    const OfferKey key = offerKey();
    if (lastKey_ == key)
        return;
    lastKey_ = key;
    offerWait_.cancel();
    offer();
}

void TourOverlay::offer()
{
    if (tour_.step() || !over_ || !over_->isVisible())
        return;
    const std::optional<TourController::Audience> due = tour_.due();
    if (!due)
        return;
    if (model_.phase().is(ModelPhase::Kind::ready) && !model_.selectedID() && !model_.conversations().empty()) {
        model_.select(model_.conversations().front().id);
        return;
    }
    if (!readiness().ready())
        return;
    const Scheduler::Duration wait = *due == TourController::Audience::replay ? replayDelay : offerDelay;
    offerWait_ = services_.scheduler.schedule(wait, [this, due] {
        if (tour_.step() || !readiness().ready() || tour_.due() != due || !over_ || !over_->isVisible())
            return;
        begin(*due);
    });
}

void TourOverlay::begin(TourController::Audience audience)
{
    services_.chrome.setCompact(false);
    if (model_.composerShown())
        model_.setComposerShown(false);
    tour_.start(audience);
}

void TourOverlay::stopTour()
{
    if (tour_.step())
        tour_.stop();
}

void TourOverlay::advance(TourStep step, Scheduler::Duration delay)
{
    if (tour_.step() != step)
        return;
    const int moves = tour_.moves();
    // Not tied to this window: the tour is the process's.
    QPointer<TourController> tour = &tour_;
    services_.scheduler.schedule(delay, [tour, step, moves] {
        if (tour && tour->step() == step && tour->moves() == moves)
            tour->next();
    });
}

std::map<TourTarget, QRectF> TourOverlay::frames() const
{
    std::map<TourTarget, QRectF> found;
    QWidget* host = parentWidget();
    if (host == nullptr)
        return found;
    for (const auto& [target, view] : TourAnchors::targets(host->window())) {
        if (view->window() != window())
            continue;
        const QPoint origin = view->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
        found[target] = QRectF(QPointF(origin), QSizeF(view->size()));
    }
    return found;
}

TourSpot TourOverlay::spot() const
{
    return TourSpot{tour_.step().value_or(TourStep::who), frames(), QRectF(QPointF(0, 0), QSizeF(size()))};
}

void TourOverlay::stepChanged()
{
    dropWait_.cancel();
    const std::optional<TourStep> step = tour_.step();
    if (!step) {
        shownStep_.reset();
        returnKeyboard();
        retireCard();
        hide();
        stage_->leave(reduceMotion());
        if (filtering_) {
            qApp->removeEventFilter(this);
            filtering_ = false;
        }
        chip_.reset();
        watchChips();
        return;
    }
    // The first step of a tour opens on its holes; later ones glide there from the last, or
    // bring a scrim of their own that fades in when motion is reduced.
    // The header's choices need the full header; on a page too short for it the other steps,
    // about the page and its action bar, give the page its room back.
    if (*step == TourStep::howMuch || *step == TourStep::whichAI)
        services_.chrome.setCompact(false);
    else
        services_.chrome.restForRoom();
    const bool glide = shownStep_.has_value() && !reduceMotion();
    const bool fresh = shownStep_.has_value() && reduceMotion();
    const bool starting = !shownStep_.has_value();
    shownStep_ = step;
    if (starting) {
        keyboardHome_ = nullptr;
        followKeyboard(QApplication::focusWidget());
    }
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    if (over_)
        setGeometry(over_->geometry());
    stage_->setGeometry(geometry());
    show();
    raise();
    if (!glide)
        stage_->enter();
    stage_->raise();

    chip_.reset();
    // A card read from the keyboard hands it straight to the next one: it never passes
    // through nowhere, where the window would give it to the conversation list meanwhile.
    const bool keyboardOnCard = card_ && onCard(window()->focusWidget());
    retireCard();
    QWidget* host = parentWidget();
    if (*step == TourStep::quickCopy) {
        card_ = new TourQuickCopyCard(reduceMotion(), model_, tour_, services_.scheduler, services_.announce, host);
    } else {
        auto* tooltip = new TourTooltip(*step, false, model_, tour_, host);
        tooltip->textBlock()->speakAfterDelay(services_.scheduler, services_.announce);
        card_ = tooltip;
    }
    const TourSpot current = spot();
    const std::vector<QRectF> holes = current.holes();
    stage_->setRing(holes, current.radius(), reduceMotion());
    watchChips();
    // The first card after a start (and the Quick Copy card) grows in at once; later ones
    // slide in a moment after the step changes.
    entranceScales_ = !glide || *step == TourStep::quickCopy;
    const Scheduler::Duration delay =
        glide && !reduceMotion() ? std::chrono::milliseconds(100) : Scheduler::Duration::zero();
    entrance_->start(Motion::instant() ? std::nullopt : std::optional<Animation>(Motion::fade()), delay);
    layOut(glide ? ScrimChange::glide : fresh ? ScrimChange::fresh : ScrimChange::jump);
    drawEntrance();
    if (leavingCard_)
        leavingCard_->raise();
    card_->show();
    card_->raise();
    if (keyboardOnCard)
        if (auto* text = card_->findChild<TourTextBlock*>())
            text->setFocus(Qt::OtherFocusReason);

    if (*step == TourStep::copy && !reduceMotion()) {
        dropWait_ = services_.scheduler.schedule(dropDelay, [this] {
            const std::map<TourTarget, QWidget*> anchors = TourAnchors::targets(window());
            const auto copy = anchors.find(TourTarget::copy);
            if (copy == anchors.end())
                return;
            if (!drop_)
                // Drawn over the stage: the drop falls through the dimmed part onto the button.
                drop_ = new SmallDistill(services_.scheduler, copy->second, 40, parentWidget());
            drop_->play();
        });
    }
}

bool TourOverlay::onCard(const QWidget* widget) const
{
    for (const QWidget* card : {card_.data(), leavingCard_.data()})
        if (card != nullptr && (widget == card || card->isAncestorOf(widget)))
            return true;
    return false;
}

void TourOverlay::followKeyboard(QWidget* now)
{
    if (!shownStep_ || now == nullptr || now == window() || now->window() != window() || onCard(now))
        return;
    keyboardHome_ = now;
}

void TourOverlay::returnKeyboard()
{
    // Not while the page goes away, nor when the keyboard is already off the card: a control
    // the user took it to, or a sheet that came up and ended the tour.
    QWidget* focused = window()->focusWidget();
    const bool leftOnCard = focused == nullptr || focused == window() || onCard(focused);
    QWidget* home = keyboardHome_;
    keyboardHome_ = nullptr;
    if (pageGoing_ || !leftOnCard || home == nullptr || !home->isVisible() || !home->isEnabled())
        return;
    home->setFocus(Qt::OtherFocusReason);
}

void TourOverlay::scheduleLayOut()
{
    if (layOutQueued_ || !tour_.step())
        return;
    layOutQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        layOutQueued_ = false;
        if (tour_.step())
            layOut();
    }, Qt::QueuedConnection);
}

void TourOverlay::layOut(ScrimChange change)
{
    const TourSpot current = spot();
    const std::vector<QRectF> holes = current.holes();
    setMask(TourShapes::hitRegion(rect(), holes));
    const auto [first, second] = TourShapes::cutoutPair(holes, current.bounds);
    if (change == ScrimChange::fresh)
        stage_->freshScrim(first, second, current.radius());
    else
        stage_->setCutout(first, second, current.radius(), change == ScrimChange::glide);
    // Follow the marked views as they move, resize, show and hide.
    if (QWidget* host = parentWidget())
        for (const auto& [target, view] : TourAnchors::targets(host->window()))
            view->installEventFilter(this);
    if (chip_ && current.step == TourStep::read)
        stage_->moveRing({grown(*chip_, 3)}, 7);
    else
        stage_->moveRing(holes, current.radius());
    placeCard();
    update();
}

void TourOverlay::placeCard()
{
    if (!card_ || !tour_.step())
        return;
    const TourSpot current = spot();
    const TourPlacement placement = current.placement(current.step == TourStep::read ? chip_ : std::nullopt);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    const TourCallout callout = current.callout(placement);
    side_ = callout.side;
    // The reading step's card may be narrowed to stand beside the page rather than over it.
    if (auto* tooltip = qobject_cast<TourTooltip*>(card_.data()))
        tooltip->setCardWidth(static_cast<int>(callout.size.width()));
    const QMargins margins = card_->contentsMargins();
    // The card's words may have just changed: measure them afresh.
    if (QLayout* layout = card_->layout())
        layout->invalidate();
    const int cardHeight =
        std::max(card_->hasHeightForWidth() ? card_->heightForWidth(card_->width()) : card_->sizeHint().height(),
                 card_->minimumSizeHint().height());
    const QSizeF surface(card_->width() - margins.left() - margins.right(), cardHeight - margins.top() - margins.bottom());
    const QRectF frame = placement.place(side_, surface, bounds)
                             .translated(entranceOffset(side_, entranceScales_, reduceMotion(), entrance()));
    card_->setGeometry(QRect(frame.topLeft().toPoint() + pos() - QPoint(margins.left(), margins.top()),
                             QSize(card_->width(), cardHeight)));
    if (QLayout* layout = card_->layout())
        layout->activate();
}

void TourOverlay::retireCard()
{
    if (!card_)
        return;
    // Not while the page goes away: its window may be half torn down already.
    if (!Motion::instant() && !pageGoing_ && isVisible() && card_->isVisible() && !card_->size().isEmpty()) {
        auto* picture = new LeavingCard(card_->grab(), services_.scheduler, card_->parentWidget());
        picture->setGeometry(card_->geometry());
        picture->show();
        picture->raise();
        leavingCard_ = picture;
    }
    if (pageGoing_) {
        // A closing window hides its children one by one from a list taken beforehand, and
        // hiding the page is what ended the tour: the card, one of those children, must
        // outlive that walk.
        QWidget* going = card_;
        card_ = nullptr;
        going->hide();
        going->deleteLater();
        return;
    }
    delete card_.data();
}

void TourOverlay::drawEntrance()
{
    if (!card_)
        return;
    auto* effect = qobject_cast<TourEntranceEffect*>(card_->graphicsEffect());
    if (!entrance_->running()) {
        if (effect != nullptr)
            card_->setGraphicsEffect(nullptr);  // drawn directly again once it has arrived
        return;
    }
    if (effect == nullptr) {
        effect = new TourEntranceEffect(card_);
        card_->setGraphicsEffect(effect);
    }
    const double entrance = entrance_->value();
    effect->set(entrance, entranceScale(entranceScales_, reduceMotion(), entrance),
                entranceAnchor(side_, QRectF(card_->contentsRect())));
}

double TourOverlay::entranceScale(bool scales, bool reduceMotion, double entrance)
{
    if (!scales || reduceMotion)
        return 1;
    return 0.96 + 0.04 * std::clamp(entrance, 0.0, 1.0);
}

QPointF TourOverlay::entranceAnchor(TourSide side, const QRectF& surface)
{
    switch (side) {
    case TourSide::top:
        return {surface.center().x(), surface.bottom()};
    case TourSide::bottom:
        return {surface.center().x(), surface.top()};
    case TourSide::leading:
        return {surface.right(), surface.center().y()};
    case TourSide::trailing:
        return {surface.left(), surface.center().y()};
    case TourSide::inside:
    case TourSide::center:
        break;
    }
    return surface.center();
}

double TourOverlay::entrance() const
{
    return entrance_->value();
}

QPointF TourOverlay::entranceOffset(TourSide side, bool scales, bool reduceMotion, double entrance)
{
    if (scales || reduceMotion)
        return {};
    const double distance = 6 * (1 - std::clamp(entrance, 0.0, 1.0));
    switch (side) {
    case TourSide::top:
        return {0, distance};
    case TourSide::bottom:
        return {0, -distance};
    case TourSide::leading:
        return {distance, 0};
    case TourSide::trailing:
        return {-distance, 0};
    case TourSide::inside:
    case TourSide::center:
        break;
    }
    return {};
}

void TourOverlay::watchChips()
{
    if (watched_) {
        disconnect(watched_->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(watched_, nullptr, this, nullptr);
        watched_->viewport()->removeEventFilter(this);
    }
    watched_ = nullptr;
    if (tour_.step() != TourStep::read)
        return;
    if (QWidget* host = parentWidget())
        for (TranscriptTextView* view : host->findChildren<TranscriptTextView*>())
            if (view->isVisible())
                watched_ = view;
    // The chip moves with the text: scrolled, moved by the header above it growing or
    // shrinking (a new top inset at the same scroll value), or laid out anew in a new width.
    if (watched_) {
        connect(watched_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TourOverlay::refreshChip);
        connect(watched_, &TranscriptTextView::insetsChanged, this, &TourOverlay::refreshChip);
        watched_->viewport()->installEventFilter(this);
    }
    refreshChip();
}

void TourOverlay::refreshChip()
{
    const std::optional<QRectF> found =
        tour_.step() == TourStep::read ? TourChipFinder::visibleFlaggedChip(watched_, this) : std::nullopt;
    if (found == chip_)
        return;
    chip_ = found;
    if (auto* tooltip = qobject_cast<TourTooltip*>(card_.data()))
        tooltip->setChipOnScreen(chip_.has_value());
    layOut();
}

void TourOverlay::paintEvent(QPaintEvent*)
{
    // Nothing: the stage above draws; this layer only takes the clicks outside the holes.
}

bool TourOverlay::handleKey(QObject* receiver, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr || widget->window() != window() || !isVisible())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int code = key->key();
    if (code != Qt::Key_Escape && code != Qt::Key_Left && code != Qt::Key_Right)
        return false;
    if (code != Qt::Key_Escape && editsText(receiver))
        return false;  // the caret moves, not the tour
    if (event->type() == QEvent::ShortcutOverride) {
        // The key is the tour's: no other shortcut of the window takes it.
        event->accept();
        return true;
    }
    if (code == Qt::Key_Escape)
        tour_.skip();
    else if (code == Qt::Key_Right)
        tour_.next();
    else
        tour_.back();
    return true;
}

bool TourOverlay::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (filtering_ && (type == QEvent::ShortcutOverride || type == QEvent::KeyPress))
        return handleKey(watched, event) || QWidget::eventFilter(watched, event);
    if (watched == over_) {
        if (type == QEvent::Resize || type == QEvent::Move) {
            setGeometry(over_->geometry());
            stage_->setGeometry(over_->geometry());
            scheduleLayOut();
        } else if (type == QEvent::Show || type == QEvent::Hide) {
            // The page going away ends a running tour, unseen.
            if (type == QEvent::Hide && !event->spontaneous()) {
                pageGoing_ = true;
                stopTour();
                pageGoing_ = false;
            }
            // The stage arrives with the page: the reading step looks for its chip then.
            if (type == QEvent::Show && tour_.step() == TourStep::read)
                QMetaObject::invokeMethod(this, &TourOverlay::watchChips, Qt::QueuedConnection);
            QMetaObject::invokeMethod(this, &TourOverlay::reconsider, Qt::QueuedConnection);
        }
    } else if (watched_ && watched == watched_->viewport()) {
        if (type == QEvent::Resize)
            QMetaObject::invokeMethod(this, &TourOverlay::refreshChip, Qt::QueuedConnection);
    } else if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide) {
        scheduleLayOut();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ostrel
