/*
 * Lays out a list of instructions as numbered rows with hairlines between them. The constructor
 * does all the work: it builds each row, keeps its text label for later lookup and adds the row to
 * the card's column.
 */
#include "app/setup/SetupSteps.h"

#include "app/setup/SetupLabel.h"
#include "app/setup/SetupNumber.h"
#include "app/style/Color.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// A hairline that starts under the step texts: 12 of row padding, 24 of badge, 12 of spacing.
class StepDivider : public QWidget {
public:
    StepDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(48, 0, width() - 48, 1), Color::panelBorder().opacity(0.8).resolved(this));
    }
};

}  // namespace

SetupSteps::SetupSteps(const QStringList& steps, QWidget* parent) : SetupCard(false, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // The line goes before each row but the first, so three steps get two dividers, and an
        // empty list leaves the card without rows.
        if (i > 0)
            column->addWidget(new StepDivider);
        // Created without a parent: the layouts hand the badge and the text to the row, and the
        // row to the card, which then deletes them all.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 12, 12, 12);
        line->setSpacing(12);
        auto* number = new SetupNumber(static_cast<int>(i) + 1);
        // Top alignment keeps the badge beside the first line when a text runs over several.
        line->addWidget(number, 0, Qt::AlignTop);
        auto* text = new SetupLabel(steps[i], 13, QFont::Normal, Color::textPrimary());
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(text, 1);
        // Takes the label's plain text and not steps[i], which may hold ** marks that a screen
        // reader should not speak.
        row->setAccessibleName(text->plainText());
        // The list only borrows the labels; they live as long as their rows.
        labels_.append(text);
        column->addWidget(row);
    }
}

}  // namespace ostrel
