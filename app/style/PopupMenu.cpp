#include "app/style/PopupMenu.h"

#include "app/style/PopupScheme.h"
#include "app/style/SectionLabel.h"
#include "app/style/Symbols.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QVariant>
#include <QWidgetAction>

namespace ostrel::PopupMenu {

namespace {

// The symbol an item shows, kept on the item so that it can be drawn again in new ink.
constexpr const char* symbolProperty = "ostrelSymbol";

QIcon inked(const QMenu& menu, const QString& symbol)
{
    return Symbols::icon(symbol, menu.palette().color(QPalette::Text));
}

// Draws every item's symbol again in the menu's ink whenever its palette changes.
class SymbolInk final : public QObject {
public:
    explicit SymbolInk(QMenu& menu) : QObject(&menu), menu_(menu) { menu.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &menu_ && event->type() == QEvent::PaletteChange)
            for (QAction* action : menu_.actions())
                if (const QVariant symbol = action->property(symbolProperty); symbol.isValid())
                    action->setIcon(inked(menu_, symbol.toString()));
        return false;
    }

private:
    QMenu& menu_;
};

}  // namespace

void followWindow(QMenu& menu)
{
    PopupScheme::followOpener(menu);
    new SymbolInk(menu);
}

QAction* addSymbolItem(QMenu& menu, const QString& symbol, const QString& title)
{
    QAction* action = menu.addAction(inked(menu, symbol), title);
    action->setProperty(symbolProperty, symbol);
    return action;
}

QAction* addSectionTitle(QMenu& menu, const QString& title)
{
    auto* action = new QWidgetAction(&menu);
    auto* label = new SectionLabel(title);
    // In line with the items' text, a little closer to the items it heads than to those above.
    label->setContentsMargins(12, 6, 12, 2);
    action->setDefaultWidget(label);
    action->setText(title);
    // A title is not picked: keys and the pointer pass over it.
    action->setEnabled(false);
    menu.addAction(action);
    return action;
}

QAction* currentItem(const QMenu& menu)
{
    const auto pickable = [](const QAction* action) {
        return action->isEnabled() && action->isVisible() && !action->isSeparator() &&
               qobject_cast<const QWidgetAction*>(action) == nullptr;
    };
    const QList<QAction*> items = menu.actions();
    for (QAction* action : items)
        if (pickable(action) && action->isChecked())
            return action;
    for (QAction* action : items)
        if (pickable(action))
            return action;
    return nullptr;
}

void standOnCurrent(QMenu& menu)
{
    if (QAction* current = currentItem(menu); current != nullptr && menu.isVisible())
        menu.setActiveAction(current);
}

}  // namespace ostrel::PopupMenu
