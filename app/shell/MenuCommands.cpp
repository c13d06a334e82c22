#include "app/shell/MenuCommands.h"

#include "app/model/AppModel.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/UndoMenuState.h"
#include "app/tour/HelpMenuSearch.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QWindow>

namespace ostrel {

namespace {

using C = MenuCommand;

// The menus in their order, each item or a divider (nothing) or a submenu's own items.
struct Entry {
    enum class Kind { item, divider, submenu, undo, redo };
    Kind kind;
    MenuCommand command{};
    std::vector<Entry> submenu;
};

Entry item(MenuCommand command)
{
    return {Entry::Kind::item, command, {}};
}
Entry divider()
{
    return {Entry::Kind::divider, {}, {}};
}
Entry submenu(MenuCommand command, std::vector<Entry> entries)
{
    return {Entry::Kind::submenu, command, std::move(entries)};
}

struct Menu {
    const char* title;
    std::vector<Entry> entries;
    // Lists the open windows after its own items.
    bool listsWindows = false;
};

const std::vector<Menu>& menus()
{
    static const std::vector<Menu> all{
        {"&Ostrel",
         {item(C::about), item(C::support), item(C::checkForUpdates), divider(), item(C::settings), divider(),
          item(C::quit)}},
        {"&File",
         {item(C::close), item(C::exportFile),
          submenu(C::exportAs,
                  {item(C::exportJsonl), item(C::exportPdf), item(C::exportCsv), item(C::exportXlsx), item(C::exportDocx)}),
          item(C::exportAll), divider(), item(C::quickCopy)}},
        {"&Edit",
         {Entry{Entry::Kind::undo, {}, {}}, Entry{Entry::Kind::redo, {}, {}}, divider(), item(C::cut), item(C::copy),
          item(C::paste), item(C::selectAll), divider(),
          submenu(C::findMenu, {item(C::find), item(C::searchConversations), divider(), item(C::findNext),
                                item(C::findPrevious), item(C::useSelectionForFind)})}},
        {"&View",
         {item(C::readingView), item(C::rawText), divider(), item(C::inspector), item(C::timeline), item(C::trimToFit),
          divider(), item(C::sidebar)}},
        {"&Conversation",
         {item(C::copyOrSave), item(C::writePrompt), divider(), item(C::redactSelection), item(C::unredact),
          item(C::redactAllFlagged), item(C::reviewFlagged), divider(), item(C::refresh)}},
        {"&Window", {item(C::showMain), divider()}, true},
        {"&Help", {item(C::help), item(C::whatsNew), item(C::showIntroduction)}},
    };
    return all;
}

}  // namespace

MenuCommands::MenuCommands(AppModel& model, Settings& settings, UndoMenuState& undo, Hooks hooks, QObject* parent)
    : QObject(parent), model_(model), settings_(settings), undoState_(undo), hooks_(std::move(hooks))
{
    modes_ = new QActionGroup(this);
    modes_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (std::size_t index = 0; index < menuCommandCount; ++index)
        actions_[index] = makeAction(static_cast<MenuCommand>(index));
    modes_->addAction(action(C::readingView));
    modes_->addAction(action(C::rawText));

    undo_ = new QAction(undoState_.values().undoTitle, this);
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_ = new QAction(undoState_.values().redoTitle, this);
    redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(undo_, &QAction::triggered, &undoState_, &UndoMenuState::undo);
    connect(redo_, &QAction::triggered, &undoState_, &UndoMenuState::redo);
    const auto followUndo = [this] {
        const UndoMenuState::Values& values = undoState_.values();
        undo_->setText(values.undoTitle);
        undo_->setEnabled(values.canUndo);
        redo_->setText(values.redoTitle);
        redo_->setEnabled(values.canRedo);
    };
    followUndo();
    connect(&undoState_, &UndoMenuState::changed, this, followUndo);

    watchModel();
    refresh();
}

MenuCommands::~MenuCommands() = default;

QAction* MenuCommands::makeAction(MenuCommand command)
{
    auto* made = new QAction(this);
    const QList<QKeySequence> keys = shortcuts(command);
    if (!keys.isEmpty())
        made->setShortcuts(keys);
    // Shown in the menu, but answered by the page header of the window, which takes them
    // whether or not the item is on (to say there is nothing to trim, or to wait for the row
    // reached).
    if (command == C::trimToFit)
        made->setShortcutContext(Qt::WidgetShortcut);
    if (command == C::readingView || command == C::rawText)
        made->setCheckable(true);
    if (command == C::about)
        made->setMenuRole(QAction::AboutRole);
    connect(made, &QAction::triggered, this, [this, command] { run(command); });
    return made;
}

QList<QAction*> MenuCommands::shortcutActions() const
{
    QList<QAction*> list{undo_, redo_};
    // Every action that can have keys, so that one whose keys come later is carried too.
    for (std::size_t index = 0; index < menuCommandCount; ++index)
        if (!shortcuts(static_cast<MenuCommand>(index)).isEmpty())
            list.append(actions_[index]);
    return list;
}

void MenuCommands::watchModel()
{
    const auto changed = [this] { refresh(); };
    for (auto signal : {&AppModel::phaseChanged, &AppModel::fullRecordsChanged, &AppModel::meterChanged,
                        &AppModel::selectedPromptChanged, &AppModel::targetChanged, &AppModel::showingWhatsNewChanged,
                        &AppModel::selectionOutputRangeChanged, &AppModel::selectionSourceChanged,
                        &AppModel::coloredTranscriptChanged, &AppModel::renderedResultChanged,
                        &AppModel::armedUnredactChanged, &AppModel::isRefreshingChanged,
                        &AppModel::welcomeCompletedChanged, &AppModel::legalAcceptedVersionChanged,
                        &AppModel::replayWelcomeChanged, &AppModel::heldSelectionChanged})
        connect(&model_, signal, this, changed);
    connect(&model_.bulk(), &BulkExportDriver::phaseChanged, this, changed);
    // The focused main window decides the Find, timeline and review items. Qt reports a
    // focus change from inside the destructor of a focused widget, while the tree it sits in
    // is half torn down and cannot be searched: the items are worked out once that is over.
    connect(qApp, &QApplication::focusChanged, this, changed, Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, changed, Qt::QueuedConnection);
}

MenuInputs MenuCommands::currentInputs() const
{
    MenuInputs inputs = MenuInputs::of(model_, settings_, MainWindow::focusedActions());
    if (QWidget* sidebar = focusedSidebar())
        inputs.sidebarShown = !sidebar->isHidden();
    inputs.tourStepShowing = hooks_.tourStepShowing && hooks_.tourStepShowing();
    inputs.quickCopyAvailable = static_cast<bool>(hooks_.quickCopy);
    inputs.quickCopyKeyWorks = !hooks_.quickCopyKeyWorks || hooks_.quickCopyKeyWorks();
    inputs.whatsNewAvailable = hooks_.whatsNewAvailable && hooks_.whatsNewAvailable();
    inputs.canCheckForUpdates = hooks_.canCheckForUpdates && hooks_.canCheckForUpdates();
    return inputs;
}

void MenuCommands::refresh()
{
    apply(MenuState::of(currentInputs()));
}

void MenuCommands::apply(const MenuState& next)
{
    if (applied_ && next == state_)
        return;
    for (std::size_t index = 0; index < menuCommandCount; ++index) {
        const auto command = static_cast<MenuCommand>(index);
        const MenuItemState& item = next[command];
        const MenuItemState* was = applied_ ? &state_[command] : nullptr;
        QAction* target = actions_[index];
        if (was == nullptr || was->title != item.title) {
            target->setText(QString::fromStdString(item.title));
            ++actionWrites_;
        }
        if (was == nullptr || was->enabled != item.enabled) {
            target->setEnabled(item.enabled);
            ++actionWrites_;
        }
        if (target->isCheckable() && (was == nullptr || was->checked != item.checked)) {
            target->setChecked(item.checked);
            ++actionWrites_;
        }
        if (was == nullptr ? !item.keyed : was->keyed != item.keyed) {
            target->setShortcuts(item.keyed ? shortcuts(command) : QList<QKeySequence>{});
            ++actionWrites_;
        }
    }
    state_ = next;
    applied_ = true;
}

void MenuCommands::attach(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    for (const Menu& menu : menus()) {
        QMenu* made = bar->addMenu(QString::fromUtf8(menu.title));
        const std::function<void(QMenu*, const std::vector<Entry>&)> fill = [&](QMenu* into,
                                                                               const std::vector<Entry>& entries) {
            for (const Entry& entry : entries) {
                switch (entry.kind) {
                case Entry::Kind::item: into->addAction(action(entry.command)); break;
                case Entry::Kind::divider: into->addSeparator(); break;
                case Entry::Kind::undo: into->addAction(undo_); break;
                case Entry::Kind::redo: into->addAction(redo_); break;
                case Entry::Kind::submenu: {
                    // Each window has its own submenu; its item follows the shared action.
                    QAction* shared = action(entry.command);
                    QMenu* sub = into->addMenu(shared->text());
                    const auto follow = [sub, shared] {
                        sub->setTitle(shared->text());
                        sub->menuAction()->setEnabled(shared->isEnabled());
                    };
                    follow();
                    connect(shared, &QAction::changed, sub, follow);
                    fill(sub, entry.submenu);
                    break;
                }
                }
            }
            forgetSpokenItemsWhenGone(into);
        };
        fill(made, menu.entries);
        // The Help menu opens with a search over the help articles.
        if (menu.entries.front().command == C::help)
            new HelpMenuSearch(made);
        // Titles can lag behind inputs the model does not announce (the stored settings,
        // the sidebar): look again as a menu opens.
        connect(made, &QMenu::aboutToShow, this, &MenuCommands::refresh);
        if (menu.listsWindows) {
            QAction* tail = made->actions().back();
            connect(made, &QMenu::aboutToShow, this, [this, made, tail] { fillWindowMenu(made, tail); });
        }
    }
    if (auto* main = qobject_cast<MainWindow*>(window))
        connect(main, &MainWindow::actionsChanged, this, &MenuCommands::refresh);
    // F10 opens the menu bar at its first menu, as on the desktop's own applications.
    auto* openBar = new QShortcut(QKeySequence(Qt::Key_F10), window);
    connect(openBar, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().constFirst());
    });
}

void MenuCommands::forgetSpokenItemsWhenGone(QMenu* menu)
{
    // A screen reader's item for an action is made once, by the first menu that lists the
    // action, and answers only while that menu lives; the shared actions outlive this
    // window's menus, so the next window's menus would list items that no longer answer.
    // Once a menu has gone, the items it made are forgotten and the next menus make their own.
    QList<QPointer<QAction>> shared;
    for (QAction* each : menu->actions())
        if (each->parent() == this)
            shared.append(each);
    connect(menu, &QObject::destroyed, this, [this, shared] {
        QMetaObject::invokeMethod(
            this,
            [shared] {
                for (const QPointer<QAction>& each : shared) {
                    QAccessibleInterface* item = each ? QAccessible::queryAccessibleInterface(each) : nullptr;
                    if (item != nullptr && !item->isValid())
                        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
                }
            },
            Qt::QueuedConnection);
    });
}

void MenuCommands::fillWindowMenu(QMenu* menu, QAction* tail)
{
    // Everything after the divider is the list of open windows, made afresh.
    const QList<QAction*> present = menu->actions();
    for (qsizetype index = present.indexOf(tail) + 1; index < present.size(); ++index) {
        menu->removeAction(present[index]);
        present[index]->deleteLater();
    }
    if (!hooks_.windows)
        return;
    for (QWidget* window : hooks_.windows()) {
        QString title = window->windowTitle();
        // A bare title bar (the main window while it loads) is listed by the application's name.
        if (title.trimmed().isEmpty())
            title = QStringLiteral("Ostrel");
        QAction* entry = menu->addAction(title);
        entry->setCheckable(true);
        entry->setChecked(window->isActiveWindow());
        QPointer<QWidget> guarded(window);
        connect(entry, &QAction::triggered, this, [this, guarded] {
            if (guarded && hooks_.raise)
                hooks_.raise(guarded);
        });
    }
}

QWidget* MenuCommands::focusedSidebar()
{
    auto* main = qobject_cast<MainWindow*>(QApplication::activeWindow());
    if (main == nullptr)
        return nullptr;
    auto* page = main->findChild<MainView*>();
    if (page == nullptr || page->splitter() == nullptr || page->splitter()->count() == 0)
        return nullptr;
    return page->splitter()->widget(0);
}

}  // namespace ostrel
