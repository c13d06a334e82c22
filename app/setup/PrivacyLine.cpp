/*
 * Builds a centred row of a drawn lock and a label, with one static function supplying the
 * wording.
 */
#include "app/setup/PrivacyLine.h"

#include "app/setup/SetupLabel.h"
#include "app/setup/SetupSymbol.h"
#include "app/setup/SetupTexts.h"
#include "app/style/Color.h"

#include <QHBoxLayout>

namespace ostrel {

PrivacyLine::PrivacyLine(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Shares spare width equally with the stretch after the label, so lock and text stay centred
    // together.
    row->addStretch(1);
    row->addWidget(new DrawnSymbol(QStringLiteral("lock.fill"), 0, Color::textSecondary(), 12), 0, Qt::AlignVCenter);
    auto* label = new SetupLabel(text(), 12, QFont::Normal, Color::textSecondary());
    label->setWordWrap(false);
    row->addWidget(label, 0);
    row->addStretch(1);
    // Takes the same string as the label, so the spoken and visible wording cannot drift apart.
    setAccessibleName(text());
}

QString PrivacyLine::text()
{
    return QString::fromStdString(
        setupText("Your messages stay on this Mac. The only thing Ostrel sends online is its check for updates."));
}

}  // namespace ostrel
