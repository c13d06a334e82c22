/*
 * Stacks a header, a card and an optional footer in the constructor. Rows added later go into the
 * card's own layout, so they land between header and footer whenever they arrive.
 */
#include "app/style/SettingsSection.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/SectionLabel.h"
#include "app/style/SetupCard.h"
#include "app/style/ToneLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ostrel {

// card_ must stay declared before rows_, whose layout is built on it.
SettingsSection::SettingsSection(const QString& title, std::optional<QString> footer, QWidget* accessory,
                                 QWidget* parent)
    : QWidget(parent), card_(new SetupCard(false)), rows_(new QVBoxLayout(card_))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    auto* heading = new SectionLabel(title);
    heading->setFont(ostrel::font(FontRole::headline));
    header->addWidget(heading, 0, Qt::AlignBottom);
    header->addStretch(1);
    // The stretch can shrink to nothing; this spacing still keeps title and accessory apart.
    header->addSpacing(8);
    if (accessory != nullptr)
        header->addWidget(accessory, 0, Qt::AlignBottom);
    layout->addLayout(header);

    // A SettingRow carries its own padding, and a gap here would part the dividers from the rows.
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    layout->addWidget(card_);

    if (footer) {
        auto* text = new ToneLabel(*footer, Color::textSecondary());
        text->setFont(ostrel::font(FontRole::detail));
        text->setWordWrap(true);
        text->setContentsMargins(4, 0, 4, 0);
        layout->addWidget(text);
    }
}

void SettingsSection::addRow(QWidget* row)
{
    rows_->addWidget(row);
}

}  // namespace ostrel
