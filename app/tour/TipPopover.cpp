#include "app/tour/TipPopover.h"

#include "app/tourcore/ClockTween.h"
#include "app/tourcore/TourAnchors.h"
#include "app/tourcore/TourTarget.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Motion.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace ostrel {

namespace {

constexpr int arrowHeight = 8;
constexpr int arrowHalfWidth = 9;
constexpr int radius = 10;
constexpr int cardWidth = 300;

class TipSymbol : public QWidget {
public:
    explicit TipSymbol(QString symbol) : symbol_(std::move(symbol)) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), symbol_, Color::brandAccent().resolved(this));
    }

private:
    QString symbol_;
};

// The card is a group named by its tip's title, telling its message, which screen readers
// say as the keyboard enters it.
QAccessibleInterface* tipFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ostrel::TipPopover"))
        if (auto* widget = qobject_cast<QWidget*>(object))
            return new QAccessibleWidget(widget, QAccessible::Grouping);
    return nullptr;
}

}  // namespace

TipPopover::TipPopover(const QString& tip, QWidget* anchor, const QString& edge, QWidget* window, QWidget* clearOf)
    : QWidget(window), tip_(tip), anchor_(anchor), clearOf_(clearOf), edge_(edge), close_(new QToolButton(this))
{
    installAccessibleFactory(tipFactory);
    setObjectName(QStringLiteral("tip.") + tip);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const OstrelTips::Content shown = OstrelTips::content(tip);
    setAccessibleName(shown.title);
    // A reader hears the keyboard's way before the pointer's.
    setAccessibleDescription(shown.keys.isEmpty() || shown.message.isEmpty() ? shown.keys + shown.message
                                                                             : shown.keys + QLatin1Char(' ') + shown.message);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12 + arrowHeight, 8, 12);
    row->setSpacing(10);
    row->addWidget(new TipSymbol(shown.symbol), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(shown.title);
    title->setObjectName(QStringLiteral("tipTitle"));
    title->setFont(ostrel::font(FontRole::calloutSemibold));
    title->setWordWrap(true);
    texts->addWidget(title);
    if (!shown.message.isEmpty()) {
        auto* message = new ToneLabel(shown.message, Color::textSecondary());
        message->setObjectName(QStringLiteral("tipMessage"));
        message->setFont(ostrel::font(FontRole::callout));
        message->setWordWrap(true);
        texts->addWidget(message);
    }
    row->addLayout(texts, 1);
    close_->setObjectName(QStringLiteral("tipClose"));
    close_->setText(QStringLiteral("\u2715"));
    close_->setAutoRaise(true);
    // Reached with Tab, not taken by a click: a click elsewhere leaves the keyboard where it is.
    close_->setFocusPolicy(Qt::TabFocus);
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setAccessibleDescription(spoken());
    close_->setToolTip(QStringLiteral("Close"));
    close_->installEventFilter(this);
    row->addWidget(close_, 0, Qt::AlignTop);
    connect(close_, &QToolButton::clicked, this, [this] {
        if (close_->hasFocus())
            closeFromKeyboard();
        else
            emit closed();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == close_ && old != nullptr && old != close_)
            cameFrom_ = old;
    });

    setFixedWidth(cardWidth);
    if (anchor_ != nullptr)
        anchor_->installEventFilter(this);
    if (clearOf_ != nullptr)
        clearOf_->installEventFilter(this);
    window->installEventFilter(this);
    place();
    followAnchorInTabOrder();
}

TipPopover::~TipPopover()
{
    // Its children go before the object does, and the keyboard may move as they go: the
    // application's focus changes must not reach a card half taken apart.
    disconnect(qApp, nullptr, this, nullptr);
}

void TipPopover::followAnchorInTabOrder()
{
    if (anchor_ == nullptr || parentWidget() == nullptr)
        return;
    // The view's last control in Tab order (its controls need not follow one another in the
    // chain), or the view itself when it has none.
    QWidget* window = parentWidget()->window();
    QWidget* last = anchor_;
    for (QWidget* each = window->nextInFocusChain(); each != nullptr && each != window; each = each->nextInFocusChain())
        if (anchor_->isAncestorOf(each) && (each->focusPolicy() & Qt::TabFocus) != 0)
            last = each;
    if (last->window() == close_->window())
        QWidget::setTabOrder(last, close_);
}

void TipPopover::closeFromKeyboard()
{
    QWidget* back = cameFrom_;
    if (back == nullptr || !back->isVisible() || !back->isEnabled() || back->focusPolicy() == Qt::NoFocus)
        back = anchor_ != nullptr && anchor_->focusPolicy() != Qt::NoFocus ? anchor_.data() : nullptr;
    if (back != nullptr)
        back->setFocus(Qt::OtherFocusReason);
    else
        close_->clearFocus();
    emit closed();
}

void TipPopover::appear(Scheduler& scheduler)
{
    if (fade_ == nullptr) {
        fade_ = new ClockTween(scheduler, 1, this);
        connect(fade_, &ClockTween::changed, this, [this] {
            if (!fade_->running()) {
                setGraphicsEffect(nullptr);  // drawn directly once it has arrived
                return;
            }
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
            if (effect == nullptr) {
                effect = new QGraphicsOpacityEffect(this);
                setGraphicsEffect(effect);
            }
            effect->setOpacity(std::clamp(fade_->value(), 0.0, 1.0));
        });
    }
    fade_->start(Motion::forChange(Motion::fade()));
    show();
}

double TipPopover::opacity() const
{
    return fade_ != nullptr ? std::clamp(fade_->value(), 0.0, 1.0) : 1.0;
}

QString TipPopover::spoken() const
{
    return accessibleDescription().isEmpty() ? accessibleName()
                                             : accessibleName() + QLatin1Char(' ') + accessibleDescription();
}

void TipPopover::place()
{
    if (anchor_ == nullptr || parentWidget() == nullptr)
        return;
    QWidget* window = parentWidget();
    const QRect anchored(anchor_->mapTo(window, QPoint(0, 0)), anchor_->size());
    const bool clearing = clearOf_ != nullptr && clearOf_->isVisible();
    const QRect clear = clearing ? QRect(clearOf_->mapTo(window, QPoint(0, 0)), clearOf_->size()) : anchored;
    // Above or below, the card stands beyond the view it must keep clear of; across, it stays
    // centred on its own view, at which the arrow points.
    const QRect target = clearing ? QRect(anchored.left(), clear.top(), anchored.width(), clear.height()) : anchored;
    // The card's words take the same height whichever side its arrow is on; an arrow on top
    // or at the bottom adds its own height.
    const int wrapped = heightForWidth(width());
    const int measured = wrapped > 0 ? wrapped : sizeHint().height();
    const int words = measured - (arrow_ == Arrow::trailing ? 0 : arrowHeight);
    const int height = words + arrowHeight;
    // The arrow sits on the named edge of the view: "bottom" puts the card below it, "top"
    // above it, so the card never covers the view it explains. Room decides when the
    // preferred side has none.
    const bool below = edge_ != QLatin1String("top");
    const bool fitsBelow = target.bottom() + height <= window->height();
    const bool fitsAbove = target.top() - height >= 0;
    const bool onTop = below ? (fitsBelow || !fitsAbove) : !(fitsAbove || !fitsBelow);
    Arrow arrow = onTop ? Arrow::top : Arrow::bottom;
    int cardHeight = height;
    int x = std::clamp(target.center().x() - cardWidth / 2, 8, std::max(8, window->width() - cardWidth - 8));
    int y = onTop ? target.bottom() + 2 : target.top() - height - 2;
    // Above or below a view kept clear, the card may still land on the page's action bar (a
    // short window, the header filling the page): it goes beside the view instead, where
    // there is room before it, its arrow at the view's side.
    if (clearing) {
        const std::map<TourTarget, QWidget*> areas = TourAnchors::targets(window->window());
        const auto bar = areas.find(TourTarget::actionBar);
        if (bar != areas.end() && bar->second->isVisible()) {
            const QRect barAt(bar->second->mapTo(window, QPoint(0, 0)), bar->second->size());
            const int besideWidth = cardWidth + arrowHeight;
            if (QRect(x, y, cardWidth, height).intersects(barAt) && clear.left() - 2 - besideWidth >= 8) {
                arrow = Arrow::trailing;
                cardHeight = words;
                x = clear.left() - 2 - besideWidth;
                y = std::clamp(anchored.center().y() - cardHeight / 2, 8,
                               std::max(8, window->height() - cardHeight - 8));
            }
        }
    }
    // Changed only when the side changes: a new size asks the window to lay out, which places
    // the card again.
    if (arrow != arrow_ || width() != cardWidth + (arrow == Arrow::trailing ? arrowHeight : 0)) {
        arrow_ = arrow;
        if (auto* row = qobject_cast<QHBoxLayout*>(layout()))
            row->setContentsMargins(14, 12 + (arrow == Arrow::top ? arrowHeight : 0),
                                    8 + (arrow == Arrow::trailing ? arrowHeight : 0),
                                    12 + (arrow == Arrow::bottom ? arrowHeight : 0));
        setFixedWidth(cardWidth + (arrow == Arrow::trailing ? arrowHeight : 0));
    }
    resize(width(), cardHeight);
    move(x, y);
    raise();
    update();
}

bool TipPopover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == close_) {
        // Escape on the close button is the tip's, not a shortcut of the window's.
        const bool escape = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
        if (escape && event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (escape) {
            closeFromKeyboard();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest: place(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TipPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, arrow_ == Arrow::top ? arrowHeight + 0.5 : 0.5,
                                                arrow_ == Arrow::trailing ? -arrowHeight - 0.5 : -0.5,
                                                arrow_ == Arrow::bottom ? -arrowHeight - 0.5 : -0.5);
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    QPainterPath arrow;
    if (arrow_ == Arrow::trailing) {
        double arrowY = height() / 2.0;
        if (anchor_ != nullptr && parentWidget() != nullptr)
            arrowY = std::clamp(double(anchor_->mapTo(parentWidget(), anchor_->rect().center()).y() - y()),
                                radius + arrowHalfWidth + 1.0, height() - radius - arrowHalfWidth - 1.0);
        arrow.moveTo(card.right() - 1, arrowY - arrowHalfWidth);
        arrow.lineTo(width() - 0.5, arrowY);
        arrow.lineTo(card.right() - 1, arrowY + arrowHalfWidth);
    } else {
        double arrowX = width() / 2.0;
        if (anchor_ != nullptr && parentWidget() != nullptr)
            arrowX = std::clamp(double(anchor_->mapTo(parentWidget(), anchor_->rect().center()).x() - x()),
                                radius + arrowHalfWidth + 1.0, width() - radius - arrowHalfWidth - 1.0);
        if (arrow_ == Arrow::top) {
            arrow.moveTo(arrowX - arrowHalfWidth, card.top() + 1);
            arrow.lineTo(arrowX, 0.5);
            arrow.lineTo(arrowX + arrowHalfWidth, card.top() + 1);
        } else {
            arrow.moveTo(arrowX - arrowHalfWidth, card.bottom() - 1);
            arrow.lineTo(arrowX, height() - 0.5);
            arrow.lineTo(arrowX + arrowHalfWidth, card.bottom() - 1);
        }
    }
    arrow.closeSubpath();
    path = path.united(arrow);
    painter.fillPath(path, Color::panelBackground().resolved(this));
    painter.setPen(QPen(Color::panelBorder().resolved(this), 1));
    painter.drawPath(path);
}

}  // namespace ostrel
