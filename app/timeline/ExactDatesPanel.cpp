/*
 * Shows the popover for picking a date range by preset or by exact days, and hands the choice to
 * the model. The constructor settles a seed range once and fills the two date fields from it.
 * Model signals then run follow(), which refreshes the heading and the preset buttons and leaves
 * the fields alone. A preset click and the confirm button each write to the model through
 * ExactDates and end in finish(), which calls the owner back at most once. Escape closes the panel
 * without writing anything or calling back.
 */
#include "app/timeline/ExactDatesPanel.h"

#include "app/model/AppModel.h"
#include "app/style/Color.h"
#include "app/style/ToneLabel.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/KitDateField.h"
#include "app/style/PanelHeading.h"
#include "app/style/PressScaleEffect.h"
#include "app/timeline/DateTyping.h"
#include "app/timeline/ExactDates.h"
#include "app/timeline/TimelineAccessibility.h"
#include "app/timeline/TimelineScene.h"

#include "ostrelkit/fit/ScopeText.h"

#include <QAccessible>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int padding = 16;
constexpr int rowGap = 16;
constexpr int itemGap = 8;
constexpr int quickPadY = 6;
constexpr int quickLineGap = 1;
constexpr qreal panelRadius = 12;
const char* const title = "Choose dates";

std::optional<QString> summaryOf(const AppModel& model)
{
    const auto text = ScopeText::summary(TimelineScene::inputsOf(model));
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

// A date with no calendar day becomes an invalid QDate rather than some default day.
QDate qdateOf(Date date)
{
    const auto day = ExactDates::dayOf(date);
    return day ? QDate(day->year, day->month, day->day) : QDate();
}

// An invalid QDate reports year, month and day as 0, a day that does not exist, so the result is
// then empty and the caller keeps its own fallback.
std::optional<Date> dateOf(const QDate& date)
{
    return ExactDates::startOf({date.year(), date.month(), date.day()});
}

QFont quickNameFont()
{
    return ostrel::font(FontRole::segmentLabel);
}

// A thin rule between the presets and the date fields.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::panelBorder().resolved(this));
    }
};

}  // namespace

QuickPresetButton::QuickPresetButton(const QString& name, QWidget* parent)
    : QAbstractButton(parent), pressScale_(new PressScaleEffect(this))
{
    installTimelineAccessibility();
    setText(name);
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QuickPresetButton::setCount(const QString& count)
{
    count_ = count;
    setAccessibleDescription(count);
    update();
}

// follow() calls this on every model signal, so the early return keeps screen readers from hearing
// of a selection that did not change.
void QuickPresetButton::setCurrent(bool current)
{
    if (current == current_)
        return;
    current_ = current;
    QAccessible::State changed;
    // The event carries which states changed, not their new values, so selected is set here even
    // when the button has just stopped being current.
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

// The height adds up the same stack that paintEvent() centres, so the two must change together.
// With a name line of 16 and a count line of 13 it is 16 + 1 + 13 + 12 = 42.
QSize QuickPresetButton::sizeHint() const
{
    const QFontMetrics name(quickNameFont());
    const QFontMetrics count(ostrel::font(FontRole::caption));
    const int width = std::max(name.horizontalAdvance(text()), count.horizontalAdvance(count_)) + 2 * padding;
    return {width, name.height() + quickLineGap + count.height() + 2 * quickPadY};
}

void QuickPresetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    pressScale_->apply(painter, rect());
    // A pen is drawn half on each side of its path, so the half-pixel inset keeps a 1-pixel
    // outline inside the widget and on whole pixels.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The fill alone all but vanishes on the panel: the kit's control edge goes round it,
    // the accent's instead while the keyboard is on it.
    painter.setBrush((current_ ? Color::controlTrackStrong() : Color::controlTrack()).resolved(this));
    painter.setPen(hasFocus() ? QPen(Color::brandAccent().resolved(this), 1.5)
                              : QPen(ControlColors::outline().resolved(this), 1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QFontMetricsF name(quickNameFont());
    const QFontMetricsF count(ostrel::font(FontRole::caption));
    // Centres the two lines as one block. At a height of 42 with lines of 16 and 13 the block is
    // 30 high and starts at 6, which is the padding sizeHint() allowed.
    const qreal top = (height() - (name.height() + quickLineGap + count.height())) / 2;
    painter.setFont(quickNameFont());
    painter.setPen(Color::textPrimary().resolved(this));
    painter.drawText(QRectF(0, top, width(), name.height()), Qt::AlignCenter, text());
    painter.setFont(ostrel::font(FontRole::caption));
    painter.setPen(Color::textSecondary().resolved(this));
    painter.drawText(QRectF(0, top + name.height() + quickLineGap, width(), count.height()), Qt::AlignCenter, count_);
}

ExactDatesPanel::ExactDatesPanel(AppModel& model, Date now, std::function<void()> onDone, QWidget* parent,
                                 std::optional<DateRange> shown)
    : QFrame(parent),
      model_(model),
      onDone_(std::move(onDone)),
      heading_(new PanelHeading(title, summaryOf(model), this)),
      sixMonths_(new QuickPresetButton(ExactDates::quicks[0].name, this)),
      ninetyDays_(new QuickPresetButton(ExactDates::quicks[1].name, this)),
      typing_(new DateTyping(this)),
      use_(new HeroButton("Use These Dates", Color::brandAccent(), true, this))
{
    installTimelineAccessibility();
    setAccessibleName(title);
    setFixedWidth(panelWidth);
    // paintEvent() draws a rounded panel, and without this the window's corners outside the curve
    // would be filled.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(rowGap);
    column->addWidget(heading_);

    auto* quickRow = new QHBoxLayout;
    quickRow->setSpacing(itemGap);
    quickRow->addWidget(sixMonths_, 1);
    quickRow->addWidget(ninetyDays_, 1);
    column->addLayout(quickRow);
    column->addWidget(new Divider(this));

    // Seeded afresh at every opening: the dates the header names (the first and the last message
    // of a range brushed from whole bins, not the bins' edges), else the scope's bounds, else
    // the whole conversation.
    const FitInputs inputs = TimelineScene::inputsOf(model_);
    // The last fallback is an empty range at now, so seed_ holds usable dates even with no scope
    // and no conversation.
    seed_ = shown ? *shown : ExactDates::seed(inputs).value_or(DateRange{now, now});
    const DateRange& seed = seed_;
    // The fields need the conversation's span for their limits. Without one from_ and to_ stay
    // null, and code that uses them has to check.
    if (const auto& span = model_.conversationSpan()) {
        auto* dateRow = new QHBoxLayout;
        dateRow->setSpacing(itemGap);
        const auto field = [&](const char* name, Date value) {
            auto* edit = new QDateEdit(this);
            edit->setCalendarPopup(true);
            KitDateField::follow(*edit);
            edit->setAccessibleName(name);
            // The limits go in before the date, because the edit pulls a date outside them to the
            // nearest end. With a conversation from 10 March to 5 June, a seed that starts on 1
            // January shows as 10 March, and that is the day the confirm button then reads.
            edit->setDateRange(qdateOf(span->lower), qdateOf(span->upper));
            edit->setDate(qdateOf(value));
            // Orca speaks a field's new text only when the value it reads differs from the
            // last one it spoke, and Qt reads a date field's value from a "value" property that
            // a date field lacks, so every date read as the same nothing: the day number stands in.
            edit->setProperty("value", edit->date().toJulianDay());
            connect(edit, &QDateEdit::dateChanged, edit,
                    [edit](QDate date) { edit->setProperty("value", date.toJulianDay()); });
            typing_->watch(edit);
            return edit;
        };
        from_ = field("From", seed.lower);
        to_ = field("To", seed.upper);
        // Resolved as it is drawn: the panel may be open while the scheme changes.
        auto* word = new ToneLabel(QStringLiteral("to"), Color::textSecondary(), this);
        word->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        dateRow->addWidget(from_);
        dateRow->addWidget(word);
        dateRow->addWidget(to_);
        dateRow->addStretch(1);
        column->addLayout(dateRow);
    }

    auto* actionRow = new QHBoxLayout;
    actionRow->addStretch(1);
    actionRow->addWidget(use_);
    column->addLayout(actionRow);

    connect(sixMonths_, &QAbstractButton::clicked, this, [this] { quick(DatePreset::sixMonths); });
    connect(ninetyDays_, &QAbstractButton::clicked, this, [this] { quick(DatePreset::ninetyDays); });
    connect(use_, &QAbstractButton::clicked, this, &ExactDatesPanel::useTheseDates);
    // Each of these can change the summary, a count or which preset is current. The call after the
    // loop fills in the first values, since no signal announces them.
    for (const auto signal : {&AppModel::presetChanged, &AppModel::statsChanged, &AppModel::recordsSpanChanged})
        connect(&model_, signal, this, &ExactDatesPanel::follow);
    follow();
}

// follow() uses the result unchecked, so a preset added to ExactDates::quicks needs a button and a
// branch here. Other presets give null.
QuickPresetButton* ExactDatesPanel::quickButton(DatePreset preset) const
{
    if (preset == DatePreset::sixMonths)
        return sixMonths_;
    if (preset == DatePreset::ninetyDays)
        return ninetyDays_;
    return nullptr;
}

// The date fields are left out on purpose: a model signal that arrives while the user is editing
// must not replace the dates being entered.
void ExactDatesPanel::follow()
{
    heading_->setDetail(summaryOf(model_));
    for (const ExactDates::Quick& q : ExactDates::quicks) {
        QuickPresetButton* button = quickButton(q.preset);
        button->setCount(QString::fromStdString(ExactDates::quickCount(model_.messageCount(q.preset))));
        button->setCurrent(model_.preset() == q.preset);
    }
}

void ExactDatesPanel::quick(DatePreset preset)
{
    ExactDates::applyQuick(model_, preset);
    finish();
}

void ExactDatesPanel::useTheseDates()
{
    // Without date fields the seeded range is what applies.
    typing_->finish();
    Date from = seed_.lower;
    Date to = seed_.upper;
    // Each field falls back on its own to the matching end of the seed, so one day that cannot be
    // converted does not discard the other.
    if (from_ != nullptr && to_ != nullptr) {
        from = dateOf(from_->date()).value_or(from);
        to = dateOf(to_->date()).value_or(to);
    }
    // The fields may be in either order, since applyDates() takes the earlier day as the start.
    // From 9 May and To 2 May gives 2 May to 9 May.
    ExactDates::applyDates(model_, from, to);
    finish();
}

void ExactDatesPanel::finish()
{
    if (done_)
        return;
    // Set before the callback, which may close this panel or lead back here, so that a second
    // choice cannot call the owner again.
    done_ = true;
    if (onDone_)
        onDone_();
}

bool ExactDatesPanel::event(QEvent* event)
{
    // Escape is the popover's own: no shortcut of the window below takes it first.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Escape as an ordinary key press, which
        // keyPressEvent() then handles.
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

void ExactDatesPanel::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out because it only says where the key sits. Any other modifier,
    // such as Shift, sends the key to the base class.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // This closes without finish(), so an owner that tracks the panel has to watch for its
        // destruction as well as for the callback.
        close();
        return;
    }
    // Qt reports the main key as Return and the keypad's as Enter, the latter with the keypad
    // flag, so both count as the confirm button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        useTheseDates();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ExactDatesPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same half-pixel inset as on the preset buttons keeps the 1-pixel border within the
    // widget.
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Color::panelBorder().resolved(this), 1));
    painter.setBrush(Color::panelBackground().resolved(this));
    painter.drawRoundedRect(panel, panelRadius, panelRadius);
}

}  // namespace ostrel
