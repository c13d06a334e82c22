#include "app/page/FitSentence.h"

#include "app/page/CompactWords.h"
#include "app/page/PageChrome.h"
#include "app/page/PageShortcuts.h"
#include "app/page/PlanMenu.h"
#include "app/page/TimelineNotices.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/FontTable.h"
#include "app/style/Motion.h"
#include "app/style/Symbols.h"
#include "app/tourcore/HelpLink.h"
#include "app/tourcore/TourAnchors.h"

#include "app/model/AppModel.h"
#include "app/model/ConversationStats.h"
#include "app/platform/Scheduler.h"

#include "ostrelkit/base/DateRange.h"
#include "ostrelkit/fit/FitEstimate.h"
#include "ostrelkit/fit/FitText.h"
#include "ostrelkit/fit/ScopeText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <unicode/calendar.h>

#include <cmath>

namespace ostrel {

// The answer's symbol, or a turning arc while reading; decoration only.
class FitSentence::Mark final : public QWidget {
public:
    explicit Mark(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this))
    {
        setFixedSize(16, 16);
        turn_->setStartValue(0.0);
        turn_->setEndValue(360.0);
        turn_->setDuration(900);
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void show(FitAnswer answer)
    {
        answer_ = answer;
        if (answer == FitAnswer::reading && !Motion::reduceMotion() && !Motion::instant())
            turn_->start();
        else
            turn_->stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(1, 1, 14, 14);
        if (answer_ == FitAnswer::reading) {
            QPen pen(Color::textSecondary().resolved(this), 1.6);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.drawArc(box.adjusted(1, 1, -1, -1), static_cast<int>(-turn_->currentValue().toDouble() * 16), 270 * 16);
            return;
        }
        const CompactWords::Verdict verdict = CompactWords::verdict(answer_);
        const QColor ink = DynamicColor(answer_ == FitAnswer::noMessages ? PaletteColor::textSecondary : verdict.color).resolved(this);
        Symbols::paint(painter, box, QString::fromStdString(verdict.symbol), ink);
    }

private:
    QVariantAnimation* turn_;
    FitAnswer answer_ = FitAnswer::reading;
};

// The sentence on one line: it asks for its whole width but makes do with less, shortened
// with an ellipsis, so that the suggestion, the help link and the plan menu beside it keep
// their room in a narrow header. `text()` is what shows; `whole()` is the sentence.
class FitSentence::Words final : public QLabel {
public:
    explicit Words(QWidget* parent) : QLabel(parent) {}

    void setWhole(const QString& whole)
    {
        if (whole == whole_)
            return;
        whole_ = whole;
        // A screen reader hears the whole sentence, whatever is shown.
        setAccessibleName(whole);
        fit();
        updateGeometry();
        // A label not yet on screen tells no layout of its new width: tell the row's.
        if (parentWidget() != nullptr && parentWidget()->layout() != nullptr)
            parentWidget()->layout()->invalidate();
    }
    const QString& whole() const { return whole_; }

    // Rounded up: a width rounded down to whole pixels would shorten the sentence it measures.
    QSize sizeHint() const override
    {
        return {static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole_))) + 1,
                QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")), QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        fit();
    }

private:
    // Until it is laid out on screen the label has no width of its own to fit.
    void fit() { setText(isVisible() ? fontMetrics().elidedText(whole_, Qt::ElideRight, width()) : whole_); }

    QString whole_;
};

FitSentence::FitSentence(AppModel& model, PageChrome* chrome, bool reading, bool showsHelp,
                         std::function<void()> onTrim, QWidget* parent)
    : QWidget(parent), model_(model), chrome_(chrome), reading_(reading), showsHelp_(showsHelp),
      onTrim_(std::move(onTrim)), mark_(new Mark(this)), sentence_(new Words(this)),
      suggestionButton_(new CopperLinkButton(QString(), this)),
      learnMore_(new HelpLink(HelpTopic::tooLong, QStringLiteral("Learn more"), this)), plan_(new PlanMenu(model, this)),
      dim_(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("fitSentence"));
    setFont(ostrel::font(FontRole::pageLine));
    setMinimumHeight(20);
    setAccessibleName(QStringLiteral("Fit"));
    tourTarget(this, TourTarget::fit);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(mark_);
    sentence_->setObjectName(QStringLiteral("fitText"));
    sentence_->setFont(ostrel::font(FontRole::pageLine));
    // The sentence gives up room before the suggestion, the link and the plan menu do.
    layout->addWidget(sentence_, 0);
    suggestionButton_->setObjectName(QStringLiteral("fitSuggestion"));
    suggestionButton_->setFont(ostrel::font(FontRole::pageLine));
    layout->addWidget(suggestionButton_);
    learnMore_->setObjectName(QStringLiteral("learnMore"));
    learnMore_->setFont(ostrel::font(FontRole::pageLink));
    layout->addWidget(learnMore_);
    layout->addStretch(1);
    layout->addSpacing(8);
    layout->addWidget(plan_);
    dim_->setOpacity(1.0);
    setGraphicsEffect(dim_);

    connect(suggestionButton_, &QAbstractButton::clicked, this, &FitSentence::takeSuggestion);
    // What the speech waits for is noted before the sentence is made again for the change.
    connect(&model_, &AppModel::selectedIDChanged, this, [this] { speech_.conversationChanged(); });
    connect(&model_, &AppModel::targetChanged, this, [this] { speech_.choseTarget(); });
    connect(&model_, &AppModel::planChanged, this, [this] { speech_.choseTarget(); });
    // A range picked on the timeline or in the exact dates speaks its own summary, fit included.
    connect(&model_, &AppModel::presetChanged, this, [this] {
        if (model_.preset() != DatePreset::custom)
            speech_.choseRange();
    });
    for (const auto signal :
         {&AppModel::selectedIDChanged, &AppModel::targetChanged, &AppModel::planChanged, &AppModel::meterChanged,
          &AppModel::isRenderingTranscriptChanged, &AppModel::fullRecordsChanged, &AppModel::presetChanged,
          &AppModel::detailChanged, &AppModel::timelineChanged, &AppModel::selectedPromptChanged,
          &AppModel::fillInTopicChanged})
        connect(&model_, signal, this, &FitSentence::refresh);
    // The fit settles when the last of these falls: what the sentence shows is then its answer.
    for (const auto signal : {&AppModel::scopeRenderInFlightChanged, &AppModel::trimInFlightChanged})
        connect(&model_, signal, this, &FitSentence::speak);
    if (chrome_ != nullptr)
        connect(chrome_, &PageChrome::ratioChanged, this, &FitSentence::refresh);
    refresh();
}

FitAnswer FitSentence::answer() const
{
    if (reading_ || !model_.selectedID())
        return FitAnswer::reading;
    return FitText::answer(model_.fitInputs());
}

QString FitSentence::sentence() const
{
    return sentence_->whole();
}

void FitSentence::refresh()
{
    const FitAnswer shown = answer();
    mark_->show(shown);
    // The target's name alone: the plan has its own menu beside the sentence.
    sentence_->setWhole(QString::fromStdString(FitText::sentence(shown, model_.target().name)));
    applyColors();

    const FitInputs inputs = model_.fitInputs();
    const bool hasEstimate = chrome_ != nullptr && model_.timeline().has_value();
    FitSuggestion::Probe probe;
    if (hasEstimate) {
        const double ratio = chrome_->ratio();
        probe.fits = [this, &inputs, ratio](DatePreset preset) {
            return FitEstimate{inputs, *model_.timeline(), ratio}.fits(preset);
        };
        probe.messageCount = [this](DatePreset preset) { return model_.messageCount(preset); };
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
        probe.canTrim = U_SUCCESS(status) && FitEstimate{inputs, *model_.timeline(), ratio}.trimmedRange(*calendar);
    }
    suggestion_ = FitSuggestion::of(shown, hasEstimate, model_.meter(), model_.preset(), probe,
                                    PageShortcuts::text(PageShortcuts::trimToFit()).toStdString());
    suggestionButton_->setVisible(suggestion_.has_value());
    if (suggestion_) {
        suggestionButton_->setText(QString::fromStdString(suggestion_->title));
        suggestionButton_->setToolTip(QString::fromStdString(suggestion_->tooltip));
        suggestionButton_->updateGeometry();
    }
    learnMore_->setVisible(showsHelp_ && (shown == FitAnswer::tooLongToPaste || shown == FitAnswer::overCapacity));
    plan_->setVisible(!reading_ && model_.target().hasPlanChoice() && !model_.fullRecords().empty());
    follow();
    speak();
}

void FitSentence::trimAsked(bool trimming, const FitSpeech::Shown& before)
{
    speech_.askedTrim(trimming, before);
    speak();
}

void FitSentence::speak()
{
    if (const std::optional<std::string> said = speech_.shown(shownNow()))
        AnnouncementLabel::sayIn(this, QString::fromStdString(*said));
}

FitSpeech::Shown FitSentence::shownNow() const
{
    const FitAnswer shown = answer();
    FitSpeech::Shown now;
    now.sentence = sentence_->whole().toStdString();
    now.settled = model_.fitIsCurrent();
    now.verdict = shown != FitAnswer::reading;
    now.fits = shown == FitAnswer::fits;
    if (const std::optional<ConversationStats>& stats = model_.stats(); stats && stats->rangeStart && stats->rangeEnd)
        now.range = ScopeText::dates(DateRange{*stats->rangeStart, *stats->rangeEnd}, model_.scheduler().currentDate()) +
                    ". " + ScopeText::groupedNumber(stats->messages) + " messages.";
    return now;
}

void FitSentence::applyColors()
{
    QPalette colors = sentence_->palette();
    colors.setColor(QPalette::WindowText, Color::textPrimary().resolved(this));
    sentence_->setPalette(colors);
}

void FitSentence::changeEvent(QEvent* event)
{
    // A colour set on the label stays as it was when the window's scheme changes: resolve
    // it again, or the sentence keeps the other scheme's ink.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void FitSentence::follow()
{
    dim_->setOpacity(model_.isRenderingTranscript() && model_.meter() ? 0.6 : 1.0);
}

void FitSentence::takeSuggestion()
{
    if (!suggestion_)
        return;
    if (suggestion_->kind == FitSuggestion::Kind::trim) {
        if (onTrim_)
            onTrim_();
        else
            TimelineNotices::of(this).trimToFit();
        return;
    }
    const DatePreset preset = suggestion_->preset;
    if (model_.preset() == preset)
        return;
    model_.setPreset(preset);
    model_.rememberPlace();
    model_.recompute();
}

}  // namespace ostrel
