#include "tools/shots/Capture.h"
#include "tools/shots/Screen.h"
#include "tools/shots/ShotApplication.h"

#include "app/page/ActionBar.h"
#include "app/quickcopy/QuickCopyResults.h"
#include "app/reading/TranscriptTextView.h"
#include "app/shell/MainView.h"
#include "app/tour/TourChipFinder.h"
#include "app/tour/TourController.h"
#include "app/tour/TourOverlay.h"
#include "app/tour/TourSpot.h"
#include "app/tour/TourStep.h"
#include "app/tourcore/TourAnchors.h"

#include "app/support/Contrast.h"
#include "app/support/DrawnWords.h"
#include "app/support/EventsUntil.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDate>
#include <QImage>
#include <QList>
#include <QMenuBar>
#include <QStringList>
#include <QTimeZone>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ostrel;

namespace {

// A registered screen's picture in `scheme`, as the tool takes it.
std::optional<QImage> pictureOf(const std::string& name, ColorScheme scheme)
{
    const auto& all = shots::screens();
    const auto found = std::find_if(all.begin(), all.end(), [&name](const shots::Screen& s) { return s.name == name; });
    if (found == all.end())
        return std::nullopt;
    const std::optional<QPixmap> taken =
        shots::picture(*found, scheme, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc()));
    if (!taken)
        return std::nullopt;
    return taken->toImage();
}

// The share of a picture drawn in a pale grey: the light scheme's paper and pale ink.
double paleShare(const QImage& picture)
{
    int64_t pale = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            pale += pixel.lightness() > 180 && pixel.hslSaturation() < 60 ? 1 : 0;
        }
    return static_cast<double>(pale) / (static_cast<double>(picture.width()) * picture.height());
}

// The ready window is pictured with its transcript on screen: its text is laid out on another
// thread and its first screen made ready in slices, and the picture waits for both.
TEST(ShotsScreens, TheReadyWindowIsPicturedWithItsTranscriptReady)
{
    const auto& all = shots::screens();
    const auto found = std::find_if(all.begin(), all.end(), [](const shots::Screen& s) { return s.name == "shell-ready"; });
    ASSERT_NE(found, all.end());
    const std::unique_ptr<QWidget> window =
        found->build(shots::ShotContext{ColorScheme::light, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc())});
    ASSERT_TRUE(window);
    shots::capture(*window);
    int shown = 0;
    for (const TranscriptTextView* view : window->findChildren<TranscriptTextView*>()) {
        if (!view->isVisible())
            continue;
        ++shown;
        EXPECT_FALSE(view->isIndexing());
        EXPECT_FALSE(view->isPreparing());
    }
    EXPECT_GT(shown, 0);
}

// Quick Copy's search runs on another thread: the scene of a search found in message text is
// built with that search's hits listed, before any picture is taken of it.
TEST(ShotsScreens, TheQuickCopyTextSearchIsBuiltWithItsHitsListed)
{
    const auto& all = shots::screens();
    const auto found =
        std::find_if(all.begin(), all.end(), [](const shots::Screen& s) { return s.name == "quickcopy-text-hits"; });
    ASSERT_NE(found, all.end());
    const std::unique_ptr<QWidget> panel =
        found->build(shots::ShotContext{ColorScheme::light, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc())});
    ASSERT_TRUE(panel);
    const QuickCopyResults* results = panel->findChild<QuickCopyResults*>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->emptyText(), QString()) << "the list says: " << results->emptyText().toStdString();
    EXPECT_GT(results->rowCount(), 0) << "the search's hits were not listed yet";
    // A search still under way would hold the shared model's pool when the program ends.
    EXPECT_TRUE(test::processEventsUntil([results] { return results->rowCount() > 0; }));
    // Each row is a hit of the search, its name or an excerpt of its messages.
    for (int row = 0; row < results->rowCount(); ++row)
        EXPECT_TRUE(results->rowName(row).contains(QStringLiteral("dinner"), Qt::CaseInsensitive))
            << results->rowName(row).toStdString();
}

// The page pinched into a drop is the page as it shows in the picture's own scheme: in dark,
// no slice of light paper.
TEST(ShotsScreens, TheDistilledPageIsInThePicturesScheme)
{
    for (const char* name : {"paper-distill", "paper-distill-wash"}) {
        const std::optional<QImage> dark = pictureOf(name, ColorScheme::dark);
        ASSERT_TRUE(dark) << name;
        const double share = paleShare(*dark);
        EXPECT_LT(share, 0.01) << name << ": " << share * 100 << " % of the dark picture is pale paper";
    }
}

}  // namespace

namespace {

// The export menu's items carry their symbols in the menu's own ink, in either scheme: the
// strip of the menu where the symbols stand, short of where the section titles begin.
TEST(ShotsScreens, TheExportMenusSymbolsShowInEitherScheme)
{
    for (const char* name : {"actions-export-menu-copy", "actions-export-menu-save"})
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const std::optional<QImage> picture = pictureOf(name, scheme);
            ASSERT_TRUE(picture) << name;
            const double contrast = test::inkContrast(picture->copy(QRect(19, 40, 5, picture->height() - 50)));
            EXPECT_GE(contrast, 3.0) << name << (scheme == ColorScheme::dark ? ", dark" : ", light")
                                     << ": the symbols show at " << contrast << ":1";
        }
}

}  // namespace

namespace {

// The action bar is pictured with the room the page gives it, at least the height it asks
// for: with the hint line over its row, its controls are not squeezed against the capsule.
TEST(ShotsScreens, TheActionBarHasTheHeightItAsksFor)
{
    for (const char* name : {"actions-bar-blocker", "actions-bar-copied", "actions-bar-copy"}) {
        const auto& all = shots::screens();
        const auto found =
            std::find_if(all.begin(), all.end(), [name](const shots::Screen& s) { return s.name == name; });
        ASSERT_NE(found, all.end()) << name;
        const std::unique_ptr<QWidget> widget = found->build(
            shots::ShotContext{ColorScheme::light, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc())});
        ASSERT_NE(widget, nullptr) << name;
        shots::capture(*widget);
        const auto* bar = widget->findChild<ActionBar*>();
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_GE(bar->height(), bar->sizeHint().height()) << name;
    }
}

}  // namespace

namespace {

// Every Quick Copy scene shows the application's glyph left of its search field, as the panel
// does in the application, in either scheme.
TEST(ShotsScreens, EveryQuickCopySceneShowsTheGlyphBesideItsSearch)
{
    int scenes = 0;
    for (const shots::Screen& screen : shots::screens()) {
        if (screen.name.rfind("quickcopy-", 0) != 0)
            continue;
        ++scenes;
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const std::unique_ptr<QWidget> built =
                screen.build(shots::ShotContext{scheme, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc())});
            ASSERT_NE(built, nullptr) << screen.name;
            const QImage picture = shots::capture(*built).toImage();
            const QWidget* glyph = built->findChild<QWidget*>(QStringLiteral("QuickCopyGlyph"));
            ASSERT_NE(glyph, nullptr) << screen.name;
            const QRect where(glyph->mapTo(built.get(), QPoint(0, 0)), glyph->size());
            const double contrast = test::inkContrast(picture.copy(where));
            EXPECT_GE(contrast, 3.0) << screen.name << (scheme == ColorScheme::dark ? ", dark" : ", light")
                                     << ": the glyph shows at " << contrast << ":1";
        }
    }
    EXPECT_GE(scenes, 8);
}

}  // namespace

namespace {

// The main window is pictured as the application shows it: with its menu bar, at every size.
TEST(ShotsScreens, TheMainWindowIsPicturedWithItsMenuBar)
{
    const auto& all = shots::screens();
    for (const char* name : {"shell-ready", "shell-ready-smallest", "shell-no-database"}) {
        const auto found = std::find_if(all.begin(), all.end(), [name](const shots::Screen& s) { return s.name == name; });
        ASSERT_NE(found, all.end()) << name;
        const std::unique_ptr<QWidget> window =
            found->build(shots::ShotContext{ColorScheme::light, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc())});
        ASSERT_TRUE(window) << name;
        shots::capture(*window);
        const QMenuBar* bar = window->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_TRUE(bar->isVisible()) << name;
        EXPECT_GE(bar->actions().size(), 6) << name << ": the bar holds " << bar->actions().size() << " menus";
        EXPECT_GT(bar->height(), 0) << name;
    }
}

}  // namespace

namespace {

// The tour is pictured over the main window the application shows: each step's scene holds
// the real page, the tour on that step, and the step's cut-out over the page's own areas;
// the reading step rings a flagged item on screen.
TEST(ShotsScreens, EveryTourStepIsPicturedOverTheRealPage)
{
    const struct {
        const char* name;
        TourStep step;
    } scenes[] = {
        {"tour-who", TourStep::who},         {"tour-how-much", TourStep::howMuch}, {"tour-which-ai", TourStep::whichAI},
        {"tour-read", TourStep::read},       {"tour-prompts", TourStep::prompts},  {"tour-copy", TourStep::copy},
        {"tour-copy-save", TourStep::copy},  {"tour-quick-copy", TourStep::quickCopy},
    };
    const auto& all = shots::screens();
    for (const auto& scene : scenes) {
        const auto found =
            std::find_if(all.begin(), all.end(), [&scene](const shots::Screen& s) { return s.name == scene.name; });
        ASSERT_NE(found, all.end()) << scene.name;
        const std::unique_ptr<QWidget> window =
            found->build(shots::ShotContext{ColorScheme::dark, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc())});
        ASSERT_TRUE(window) << scene.name;
        shots::capture(*window);
        const MainView* page = window->findChild<MainView*>();
        ASSERT_NE(page, nullptr) << scene.name << ": not the application's page";
        EXPECT_TRUE(page->isVisible()) << scene.name;
        EXPECT_EQ(TourController::shared().step(), scene.step) << scene.name;
        const TourOverlay* overlay = window->findChild<TourOverlay*>();
        ASSERT_NE(overlay, nullptr) << scene.name;
        EXPECT_TRUE(overlay->isVisible()) << scene.name;
        // Every area the step points at is a view of the page, on screen.
        const std::map<TourTarget, QRectF> frames = overlay->frames();
        const std::map<TourTarget, QWidget*> views = TourAnchors::targets(window.get());
        for (const TourTarget target : tourStepTargets(scene.step)) {
            ASSERT_TRUE(frames.count(target) == 1 && views.count(target) == 1)
                << scene.name << ": area " << static_cast<int>(target) << " is missing";
            EXPECT_TRUE(page->isAncestorOf(views.at(target))) << scene.name << ": area " << static_cast<int>(target);
            EXPECT_FALSE(frames.at(target).isEmpty()) << scene.name << ": area " << static_cast<int>(target);
        }
        EXPECT_EQ(overlay->spot().holes().empty(), tourStepTargets(scene.step).empty()) << scene.name;
        if (scene.step == TourStep::read)
            EXPECT_TRUE(overlay->chip().has_value()) << scene.name << ": no flagged item ringed";
    }
}

}  // namespace

// The menus' picture names the keys as the application's menus draw them: Super where Qt
// would write Meta.
TEST(ShotsScreens, TheMenusAreDrawnWithTheKeysTheApplicationNames)
{
    shots::prepareApplication();
    const auto& all = shots::screens();
    const auto found = std::find_if(all.begin(), all.end(), [](const shots::Screen& s) { return s.name == "menus-ready"; });
    ASSERT_NE(found, all.end());
    const std::unique_ptr<QWidget> shot =
        found->build(shots::ShotContext{ColorScheme::light, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc())});
    ASSERT_TRUE(shot);
    shots::capture(*shot);
    test::WordsPicture picture(shot->size());
    shot->render(&picture);
    const QString drawn = picture.engine.words.join(QLatin1Char('|'));
    EXPECT_TRUE(picture.engine.words.contains(QStringLiteral("Super+Alt+L"))) << drawn.toStdString();
    EXPECT_FALSE(drawn.contains(QStringLiteral("Meta"))) << drawn.toStdString();
}

namespace {

// The reading step's picture rings what the application would ring on that page: at every
// size a reviewer looks at, the ring lies around the flagged item the page shows now, not
// where the text stood before the page settled under it; and the step's card lies over
// neither the ring nor the page band it points into.
TEST(ShotsScreens, TheReadingStepRingsTheFlaggedItemOnScreenAndItsCardCoversNeither)
{
    const auto& all = shots::screens();
    const auto found = std::find_if(all.begin(), all.end(), [](const shots::Screen& s) { return s.name == "tour-read"; });
    ASSERT_NE(found, all.end());
    for (const QSize size : {QSize(820, 520), QSize(1024, 640), QSize(1440, 900), QSize(2560, 1440)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const std::unique_ptr<QWidget> window = found->build(
            shots::ShotContext{ColorScheme::light, QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc()), size});
        ASSERT_TRUE(window);
        shots::capture(*window);
        const TourOverlay* overlay = window->findChild<TourOverlay*>();
        ASSERT_NE(overlay, nullptr);
        TranscriptTextView* text = nullptr;
        for (TranscriptTextView* view : window->findChildren<TranscriptTextView*>())
            if (view->isVisible())
                text = view;
        const std::optional<QRectF> onScreen = TourChipFinder::visibleFlaggedChip(text, overlay);
        ASSERT_TRUE(onScreen.has_value()) << "no flagged item on the page";
        ASSERT_TRUE(overlay->chip().has_value());
        // Within a point: the text may stand a fraction of a point off where the ring was last
        // drawn for it, which the eye does not see.
        const QRectF ringed = *overlay->chip();
        const double off = std::max({std::abs(ringed.left() - onScreen->left()), std::abs(ringed.top() - onScreen->top()),
                                     std::abs(ringed.right() - onScreen->right()),
                                     std::abs(ringed.bottom() - onScreen->bottom())});
        EXPECT_LT(off, 1.0) << "the ring is at y " << ringed.top() << ", the item at " << onScreen->top();
        const QWidget* card = overlay->card();
        ASSERT_NE(card, nullptr);
        // In the overlay's coordinates, as the spot's areas are.
        const QPoint at = card->mapTo(window.get(), QPoint(0, 0)) - overlay->mapTo(window.get(), QPoint(0, 0));
        const QRectF face = QRectF(QRect(at, card->size()) - card->contentsMargins());
        const std::vector<QRectF> holes = overlay->spot().holes();
        ASSERT_EQ(holes.size(), 1U);
        EXPECT_FALSE(face.intersects(grown(ringed, 3))) << "the card lies over the ring";
        EXPECT_FALSE(face.intersects(holes.front()))
            << "the card, " << face.left() << " to " << face.right() << " across, lies over the page band from "
            << holes.front().left();
    }
}

}  // namespace
