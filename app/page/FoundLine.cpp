/*
 * Turns the model's rendered result into one status sentence and decides which buttons stand
 * beside it. The constructor connects the model's renderedResultChanged to refresh(), and
 * setInspectorOpen() ends in refresh() too, so the text, the flag and the buttons' visibility are
 * worked out together from the current result. Clicks only go outwards: Review runs the caller's
 * callback and Redact All asks the model, and neither handler changes the line itself.
 */
#include "app/page/FoundLine.h"

#include "app/page/CompactWords.h"
#include "app/page/ShieldLine.h"
#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"

#include "app/model/AppModel.h"

#include "ostrelkit/fit/FoundSentence.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace ostrel {

FoundLine::FoundLine(AppModel& model, bool inspectorOpen, std::function<void()> onReview, QWidget* parent)
    : QWidget(parent), model_(model), inspectorOpen_(inspectorOpen), onReview_(std::move(onReview)),
      // The status symbol and text; a sentence too long for the line goes on under it,
      // broken between its items.
      status_(new ShieldLine({FontRole::pageLine, 16, 22, 20, true}, this)),
      review_(new CopperLinkButton(QStringLiteral("Review"), this)),
      redactAll_(new HeroButton(QStringLiteral("Redact All"), Color::meterOver(), true, this))
{
    setObjectName(QStringLiteral("foundLine"));
    setAccessibleName(QStringLiteral("Sensitive data"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    status_->setMinimumHeight(20);
    layout->addWidget(status_, 1);
    layout->addSpacing(8);
    review_->setFont(ostrel::font(FontRole::pageLine));
    review_->setToolTip(QStringLiteral("Open the Review list"));
    layout->addWidget(review_);
    redactAll_->setToolTip(QStringLiteral("Replace every flagged item with [redacted]"));
    layout->addWidget(redactAll_);
    connect(review_, &QAbstractButton::clicked, this, [this] {
        if (onReview_)
            onReview_();
    });
    connect(redactAll_, &QAbstractButton::clicked, this, [this] {
        // Desktops here have no haptic feedback to play first.
        model_.redactAllDetected();
    });
    connect(&model_, &AppModel::renderedResultChanged, this, &FoundLine::refresh);
    // The signal reports later changes only, so the first text and visibility are set here.
    refresh();
}

void FoundLine::setInspectorOpen(bool open)
{
    inspectorOpen_ = open;
    refresh();
}

QString FoundLine::statusText() const
{
    return text_;
}

void FoundLine::refresh()
{
    // With no result, the sentence stays empty and the count stays 0, so the line reads as it does
    // for zero redactions.
    const auto& result = model_.renderedResult();
    std::optional<std::string> sentence;
    int64_t redactions = 0;
    if (result) {
        sentence = foundSentence(result->highlightMarks());
        redactions = static_cast<int64_t>(result->redactedMarks().size());
    }
    // A found sentence wins over the redaction count: with items still flagged and 3 already
    // redacted, the line shows the flagged items alone.
    flagged_ = sentence.has_value();
    text_ = QString::fromStdString(sentence ? *sentence : CompactWords::redactedSentence(redactions));
    status_->show(text_, flagged_);
    review_->setVisible(!inspectorOpen_);
    // Redact All also needs something flagged, while Review stays with nothing flagged as long as
    // the inspector is closed.
    redactAll_->setVisible(!inspectorOpen_ && flagged_);
}

}  // namespace ostrel
