#include "app/page/PageHeader.h"

#include "app/page/CompactLine.h"
#include "app/page/FitCalibration.h"
#include "app/page/FitSentence.h"
#include "app/page/FoundLine.h"
#include "app/page/HowMuchControl.h"
#include "app/page/PageShortcuts.h"
#include "app/tourcore/TourAnchors.h"
#include "app/page/PageChrome.h"
#include "app/page/SymbolButton.h"
#include "app/page/TimelineNotices.h"
#include "app/page/WhichAIControl.h"
#include "app/style/GlassPanel.h"
#include "app/style/Motion.h"
#include "app/style/TabOrder.h"

#include "app/model/AppModel.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QList>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>


namespace ostrel {

namespace {

// The full form's padding and spacing, and the same on a short page.
constexpr int roomyPadding = 14;
constexpr int roomySpacing = 10;
constexpr int tightPadding = 10;
constexpr int tightSpacing = 6;
constexpr std::string_view inspectorKey = "page.showInspector";

PageHeader::TimelineFactory& timelineFactory()
{
    static PageHeader::TimelineFactory factory;
    return factory;
}

}  // namespace

// The controls' area: lays out "How much", "Which AI" and the strip in the first of the
// four layouts whose row fits the width.
class PageHeader::Controls final : public QWidget {
public:
    explicit Controls(PageHeader& header, QWidget* parent) : QWidget(parent), header_(header) {}

    PageHeader::Layout layoutAt(int width) const
    {
        const std::array<int, 3> which{header_.whichAI_[0]->sizeHint().width(), header_.whichAI_[1]->sizeHint().width(),
                                       header_.whichAI_[2]->sizeHint().width()};
        return PageHeader::layoutFor(width, header_.howMuch_->sizeHint().width(), which);
    }

    int place(int width, bool apply)
    {
        const PageHeader::Layout chosen = layoutAt(width);
        HowMuchControl* how = header_.howMuch_;
        QWidget* strip = header_.strip_;
        const int stripHeight = strip != nullptr ? strip->heightForWidth(width) > 0 ? strip->heightForWidth(width)
                                                                                   : strip->sizeHint().height()
                                                 : 0;
        const int spacing = header_.spacing();
        int y = 0;
        if (chosen == PageHeader::Layout::stacked) {
            WhichAIControl* which = header_.whichAI_[0];
            if (apply) {
                how->setGeometry(0, 0, how->sizeHint().width(), how->sizeHint().height());
                header_.whichAI_[1]->hide();
                header_.whichAI_[2]->hide();
            }
            y = how->sizeHint().height();
            if (strip != nullptr) {
                y += spacing;
                if (apply)
                    strip->setGeometry(0, y, width, stripHeight);
                y += stripHeight;
            }
            y += spacing;
            if (apply) {
                which->setGeometry(0, y, which->sizeHint().width(), which->sizeHint().height());
                which->show();
            }
            y += which->sizeHint().height();
        } else {
            const int shown = chosen == PageHeader::Layout::sideBySide ? 0 : chosen == PageHeader::Layout::selectedName ? 1 : 2;
            WhichAIControl* which = header_.whichAI_[static_cast<size_t>(shown)];
            const int row = std::max(how->sizeHint().height(), which->sizeHint().height());
            if (apply) {
                for (size_t i = 0; i < 3; ++i)
                    header_.whichAI_[i]->setVisible(static_cast<int>(i) == shown);
                // Aligned on their bottoms.
                how->setGeometry(0, row - how->sizeHint().height(), how->sizeHint().width(), how->sizeHint().height());
                which->setGeometry(width - which->sizeHint().width(), row - which->sizeHint().height(),
                                   which->sizeHint().width(), which->sizeHint().height());
            }
            y = row;
            if (strip != nullptr) {
                y += spacing;
                if (apply)
                    strip->setGeometry(0, y, width, stripHeight);
                y += stripHeight;
            }
        }
        if (apply)
            header_.layout_ = chosen;
        return y;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return const_cast<Controls*>(this)->place(width, false); }
    QSize sizeHint() const override { return {520, heightForWidth(520)}; }
    QSize minimumSizeHint() const override { return {header_.howMuch_->sizeHint().width(), 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place(width(), true);
    }

    // The controls are placed by hand: when one of them changes its height (the timeline
    // unfolding), the header is told and the controls are placed again.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place(width(), true);
        }
        return QWidget::event(event);
    }

private:
    PageHeader& header_;
};

void PageHeader::setTimelineFactory(TimelineFactory factory)
{
    timelineFactory() = std::move(factory);
}

PageHeader::Layout PageHeader::layoutFor(int width, int howMuch, const std::array<int, 3>& whichAI)
{
    // The row's spacing on both sides of a flexible space that is at least as wide.
    if (howMuch + 16 * 3 + whichAI[0] <= width)
        return Layout::sideBySide;
    if (howMuch + 8 * 3 + whichAI[1] <= width)
        return Layout::selectedName;
    if (howMuch + 8 * 3 + whichAI[2] <= width)
        return Layout::marksOnly;
    return Layout::stacked;
}

PageHeader::PageHeader(AppModel& model, PageChrome& chrome, std::function<void()> onReview, QWidget* parent)
    : QWidget(parent), model_(model), chrome_(chrome), onReview_(std::move(onReview)), panel_(new GlassPanel(20, this)),
      forms_(new QVBoxLayout), full_(new QWidget), controls_(nullptr), howMuch_(nullptr), fit_(nullptr),
      found_(nullptr), compactLine_(nullptr), collapse_(nullptr), fadeIn_(new QVariantAnimation(this)),
      trimKeys_(new QShortcut(PageShortcuts::trimToFit(), this))
{
    setObjectName(QStringLiteral("pageHeader"));
    // The height comes from the width alone. A column that aligns the header to its top would
    // otherwise take the height of the size hint (the height at one width only), and a
    // narrower header stacks its controls taller than that.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel_);
    ostrelTip(panel_, QStringLiteral("UndoRedactTip"), QStringLiteral("bottom"));

    // Only the form shown takes room, so the folded header is one line tall.
    auto* inPanel = new QVBoxLayout(panel_);
    inPanel->setContentsMargins(0, 0, 0, 0);
    forms_->setContentsMargins(0, 0, 0, 0);
    forms_->setSpacing(0);
    inPanel->addLayout(forms_);

    // Collapse stands at the card's top and takes the keyboard as the line unfolds: made first,
    // it comes first in the Tab order, so that Tab goes on through the choices below it.
    collapse_ = new SymbolButton(QStringLiteral("chevron.up"), 28, 10, full_, true);
    collapse_->setObjectName(QStringLiteral("collapse"));
    collapse_->setToolTip(QStringLiteral("Hide How much and Which AI"));
    collapse_->setAccessibleName(QStringLiteral("Collapse"));
    collapse_->setAccessibleDescription(QStringLiteral("Folds the range and AI choices into one line"));
    connect(collapse_, &QAbstractButton::clicked, &chrome_, &PageChrome::fold);
    controls_ = new Controls(*this, full_);
    howMuch_ = new HowMuchControl(model_, chrome_, {}, true, controls_);
    whichAI_ = {new WhichAIControl(model_, WhichAIControl::Names::all, controls_),
                new WhichAIControl(model_, WhichAIControl::Names::selected, controls_),
                new WhichAIControl(model_, WhichAIControl::Names::none, controls_)};
    auto* fullLayout = new QVBoxLayout(full_);
    fullLayout->setContentsMargins(roomyPadding, roomyPadding, roomyPadding, roomyPadding);
    fullLayout->setSpacing(roomySpacing);
    fullLayout->addWidget(controls_);
    fit_ = new FitSentence(model_, &chrome_, false, true, {}, full_);
    fullLayout->addWidget(fit_);
    const bool inspectorOpen = model_.defaults().boolean(inspectorKey).value_or(false);
    found_ = new FoundLine(model_, inspectorOpen, [this] {
        if (onReview_)
            onReview_();
    }, full_);
    fullLayout->addWidget(found_);
    // Drawn over the controls, whose row reaches under it.
    collapse_->raise();
    full_->installEventFilter(this);
    forms_->addWidget(full_);

    compactLine_ = new CompactLine(model_, chrome_);
    forms_->addWidget(compactLine_);

    fadeIn_->setStartValue(0.0);
    fadeIn_->setEndValue(1.0);
    fadeIn_->setDuration(static_cast<int>(Motion::fade().duration() * 1000));
    connect(fadeIn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (fade_)
            fade_->setOpacity(value.toDouble());
    });
    // The effect lives only while the forms cross-fade: at rest the panel paints directly.
    connect(fadeIn_, &QVariantAnimation::finished, this, [this] { panel_->setGraphicsEffect(nullptr); });

    connect(&chrome_, &PageChrome::compactChanged, this, &PageHeader::followCompact);
    FitCalibration::follow(model_, chrome_, this);
    connect(&model_, &AppModel::renderedResultChanged, this, &PageHeader::followFound);
    connect(&model_, &AppModel::timelineChanged, this, &PageHeader::followStrip);
    // The menu command leaves its keys to these: a key that followed the command's state
    // would be lost whenever the two disagreed for a moment (the page on its way, the ratio
    // calibrated again), or both would take it and neither would run.
    trimKeys_->setContext(Qt::WindowShortcut);
    connect(trimKeys_, &QShortcut::activated, this, &PageHeader::trimToFit);
    connect(&model_, &AppModel::selectedIDChanged, this, &PageHeader::followStrip);
    followCompact();
    followFound();
    followStrip();
}

PageHeader::~PageHeader() = default;

WhichAIControl* PageHeader::whichAI() const
{
    switch (layout_) {
    case Layout::selectedName: return whichAI_[1];
    case Layout::marksOnly: return whichAI_[2];
    case Layout::sideBySide:
    case Layout::stacked: return whichAI_[0];
    }
    return whichAI_[0];
}

void PageHeader::setInspectorOpen(bool open)
{
    found_->setInspectorOpen(open);
}

bool PageHeader::hasHeightForWidth() const
{
    return !chrome_.compact();
}

int PageHeader::heightForWidth(int width) const
{
    // The folded line has one height whatever the width.
    const int height = layout()->totalHeightForWidth(width);
    return height >= 0 ? height : layout()->totalSizeHint().height();
}

QSize PageHeader::sizeHint() const
{
    return {600, heightForWidth(600)};
}

QSize PageHeader::minimumSizeHint() const
{
    // The panel's shadow lies around the padded content: "How much" needs both to fit whole.
    const QMargins shadow = panel_->contentsMargins();
    return {howMuch_->sizeHint().width() + 2 * padding() + shadow.left() + shadow.right(), 0};
}

int PageHeader::padding() const
{
    return tight_ ? tightPadding : roomyPadding;
}

int PageHeader::spacing() const
{
    return tight_ ? tightSpacing : roomySpacing;
}

void PageHeader::setTight(bool tight)
{
    if (tight == tight_)
        return;
    tight_ = tight;
    const int around = padding();
    full_->layout()->setContentsMargins(around, around, around, around);
    full_->layout()->setSpacing(spacing());
    controls_->updateGeometry();
    controls_->place(controls_->width(), true);
    updateGeometry();
}

void PageHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    listenToWindow();
    calibrate();
}

void PageHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateGeometry();
}

bool PageHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == full_ && event->type() == QEvent::Resize)
        collapse_->move(full_->width() - 6 - collapse_->width(), 4);
    return QWidget::eventFilter(watched, event);
}

void PageHeader::listenToWindow()
{
    TimelineNotices& notices = TimelineNotices::of(this);
    if (notices_ == &notices)
        return;
    if (notices_)
        disconnect(notices_, nullptr, this, nullptr);
    notices_ = &notices;
    connect(&notices, &TimelineNotices::trimToFitRequested, this, &PageHeader::trimToFit);
    connect(&notices, &TimelineNotices::showTimelineRequested, this, &PageHeader::showTimeline);
}

void PageHeader::calibrate()
{
    FitCalibration::calibrate(model_, chrome_);
}

void PageHeader::trimToFit()
{
    // On the page of the conversation the user reached, once it is there: asked for while it
    // is on its way (the keys right after Down), the trim waits for it in the model's queue.
    model_.whenSelectionCurrent([self = QPointer<PageHeader>(this)] {
        if (!self)
            return;
        // The model measures the estimate's range before it sets it; the header unfolds at
        // once. The page as it was before the trim, which the trim's measuring leaves unsettled.
        const FitSpeech::Shown before = self->fit_->shownNow();
        const bool trimming = self->model_.trimToFit(self->chrome_.ratio());
        if (trimming)
            self->chrome_.setCompact(false);
        self->fit_->trimAsked(trimming, before);
    });
}

void PageHeader::showTimeline()
{
    chrome_.setCompact(false);
    chrome_.setTimelineExpanded(true);
}

void PageHeader::followCompact()
{
    const bool compact = chrome_.compact();
    if (compactLine_->isVisibleTo(panel_) == compact && full_->isVisibleTo(panel_) == !compact)
        return;
    // The keyboard stays with the header: on the folded line that replaces the controls, or on
    // the collapse button where the line unfolded.
    QWidget* focused = window()->focusWidget();
    const bool keyboardHere = focused != nullptr && (full_->isAncestorOf(focused) || focused == compactLine_);
    full_->setVisible(!compact);
    compactLine_->setVisible(compact);
    if (keyboardHere)
        (compact ? static_cast<QWidget*>(compactLine_) : collapse_)->setFocus(Qt::OtherFocusReason);
    updateGeometry();
    // Both forms cross-fade whatever else animates; under instant motion they switch.
    if (Motion::instant() || !isVisible())
        return;
    fadeIn_->stop();
    fade_ = new QGraphicsOpacityEffect(panel_);
    fade_->setOpacity(0.0);
    panel_->setGraphicsEffect(fade_);
    fadeIn_->start();
}

void PageHeader::followFound()
{
    const auto& result = model_.renderedResult();
    found_->setVisible(result && (!result->highlightMarks().empty() || !result->redactedMarks().empty()));
    updateGeometry();
}

void PageHeader::followStrip()
{
    const bool wanted = model_.timeline() && !model_.timeline()->bins.empty() && timelineFactory();
    if (wanted && strip_ && stripFor_ == model_.selectedID())
        return;
    // A user on the timeline stays on it: on the next conversation's own.
    bool hadKeyboard = false;
    if (strip_) {
        const QWidget* focused = QApplication::focusWidget();
        hadKeyboard = focused != nullptr && (focused == strip_ || strip_->isAncestorOf(focused));
        strip_->deleteLater();
        strip_ = nullptr;
    }
    stripFor_.reset();
    if (wanted) {
        // A new view per conversation: its brush, hover and popover start afresh.
        strip_ = timelineFactory()(model_, chrome_, controls_);
        if (strip_) {
            stripFor_ = model_.selectedID();
            // Made after the rest of the page, it would come last in the Tab order (after
            // Copy): its controls follow the header's choices above it instead.
            const QList<QWidget*> above = TabOrder::stops(*controls_, strip_);
            if (!above.isEmpty())
                TabOrder::placeAfter(above.back(), *strip_);
            tourTarget(strip_, TourTarget::timeline);
            // Below the whole header: under the strip lie the AI choice, the fit sentence and the
            // flagged items' line, which the tip must not hide.
            ostrelTip(strip_, QStringLiteral("CustomRangeTip"), QStringLiteral("bottom"), panel_);
            strip_->show();
            if (hadKeyboard)
                strip_->setFocus(Qt::OtherFocusReason);
        }
    }
    controls_->updateGeometry();
    updateGeometry();
}

}  // namespace ostrel
