/*
 * Shows where a prompt lands: a sheet of paper with an ellipsis, the last two worded lines of the
 * group sample, and below them the prompt or a placeholder. Two separate paths feed it. The
 * model's five preview signals and a scheme change lead to refresh(), which rebuilds the tail
 * rows, while setText() stores the text and fills the two labels. The constructor runs both once,
 * after the layouts and labels they write to exist.
 */
#include "app/shell/PromptPlacementPreview.h"

#include "app/model/AppModel.h"
#include "app/shell/SettingsPreviewLine.h"
#include "app/style/Color.h"
#include "app/style/PaperSheet.h"
#include "app/style/ToneLabel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

namespace {

bool worded(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

}  // namespace

std::vector<SettingsPreview::Line> PromptPlacementPreview::tail(const std::vector<SettingsPreview::Line>& lines)
{
    // Blank lines go before the cut, so they take up neither place: "a", "b", " ", "c" gives "b"
    // and "c".
    std::vector<SettingsPreview::Line> result;
    for (const auto& line : lines)
        if (worded(line.text))
            result.push_back(line);
    // With fewer than two lines, end() - 2 would fall before begin().
    if (result.size() > 2)
        result.erase(result.begin(), result.end() - 2);
    return result;
}

PromptPlacementPreview::Prompt PromptPlacementPreview::prompt(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return {QStringLiteral("Your prompt goes here."), true};
    // Line feeds are counted, not wrapped rows, and inner empty lines count too: "a\n\nb\nc\nd"
    // keeps "a", "", "b" and "c".
    QStringList lines = trimmed.split(QLatin1Char('\n'));
    if (lines.size() > promptLineLimit)
        lines = lines.mid(0, promptLineLimit);
    return {lines.join(QLatin1Char('\n')), false};
}

PromptPlacementPreview::PromptPlacementPreview(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), tailBox_(new QWidget), prompt_(nullptr), placeholder_(nullptr)
{
    setAccessibleName(QStringLiteral("Preview of where the prompt goes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makePreviewHeader(this));

    auto* paper = new PaperSheet(14);
    auto* stack = new QVBoxLayout(paper);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(0);
    auto* ellipsis = new ToneLabel(QStringLiteral("\u2026"), Color::textSecondary());
    ellipsis->setFont(SettingsPreviewLine::baseFont());
    stack->addWidget(ellipsis);
    auto* tailLayout = new QVBoxLayout(tailBox_);
    tailLayout->setContentsMargins(0, 0, 0, 0);
    tailLayout->setSpacing(0);
    stack->addWidget(tailBox_);
    stack->addSpacing(14);
    prompt_ = new ToneLabel({}, Color::textPrimary());
    placeholder_ = new ToneLabel({}, Color::textSecondary());
    for (QLabel* label : {static_cast<QLabel*>(prompt_), static_cast<QLabel*>(placeholder_)}) {
        label->setWordWrap(true);
        label->setFont(SettingsPreviewLine::baseFont());
        stack->addWidget(label);
    }
    layout->addWidget(paper);

    layout->addWidget(makePreviewFooter(
        QStringLiteral("The prompt goes after the transcript, so the AI reads everything first."),
        QStringLiteral("text.append"), this));

    for (const auto signal : {&AppModel::trimChanged, &AppModel::anonymizeSpeakersChanged,
                              &AppModel::showSystemEventsChanged, &AppModel::enabledScrubbersChanged,
                              &AppModel::enabledDetectorsChanged})
        connect(&model_, signal, this, &PromptPlacementPreview::refresh);
    refresh();
    // Without this both labels would stand visible and empty; it brings up the placeholder.
    setText({});
}

void PromptPlacementPreview::refresh()
{
    scheme_ = colorSchemeOf(this);
    const auto lines = tail(SettingsPreview::lines(SettingsPreview::Sample::group,
                                                   SettingsPreview::Inputs::of(model_), SettingsPreview::colorizer(),
                                                   scheme_));
    // The cast relies on the constructor having given tailBox_ a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(tailBox_->layout());
    // Deleting a layout item leaves its widget alive, so the widget goes first, while the item can
    // still name it.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& line : lines) {
        // One line each, cut with "…", the pair faded behind the prompt.
        auto* widget = new SettingsPreviewLine(line, tailBox_);
        widget->setFaded(0.45);
        widget->setOneLine(true);
        layout->addWidget(widget);
    }
}

void PromptPlacementPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && colorSchemeOf(this) != scheme_)
        refresh();
}

void PromptPlacementPreview::setText(const QString& text)
{
    // The text is kept as typed; trimming and the line limit affect what the labels show, so
    // text() returns the whole of it.
    text_ = text;
    const Prompt shown = prompt(text);
    prompt_->setText(shown.placeholder ? QString() : shown.text);
    placeholder_->setText(shown.placeholder ? shown.text : QString());
    prompt_->setVisible(!shown.placeholder);
    placeholder_->setVisible(shown.placeholder);
}

}  // namespace ostrel
