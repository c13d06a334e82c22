/*
 * Paints the folded header as one row of text runs and glyphs and keeps its spoken name in step.
 * The content is not stored here: the model's signals lead to refresh(), which rebuilds the
 * accessible name and schedules a repaint, and paintEvent() reads the model afresh and lays the
 * segments out from left to right with a running x. A click tells the chrome to leave the compact
 * state. Model and chrome are held by reference, so both must outlive the widget.
 */
#include "app/page/CompactLine.h"

#include "app/page/CompactWords.h"
#include "app/page/PageChrome.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/ProviderMark.h"
#include "app/style/Symbols.h"

#include "app/model/AppModel.h"

#include "ostrelkit/fit/FitText.h"
#include "ostrelkit/fit/ScopeText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace ostrel {

namespace {

const QString separator = QStringLiteral("\u00B7");

}  // namespace

CompactLine::CompactLine(AppModel& model, PageChrome& chrome, QWidget* parent)
    : QAbstractButton(parent), model_(model), chrome_(chrome), pressScale_(new PressScaleEffect(this))
{
    setObjectName(QStringLiteral("compactLine"));
    setFixedHeight(lineHeight);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Show How much and Which AI"));
    setAccessibleDescription(QStringLiteral("Shows the range and AI choices"));
    connect(this, &QAbstractButton::clicked, this, [this] { chrome_.setCompact(false); });
    // The braced list needs one common type, so a signal with different parameters has to be
    // connected on its own.
    for (const auto signal : {&AppModel::presetChanged, &AppModel::customRangeChanged, &AppModel::targetChanged,
                              &AppModel::meterChanged, &AppModel::renderedResultChanged, &AppModel::detailChanged,
                              &AppModel::selectedPromptChanged, &AppModel::fillInTopicChanged})
        connect(&model_, signal, this, &CompactLine::refresh);
    refresh();
}

QSize CompactLine::sizeHint() const
{
    return {400, lineHeight};
}

void CompactLine::refresh()
{
    const FitAnswer answer = FitText::answer(model_.fitInputs());
    setAccessibleName(QString::fromStdString(CompactWords::accessibleLabel(
        ScopeText::title(model_.fitInputs(), model_.scheduler().currentDate()), model_.target().name, answer)));
    update();
}

void CompactLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Painter state touches only what is drawn later, so the effect comes before the first run.
    pressScale_->apply(painter, QRectF(rect()));
    const FitInputs inputs = model_.fitInputs();
    const FitAnswer answer = FitText::answer(inputs);
    const CompactWords::Verdict verdict = CompactWords::verdict(answer);
    const int64_t flagged = model_.renderedResult() ? static_cast<int64_t>(model_.renderedResult()->highlightMarks().size()) : 0;

    const QFont font = ostrel::font(FontRole::pageLineSmall);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Centres the text box, then steps down to its baseline: a height of 34, a font height of 16
    // and an ascent of 12 give 9 + 12 = 21.
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    const double glyphTop = (height() - 12) / 2.0;
    const QColor primary = Color::textPrimary().resolved(this);
    const QColor secondary = Color::textSecondary().resolved(this);
    const double right = width() - 14;
    double x = 14;
    // Draws one run and moves x by the width of the shortened text. A run has room up to 18 before
    // `right`, which leaves 8 clear of the 10-wide chevron: at a width of 400, `right` is 386,
    // text stops by 368 and the chevron starts at 376.
    const auto text = [&](const QString& value, const QColor& color) {
        painter.setPen(color);
        const QString shown = metrics.elidedText(value, Qt::ElideRight, std::max(0.0, right - 18 - x));
        painter.drawText(QPointF(x, baseline), shown);
        x += metrics.horizontalAdvance(shown);
    };
    text(QString::fromStdString(ScopeText::title(inputs, model_.scheduler().currentDate())), primary);
    x += 8;
    text(separator, secondary);
    x += 8;
    Symbols::paint(painter, QRectF(x, glyphTop, 12, 12), ProviderMark::symbolFor(QString::fromStdString(model_.target().id)),
                   primary);
    x += 12 + 5;
    text(QString::fromStdString(model_.target().name), primary);
    x += 8;
    text(separator, secondary);
    x += 8;
    Symbols::paint(painter, QRectF(x, glyphTop, 12, 12), QString::fromStdString(verdict.symbol),
                       DynamicColor(verdict.color).resolved(this));
    x += 12 + 4;
    text(QString::fromStdString(verdict.word), primary);
    // Without a rendered result the count is 0, and the whole segment, separator included, is left
    // out.
    if (flagged >= 1) {
        x += 8;
        text(separator, secondary);
        x += 8;
        Symbols::paint(painter, QRectF(x, glyphTop, 12, 12), QStringLiteral("exclamationmark.shield.fill"),
                       Color::meterOver().resolved(this));
        x += 12 + 4;
        text(QString::fromStdString(CompactWords::foundCount(flagged)), ControlColors::overInk().resolved(this));
    }
    Symbols::paint(painter, QRectF(right - 10, (height() - 10) / 2.0, 10, 10), QStringLiteral("chevron.down"), secondary);
    // Inset by 2 so that the 1.5-wide stroke stays inside the widget's edge.
    if (hasFocus()) {
        painter.setPen(QPen(Color::brandAccent().opacity(0.6).resolved(this), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 14, 14);
    }
}

}  // namespace ostrel
