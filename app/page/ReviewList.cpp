/*
 * Lists the flagged and redacted items of the current render, with a summary above and a button
 * that redacts all flagged ones below. Each change of the rendered result leads to refresh, which
 * rebuilds the rows from the result's marks while keeping the keyboard focus and Tab order in
 * place. A click on a row asks the model to go to its range; the row's second button adds or
 * removes redactions in the model. Rows are not edited by these actions: they change when the
 * model reports a new rendered result.
 */
#include "app/page/ReviewList.h"

#include "app/page/ShieldLine.h"
#include "app/platform/QtStrings.h"
#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SpokenText.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"
#include "app/tourcore/HelpLink.h"

#include "app/model/AppModel.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <utility>

namespace ostrel {

namespace {

// Also the least height of a row; the texts start 8 to the right of the badge, at 30.
constexpr int badgeSize = 22;

// The part of a row that shows the item: its badge, title and masked detail. A click shows
// the item in the transcript.
class RowButton final : public QAbstractButton {
public:
    // `spoken` comes from the caller because it can carry a suffix for repeated rows, which the
    // painted title and detail don't show.
    RowButton(const ReviewListItem& item, const QString& spoken, QWidget* parent)
        : QAbstractButton(parent), title_(qtString(item.title)), detail_(qtString(item.detail)), symbol_(qtString(item.symbol)),
          flagged_(item.detected.has_value()), pressScale_(new PressScaleEffect(this))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip(QStringLiteral("Show it in the transcript"));
        setAccessibleName(spoken);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF title(ostrel::font(FontRole::pageLineSmall));
        const QFontMetricsF detail(ostrel::font(FontRole::caption));
        // The two text lines set the height unless the badge is taller: lines of 15.2 and 13.1
        // give ceil(28.3) = 29, above 22.
        return {160, std::max(badgeSize, static_cast<int>(std::ceil(title.height() + detail.height())))};
    }
    // The width may shrink, since the texts are elided when painted; the height may not.
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Applied before anything is drawn, so that the badge, the texts and the focus ring all
        // take part in the press effect.
        pressScale_->apply(painter, QRectF(rect()));
        const QRectF badge(0, (height() - badgeSize) / 2.0, badgeSize, badgeSize);
        painter.setPen(Qt::NoPen);
        // The same flag picks the fill here and the ink below, so white ink goes only with the
        // meterOver fill.
        painter.setBrush(flagged_ ? Color::meterOver().resolved(this) : Color::meterTrack().opacity(0.8).resolved(this));
        painter.drawEllipse(badge);
        const QColor ink = flagged_ ? DynamicColor(PaletteColor::white).resolved(this) : Color::textSecondary().resolved(this);
        Symbols::paint(painter, badge.adjusted(6, 6, -6, -6), symbol_, ink);

        const QFont titleFont = ostrel::font(FontRole::pageLineSmall);
        const QFont detailFont = ostrel::font(FontRole::caption);
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF detailMetrics(detailFont);
        const double left = badgeSize + 8;
        const double textWidth = width() - left;
        // Centres both lines as one block: at a height of 40 with lines of 16 and 12, the title
        // starts at 6 and the detail at 22.
        const double top = (height() - titleMetrics.height() - detailMetrics.height()) / 2;
        painter.setFont(titleFont);
        painter.setPen(Color::textPrimary().resolved(this));
        painter.drawText(QRectF(left, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(title_, Qt::ElideRight, textWidth));
        painter.setFont(detailFont);
        painter.setPen(Color::textSecondary().resolved(this));
        painter.drawText(QRectF(left, top + titleMetrics.height(), textWidth, detailMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(detail_, Qt::ElideRight, textWidth));
        if (hasFocus()) {
            painter.setPen(QPen(Color::brandAccent().opacity(0.5).resolved(this), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

private:
    QString title_;
    QString detail_;
    QString symbol_;
    bool flagged_;
    PressScaleEffect* pressScale_;
};

// The hero capsule with the redaction symbol before its label.
class RedactAllButton final : public HeroButton {
public:
    // Starts without a label; refresh sets it from the number of flagged items and hides the
    // button when there is none to show.
    explicit RedactAllButton(QWidget* parent) : HeroButton(QString(), Color::meterOver(), false, parent)
    {
        setObjectName(QStringLiteral("reviewRedactAll"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip(QStringLiteral("Replace every flagged item with [redacted]"));
    }
    // Widens the base size by 14 + 6 = 20 for the symbol and its gap.
    QSize sizeHint() const override { return HeroButton::sizeHint() + QSize(symbolWidth + gap, 0); }

protected:
    // Replaces the base painting, since the symbol and the label have to be centred together as
    // one group.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = capsuleRect();
        pressScale().apply(painter, capsule);
        const ColorScheme scheme = colorSchemeOf(this);
        paintBackground(painter, capsule, tint().resolved(scheme), isDown(), scheme);
        const QColor white = DynamicColor(PaletteColor::white).resolved(scheme);
        painter.setFont(labelFont());
        const double labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(text());
        // A label 80 wide makes a group of 14 + 6 + 80 = 100, so the symbol starts 50 left of the
        // centre and the text 20 after it.
        const double start = capsule.center().x() - (symbolWidth + gap + labelWidth) / 2;
        Symbols::paint(painter, QRectF(start, capsule.center().y() - symbolWidth / 2.0, symbolWidth, symbolWidth),
                       QStringLiteral("eye.slash"), white);
        painter.setPen(white);
        painter.drawText(QRectF(start + symbolWidth + gap, capsule.top(), labelWidth + 1, capsule.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) {
            painter.setPen(QPen(Color::brandAccent().opacity(0.5).resolved(scheme), 2));
            painter.setBrush(Qt::NoBrush);
            // The ring lies 2 outside the capsule, and its radius grows by the same 2 to keep the
            // curves parallel.
            painter.drawRoundedRect(capsule.adjusted(-2, -2, 2, 2), capsule.height() / 2 + 2, capsule.height() / 2 + 2);
        }
    }

private:
    static constexpr int symbolWidth = 14;
    static constexpr int gap = 6;
};

}  // namespace

ReviewList::ReviewList(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), summaryRow_(new ShieldLine({FontRole::pageLineSmall, 14, 20, 18, false}, this)), rows_(new QWidget(this)),
      rowsLayout_(new QVBoxLayout(rows_)), more_(new ToneLabel(QString(), Color::textSecondary(), this)), redactAll_(new RedactAllButton(this))
{
    setObjectName(QStringLiteral("reviewList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The shield and the counts above the rows.
    summaryRow_->setObjectName(QStringLiteral("reviewSummary"));
    summaryRow_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(summaryRow_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    layout->addWidget(rows_);
    more_->setObjectName(QStringLiteral("reviewMore"));
    more_->setFont(ostrel::font(FontRole::caption));
    layout->addWidget(more_);
    auto* redactAllRow = new QVBoxLayout;
    redactAllRow->setContentsMargins(0, 2, 0, 0);
    redactAllRow->addWidget(redactAll_);
    layout->addLayout(redactAllRow);

    auto* links = new QVBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(6);
    auto* choose = new CopperLinkButton(QStringLiteral("Choose what gets flagged"), this);
    CopperLinkButton* help = new HelpLink(HelpTopic::sensitiveData, QStringLiteral("How redaction works"), this);
    for (CopperLinkButton* link : {choose, help}) {
        link->setFont(ostrel::font(FontRole::caption));
        links->addWidget(link, 0, Qt::AlignLeft);
    }
    layout->addLayout(links);

    connect(choose, &QAbstractButton::clicked, this, [this] { model_.setSettingsRequest(SettingsTab::sensitiveData); });
    connect(redactAll_, &QAbstractButton::clicked, this, [this] {
        // Desktops here have no haptic feedback to play first.
        model_.redactAllDetected();
    });
    connect(&model_, &AppModel::renderedResultChanged, this, &ReviewList::refresh);
    refresh();
}

// Marks and text come from one result, so the ranges in the marks belong to that text. Without a
// render there are no items.
std::vector<ReviewList::Item> ReviewList::items(size_t limit) const
{
    // The render's own marks, which the model's review marks are, read without a copy.
    const auto& result = model_.renderedResult();
    if (!result)
        return {};
    return ReviewListRules::items(result->highlightMarks(), result->redactedMarks(), result->text(), limit);
}

QString ReviewList::summary() const
{
    return summaryRow_->text();
}

// The order of steps matters: the focused place is looked up in the old rows, so it must be noted
// before they are taken out, and it can be restored only after the new rows stand in the layout.
void ReviewList::refresh()
{
    const auto& result = model_.renderedResult();
    const int64_t found = result ? static_cast<int64_t>(result->highlightMarks().size()) : 0;
    const int64_t redacted = result ? static_cast<int64_t>(result->redactedMarks().size()) : 0;
    summaryRow_->show(QString::fromStdString(ReviewListRules::summary(found, redacted)), found > 0);

    // The rows are made anew; the keyboard on one of them stays at its place: the same row,
    // the same of its two buttons (Redact becomes Unredact there), or the last row left.
    std::optional<std::pair<int, int>> keyboard;
    // A window remembers its focus widget while it is inactive, so the place is kept even if the
    // render changes while the user is in another application.
    QWidget* focused = window()->focusWidget();
    for (int i = 0; i < rowsLayout_->count() && focused != nullptr; ++i) {
        QWidget* line = rowsLayout_->itemAt(i)->widget();
        if (line == nullptr || !line->isAncestorOf(focused))
            continue;
        const QLayout* parts = line->layout();
        // The second number is 1 for the action button and 0 otherwise: focus on Redact in the
        // third row gives {2, 1}.
        keyboard = {i, parts != nullptr && parts->count() > 1 && parts->itemAt(1)->widget() == focused ? 1 : 0};
    }
    // The layout item is deleted here, but its widget only later: a refresh could be running
    // inside the click of one of these very buttons, by way of act and the model.
    while (QLayoutItem* old = rowsLayout_->takeAt(0)) {
        if (QWidget* widget = old->widget())
            widget->deleteLater();
        delete old;
    }
    // New rows join the window's Tab order where the list stands, before the links under it.
    QWidget* before = rows_->previousInFocusChain();
    // Walks back to the nearest widget that Tab can reach. Coming round to `rows_` means there is
    // none, and the loop below then leaves the order alone.
    while (before != rows_ && !(before->focusPolicy() & Qt::TabFocus))
        before = before->previousInFocusChain();
    const std::vector<Item> shown = items(ReviewListRules::shownRows);
    std::vector<std::string> labels;
    labels.reserve(shown.size());
    // All labels are gathered before any row is made, because a repeat can only be told by
    // comparing a label with the others.
    for (const Item& item : shown)
        labels.push_back(SpokenText::reviewItem(item.title, item.detail));
    const std::vector<std::string> suffixes = ReviewListRules::repeatSuffixes(labels);
    for (size_t i = 0; i < shown.size(); ++i) {
        const Item& item = shown[i];
        QWidget* line = row(item, suffixes[i]);
        rowsLayout_->addWidget(line);
        // Each part is chained behind the one before it, so Tab visits the first row, its action,
        // then the second row and its action.
        for (int at = 0; before != rows_ && at < line->layout()->count(); ++at)
            if (QWidget* part = line->layout()->itemAt(at)->widget()) {
                QWidget::setTabOrder(before, part);
                before = part;
            }
    }
    if (keyboard && rowsLayout_->count() > 0) {
        // With focus on index 3 and three rows left, min(3, 2) picks the last row. When no row is
        // left, the focus isn't moved from here.
        QWidget* line = rowsLayout_->itemAt(std::min(keyboard->first, rowsLayout_->count() - 1))->widget();
        if (QWidget* part = line->layout()->itemAt(keyboard->second)->widget()) {
            // Shown first, as Qt doesn't give the focus to a hidden widget straight away.
            line->show();
            part->setFocus(Qt::OtherFocusReason);
        }
    }
    // Counts all marks and not just the rows made, which are limited to `shownRows`, so that the
    // note can be judged against the full number.
    const size_t rows = static_cast<size_t>(found + redacted);
    rows_->setVisible(rows > 0);

    const std::optional<std::string> more = ReviewListRules::moreNote(rows);
    more_->setText(more ? QString::fromStdString(*more) : QString());
    more_->setVisible(more.has_value());
    // Only the flagged count goes in, as items already redacted need nothing from this button. No
    // title means no button.
    const std::optional<std::string> redactAll = ReviewListRules::redactAllTitle(found);
    redactAll_->setText(redactAll ? QString::fromStdString(*redactAll) : QString());
    redactAll_->setAccessibleName(redactAll ? QString::fromStdString(ReviewListRules::redactAllSpoken(found)) : QString());
    redactAll_->setVisible(redactAll.has_value());
}

// Builds a line of exactly two parts, the row button at 0 and the action button at 1. refresh
// relies on these positions for the focus and on the line having a layout for the Tab order.
QWidget* ReviewList::row(const Item& item, const std::string& repeat)
{
    auto* line = new QWidget(rows_);
    line->setObjectName(QStringLiteral("reviewRow"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* show = new RowButton(item, QString::fromStdString(SpokenText::reviewItem(item.title, item.detail) + repeat), line);
    layout->addWidget(show, 1);
    // `item` refers to an element of refresh's local list, which is gone by the time of a click,
    // so the handlers capture copies.
    const Transcript::OutputRange range = item.range;
    connect(show, &QAbstractButton::clicked, this, [this, range] { model_.navigate(TextRange{range.location, range.length}); });

    auto* action = new SecondaryGlassButton(item.detected ? QStringLiteral("Redact") : QStringLiteral("Unredact"), true, line);
    // What the row redacts is taken from the render it was made from, now: a press that reaches
    // the row after the page was rendered anew (a row is dropped only once the event loop gets
    // to it) must redact this item, not whatever text the new render holds at its old place.
    std::vector<Redaction> redacts;
    // For a redacted item `redacts` stays empty, and act doesn't read it on that path.
    if (item.detected) {
        action->setToolTip(QStringLiteral("Replace it with [redacted]"));
        action->setAccessibleName(QString::fromStdString(SpokenText::redact(item.title, item.detail) + repeat));
        if (const auto& result = model_.renderedResult())
            redacts = result->redactions(item.detected->outputRange);
    } else {
        action->setToolTip(QStringLiteral("Put the redacted text back"));
    }
    layout->addWidget(action);
    connect(action, &QAbstractButton::clicked, this, [this, item, redacts] { act(item, redacts); });
    return line;
}

// A flagged item adds the redactions stored with its row and ends there; otherwise the item's own
// redaction is taken out of the model's set.
void ReviewList::act(const Item& item, const std::vector<Redaction>& redacts)
{
    if (item.detected) {
        // No haptic feedback to play here.
        model_.addRedactions(redacts);
        return;
    }
    if (item.redacted) {
        // The removal is made on a copy that is handed over whole, so the model gets the finished
        // set in one commit labelled "Unredact".
        RedactionSet copy = model_.redactions();
        copy.remove(item.redacted->redaction);
        model_.commitRedactions(std::move(copy), "Unredact");
    }
}

}  // namespace ostrel
