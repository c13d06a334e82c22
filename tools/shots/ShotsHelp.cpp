// The built-in help, the tips and What's New: the Help window on its first article, on a
// search with one result and on a search with none; each tip by the view it explains; the
// What's New sheet with the hot key working and without it; the Quick Copy article on a desktop
// without a tray.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/quickcopy/QuickCopyTray.h"
#include "app/shell/MenuCommands.h"
#include "app/shell/MenuHelpKeys.h"
#include "app/shell/ShellPalette.h"
#include "app/shell/UndoMenuState.h"
#include "app/style/Color.h"
#include "app/tour/HelpCenter.h"
#include "app/tour/HelpView.h"
#include "app/tour/OstrelTips.h"
#include "app/tour/TipPopover.h"
#include "app/tour/WhatsNewSheet.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace ostrel::shots {

namespace {

// The texts name the keys the real menus bind.
void installMenuKeys()
{
    // Static, like the menus, because MenuCommands is given this object and lives until the
    // program ends.
    static UndoMenuState undo({}, false);
    // The lambda runs on the first call only, so the menus are built and their keys installed once
    // however many pictures ask. The MenuCommands object is never deleted, as the installed
    // resolver is made from it and may be asked at any later time.
    static MenuCommands* menus = [] {
        ShotModel& shared = ShotModel::shared();
        auto* made = new MenuCommands(*shared.model, shared.settings, undo, {});
        HelpKeys::install(MenuHelpKeys::resolver(*made));
        return made;
    }();
    (void)menus;
}

// A widget on the window background that owns what it shows.
class Backdrop : public QWidget {
public:
    // The palette is set before any child exists, and children added later inherit it from here.
    explicit Backdrop(const ShotContext& context) { setPalette(shellPalette(context.scheme)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

// Builds the help window for a query, where an empty one gives the first article. The keys are
// installed first because the texts name them.
std::unique_ptr<QWidget> helpWindow(const ShotContext& context, const QString& query)
{
    installMenuKeys();
    auto backdrop = std::make_unique<Backdrop>(context);
    // HelpView takes the center by reference, so the center is parented to the backdrop to live on
    // after this function returns.
    auto* center = new HelpCenter(backdrop.get());
    // The query is in place before prepare and before the view is made, so the view starts out on
    // the search result.
    center->setQuery(query);
    center->prepare(std::nullopt);
    auto* view = new HelpView(*center, {}, backdrop.get());
    view->setGeometry(0, 0, 780, 560);
    backdrop->resize(780, 560);
    return backdrop;
}

std::unique_ptr<QWidget> tip(const ShotContext& context, const char* name, const QString& anchorText, const QString& edge)
{
    installMenuKeys();
    auto backdrop = std::make_unique<Backdrop>(context);
    backdrop->resize(440, 220);
    auto* anchor = new QPushButton(anchorText, backdrop.get());
    // No layout sizes the button, and the centring below needs its real width and height.
    anchor->resize(anchor->sizeHint());
    // The card sits on the named edge of its view: room for it there.
    const bool below = edge == QLatin1String("bottom");
    // For a tip below, the button sits 24 from the top and leaves the space under it free.
    // Otherwise it sits 24 from the bottom: a button 30 high lands at y = 220 - 24 - 30 = 166.
    anchor->move((440 - anchor->width()) / 2, below ? 24 : 220 - 24 - anchor->height());
    // No pointer is kept here, so the popover's lifetime rests on the backdrop it is given.
    new TipPopover(QLatin1String(name), anchor, edge, backdrop.get());
    return backdrop;
}

// The two flags choose the items that WhatsNew::items returns, and the picture is then sized to
// fit them. The tray counts as available unless the caller says otherwise.
std::unique_ptr<QWidget> whatsNew(const ShotContext& context, bool hotKeyWorks, bool trayAvailable = true)
{
    installMenuKeys();
    auto backdrop = std::make_unique<Backdrop>(context);
    auto* sheet = new WhatsNewSheet(*ShotModel::shared().model, WhatsNew::items(hotKeyWorks, trayAvailable), {}, backdrop.get());
    sheet->setPalette(shellPalette(context.scheme));
    // Qt returns -1 from heightForWidth when a widget's height does not depend on its width, so
    // the size hint is used unless the answer is above zero.
    const QSize size(WhatsNewSheet::width, sheet->heightForWidth(WhatsNewSheet::width) > 0
                                               ? sheet->heightForWidth(WhatsNewSheet::width)
                                               : sheet->sizeHint().height());
    // Leaves 40 free on each side, matching the position given to the sheet on the next line: a
    // sheet 300 high gets a backdrop of 380.
    backdrop->resize(size.width() + 80, size.height() + 80);
    sheet->setGeometry(40, 40, size.width(), size.height());
    return backdrop;
}

const Registration helpFirst{Screen{"help-first-article", "the Help window on its first article",
                                    [](const ShotContext& c) { return helpWindow(c, {}); }}};
const Registration helpQuickCopy{Screen{"help-quick-copy", "the Help window searching for \"quick copy\"",
                                        [](const ShotContext& c) { return helpWindow(c, QStringLiteral("quick copy")); }}};
// Where the desktop shows no tray the article names the command a desktop key runs instead.
const Registration helpQuickCopyNoTray{
    Screen{"help-quick-copy-no-tray", "the Help window on the Quick Copy article where the desktop shows no tray",
           [](const ShotContext& c) {
               // The source is static, so it is replaced only while the window is built and reset
               // before returning. The window is held in a local for this: returning helpWindow
               // directly would leave no place for the reset, and later pictures would find no
               // tray either. The article therefore has to take in the answer while it is being
               // built.
               QuickCopyTray::setSource([] { return false; });
               std::unique_ptr<QWidget> shown = helpWindow(c, QStringLiteral("quick copy"));
               QuickCopyTray::setSource({});
               return shown;
           }}};
// Depends on no help text containing this word; an article that did would turn this into a picture
// with results.
const Registration helpNone{Screen{"help-no-results", "the Help window on a search that finds nothing",
                                   [](const ShotContext& c) { return helpWindow(c, QStringLiteral("zebra")); }}};
// With the "top" edge the button goes to the lower part of the backdrop, leaving room for the card
// above it.
const Registration tipQuickCopy{Screen{"tip-quick-copy", "the Quick Copy tip above the Copy button",
                                       [](const ShotContext& c) {
                                           return tip(c, OstrelTips::quickCopyTip, QStringLiteral("Copy"), QStringLiteral("top"));
                                       }}};
const Registration tipUndo{Screen{"tip-undo-redact", "the undo tip below the page header",
                                  [](const ShotContext& c) {
                                      return tip(c, OstrelTips::undoRedactTip, QStringLiteral("Page header"),
                                                 QStringLiteral("bottom"));
                                  }}};
const Registration tipRange{Screen{"tip-custom-range", "the custom-range tip below the timeline",
                                   [](const ShotContext& c) {
                                       return tip(c, OstrelTips::customRangeTip, QStringLiteral("Timeline"),
                                                  QStringLiteral("bottom"));
                                   }}};
const Registration whatsNewHotKey{Screen{"whats-new", "What's New with the Quick Copy hot key working",
                                         [](const ShotContext& c) { return whatsNew(c, true); }}};
// Only the hot key is missing here; the tray is left at its default, available. The next picture
// takes away both.
const Registration whatsNewNoHotKey{Screen{"whats-new-no-hot-key", "What's New without the hot key",
                                           [](const ShotContext& c) { return whatsNew(c, false); }}};
const Registration whatsNewNoTray{Screen{"whats-new-no-tray", "What's New without the hot key on a desktop without a tray",
                                         [](const ShotContext& c) { return whatsNew(c, false, false); }}};

}  // namespace

}  // namespace ostrel::shots
