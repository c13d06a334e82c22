/*
 * Shows a button whose popup is built from the rows that ExportMenuItems::items returns. fill
 * empties the menu and turns each row into a separator, a section title or an action, and a
 * triggered action calls straight into model_. The constructor fills the menu once, and
 * aboutToShow fills it again, so the rows match the model's state at the moment the menu opens.
 * The button's label changes separately, through setAcknowledged.
 */
#include "app/page/ExportMenu.h"

#include "app/page/ActionBarMenuButton.h"
#include "app/page/ActionBarRules.h"
#include "app/page/ExportMenuItems.h"
#include "app/style/PopupMenu.h"

#include "app/model/AppModel.h"

#include <QHBoxLayout>
#include <QMenu>

namespace ostrel {

// The class declares menu_ before button_, and that order matters: the button's constructor is
// handed the menu.
ExportMenu::ExportMenu(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), menu_(new QMenu(this)), button_(new ActionBarMenuButton(menu_, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
    button_->setObjectName(QStringLiteral("exportMenu"));
    menu_->setObjectName(QStringLiteral("exportMenuItems"));
    const QString help = QString::fromLatin1(ExportMenuItems::help);
    button_->setToolTip(help);
    button_->setAccessibleDescription(help);
    setAcknowledged(false);
    button_->setLabel(QString::fromLatin1(ExportMenuItems::title), QString::fromStdString(ExportMenuItems::symbol(false)));
    PopupMenu::followWindow(*menu_);
    connect(menu_, &QMenu::aboutToShow, this, &ExportMenu::fill);
    fill();
}

void ExportMenu::setIconOnly(bool iconOnly)
{
    button_->setIconOnly(iconOnly);
}

void ExportMenu::setAcknowledged(bool acknowledged)
{
    acknowledged_ = acknowledged;
    button_->setLabel(QString::fromLatin1(ExportMenuItems::title),
                      QString::fromStdString(ExportMenuItems::symbol(acknowledged_)));
}

int ExportMenu::fullWidth() const
{
    return button_->fullWidth();
}

void ExportMenu::fill()
{
    // fill runs repeatedly on the same menu, so without this the rows would pile up.
    menu_->clear();
    using K = ExportMenuItems::Item::Kind;
    for (const ExportMenuItems::Item& item : ExportMenuItems::items(ActionBarRules::heroIsSave(model_))) {
        const QString title = QString::fromStdString(item.title);
        switch (item.kind) {
        case K::divider: menu_->addSeparator(); break;
        case K::section: PopupMenu::addSectionTitle(*menu_, title); break;
        case K::output: {
            QAction* action = PopupMenu::addSymbolItem(*menu_, QString::fromStdString(item.symbol), title);
            // The click comes after the loop's vector is gone, so the handler keeps its own copy.
            // The dereference relies on items() giving each output row a value.
            const PendingExport output = *item.output;
            connect(action, &QAction::triggered, this, [this, output] { model_.perform(output, false); });
            break;
        }
        case K::exportAll: {
            QAction* action = PopupMenu::addSymbolItem(*menu_, QString::fromStdString(item.symbol), title);
            connect(action, &QAction::triggered, this, [this] { model_.beginExportAll(); });
            break;
        }
        }
    }
}

}  // namespace ostrel
