/*
 * Lays out a centred capsule of prompt menu, topic field, export menu and hero button under a hint
 * chip, and keeps it in step with the model. Signals lead to refresh, which sets the hero's face,
 * then the landing points, the hint and the compact form. The outcome of a copy or save returns
 * through copied or downloaded, which hand it to the stage; a landed save opens the confirmation
 * popup. Dismissing the popup clears the model's last download, and clearing that closes the
 * popup. The stage may be null.
 */
#include "app/page/ActionBar.h"

#include "app/page/ActionBarHero.h"
#include "app/page/ActionBarMenuButton.h"
#include "app/page/ActionBarRules.h"
#include "app/page/DownloadConfirmation.h"
#include "app/page/DownloadConfirmationText.h"
#include "app/page/ExportMenu.h"
#include "app/page/PageShortcuts.h"
#include "app/page/PromptMenu.h"
#include "app/page/TopicField.h"
#include "app/paper/DistillAnchor.h"
#include "app/paper/DistillStage.h"
#include "app/page/SymbolMark.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"
#include "app/style/GlassCluster.h"
#include "app/style/MaterialChip.h"
#include "app/style/Motion.h"
#include "app/style/ToneLabel.h"
#include "app/tourcore/TourAnchors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int symbolSide = 13;

// Tells the bar when a popup it shows goes away, however it went.
class HideWatcher final : public QObject {
public:
    // As a child of the widget it watches, the watcher is deleted with it.
    HideWatcher(QWidget* watched, std::function<void()> hidden) : QObject(watched), hidden_(std::move(hidden))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && hidden_)
            hidden_();
        // The event is only observed; it still reaches the widget.
        return false;
    }

private:
    std::function<void()> hidden_;
};

}  // namespace

// Members are initialised in the order the class declares them, so hooks_ must be declared before
// promptMenu_, which reads it. Widgets made without a parent get one from the layouts below.
ActionBar::ActionBar(AppModel& model, Scheduler& scheduler, DistillStage* stage, Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), stage_(stage), hooks_(std::move(hooks)), cluster_(new GlassCluster(this)),
      hintChip_(new MaterialChip), hintSymbol_(new SymbolMark({}, symbolSide, Color::success())),
      hintText_(new ToneLabel({}, Color::success())),
      promptMenu_(new PromptMenu(model, scheduler,
                                 PromptMenu::Hooks{hooks_.openSettings, hooks_.announce, hooks_.tourShowsStep})),
      topic_(new TopicField(model)), exportMenu_(new ExportMenu(model)), hero_(new ActionBarHero)
{
    setObjectName(QStringLiteral("actionBar"));
    setAccessibleName(QStringLiteral("Actions"));
    // The capsule can move or resize while the bar's own size stays the same, so its events are
    // watched too.
    cluster_->installEventFilter(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the capsule centred.
    outer->addStretch(1);
    outer->addWidget(cluster_);
    outer->addStretch(1);

    auto* stack = new QVBoxLayout(cluster_);
    stack->setContentsMargins(6, 6, 6, 6);
    stack->setSpacing(8);

    auto* hintLine = new QHBoxLayout(hintChip_);
    hintLine->setContentsMargins(12, 6, 12, 6);
    hintLine->setSpacing(5);
    hintLine->addWidget(hintSymbol_);
    hintLine->addWidget(hintText_);
    hintChip_->setObjectName(QStringLiteral("hint"));
    hintText_->setObjectName(QStringLiteral("hintText"));
    hintText_->setFont(ostrel::font(FontRole::pageLineSmall));
    hintChip_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hintChip_->setPresent(false, std::nullopt);
    hintChip_->hide();
    stack->addWidget(hintChip_, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    // The capsules' shadow room already keeps them apart.
    row->setSpacing(0);
    row->addWidget(promptMenu_, 0, Qt::AlignVCenter);
    row->addWidget(topic_, 0, Qt::AlignVCenter);
    row->addWidget(exportMenu_, 0, Qt::AlignVCenter);
    row->addWidget(hero_, 0, Qt::AlignVCenter);
    stack->addLayout(row);

    hero_->setObjectName(QStringLiteral("hero"));
    hero_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tourTarget(hero_, TourTarget::copy);
    ostrelTip(hero_, QStringLiteral("QuickCopyTip"), QStringLiteral("top"));
    connect(hero_, &QAbstractButton::clicked, this, &ActionBar::performHero);

    connect(&model_, &AppModel::meterChanged, this, &ActionBar::refresh);
    connect(&model_, &AppModel::selectedPromptChanged, this, &ActionBar::refresh);
    connect(&model_, &AppModel::targetChanged, this, &ActionBar::refresh);
    connect(&model_, &AppModel::exportBlockerChanged, this, &ActionBar::refreshHint);
    connect(&model_, &AppModel::selectedPromptChanged, this, &ActionBar::refreshTopic);
    connect(&model_, &AppModel::didCopyChanged, this, &ActionBar::copied);
    connect(&model_, &AppModel::lastDownloadChanged, this, &ActionBar::downloaded);
    if (stage_ != nullptr) {
        connect(stage_, &DistillStage::copyAcknowledgedChanged, this, &ActionBar::refresh);
        connect(stage_, &DistillStage::exportAcknowledgedChanged, this, &ActionBar::refresh);
        connect(stage_, &DistillStage::landingsChanged, this, &ActionBar::landed);
        if (QWidget* column = stage_->column()) {
            // The centres are kept, so that they can be reported again when the hero turns from
            // copy to save without anything moving.
            DistillAnchor::attach(hero_, column, [this](QPointF centre) {
                heroCentre_ = centre;
                reportHero();
            });
            DistillAnchor::attach(exportMenu_->button(), column, [this](QPointF centre) {
                exportCentre_ = centre;
                reportExportMenu();
            });
        }
    }
    // Signals tell of changes only, so the starting state is read once here.
    refreshTopic();
    refresh();
}

ActionBar::~ActionBar()
{
    // A bar that goes takes its confirmation with it, which dismisses it like any other way.
    DownloadConfirmation* panel = confirmation_;
    // Cleared before the delete, so that a hide during it does not match in the watcher, and a
    // signal from the model below finds nothing to close.
    confirmation_ = nullptr;
    if (panel != nullptr) {
        delete panel;
        model_.setLastDownload(std::nullopt);
    }
}

QLabel* ActionBar::hintLabel() const
{
    return hintText_;
}

bool ActionBar::heroIsSave() const
{
    return ActionBarRules::heroIsSave(model_);
}

bool ActionBar::copyAcknowledged() const
{
    return stage_ != nullptr && stage_->copyAcknowledged();
}

bool ActionBar::exportAcknowledged() const
{
    return stage_ != nullptr && stage_->exportAcknowledged();
}

void ActionBar::performHero()
{
    // The act is chosen at the click, by the same rule that gives the hero its face.
    model_.perform(heroIsSave() ? PendingExport::download() : PendingExport::copy(), false);
}

void ActionBar::refresh()
{
    const bool save = heroIsSave();
    // The hero acknowledges the act it currently offers, while the export menu below follows the
    // export alone.
    const bool acknowledged = save ? exportAcknowledged() : copyAcknowledged();
    const ActionBarRules::Hero face = ActionBarRules::hero(
        save, acknowledged, model_.target().name, PageShortcuts::text(PageShortcuts::copyOrSave()).toStdString());
    hero_->setFace(QString::fromStdString(face.title), QString::fromStdString(face.symbol),
                   face.tint == ActionBarRules::Hero::Tint::success ? Color::success() : Color::brandAccent());
    const QString help = QString::fromStdString(face.help);
    hero_->setToolTip(help);
    hero_->setAccessibleDescription(help);
    exportMenu_->setAcknowledged(exportAcknowledged());
    // A switch between copy and save changes what the hero's centre stands for, so both points are
    // reported again.
    reportHero();
    reportExportMenu();
    refreshHint();
    chooseForm();
}

void ActionBar::refreshHint()
{
    const bool acknowledged = copyAcknowledged();
    const std::string id = ActionBarRules::hintID(acknowledged, model_.exportBlocker());
    // The same hint is not set again, so frequent meter changes do not restart its animation.
    if (id == hintID_)
        return;
    hintID_ = id;
    const auto hint = ActionBarRules::hint(acknowledged, model_.exportBlocker(), model_.target().name);
    const std::optional<Animation> animation =
        ActionBarRules::pointerOnly(Motion::settle(), model_.didCopy(), model_.copiedByKeyboard(),
                                    Motion::keyEventInDispatch(), Motion::reduceMotion());
    // With no hint the chip keeps its last words and colour while it leaves.
    if (hint) {
        // Resolved as they are drawn: the window's scheme may change while the hint shows.
        const DynamicColor& tone =
            hint->tone == ActionBarRules::Hint::Tone::success ? ControlColors::successInk() : ControlColors::overInk();
        hintText_->setText(QString::fromStdString(hint->text));
        hintText_->setColor(tone);
        hintSymbol_->setSymbol(QString::fromStdString(hint->symbol));
        hintSymbol_->setColor(tone);
    }
    hintChip_->setPresent(hint.has_value(), Motion::instant() ? std::nullopt : animation);
    if (hint)
        hintChip_->show();
}

void ActionBar::refreshTopic()
{
    const bool shown = model_.selectedPrompt().has_value() && model_.selectedPrompt()->fillIn;
    topic_->setPresent(shown, Motion::instant() ? std::nullopt : Motion::forChange(Motion::settle()));
    // A hidden widget takes no room in a Qt layout.
    if (!shown)
        topic_->hide();
    chooseForm();
}

void ActionBar::chooseForm()
{
    // The full row when it fits the width the page gives, else menus as icons alone.
    const QMargins room = cluster_->contentsMargins();
    // The full widths are asked for even in the compact form, so the choice does not depend on the
    // form now shown. Menus of 150 and 140, a hero of 120, the fixed 12 and margins of 6 a side
    // need 434: a bar of 434 stays full, one of 430 turns compact.
    int full = promptMenu_->fullWidth() + exportMenu_->fullWidth() + hero_->sizeHint().width() + 12 + room.left() +
               room.right();
    if (topic_->present())
        full += topic_->sizeHint().width();
    // A width of 0 means there is no room to judge by yet, and the form stays full.
    const bool compact = width() > 0 && full > width();
    if (compact == compact_)
        return;
    compact_ = compact;
    promptMenu_->setIconOnly(compact);
    exportMenu_->setIconOnly(compact);
}

void ActionBar::reportHero()
{
    if (stage_ == nullptr || !heroCentre_)
        return;
    // The one hero centre serves as the export point or the copy point, by what the hero does now.
    if (heroIsSave())
        stage_->setExportPoint(*heroCentre_);
    else
        stage_->setCopyPoint(*heroCentre_);
}

void ActionBar::reportExportMenu()
{
    // While the hero saves, it is the export landing point and the menu reports nothing.
    if (stage_ == nullptr || !exportCentre_ || heroIsSave())
        return;
    stage_->setExportPoint(*exportCentre_);
}

void ActionBar::copied()
{
    // The flag going back to false starts nothing.
    if (!model_.didCopy() || stage_ == nullptr)
        return;
    // While the quick copy panel is visible, the bar leaves the copy without its own animation.
    if (hooks_.quickCopyPanelVisible && hooks_.quickCopyPanelVisible())
        return;
    stage_->distill(DistillStage::Target::copy, Motion::reduceMotion(), model_.copiedByKeyboard());
}

void ActionBar::downloaded()
{
    if (!model_.lastDownload()) {
        closeConfirmation();
        return;
    }
    // Without a stage there is no landing to wait for, so the confirmation comes at once;
    // otherwise landed() shows it.
    if (stage_ == nullptr) {
        showConfirmation();
        return;
    }
    stage_->distill(DistillStage::Target::exportFile, Motion::reduceMotion(), Motion::keyEventInDispatch());
}

void ActionBar::landed()
{
    // Copies land too, and the download may have been cleared on the way, so both are checked.
    if (stage_ != nullptr && stage_->lastLanded() == DistillStage::Target::exportFile && model_.lastDownload())
        showConfirmation();
}

void ActionBar::showConfirmation()
{
    const std::optional<AppModel::DownloadResult>& result = model_.lastDownload();
    if (!result || !isVisible())
        return;
    // An earlier panel is replaced, and closing it this way leaves the new download in the model.
    closeConfirmation();
    // Read before the popup takes the keyboard. The window itself is not kept as a place to return
    // to.
    QWidget* had = window()->focusWidget();
    confirmationOpener_ = had != window() ? had : nullptr;
    // Copied, because the hooks run later, when the model's result may already be cleared.
    const std::filesystem::path url = result->url;
    auto* panel = new DownloadConfirmation(
        *result,
        DownloadConfirmation::Hooks{
            .preview = [this, url] { if (hooks_.preview) hooks_.preview(url); },
            .reveal = [this, url] { if (hooks_.reveal) hooks_.reveal(url); },
            .done =
                [this] {
                    // Taken before the clearing, which closes this very panel through
                    // downloaded(). The keyboard is handed back last, once the popup is hidden.
                    const QPointer<QWidget> opener = confirmationOpener_;
                    model_.setLastDownload(std::nullopt);
                    returnKeyboard(opener);
                },
        },
        this);
    // As a popup the panel is a window of its own although the bar owns it, so it is placed in
    // global coordinates.
    panel->setWindowFlags(Qt::Popup);
    // What a screen reader calls the panel as it comes up: its heading and the file's name,
    // the save it confirms (the reader speaks the panel and would cut off an announcement).
    panel->setWindowTitle(QString::fromLatin1(DownloadConfirmationText::saved) + QLatin1Char(' ') +
                          QString::fromStdString(url.filename().string()));
    confirmation_ = panel;
    // Any dismissal clears the last download, so the next save confirms afresh.
    new HideWatcher(panel, [this, panel] {
        // closeConfirmation clears the pointer before it hides the panel, so its hides stop here.
        // Only a hide from elsewhere, such as a click outside the popup, goes on to clear the
        // model.
        if (confirmation_ != panel)
            return;
        confirmation_ = nullptr;
        // The panel is still handling its hide event, so it must not be deleted on the spot.
        panel->deleteLater();
        model_.setLastDownload(std::nullopt);
    });
    // The placement below needs the final width and height.
    panel->adjustSize();
    const QRect bar = cluster_->geometry();
    const QPoint top = mapToGlobal(QPoint(bar.center().x(), bar.top()));
    // Centred above the capsule with a gap of 6: for a top centre at 600, 700 and a panel of 300
    // by 120, this gives 450, 574.
    QPoint place(top.x() - panel->width() / 2, top.y() - panel->height() - 6);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the panel is
        // wider than the screen, which std::clamp does not allow.
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - panel->width())));
        place.setY(std::max(place.y(), area.top()));
    }
    panel->move(place);
    panel->show();
    panel->setFocus(Qt::PopupFocusReason);
}

void ActionBar::closeConfirmation()
{
    if (confirmation_ == nullptr)
        return;
    DownloadConfirmation* panel = confirmation_;
    // The order matters: with the pointer already null, the watcher ignores the hide. The delete
    // is deferred because this can run inside the panel's own done hook.
    confirmation_ = nullptr;
    panel->hide();
    panel->deleteLater();
}

void ActionBar::returnKeyboard(QWidget* opener)
{
    QWidget* landing = heroIsSave() ? static_cast<QWidget*>(hero_) : exportMenu_->button();
    // The opener may have been deleted, hidden or disabled since; then the keyboard goes to the
    // control that offers the save.
    QWidget* to = opener != nullptr && opener->window() == window() && opener->isVisible() && opener->isEnabled()
                      ? opener
                      : landing;
    if (!to->isVisible() || !to->isEnabled())
        return;
    // The panel was this window's: closing it from the keyboard leaves the keyboard here,
    // also where nothing handed the window the keyboard back after a file dialog.
    if (!to->isActiveWindow())
        to->activateWindow();
    to->setFocus(Qt::PopupFocusReason);
}

void ActionBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The form comes first, since it can change the capsule's size. A later move by the layout
    // reaches the mask through the event filter.
    chooseForm();
    followCapsule();
}

bool ActionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cluster_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                event->type() == QEvent::Show || event->type() == QEvent::Hide))
        followCapsule();
    return QWidget::eventFilter(watched, event);
}

void ActionBar::followCapsule()
{
    // The bar lies over the transcript as wide as the card, so that it can centre its capsule
    // and choose its form by the room it has; only the capsule takes the pointer, and a click,
    // a drag or a right click beside it reaches the text beneath.
    const QRect capsule = cluster_->isVisibleTo(this) ? cluster_->geometry() : QRect();
    // Qt takes an empty region as no mask at all, which would let the whole bar catch the pointer,
    // so a hidden capsule leaves a single corner pixel.
    setMask(capsule.isEmpty() ? QRegion(0, 0, 1, 1) : QRegion(capsule));
}

void ActionBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Widths may have changed while the bar was hidden, so the form is chosen anew.
    chooseForm();
}

}  // namespace ostrel
