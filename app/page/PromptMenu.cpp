#include "app/page/PromptMenu.h"

#include "app/page/ActionBarMenuButton.h"
#include "app/page/PromptMenuSaveBeat.h"
#include "app/page/PromptMenuText.h"
#include "app/prompts/PromptComposer.h"
#include "app/prompts/PromptMenuItems.h"
#include "app/style/Color.h"
#include "app/style/PopupMenu.h"
#include "app/style/PopupScheme.h"

#include "app/model/AppModel.h"
#include "app/tourcore/TourAnchors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace ostrel {

namespace {

// The composer's popover: a rounded card in the panel's colours, as the composer is pictured,
// that closes on a click outside it. A window of its own holds no shadow or see-through
// corner on every desktop, so its rounded shape is its mask.
class ComposerPopup final : public QFrame {
public:
    static constexpr qreal radius = 14;
    static constexpr qreal edge = 1;

    ComposerPopup(AppModel& model, QWidget* parent) : QFrame(parent, Qt::Popup)
    {
        setObjectName(QStringLiteral("composerPopup"));
        // What a screen reader calls the popover as it comes up.
        setWindowTitle(QStringLiteral("Write a Prompt"));
        setAttribute(Qt::WA_TranslucentBackground, false);
        PopupScheme::followOpener(*this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        composer = new PromptComposer(model, this);
        layout->addWidget(composer);
    }

    std::function<void()> closed;
    PromptComposer* composer = nullptr;

protected:
    QPainterPath shape() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        return path;
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Color::panelBackground().resolved(this));
        const qreal half = edge / 2;
        painter.setPen(QPen(Color::panelBorder().resolved(this), edge));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius - half, radius - half);
    }
    void hideEvent(QHideEvent* event) override
    {
        QFrame::hideEvent(event);
        if (closed)
            closed();
    }
};

// The room the composer keeps from the edges of the page it opens over.
constexpr int pageInset = 8;

// The page the bar stands on: the transcript's column, else the bar's window.
QRect pageArea(const QWidget* from)
{
    const QWidget* page = from->window();
    for (const QWidget* up = from; up != nullptr && !up->isWindow(); up = up->parentWidget())
        if (up->objectName() == QStringLiteral("detail")) {
            page = up;
            break;
        }
    return {page->mapToGlobal(QPoint(0, 0)), page->size()};
}

}  // namespace

PromptMenu::PromptMenu(AppModel& model, Scheduler& scheduler, Hooks hooks, QWidget* parent)
    : QWidget(parent), model_(model), hooks_(std::move(hooks)), menu_(new QMenu(this)),
      button_(new ActionBarMenuButton(menu_, this)), beat_(new PromptMenuSaveBeat(scheduler, hooks_.announce, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    button_->setObjectName(QStringLiteral("promptMenu"));
    menu_->setObjectName(QStringLiteral("promptMenuItems"));
    tourTarget(button_, TourTarget::prompts);
    PopupMenu::followWindow(*menu_);

    PromptMenuItems::attach(*menu_, model_,
                            PromptMenuItems::Hooks{
                                .pick = [this](const std::optional<Prompt>& prompt) { model_.setPrompt(prompt); },
                                .compose = [](std::function<void()> action) { action(); },
                                .manage =
                                    [this] {
                                        model_.selectSettingsTab(SettingsTab::prompts);
                                        if (hooks_.openSettings)
                                            hooks_.openSettings();
                                    },
                                .tourShowsStep = hooks_.tourShowsStep,
                            });

    connect(&model_, &AppModel::selectedPromptChanged, this, &PromptMenu::refresh);
    connect(&model_, &AppModel::selectedIsGroupChanged, this, &PromptMenu::refresh);
    connect(beat_, &PromptMenuSaveBeat::savedChanged, this, &PromptMenu::refresh);
    connect(&model_, &AppModel::promptSaveBeatChanged, beat_, &PromptMenuSaveBeat::show);
    connect(&model_, &AppModel::composerShownChanged, this, &PromptMenu::followComposer);
    refresh();
}

PromptMenu::~PromptMenu()
{
    // The composer stays open in the model: the next bar shows it again.
    QFrame* popup = popup_;
    popup_ = nullptr;
    delete popup;
}

void PromptMenu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A composer asked for while no bar was on screen opens once one is.
    QMetaObject::invokeMethod(this, &PromptMenu::followComposer, Qt::QueuedConnection);
}

void PromptMenu::setIconOnly(bool iconOnly)
{
    button_->setIconOnly(iconOnly);
}

int PromptMenu::fullWidth() const
{
    return button_->fullWidth();
}

void PromptMenu::refresh()
{
    const auto label = PromptMenuText::label(model_.selectedPrompt(), model_.selectedIsGroup(), beat_->saved());
    button_->setLabel(QString::fromStdString(label.title), QString::fromStdString(label.symbol),
                      label.limited ? PromptMenuText::labelWidth : 0);
    const QString help = QString::fromStdString(PromptMenuText::help(model_.selectedPrompt()));
    button_->setToolTip(help);
    button_->setAccessibleDescription(help);
}

void PromptMenu::followComposer()
{
    if (!model_.composerShown()) {
        if (popup_ != nullptr) {
            QFrame* popup = popup_;
            popup_ = nullptr;
            popup->hide();
            popup->deleteLater();
        }
        return;
    }
    if (popup_ != nullptr || !isVisible())
        return;
    auto* popup = new ComposerPopup(model_, this);
    popup_ = popup;
    // Any dismissal of the popover closes the composer; its own buttons close it first.
    popup->closed = [this, popup] {
        if (popup_ == popup) {
            popup_ = nullptr;
            popup->deleteLater();
            model_.setComposerShown(false);
        }
    };
    popup->adjustSize();
    const QRectF capsule = button_->capsuleRect();
    const QPoint top = button_->mapToGlobal(QPoint(static_cast<int>(capsule.center().x()), static_cast<int>(capsule.top())));
    QPoint place(top.x() - popup->width() / 2, top.y() - popup->height() - 6);
    // Over the page the bar stands on and on the screen, never over the sidebar beside it.
    QRect area = pageArea(this).adjusted(pageInset, pageInset, -pageInset, -pageInset);
    if (const QScreen* screen = this->screen())
        area = area.intersected(screen->availableGeometry());
    place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - popup->width())));
    if (place.y() < area.top())
        place.setY(button_->mapToGlobal(capsule.bottomLeft().toPoint()).y() + 6);
    popup->move(place);
    popup->show();
    popup->composer->setFocus(Qt::PopupFocusReason);
}

}  // namespace ostrel
