// The application shell: the main window in each phase of the model, the ready split at
// its default and its smallest size, the Help and Settings windows, the tray menu and the
// application's pictures.

#include "tools/shots/MainWindowShot.h"
#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/platform/Pools.h"
#include "app/shell/AppIcons.h"
#include "app/shell/HelpWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MenuBarItem.h"
#include "app/shell/SettingsWindow.h"
#include "app/shell/ShellPalette.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"

#include "ostrelkit/base/IsoDate.h"
#include "ostrelkit/platform/MemorySettings.h"
#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptStore.h"
#include "ostrelkit/redaction/FingerprintKey.h"
#include "ostrelkit/redaction/RedactionStore.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

namespace ostrel::shots {

namespace {

// The model of the phase pictures: a returning user's, apart from the pictures of setup.
struct ReturningUser : ShotModel {
    // The ShotModel base is complete before this body runs, so model already exists when
    // setUpBefore changes it.
    ReturningUser() { setUpBefore(*model); }
};

// The one model behind the phase pictures and the access page. They share it and its scheduler, so
// a change one picture makes to the model is still there for the next; the phase itself is passed
// in anew for each window.
ShotModel& returningUser()
{
    // Built on the first call rather than together with the namespace-scope constants below, then
    // kept until the program ends.
    static ReturningUser instance;
    return instance;
}

// A ready home as the application shows one: a generated history, loaded, the newest
// conversation open.
struct ReadyHome : GeneratedHome<StillScheduler> {
    // The order matters: the setup is applied first, then the pools settle so that the
    // conversation list can be read, and only then is a conversation selected. The second settle
    // lets the work started by the selection finish before a picture is taken.
    ReadyHome() : GeneratedHome(7, 14, 4, 4000)
    {
        setUpBefore(*model);
        pools.settle();
        // front() needs a non-empty list. With no conversations nothing is selected, and the home
        // is still usable.
        if (!model->conversations().empty()) {
            model->select(model->conversations().front().id);
            pools.settle();
        }
    }

    // Both ready pictures use this one instance, so the history is generated and loaded once, by
    // whichever of them is built first.
    static ReadyHome& shared()
    {
        static ReadyHome instance;
        return instance;
    }
};

// Supplies the returning user's model and scheduler to the longer mainWindow overload, whose size
// and last argument stay at their defaults. The extra arguments pick that overload, so this is not
// a recursion.
std::unique_ptr<QWidget> mainWindow(const ShotContext& context, const ModelPhase& phase)
{
    ShotModel& shot = returningUser();
    return mainWindow(context, *shot.model, shot.scheduler, phase);
}

Screen phase(const char* name, const char* summary, ModelPhase value)
{
    // The phase is captured by value because the lambda outlives this call; a reference to the
    // parameter would dangle by the time the picture is built.
    return Screen{name, summary, [value](const ShotContext& context) { return mainWindow(context, value); }};
}

// Constructing each of these constants is what registers its screen, and nothing else in the file
// refers to them by name. Adding a picture therefore takes one more constant and no list to
// update.
const Registration checking{phase("shell-checking", "the main window while the model checks access", ModelPhase::checking())};
const Registration loading{phase("shell-loading", "the main window while the conversations load",
                                 ModelPhase::of(ModelPhase::Kind::loadingConversations))};

// Has its own builder because the phase helper cannot reach the last argument, which must be true
// here. Passing it means the size before it has to be written out too, though it is the usual
// default.
std::unique_ptr<QWidget> needsAccessWindow(const ShotContext& context)
{
    ShotModel& shot = returningUser();
    return mainWindow(context, *shot.model, shot.scheduler, ModelPhase::of(ModelPhase::Kind::needsAccess),
                      MainWindow::defaultSize, true);
}

const Registration needsAccess{Screen{"shell-needs-access", "the access page in the main window", needsAccessWindow}};
const Registration noDatabase{
    phase("shell-no-database", "the no-database guidance's place", ModelPhase::of(ModelPhase::Kind::noDatabase))};
const Registration empty{phase("shell-empty", "the empty-database guidance's place", ModelPhase::of(ModelPhase::Kind::empty))};
const Registration downloading{
    phase("shell-downloading", "the downloading screen's place", ModelPhase::downloading(125'000))};
const Registration unsupported{phase("shell-unsupported", "the unsupported-database screen's place", ModelPhase::unsupported({}))};
// The path is only wording inside the message; no file is read for this picture.
const Registration failed{phase("shell-failed", "the failure screen with its message",
                                ModelPhase::failed("The file at ~/Library/Messages/chat.db is not a database."))};

// The two ready pictures differ in nothing but the size passed here; model, scheduler and phase
// are the same for both.
std::unique_ptr<QWidget> readyWindow(const ShotContext& context, QSize size)
{
    ReadyHome& home = ReadyHome::shared();
    return mainWindow(context, *home.model, home.scheduler, ModelPhase::of(ModelPhase::Kind::ready), size);
}

// The size comes from MainWindow::defaultSize, while the numbers in the summary are plain text. A
// change to the constant leaves the summary as it was, so edit both together.
const Registration ready{Screen{"shell-ready", "the ready split at the default size, 1120 by 740",
                                [](const ShotContext& context) { return readyWindow(context, MainWindow::defaultSize); }}};
// As with the default size, the window's own minimums decide the picture and the summary only
// repeats them as text.
const Registration readySmallest{Screen{"shell-ready-smallest", "the ready split at the smallest size, 820 by 520",
                                        [](const ShotContext& context) {
                                            return readyWindow(context,
                                                               QSize(MainWindow::minimumWidth, MainWindow::minimumHeight));
                                        }}};

const Registration help{Screen{"shell-help", "the Help window", [](const ShotContext& context) {
                                   auto window = std::make_unique<HelpWindow>();
                                   // The returned unique_ptr owns the window. If Qt also deleted
                                   // it on close, the pointer would be left dangling and the
                                   // window destroyed twice.
                                   window->setAttribute(Qt::WA_DeleteOnClose, false);
                                   applyWindowScheme(window.get(), context.scheme);
                                   return window;
                               }}};

const Registration settingsWindow{Screen{"shell-settings", "the Settings window", [](const ShotContext& context) {
                                             // Model and settings are taken from the same
                                             // ShotModel::shared(), not from returningUser() or
                                             // ReadyHome, so changes made for those pictures do
                                             // not reach this window.
                                             auto window = std::make_unique<SettingsWindow>(*ShotModel::shared().model, ShotModel::shared().settings);
                                             // Ownership stays with the unique_ptr here too, so
                                             // closing must not delete the window.
                                             window->setAttribute(Qt::WA_DeleteOnClose, false);
                                             applyWindowScheme(window.get(), context.scheme);
                                             return window;
                                         }}};

// The tray menu, laid into a plain widget: a popup cannot be pictured where it opens.
class TrayMenuShot : public QWidget {
public:
    TrayMenuShot() : item_(new MenuBarItem({}, this))
    {
        QMenu& menu = item_->menu();
        // Passing Qt::Widget replaces the popup window flags, which makes the menu an ordinary
        // child drawn inside this widget. Changing the parent also hides a widget, so the show()
        // below is required.
        menu.setParent(this, Qt::Widget);
        menu.move(8, 8);
        menu.show();
        // Leaves the 8-pixel offset of the move above on all four sides: a menu of 200 by 150
        // gives a widget of 216 by 166.
        resize(menu.sizeHint() + QSize(16, 16));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }

private:
    MenuBarItem* item_;
};

const Registration trayMenu{Screen{"shell-tray-menu", "the tray item's menu", [](const ShotContext& context) {
                                       auto shot = std::make_unique<TrayMenuShot>();
                                       applyWindowScheme(shot.get(), context.scheme);
                                       return shot;
                                   }}};

// Both application icons at the sizes a desktop shows them, and the tray glyph.
class IconsShot : public QWidget {
public:
    IconsShot() { resize(460, 180); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
        painter.setPen(Color::textSecondary().resolved(this));
        painter.setFont(ostrel::font(FontRole::caption));
        // Left edge of the next icon. The lambda captures it by reference and advances it, so the
        // order of the draw calls is the order from left to right.
        int x = 16;
        const auto draw = [&](const QIcon& icon, int size, const QString& label) {
            // Aligns the icons along their bottom edge at y = 144 whatever their size: a 32-pixel
            // icon starts at 16 + 96 = 112, a 22-pixel one at 122. The labels start below that, at
            // 150.
            icon.paint(&painter, QRect(x, 16 + (128 - size), size, size));
            painter.drawText(QRect(x - 8, 150, std::max(size, 64) + 16, 20), Qt::AlignHCenter | Qt::AlignTop, label);
            // Small icons still advance by at least 48 + 24 = 72 to leave space for their labels.
            // The four icons start at x = 16, 168, 320 and 392, so another one needs a wider
            // widget than the 460 set in the constructor.
            x += std::max(size, 48) + 24;
        };
        draw(AppIcons::standard(), 128, QStringLiteral("standard"));
        draw(AppIcons::dark(), 128, QStringLiteral("AppIconDark"));
        draw(AppIcons::standard(), 32, QStringLiteral("32"));
        draw(AppIcons::menuBarGlyph(), 22, QStringLiteral("tray"));
    }
};

const Registration icons{Screen{"shell-icons", "the application icons and the tray glyph",
                                [](const ShotContext&) { return std::make_unique<IconsShot>(); }}};

}  // namespace

}  // namespace ostrel::shots
