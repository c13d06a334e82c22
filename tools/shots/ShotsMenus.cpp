// The menu bar's menus, each opened, with the Export As and Find submenus beside them: as
// they read while the model checks access and once a conversation is open and ready.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/ShellPalette.h"
#include "app/shell/UndoMenuState.h"
#include "app/style/Color.h"

#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>

namespace ostrel::shots {

namespace {

// Every menu laid side by side in a plain widget (a popup cannot be pictured where it
// opens), under a strip that reads like the menu bar.
class MenusShot : public QWidget {
public:
    // The undo state and the commands are built from members declared before them, so the order of
    // the fields below matters as much as this list.
    MenusShot(const MenuInputs& inputs, const UndoMenuState::Values& undo)
        : undo_({}, false), commands_(*model_.model, model_.settings, undo_, {})
    {
        // The picture's state stands still: focus moving as it is laid out changes nothing.
        QObject::disconnect(qApp, nullptr, &commands_, nullptr);
        // Both states are set before the menus are attached and measured, so the sizes and the
        // layout below are taken from the final texts.
        undo_.apply(undo);
        commands_.apply(MenuState::of(inputs));
        // Fills the window's menu bar; the loop below reads its menus from there and would find
        // nothing without this call.
        commands_.attach(&window_);
        // Rows of menus, wrapped at a window's width.
        constexpr int rowWidth = 1240;
        int x = 12;
        int top = 0;
        int rowHeight = 0;
        int width = 0;
        // Lays one menu at the running position and moves that position on. Captures are by
        // reference, since x, top, rowHeight and width carry over from call to call.
        const auto place = [&](QMenu* menu, const QString& caption) {
            const QSize size = menu->sizeHint();
            // The test for x > 12 keeps a menu wider than the row from wrapping out of an empty
            // row. With x at 1100, a 200 px menu would end at 1300, past 1240, so it starts the
            // next row at 12.
            if (x > 12 && x + size.width() > rowWidth) {
                x = 12;
                top += rowHeight + 46;
                rowHeight = 0;
            }
            captions_.append({QPoint(x, top + 24), caption});
            // Qt::Widget strips the popup flag, so the menu becomes an ordinary child that is
            // drawn in the picture. Reparenting hides a widget, hence the show() after the move.
            menu->setParent(this, Qt::Widget);
            menu->move(x, top + 34);
            menu->show();
            x += size.width() + 14;
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, size.height());
        };
        // Every entry of the bar is expected to carry a menu, since the pointer is used without a
        // check.
        for (QAction* bar : window_.menuBar()->actions()) {
            QMenu* menu = bar->menu();
            // Text is returned by value, so taking out the mnemonic marker changes the caption and
            // leaves the action alone.
            place(menu, bar->text().remove(u'&'));
            // One level of submenus is opened, each placed right after its parent menu; a submenu
            // inside a submenu would not be shown.
            for (QAction* item : menu->actions())
                if (item->menu() != nullptr)
                    place(item->menu(), bar->text().remove(u'&') + QStringLiteral(" ▸ ") + item->text());
        }
        // Menus start 34 px below the row's top, so 46 leaves 12 px under the tallest one in the
        // last row.
        resize(width, top + rowHeight + 46);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
        painter.setPen(Color::textSecondary().resolved(this));
        // The stored point is the text's baseline, not its top, which is why it lies just 10 px
        // above the menu.
        for (const auto& [at, caption] : captions_)
            painter.drawText(at, caption);
    }

private:
    // Declaration order is construction order: the commands hold on to the model and the undo
    // state, so they must come after both and are destroyed before them.
    ShotModel model_;
    UndoMenuState undo_;
    MenuCommands commands_;
    QMainWindow window_;
    QList<std::pair<QPoint, QString>> captions_;
};

MenuInputs readyInputs()
{
    // Whatever is not set here keeps the default of MenuInputs.
    MenuInputs in;
    in.phase = ModelPhase::Kind::ready;
    in.hasRecords = true;
    in.targetName = "ChatGPT";
    in.selectionRedactable = true;
    in.hasFlagged = true;
    in.onboardingComplete = true;
    in.window = MenuInputs::Window{.canFind = true,
                                   .find = true,
                                   .searchConversations = true,
                                   .findNext = true,
                                   .findPrevious = true,
                                   .useSelectionForFind = false,
                                   .timelineShown = true,
                                   .toggleTimeline = true,
                                   .trimToFit = false,
                                   .review = true};
    in.sidebarShown = true;
    return in;
}

std::unique_ptr<QWidget> menus(const ShotContext& context, const MenuInputs& inputs, const UndoMenuState::Values& undo)
{
    auto shot = std::make_unique<MenusShot>(inputs, undo);
    // The scheme is applied to the finished widget, which works because paintEvent resolves its
    // colours at paint time.
    applyWindowScheme(shot.get(), context.scheme);
    return shot;
}

const Registration checking{Screen{"menus-checking", "every menu, opened, while the model checks access",
                                   [](const ShotContext& context) {
                                       // Nothing but the target name is set, so the picture shows
                                       // the menus for the default inputs, with empty undo values.
                                       MenuInputs inputs;
                                       inputs.targetName = "ChatGPT";
                                       return menus(context, inputs, {});
                                   }}};
const Registration ready{Screen{"menus-ready", "every menu, opened, with a conversation open and a step to undo",
                                [](const ShotContext& context) {
                                    // Both labels are given but only the first flag is true: there
                                    // is a step to undo and none to redo.
                                    return menus(context, readyInputs(),
                                                 {QStringLiteral("Undo Redact"), QStringLiteral("Redo"), true, false});
                                }}};

}  // namespace

}  // namespace ostrel::shots
