/*
 * Switches the colour scheme while sheets, panels and menus are open and measures what they then
 * draw. The fixture sets up a shell past its first run, and schemeChanges supplies two routes for
 * a new scheme, the desktop's value and the stored theme, which both tests walk through in turn. A
 * surface is opened in one scheme, the scheme is changed with events processed after it, and the
 * same widgets are then judged by the lightness of their ground and the contrast of their ink. The
 * desktop route runs first, before the other route has stored a fixed theme.
 */
#include "app/shell/ShellFixture.h"

#include "app/page/ActionBar.h"
#include "app/page/ActionBarMenuButton.h"
#include "app/page/DownloadConfirmation.h"
#include "app/page/DownloadConfirmationText.h"
#include "app/page/ExportMenu.h"
#include "app/page/PromptMenu.h"
#include "app/shell/ExportAllSheet.h"
#include "app/shell/ExportWarningView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ViewSettings.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/SetupServices.h"
#include "app/tour/TourController.h"
#include "app/tour/TourOverlay.h"
#include "app/tour/WhatsNewSheet.h"
#include "app/prompts/PromptComposer.h"
#include "app/prompts/PromptField.h"

#include "app/style/EntranceEffect.h"

#include "app/support/Contrast.h"
#include "app/support/EventsUntil.h"
#include "app/support/MenuScheme.h"

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QIcon>
#include <QList>
#include <QMenu>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The shell with the setup services the application installs, which the window's What's New
// sheet hangs on, for a user who has been through setup; neither the tour nor What's New
// comes up by itself, so that each opens only when the test opens it.
class SchemeSwitchTest : public ShellFixture {
protected:
    // Members are built before this body runs, so the address handed to install is that of a
    // finished object.
    SchemeSwitchTest()
    {
        SetupServices::install(&services);
        model->completeWelcome();
        model->acceptLegal();
        home.settings.setString(TourStore::seenKey, "1");
    }
    // The order matters: the tour is stopped while the window still exists, then the app goes, and
    // only then is the installed pointer cleared. The services member itself dies after this body,
    // so the pointer never outlives what it points to.
    ~SchemeSwitchTest() override
    {
        TourController::shared().stop();
        app.reset();
        SetupServices::install(nullptr);
    }

    // Declared before services, which is initialized from it; members are built in the order they
    // are declared. The probe answers ok every time, so no test here depends on the machine's real
    // permissions.
    FullDiskAccess access{home.scheduler, home.access, [] { return MessagesAccess::AccessProbe::ok; }};
    SetupServices services{.scheduler = home.scheduler, .access = access, .scenes = {}};
};

// How the scheme changes while something is open: the desktop's appearance (what the
// portal's SettingChanged for color-scheme runs), or Settings ▸ Appearance.
struct SchemeChange {
    // Goes into the failure messages to tell which route was in use.
    const char* how;
    // Only starts the change; the tests process events after it before they look at a widget.
    std::function<void(ColorScheme)> to;
};

// The lambdas hold a reference to the unique_ptr and not to the app inside it, so the list may be
// built before makeApp has run, as the first test does. All three arguments must outlive the list.
std::vector<SchemeChange> schemeChanges(NoDesktop& desktop, ModelHome& home, std::unique_ptr<OstrelApp>& app)
{
    return {
        {"the desktop's appearance",
         [&desktop, &app](ColorScheme scheme) {
             // The portal's number is 1 for dark and 2 for light. It is stored before
             // desktopAppearanceChanged is called, so the new value is already there when the app
             // reacts.
             desktop.colorScheme = QVariant(scheme == ColorScheme::dark ? 1u : 2u);
             app->desktopAppearanceChanged();
         }},
        {"Settings ▸ Appearance",
         [&home, &app](ColorScheme scheme) {
             home.settings.setString(ViewSettings::themeKey, scheme == ColorScheme::dark ? "dark" : "light");
             app->viewSettingsChanged();
         }},
    };
}

// The strongest contrast of a symbol's drawn pixels against `paper`.
double symbolContrast(const QIcon& icon, const QColor& paper)
{
    const QImage drawn = icon.pixmap(16, 16).toImage();
    // 1 is the lowest ratio two colours can have, so an icon that draws no solid pixel returns 1
    // and fails the caller's limit of 3.
    double strongest = 1;
    // Pixels at an alpha of 0.9 or less are passed over: the soft edges of a symbol are blends and
    // say little about its own colour.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (const QColor pixel = drawn.pixelColor(x, y); pixel.alphaF() > 0.9)
                strongest = std::max(strongest, contrastRatio(pixel, paper));
    return strongest;
}

// The words of an open sheet or panel, each with the window it is drawn in.
using Words = std::vector<std::pair<const char*, QWidget*>>;

// What `label` shows in its window now.
QImage shown(QWidget& label)
{
    // Grabs from the window, not from the label, so that paper painted by the widgets behind the
    // label is in the picture too. mapTo turns the label's corner into window coordinates for the
    // crop.
    QWidget* window = label.window();
    return window->grab(QRect(label.mapTo(window, QPoint(0, 0)), label.size())).toImage();
}

// The panel is a window of its own, so it is sought among the top-level widgets. A hidden panel
// counts as absent, which lets the caller poll until it comes up.
DownloadConfirmation* confirmationShown()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<DownloadConfirmation*>(window); panel && panel->isVisible())
            return panel;
    return nullptr;
}

// Every line of words shown in `sheet`.
Words wordsOf(QWidget* sheet)
{
    Words words;
    // A missing sheet gives an empty list, which the test reports as "not open".
    if (sheet == nullptr)
        return words;
    // Hidden, empty and picture labels are left out because they have no words whose ink could be
    // measured.
    for (QLabel* label : sheet->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty() && label->pixmap().isNull())
            words.emplace_back("a line of the sheet", label);
    return words;
}

// Whether every block of `sheet` has come into place: a block rising in still wears its
// entrance, which goes once the block stands where it belongs.
bool settled(QWidget* sheet)
{
    if (sheet == nullptr)
        return false;
    // The blocks are looked up again on each check, so one created or deleted while events run is
    // handled correctly. A block with no effect, or with another kind of effect, counts as
    // settled.
    return processEventsUntil([sheet] {
        const QList<QWidget*> blocks = sheet->findChildren<QWidget*>();
        return std::none_of(blocks.begin(), blocks.end(), [](const QWidget* block) {
            return qobject_cast<EntranceEffect*>(block->graphicsEffect()) != nullptr;
        });
    });
}

// Needs the whole text to match and returns the first such label, or null, which the test's
// ASSERT_NE on each entry catches.
QLabel* labelSaying(const QWidget& in, const QString& text)
{
    for (QLabel* label : in.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

}  // namespace

// Each sheet and panel, open while the scheme changes either way, takes the new scheme's paper
// and ink at once, as the rest of the window does.
TEST_F(SchemeSwitchTest, EverySheetAndPanelOpenFollowsAChangeOfScheme)
{
    const std::vector<SchemeChange> switches = schemeChanges(desktop, home, app);
    // One thing to open: open returns the widgets to measure, or an empty list if it did not come
    // up, and close must leave the window ready for the next entry.
    struct Open {
        const char* what;
        std::function<Words()> open;
        std::function<void()> close;
    };
    const Open opens[] = {
        {"the sensitive-data warning",
         [this]() -> Words {
             auto* warning = warnOfAFlaggedItem();
             if (warning == nullptr)
                 return {};
             Words words{{"the headline", warning->heading()}};
             // The heading is already in the list, so it is skipped here and not measured twice.
             for (QLabel* label : warning->card()->findChildren<QLabel*>())
                 if (label != warning->heading() && !label->text().isEmpty())
                     words.emplace_back("the subtitle", label);
             return words;
         },
         [this] {
             model->setPendingExport(std::nullopt);
             processEvents();
         }},
        {"the Saved confirmation",
         [this]() -> Words {
             model->setLastDownload(AppModel::DownloadResult{home.home() / "Conversation.txt", std::nullopt, "ChatGPT"});
             // The panel comes up once the save's landing has ended.
             for (int frame = 0; frame < 200 && !confirmationShown(); ++frame) {
                 // Each pass moves the fixture's clock on by one 16 ms frame. The cap of 200
                 // passes, 3.2 seconds of that clock, turns a panel that never comes into an empty
                 // list instead of an endless loop.
                 home.advance(std::chrono::milliseconds(16));
                 processEvents();
             }
             DownloadConfirmation* panel = confirmationShown();
             if (panel == nullptr)
                 return {};
             return {{"Saved", labelSaying(*panel, QString::fromLatin1(DownloadConfirmationText::saved))},
                     {"the file's name", panel->fileNameLabel()}};
         },
         [this] {
             model->setLastDownload(std::nullopt);
             processEvents();
         }},
        {"the prompt composer",
         [this]() -> Words {
             // The draft is set before the composer is shown, so that the prompt field has words
             // to measure.
             model->setComposerDraft(PromptDraft{"Who called?", true});
             model->setComposerShown(true);
             processEvents();
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (window->objectName() == QLatin1String("composerPopup") && window->isVisible())
                     if (auto* composer = window->findChild<PromptComposer*>())
                         return {{"Save to My Prompts", composer->saveBox()}, {"the prompt", composer->field()}};
             return {};
         },
         [this] {
             model->setComposerShown(false);
             processEvents();
         }},
        {"What's New",
         [this]() -> Words {
             model->setShowingWhatsNew(true);
             processEvents();
             auto* sheet = app->mainWindow()->findChild<WhatsNewSheet*>();
             // Waits for the entrances to end, so that no block is measured half way in. A null
             // sheet is answered here as well.
             if (!settled(sheet))
                 return {};
             return wordsOf(sheet);
         },
         [this] {
             model->setActiveSheet(std::nullopt);
             processEvents();
         }},
        {"the tour's card",
         [this]() -> Words {
             TourController::shared().start(TourController::Audience::replay);
             processEvents();
             // The card grows in on the window's clock.
             home.advance(std::chrono::seconds(1), std::chrono::milliseconds(16));
             processEvents();
             auto* overlay = app->mainWindow()->findChild<TourOverlay*>();
             // The checks run from left to right, so entrance and card are reached only when the
             // overlay exists.
             if (overlay == nullptr || overlay->entrance() < 1 || !settled(overlay->card()))
                 return {};
             return wordsOf(overlay->card());
         },
         [this] {
             TourController::shared().stop();
             processEvents();
         }},
        {"Export All",
         [this]() -> Words {
             model->beginExportAll();
             processEvents();
             return wordsOf(app->mainWindow()->findChild<BulkExportSheet*>());
         },
         [this] {
             model->setActiveSheet(std::nullopt);
             processEvents();
         }},
    };
    // Starts from a light desktop, set before launch so that the window is built with it.
    desktop.colorScheme = QVariant(2u);
    makeApp().launch();
    processEvents();
    ASSERT_NE(app->mainWindow(), nullptr);
    for (const SchemeChange& change : switches) {
        for (const Open& open : opens) {
            const std::string what = std::string(open.what) + ", " + change.how;
            change.to(ColorScheme::light);
            processEvents();
            // The widgets are collected once and measured after both changes, so the ones already
            // open have to be redrawn; opening the sheet again would not satisfy the test.
            const Words words = open.open();
            ASSERT_FALSE(words.empty()) << what << ": not open";
            // Opened in light, each surface goes to dark and back to light, which covers both
            // directions in one opening.
            for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
                change.to(scheme);
                processEvents();
                for (const auto& [name, label] : words) {
                    ASSERT_NE(label, nullptr) << what << ": " << name;
                    const QImage picture = shown(*label);
                    // Comparing two booleans checks either scheme with one line: in dark, a ground
                    // of lightness 0.1 gives true and true, while paper left at 0.95 gives false
                    // against true and fails.
                    EXPECT_EQ(groundOf(picture).lightnessF() < 0.5, scheme == ColorScheme::dark)
                        << what << ": " << name << " lies on " << groundOf(picture).name().toStdString() << " in the "
                        << (scheme == ColorScheme::dark ? "dark" : "light") << " scheme";
                    const double contrast = inkContrast(picture);
                    EXPECT_GE(contrast, 4.5) << what << ", now " << (scheme == ColorScheme::dark ? "dark" : "light")
                                             << ": " << name << " reads at " << contrast << ":1";
                }
            }
            open.close();
        }
    }
    // The settings route ends with "light" stored, so the theme is handed back to the desktop
    // here.
    home.settings.setString(ViewSettings::themeKey, "system");
}

// The action bar's menus, open while the scheme changes either way, are drawn at once on the
// new scheme's paper, their words and the export menu's symbols readable on it, without the
// pointer passing over them or the menu opening again.
TEST_F(SchemeSwitchTest, TheActionBarsOpenMenusFollowAChangeOfScheme)
{
    desktop.colorScheme = QVariant(2u);
    makeApp().launch();
    processEvents();
    ASSERT_NE(app->mainWindow(), nullptr);
    // Guards the call to front on the next line, which needs at least one conversation.
    ASSERT_FALSE(model->conversations().empty());
    model->select(model->conversations().front().id);
    processEvents();
    auto* bar = app->mainWindow()->findChild<ActionBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* exportItems = bar->exportMenu()->button()->menu();
    QMenu* promptItems = bar->promptMenu()->button()->menu();
    for (const SchemeChange& change : schemeChanges(desktop, home, app)) {
        // Two routes, two menus and two starting schemes make eight passes over the same two menu
        // objects.
        for (QMenu* menu : {exportItems, promptItems})
            for (const ColorScheme opened : {ColorScheme::light, ColorScheme::dark}) {
                const ColorScheme scheme = opened == ColorScheme::light ? ColorScheme::dark : ColorScheme::light;
                const std::string what = menu->objectName().toStdString() + ", " + change.how + ", now " +
                                         (scheme == ColorScheme::dark ? "dark" : "light");
                change.to(opened);
                processEvents();
                // popup returns at once, where exec would hold the test until the menu closed. It
                // takes screen coordinates, hence mapToGlobal.
                menu->popup(bar->mapToGlobal(QPoint(10, 10)));
                processEvents();
                ASSERT_TRUE(menu->isVisible()) << what;
                change.to(scheme);
                processEvents();
                // Checked again because the change must not close the menu; otherwise the checks
                // below would look at a hidden one.
                ASSERT_TRUE(menu->isVisible()) << what;
                // The scheme the menu reports and the paper it draws are checked apart, since one
                // could change without the other.
                EXPECT_EQ(colorSchemeOf(menu), scheme) << what;
                const QColor paper = paperOf(*menu);
                EXPECT_EQ(paper.lightnessF() < 0.5, scheme == ColorScheme::dark)
                    << what << ": drawn on " << paper.name().toStdString();
                EXPECT_GE(inkContrast(menu->grab().toImage()), 4.5) << what;
                // Counts the icons so that the export menu cannot pass merely because the loop
                // found none to check.
                int symbols = 0;
                for (QAction* action : menu->actions())
                    if (!action->icon().isNull()) {
                        ++symbols;
                        EXPECT_GE(symbolContrast(action->icon(), paper), 3.0)
                            << what << ": the symbol of " << action->text().toStdString();
                    }
                if (menu == exportItems)
                    EXPECT_GT(symbols, 0) << what;
                menu->hide();
                processEvents();
            }
    }
    home.settings.setString(ViewSettings::themeKey, "system");
}
