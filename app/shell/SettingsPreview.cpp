/*
 * Renders a sample conversation with the current settings and shows it as a scrolling column of
 * line widgets. A model signal, a scheme change or showing the widget leads to refresh(), which
 * has lines() render the sample and hands the result to apply(). There the new lines are matched
 * by id against the widgets in the layout, so lines that remain keep their widget while others
 * enter or leave. A leaving widget stays in the layout until it deletes itself, so the layout can
 * hold more rows than lines_.
 */
#include "app/shell/SettingsPreview.h"

#include "app/model/AppModel.h"
#include "app/shell/SettingsPreviewLine.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/KitScrollBar.h"
#include "app/style/PaperSheet.h"
#include "app/style/SectionLabel.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>

namespace ostrel {

namespace {

class FooterSymbol : public QWidget {
public:
    explicit FooterSymbol(QString name) : name_(std::move(name)) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved at paint time, so the symbol follows the scheme without being
        // told.
        Symbols::paint(painter, QRectF(rect()), name_, Color::textSecondary().resolved(this));
    }

private:
    QString name_;
};

}  // namespace

QWidget* makePreviewHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(4, 0, 4, 0);
    auto* title = new SectionLabel(QStringLiteral("Preview"));
    title->setFont(ostrel::font(FontRole::headline));
    layout->addWidget(title, 0, Qt::AlignBottom);
    layout->addStretch(1);
    auto* note = new ToneLabel(QStringLiteral("What the AI receives"), Color::textSecondary());
    note->setFont(ostrel::font(FontRole::detail));
    layout->addWidget(note, 0, Qt::AlignBottom);
    return header;
}

QWidget* makePreviewFooter(const QString& text, const QString& symbol, QWidget* parent)
{
    auto* footer = new QWidget(parent);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    layout->addWidget(new FooterSymbol(symbol), 0, Qt::AlignTop);
    auto* label = new ToneLabel(text, Color::textSecondary());
    label->setFont(ostrel::font(FontRole::detail));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return footer;
}

SettingsPreview::SettingsPreview(AppModel& model, Sample sample, QWidget* parent)
    : QWidget(parent), model_(model), sample_(sample), stack_(nullptr), sheet_(nullptr)
{
    setAccessibleName(QStringLiteral("Preview of what the AI receives"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makePreviewHeader(this));

    auto* paper = new PaperSheet(14);
    auto* paperLayout = new QVBoxLayout(paper);
    paperLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // The keyboard scrolls the sample here (nothing inside takes it): the stop says what it is.
    scroll->setAccessibleName(QStringLiteral("Preview of what the AI receives"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    KitScrollBar::install(*scroll);
    sheet_ = new QWidget;
    sheet_->setAutoFillBackground(false);
    stack_ = new QVBoxLayout(sheet_);
    stack_->setContentsMargins(16, 16, 16, 16);
    stack_->setSpacing(0);
    // The stretch takes up the spare height below the lines; without it they would spread over a
    // tall sheet. apply() removes it and adds a new one.
    stack_->addStretch(1);
    scroll->setWidget(sheet_);
    paperLayout->addWidget(scroll);
    layout->addWidget(paper, 1);

    layout->addWidget(makePreviewFooter(QStringLiteral("The same engine builds your copy."),
                                        QStringLiteral("checkmark.seal"), this));

    for (const auto signal : {&AppModel::trimChanged, &AppModel::anonymizeSpeakersChanged,
                              &AppModel::showSystemEventsChanged, &AppModel::enabledScrubbersChanged,
                              &AppModel::enabledDetectorsChanged})
        connect(&model_, signal, this, &SettingsPreview::refresh);
    // Neither lines_ nor the layout holds a line yet, so this first pass places them without
    // animation.
    refresh();
}

void SettingsPreview::refresh()
{
    // Noted before rendering, so that changeEvent() can tell a new scheme from a palette change
    // that keeps it.
    scheme_ = colorSchemeOf(this);
    apply(lines(sample_, Inputs::of(model_), colorizer(), scheme_));
}

void SettingsPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && colorSchemeOf(this) != scheme_)
        refresh();
}

void SettingsPreview::apply(std::vector<Line> next)
{
    // Lines are matched by id: only those that come or go animate.
    std::map<QString, SettingsPreviewLine*> shown;
    // Keeps the widgets as they stand, the leaving ones included. The map above leaves those out,
    // so a line that returns while its old widget fades gets a new widget instead of one about to
    // delete itself.
    std::vector<SettingsPreviewLine*> order;
    for (int i = 0; i < stack_->count(); ++i)
        if (auto* widget = qobject_cast<SettingsPreviewLine*>(stack_->itemAt(i)->widget())) {
            order.push_back(widget);
            if (!widget->leaving())
                shown[widget->line().id] = widget;
        }
    const bool first = lines_.empty() && order.empty();
    std::map<QString, bool> kept;
    for (const Line& line : next)
        kept[line.id] = true;

    // The new lines set the order and the leaving ones are slotted in afterwards: A B C changing
    // to A C D places A C D, then B goes in after A, giving A B C D.
    std::vector<SettingsPreviewLine*> placed;
    for (const Line& line : next) {
        if (const auto found = shown.find(line.id); found != shown.end()) {
            found->second->setLine(line);
            placed.push_back(found->second);
        } else {
            auto* widget = new SettingsPreviewLine(line, sheet_);
            if (!first)
                widget->enter();
            placed.push_back(widget);
        }
    }
    // A leaving line fades where it stood: after the line that came before it.
    for (size_t i = 0; i < order.size(); ++i) {
        SettingsPreviewLine* widget = order[i];
        if (!widget->leaving() && kept.count(widget->line().id))
            continue;
        // A widget already on its way out keeps its running fade; it just needs a place again.
        if (!widget->leaving())
            widget->leave();
        auto at = placed.begin();
        // Walks back to the nearest earlier neighbour that has been placed. Leaving widgets placed
        // in earlier rounds count too, so B and C leaving together stay in the order A B C. With
        // no such neighbour the widget goes to the top.
        for (size_t j = i; j-- > 0;)
            if (const auto it = std::find(placed.begin(), placed.end(), order[j]); it != placed.end()) {
                at = it + 1;
                break;
            }
        placed.insert(at, widget);
    }
    // This frees the layout items and the stretch; the widgets belong to sheet_ and live on to be
    // added again below.
    while (stack_->count() > 0)
        delete stack_->takeAt(0);
    for (SettingsPreviewLine* widget : placed)
        stack_->addWidget(widget);
    stack_->addStretch(1);
    lines_ = std::move(next);
}

void SettingsPreview::paintEvent(QPaintEvent*) {}

void SettingsPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

}  // namespace ostrel
