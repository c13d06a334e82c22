/*
 * Builds a settings group as one column: a title line, a card and a footer. The constructor makes
 * all the parts, and callers then add their rows to the card's layout and set the footer's text.
 * The footer takes up room only while it has text.
 */
#include "app/prompts/PromptsSection.h"

#include "app/prompts/PromptsTone.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/SetupCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {
namespace {

constexpr int titleInset = 4;
constexpr int titleSpacing = 8;

class RowDivider final : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is resolved against this widget at each paint rather than kept from
        // construction.
        painter.fillRect(rect(), Color::panelBorder().resolved(this));
    }
};

}  // namespace

// `content_` is built on `card_`, so `card_` must stay declared before it in the class: members
// are initialised in the order of declaration.
PromptsSection::PromptsSection(const QString& title, QWidget* accessory, QWidget* parent)
    : QWidget(parent), card_(new SetupCard(false, this)), content_(new QVBoxLayout(card_)), footer_(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(titleSpacing);

    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(titleInset, 0, titleInset, 0);
    auto* heading = new QLabel(title, this);
    heading->setFont(ostrel::font(FontRole::headline));
    keepTone(heading, Color::textSecondary());
    titleLine->addWidget(heading);
    titleLine->addStretch(1);
    if (accessory) {
        // The section takes ownership of the accessory here: as a child it is destroyed with the
        // section.
        accessory->setParent(this);
        titleLine->addWidget(accessory);
    }
    column->addLayout(titleLine);

    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    column->addWidget(card_);

    footer_->setFont(ostrel::font(FontRole::caption));
    footer_->setWordWrap(true);
    footer_->setContentsMargins(titleInset, 0, titleInset, 0);
    keepTone(footer_, Color::textSecondary());
    // Hidden until `setFooter` gives it text. A box layout skips a hidden widget along with its
    // spacing, so no gap is left under the card.
    footer_->hide();
    column->addWidget(footer_);
}

void PromptsSection::setFooter(const QString& footer)
{
    footer_->setText(footer);
    footer_->setVisible(!footer.isEmpty());
}

QString PromptsSection::footer() const
{
    return footer_->text();
}

QWidget* promptsRowDivider(QWidget* parent)
{
    return new RowDivider(parent);
}

}  // namespace ostrel
