#include "app/setup/OnboardingScaffold.h"

#include "app/setup/OnboardingDots.h"
#include "app/setup/SetupLabel.h"
#include "app/style/Color.h"
#include "app/style/EntranceEffect.h"
#include "app/style/KitAccessibility.h"
#include "app/style/KitScrollBar.h"
#include "app/style/Motion.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int side = 40;
constexpr int textWidth = 520;

// The page's gaps: above the illustration, under it, under the message, under the detail and
// under the actions bar; roomy, and drawn closer in a window too short for the roomy page.
struct PageGaps {
    int top;
    int hero;
    int message;
    int detail;
    int foot;
};
constexpr PageGaps roomyGaps{24, 24, 24, 24, 32};
constexpr PageGaps tightGaps{8, 12, 16, 8, 20};

constexpr int sum(const PageGaps& gaps)
{
    return gaps.top + gaps.hero + gaps.message + gaps.detail + gaps.foot;
}

// The room a page gains when its gaps are drawn closer.
constexpr int tightSaving = sum(roomyGaps) - sum(tightGaps);
constexpr int heroWidth = 560;

void clear(QBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        delete item;
    }
}

// The foot of a page that scrolls: a band of the page's colour over the shown page's last
// points, fading in above a solid part, so that what scrolls under it is covered rather than
// cut through a line just above the actions bar. Gone once the page is scrolled to its end.
class ScrollEdge final : public QWidget {
public:
    static constexpr int solid = 12;
    static constexpr int fade = 16;

    // Follows the area's viewport and scroll bar alone, which outlive the area's own part of
    // its teardown.
    explicit ScrollEdge(QScrollArea& scroll)
        : QWidget(&scroll), viewport_(scroll.viewport()), bar_(scroll.verticalScrollBar())
    {
        setObjectName(QStringLiteral("scrollEdge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(bar_, &QScrollBar::valueChanged, this, &ScrollEdge::follow);
        connect(bar_, &QScrollBar::rangeChanged, this, &ScrollEdge::follow);
        viewport_->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == viewport_ && event->type() == QEvent::Resize)
            follow();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor paper = Color::windowBackground().resolved(this);
        QColor clear = paper;
        clear.setAlpha(0);
        QLinearGradient ink(0, 0, 0, fade);
        ink.setColorAt(0, clear);
        ink.setColorAt(1, paper);
        painter.fillRect(QRect(0, 0, width(), fade), ink);
        painter.fillRect(QRect(0, fade, width(), height() - fade), paper);
    }

private:
    void follow()
    {
        const QRect shown = viewport_->geometry();
        const int height = solid + fade;
        // Beside the scroll bar, which stays in sight.
        setGeometry(shown.left(), shown.bottom() + 1 - height, shown.width() - (bar_->isVisible() ? bar_->width() : 0),
                    height);
        setVisible(bar_->value() < bar_->maximum());
        raise();
    }

    QWidget* viewport_;
    QScrollBar* bar_;
};

}  // namespace

// The buttons' row with the dots laid over its middle.
class OnboardingScaffold::ActionsBar : public QWidget {
public:
    explicit ActionsBar(OnboardingDots* dots)
        : row_(new QHBoxLayout(this)), dots_(dots)
    {
        row_->setContentsMargins(0, 0, 0, 0);
        row_->setSpacing(8);
        dots_->setParent(this);
        setMinimumHeight(32);
    }

    void fill(const QList<QWidget*>& leading, const QList<QWidget*>& trailing)
    {
        clear(row_);
        for (QWidget* widget : leading)
            row_->addWidget(widget);
        row_->addStretch(1);
        row_->addSpacing(16);
        for (QWidget* widget : trailing)
            row_->addWidget(widget);
        dots_->raise();
        placeDots();
    }

    // The dots' width follows their count.
    void placeDots()
    {
        const QSize size = dots_->sizeHint();
        dots_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeDots(); }

private:

    QHBoxLayout* row_;
    OnboardingDots* dots_;
};

OnboardingScaffold::OnboardingScaffold(QWidget* parent)
    : QWidget(parent), heroRoom_(new QWidget), title_(new SetupLabel({}, 30, QFont::DemiBold, Color::textPrimary())),
      message_(new SetupLabel({}, 15, QFont::Normal, Color::textSecondary())), detailRoom_(new QWidget),
      detailLayout_(new QVBoxLayout(detailRoom_)), dots_(new OnboardingDots)
{
    pictures_.resize(slidingParts().size());
    actions_ = new ActionsBar(dots_);
    // A window too short for the page scrolls what lies above the actions bar, which keeps
    // to the foot, so no control is ever laid over another.
    auto* outer = new QVBoxLayout(this);
    outer_ = outer;
    outer->setContentsMargins(0, 0, 0, roomyGaps.foot);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Focus reaches the controls inside, and the area scrolls to the one that takes it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    KitScrollBar::install(*scroll);
    new ScrollEdge(*scroll);
    auto* body = new QWidget;
    auto* page = new QVBoxLayout(body);
    page_ = page;
    page->setContentsMargins(side, 0, side, 0);
    page->setSpacing(0);
    topGap_ = new QSpacerItem(0, roomyGaps.top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    page->addSpacerItem(topGap_);
    page->addStretch(1);

    auto* heroLayout = new QHBoxLayout(heroRoom_);
    heroLayout->setContentsMargins(0, 0, 0, 0);
    heroRoom_->setMaximumWidth(heroWidth);
    page->addWidget(heroRoom_, 0, Qt::AlignHCenter);

    heroGap_ = new QSpacerItem(0, roomyGaps.hero, QSizePolicy::Minimum, QSizePolicy::Fixed);
    page->addSpacerItem(heroGap_);
    QFont titleFont = title_->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    title_->setFont(titleFont);
    title_->setCentered(true);
    markAsHeading(title_);
    page->addWidget(title_);
    page->addSpacing(12);
    message_->setCentered(true);
    page->addWidget(message_, 0, Qt::AlignHCenter);

    messageGap_ = new QSpacerItem(0, roomyGaps.message, QSizePolicy::Minimum, QSizePolicy::Fixed);
    page->addSpacerItem(messageGap_);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    detailRoom_->installEventFilter(this);
    page->addWidget(detailRoom_, 0, Qt::AlignHCenter);

    detailGap_ = new QSpacerItem(0, roomyGaps.detail, QSizePolicy::Minimum, QSizePolicy::Fixed);
    page->addSpacerItem(detailGap_);
    page->addStretch(1);
    scroll->setWidget(body);
    // The page's own background shows through.
    body->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    outer->addWidget(actions_, 0, Qt::AlignHCenter);

    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &OnboardingScaffold::pressDefault);
    }
}

QPointF OnboardingScaffold::slideOffset(double distance, bool forward, bool inserting, bool reduceMotion)
{
    if (reduceMotion)
        return {};
    const double sign = forward ? 1.0 : -1.0;
    return {(inserting ? sign : -sign) * distance, 0};
}

// The parts of a page that slide when it changes, each with its distance and wait.
std::vector<std::pair<QWidget*, OnboardingScaffold::Slide>> OnboardingScaffold::slidingParts() const
{
    return {{heroRoom_, {48, 0}}, {title_, {20, 0.05}}, {message_, {20, 0.05}}, {detailRoom_, {12, 0.09}}};
}

void OnboardingScaffold::slideOut(QWidget* host, bool forward)
{
    const bool reduced = Motion::reduceMotion();
    const std::optional<Animation> leaving = Motion::forChange(reduced ? Motion::reduced() : Motion::fade());
    const QPoint origin = mapTo(host, QPoint(0, 0));
    const auto parts = slidingParts();
    for (size_t index = 0; index < parts.size(); ++index) {
        const auto& [part, slide] = parts[index];
        const QPointF to = slideOffset(slide.distance, forward, false, reduced);
        if (const std::optional<Picture>& picture = pictures_[index]) {
            if (!picture->pixmap.isNull())
                EntranceEffect::playLeaving(picture->pixmap, picture->place.translated(origin), host, to, leaving);
        } else {
            EntranceEffect::playLeaving(part, host, to, leaving);
        }
    }
}

void OnboardingScaffold::watchParts()
{
    // Anything that changes how a part looks shows in an event to the part or inside it.
    for (const auto& [part, slide] : slidingParts()) {
        part->installEventFilter(this);
        for (QWidget* inside : part->findChildren<QWidget*>())
            inside->installEventFilter(this);
    }
}

bool OnboardingScaffold::pictureable(int part, bool withHero) const
{
    QWidget* widget = slidingParts()[static_cast<size_t>(part)].first;
    if (widget == heroRoom_ && !withHero)
        return false;
    // A part still on its way in would be pictured where it is not going to stay.
    if (qobject_cast<EntranceEffect*>(widget->graphicsEffect()))
        return false;
    const QList<QWidget*> inside = widget->findChildren<QWidget*>();
    return std::none_of(inside.begin(), inside.end(),
                        [](const QWidget* child) { return qobject_cast<EntranceEffect*>(child->graphicsEffect()); });
}

void OnboardingScaffold::picture(int part)
{
    QWidget* widget = slidingParts()[static_cast<size_t>(part)].first;
    Picture shot;
    if (widget->isVisible() && !widget->size().isEmpty()) {
        picturing_ = true;
        shot = {widget->grab(), QRect(widget->mapTo(this, QPoint(0, 0)), widget->size())};
        picturing_ = false;
    }
    pictures_[static_cast<size_t>(part)] = std::move(shot);
}

bool OnboardingScaffold::pictureNextPart(bool withHero)
{
    watchParts();
    for (int part = 0; part < static_cast<int>(pictures_.size()); ++part) {
        if (pictures_[static_cast<size_t>(part)] || !pictureable(part, withHero))
            continue;
        picture(part);
        // A hidden part costs nothing: go on to the next.
        if (!pictures_[static_cast<size_t>(part)]->pixmap.isNull())
            return true;
    }
    return false;
}

bool OnboardingScaffold::partsPictured() const
{
    return std::all_of(pictures_.begin(), pictures_.end(), [](const auto& picture) { return picture.has_value(); });
}

bool OnboardingScaffold::partsPicturedButHero() const
{
    return std::all_of(pictures_.begin() + 1, pictures_.end(), [](const auto& picture) { return picture.has_value(); });
}

void OnboardingScaffold::forgetPicture(int part)
{
    std::optional<Picture>& picture = pictures_[static_cast<size_t>(part)];
    if (!picture)
        return;
    picture.reset();
    emit picturesForgotten();
}

void OnboardingScaffold::forgetPictures()
{
    bool forgot = false;
    for (std::optional<Picture>& picture : pictures_) {
        forgot |= picture.has_value();
        picture.reset();
    }
    if (forgot)
        emit picturesForgotten();
}

int OnboardingScaffold::partOf(QObject* watched) const
{
    const auto parts = slidingParts();
    for (QObject* object = watched; object != nullptr && object != this; object = object->parent()) {
        for (size_t index = 0; index < parts.size(); ++index) {
            if (parts[index].first == object)
                return static_cast<int>(index);
        }
    }
    return -1;
}

void OnboardingScaffold::slideIn(bool forward)
{
    const bool reduced = Motion::reduceMotion();
    const std::optional<Animation> entering = Motion::forChange(reduced ? Motion::reduced() : Motion::scene());
    for (const auto& [part, slide] : slidingParts())
        EntranceEffect::play(part, slideOffset(slide.distance, forward, true, reduced), reduced ? 0.0 : slide.delay,
                             entering);
}

void OnboardingScaffold::setContent(Content content)
{
    // Only a new page slides; new texts or a new detail on the same page just replace.
    const bool slides = content.page != content_.page && isVisible();
    if (slides)
        slideOut(this, content.forward);
    forgetPictures();
    delete hero_.data();
    clear(detailLayout_);
    content_ = std::move(content);
    title_->setMarkedText(content_.title);
    message_->setMarkedText(content_.message);
    message_->setVisible(!content_.message.isEmpty());
    if (content_.detail)
        detailLayout_->addWidget(content_.detail);
    actions_->setMaximumWidth(content_.actionsWidth);
    actions_->setMinimumWidth(std::min(content_.actionsWidth, std::max(0, width() - 2 * side)));
    actions_->fill(content_.leading, content_.trailing);
    dots_->setState(content_.dots, content_.current);
    actions_->placeDots();
    placeHero();
    if (slides)
        slideIn(content_.forward);
}

void OnboardingScaffold::takeOver(OnboardingScaffold& leaving, QWidget* host)
{
    if (!leaving.isVisible())
        return;
    leaving.slideOut(host, content_.forward);
    slideIn(content_.forward);
}

bool OnboardingScaffold::atRest() const
{
    if (dots_->gliding())
        return false;
    const QList<QWidget*> inside = findChildren<QWidget*>();
    return std::none_of(inside.begin(), inside.end(),
                        [](const QWidget* widget) { return qobject_cast<EntranceEffect*>(widget->graphicsEffect()); });
}

void OnboardingScaffold::setTexts(const QString& title, const QString& message)
{
    forgetPictures();
    content_.title = title;
    content_.message = message;
    title_->setMarkedText(title);
    message_->setMarkedText(message);
    message_->setVisible(!message.isEmpty());
    placeHero();
}

void OnboardingScaffold::setHero(Hero hero)
{
    forgetPictures();
    delete hero_.data();
    content_.hero = std::move(hero);
    placeHero();
}

void OnboardingScaffold::setActions(QList<QWidget*> leading, QList<QWidget*> trailing, QAbstractButton* defaultButton,
                                    int actionsWidth)
{
    content_.leading = std::move(leading);
    content_.trailing = std::move(trailing);
    content_.defaultButton = defaultButton;
    content_.actionsWidth = actionsWidth;
    actions_->setMaximumWidth(actionsWidth);
    actions_->setMinimumWidth(std::min(actionsWidth, std::max(0, width() - 2 * side)));
    actions_->fill(content_.leading, content_.trailing);
}

void OnboardingScaffold::setDots(int dots, int current)
{
    content_.dots = dots;
    content_.current = current;
    dots_->setState(dots, current);
    actions_->placeDots();
}

int OnboardingScaffold::heroHeight(int available, int rest)
{
    // The illustration takes the room the text and the detail leave, from 140 to 300 points.
    // Short of 140 the gaps draw closer and the picture takes what they leave, from its
    // smallest down to a token of itself, so that what the page asks for shows; a window too
    // short for even that scrolls the page.
    const int room = available - rest - 120;
    if (room >= smallestHero)
        return std::min(room, largestHero);
    return std::clamp(room + tightSaving, tightestHero, smallestHero);
}

int OnboardingScaffold::heroHeight() const
{
    return heroHeight(height(), restHeight());
}

QString OnboardingScaffold::title() const
{
    return title_->plainText();
}

QString OnboardingScaffold::message() const
{
    return message_->plainText();
}

int OnboardingScaffold::restHeight() const
{
    const int width = std::max(1, std::min(textWidth, this->width() - 2 * side));
    int rest = title_->heightForWidth(std::max(1, this->width() - 2 * side)) + 12;
    if (message_->isVisibleTo(this) || !content_.message.isEmpty())
        rest += message_->heightForWidth(width);
    if (content_.detail) {
        const int detail = detailRoom_->heightForWidth(width);
        rest += std::max(0, detail > 0 ? detail : content_.detail->sizeHint().height());
    }
    // With the spacing the page adds beyond the hero formula's 120 points: the actions bar
    // and the room above the detail, and the room the buttons' shadows take beyond the bar's
    // 32 points, so that a page that fits the window needs no scrolling.
    return rest + 40 + std::max(0, actions_->sizeHint().height() - 32);
}

void OnboardingScaffold::placeHero()
{
    // Wrapped texts take the width they may have, not the narrow width they could live with.
    const int column = std::min(textWidth, std::max(0, width() - 2 * side));
    message_->setFixedWidth(column);
    if (!content_.message.isEmpty())
        message_->setFixedHeight(message_->heightForWidth(column));
    detailRoom_->setFixedWidth(column);
    // Nested wrapped texts report their height for a width only when asked: ask, and keep
    // the detail at that height so the page never squeezes it.
    if (content_.detail) {
        const int detail = detailRoom_->heightForWidth(column);
        if (detail > 0)
            detailRoom_->setFixedHeight(detail);
    }
    // At its smallest the illustration leaves the page no taller than the window only when
    // the gaps give up some of their room.
    const int rest = restHeight();
    setTight(this->height() - rest - 120 < smallestHero);
    const int height = heroHeight(this->height(), rest);
    heroRoom_->setFixedSize(std::min(heroWidth, std::max(0, width() - 2 * side)), height);
    if (!hero_ && content_.hero) {
        hero_ = content_.hero(height);
        if (hero_)
            heroRoom_->layout()->addWidget(hero_);
    } else if (hero_ && (hero_->minimumHeight() != height || hero_->maximumHeight() != height)) {
        // The picture was made before the page had its size (a screen built before it is
        // shown): it follows the room, keeping what it has drawn so far.
        hero_->setFixedHeight(height);
    }
}

void OnboardingScaffold::setTight(bool tight)
{
    if (tight == tight_)
        return;
    tight_ = tight;
    const PageGaps& gaps = tight ? tightGaps : roomyGaps;
    topGap_->changeSize(0, gaps.top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    heroGap_->changeSize(0, gaps.hero, QSizePolicy::Minimum, QSizePolicy::Fixed);
    messageGap_->changeSize(0, gaps.message, QSizePolicy::Minimum, QSizePolicy::Fixed);
    detailGap_->changeSize(0, gaps.detail, QSizePolicy::Minimum, QSizePolicy::Fixed);
    outer_->setContentsMargins(0, 0, 0, gaps.foot);
    page_->invalidate();
    outer_->invalidate();
}

void OnboardingScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    actions_->setMinimumWidth(std::min(content_.actionsWidth, std::max(0, width() - 2 * side)));
    placeHero();
}

bool OnboardingScaffold::eventFilter(QObject* watched, QEvent* event)
{
    const bool pictured =
        std::any_of(pictures_.begin(), pictures_.end(), [](const auto& picture) { return picture.has_value(); });
    if (pictured && !picturing_) {
        // Whatever changes how a part looks, before it paints: input, focus, a new look.
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::EnabledChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            if (const int part = partOf(watched); part >= 0)
                forgetPicture(part);
            break;
        default:
            break;
        }
    }
    // A detail that grew or shrank (a note opened, a status line changed) is measured again.
    if (watched == detailRoom_ && event->type() == QEvent::LayoutRequest && !placing_) {
        placing_ = true;
        placeHero();
        placing_ = false;
    }
    return QWidget::eventFilter(watched, event);
}

void OnboardingScaffold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

void OnboardingScaffold::pressDefault()
{
    QAbstractButton* button = content_.defaultButton;
    if (button != nullptr && button->isVisible() && button->isEnabled())
        button->click();
}

}  // namespace ostrel
