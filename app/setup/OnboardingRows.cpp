/*
 * Lays out equally wide cards side by side, each with a symbol and title above a detail text, and
 * an optional caption below them. Everything is built in the constructor and the rows are not
 * kept, so different texts need a new widget. ICloudRows only supplies two fixed rows to the same
 * constructor.
 */
#include "app/setup/OnboardingRows.h"
#include "app/setup/SetupString.h"

#include "app/setup/SetupLabel.h"
#include "app/setup/SetupSymbol.h"
#include "app/setup/SetupTexts.h"
#include "app/style/Color.h"
#include "app/style/SetupCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

OnboardingRows::OnboardingRows(std::vector<Row> rows, std::optional<QString> caption, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        auto* card = new SetupCard(false);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(12, 12, 12, 12);
        inside->setSpacing(4);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(new DrawnSymbol(row.symbol, symbolDelay(static_cast<int>(i)), Color::brandAccent(), 14));
        // The stretch gives the title the width left over, which keeps the symbol at the card's
        // leading edge.
        header->addWidget(new SetupLabel(row.title, 13, QFont::DemiBold, Color::textPrimary()), 1);
        inside->addLayout(header);
        inside->addWidget(new SetupLabel(row.detail, 12, QFont::Normal, Color::textSecondary()));
        inside->addStretch(1);
        card->setAccessibleName(row.title + QStringLiteral(", ") + row.detail);
        // Equal stretch shares the width evenly; the top alignment lets a card with a shorter text
        // keep its own height.
        cards->addWidget(card, 1, Qt::AlignTop);
    }
    column->addLayout(cards);
    // No caption adds no label, whereas an empty string still adds one along with the column's
    // spacing.
    if (caption) {
        auto* label = new SetupLabel(*caption, 12, QFont::Medium, Color::textSecondary());
        label->setCentered(true);
        column->addWidget(label);
    }
}

double OnboardingRows::symbolDelay(int index)
{
    // Cards start their symbols one after another, with the wait capped: index 0 gives 0.3, index
    // 2 gives 0.38, and 5 or more gives 0.5.
    return 0.3 + 0.04 * std::min(index, 5);
}

ICloudRows::ICloudRows(std::optional<QString> caption, QWidget* parent)
    : OnboardingRows({{QStringLiteral("iphone"), setupString("On your iPhone"), setupString("Settings, your name, iCloud, then turn on Messages.")},
                      {QStringLiteral("laptopcomputer"), setupString("On this Mac"),
                       setupString("Messages, Settings, iMessage, then turn on Messages in iCloud.")}},
                     std::move(caption), parent)
{
}

}  // namespace ostrel
