/*
 * Builds the tray menu at construction and joins it to a tray icon that is created only when
 * icon() is first called. The rows can therefore be enabled or given keys before there is an icon.
 * Choosing a row calls the matching function handed to the constructor.
 */
#include "app/shell/MenuBarItem.h"

#include "app/shell/AppIcons.h"

#include <QCursor>
#include <QKeySequence>

namespace ostrel {

namespace {

// A shortcut shown in the menu that acts only while the menu itself has the keyboard.
void showShortcut(QAction* action, const QKeySequence& keys)
{
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
}

QKeySequence quickCopyKeys()
{
    return QKeySequence(Qt::META | Qt::ALT | Qt::Key_L);
}

}  // namespace

MenuBarItem::MenuBarItem(Actions actions, QObject* parent)
    : QObject(parent), actions_(std::move(actions)), menu_(new QMenu)
{
    quickCopy_ = menu_->addAction(QStringLiteral("Quick Copy…"), this, [this] {
        // Calling an empty std::function throws, so a row whose action was not given does nothing.
        if (actions_.quickCopy)
            actions_.quickCopy();
    });
    showShortcut(quickCopy_, quickCopyKeys());
    quickCopy_->setEnabled(false);
    menu_->addAction(QStringLiteral("Open Ostrel"), this, [this] {
        if (actions_.openOstrel)
            actions_.openOstrel();
    });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Settings…"), this, [this] {
        if (actions_.openSettings)
            actions_.openSettings();
    });
    QAction* quit = menu_->addAction(QStringLiteral("Quit Ostrel"), this, [this] {
        if (actions_.quit)
            actions_.quit();
    });
    showShortcut(quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

MenuBarItem::~MenuBarItem()
{
    if (icon_)
        icon_->hide();
    // The icon goes first because it points at the menu without owning it. The menu has no parent,
    // so it is deleted here; if something else already destroyed it, the QPointer is null and the
    // delete does nothing.
    icon_.reset();
    delete menu_.data();
}

QSystemTrayIcon& MenuBarItem::icon()
{
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        icon_->setIcon(AppIcons::menuBarGlyph());
        icon_->setToolTip(QStringLiteral("Ostrel"));
        icon_->setContextMenu(menu_);
        connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Only a plain click pops up the menu here; the context click already opens it through
            // setContextMenu.
            if (reason == QSystemTrayIcon::Trigger)
                menu_->popup(QCursor::pos());
        });
    }
    return *icon_;
}

bool MenuBarItem::setShown(bool shown)
{
    // Hiding must not reach icon(), which would create one just to hide it.
    if (!shown && !icon_)
        return false;
    icon().setVisible(shown);
    return icon_->isVisible();
}

void MenuBarItem::setQuickCopyEnabled(bool enabled)
{
    quickCopy_->setEnabled(enabled);
}

void MenuBarItem::setQuickCopyKeyShown(bool shown)
{
    // An empty sequence clears the key but leaves the row's enabled state alone.
    showShortcut(quickCopy_, shown ? quickCopyKeys() : QKeySequence());
}

}  // namespace ostrel
