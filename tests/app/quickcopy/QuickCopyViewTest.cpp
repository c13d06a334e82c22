#include "app/quickcopy/QuickCopyController.h"
#include "app/quickcopy/QuickCopyFlow.h"
#include "app/quickcopy/QuickCopyHero.h"
#include "app/quickcopy/QuickCopyPanel.h"
#include "app/quickcopy/QuickCopyResults.h"
#include "app/quickcopy/QuickCopyResultsAccessible.h"
#include "app/quickcopy/QuickCopyView.h"

#include "app/page/HowMuch.h"
#include "app/page/HowMuchControl.h"
#include "app/page/WhichAIControl.h"

#include "app/platform/hotkey/ManualHotKey.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/KeyCap.h"
#include "app/style/SegmentButton.h"
#include "app/style/Segments.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/style/GlassMenuButton.h"
#include "app/support/MenuScheme.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// The panel as the hot key opens it over a ready model.
class QuickCopyViewTest : public ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        if (HasFatalFailure())
            return;
        controller = std::make_unique<QuickCopyController>(QuickCopyController::Setup{
            .model = *model,
            .scheduler = home.scheduler,
            .makeHotKey = ManualHotKey::maker(&hotKey),
        });
        controller->configure([]() -> QWidget* { return nullptr; });
        controller->show("");
        home.settle();
        ASSERT_GE(flow().hits().size(), 3u);
    }
    void TearDown() override { controller.reset(); }

    QuickCopyFlow& flow() const { return *controller->flow(); }
    // Highlights a listed conversation without flagged items, the model having taken it over.
    int highlightClean()
    {
        for (size_t index = 0; index < flow().hits().size(); ++index) {
            model->select(flow().hits()[index].id);
            home.settle();
            if (model->detectedSecrets().empty()) {
                flow().setHighlight(static_cast<int>(index));
                home.advance(200ms, 20ms);
                return static_cast<int>(index);
            }
        }
        ADD_FAILURE() << "the generated home lists a conversation without flagged items";
        return 0;
    }
    QuickCopyView& view() const { return *controller->view(); }
    QuickCopyResults& results() const { return *view().findChild<QuickCopyResults*>(); }

    std::unique_ptr<QuickCopyController> controller;
    ManualHotKey* hotKey = nullptr;
};

TEST_F(QuickCopyViewTest, EachRowIsAListItemWithACopyActionAndOnlyTheHighlightedOneIsSelected)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&results());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), static_cast<int>(flow().hits().size()));
    const auto check = [&](int highlighted) {
        for (int index = 0; index < list->childCount(); ++index) {
            QAccessibleInterface* row = list->child(index);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->role(), QAccessible::ListItem) << index;
            EXPECT_EQ(row->text(QAccessible::Name), results().rowName(index)) << index;
            EXPECT_FALSE(row->text(QAccessible::Name).isEmpty()) << index;
            EXPECT_EQ(row->state().selected, index == highlighted) << index << " of " << highlighted;
            EXPECT_EQ(list->indexOfChild(row), index);
            ASSERT_NE(row->actionInterface(), nullptr);
            EXPECT_TRUE(row->actionInterface()->actionNames().contains(QStringLiteral("Copy")))
                << row->actionInterface()->actionNames().join(u',').toStdString();
        }
    };
    check(flow().highlight());

    const int clean = highlightClean();
    const int other = (clean + 1) % list->childCount();
    list->child(other)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(flow().highlight(), other);
    check(other);

    // "Copy" does what a double click does: highlight, copy, and play the drop.
    list->child(clean)->actionInterface()->doAction(QStringLiteral("Copy"));
    EXPECT_EQ(flow().highlight(), clean);
    home.advance(1s, 20ms);
    EXPECT_EQ(flow().phase(), QuickCopyPhase::copied);
    EXPECT_EQ(flow().drops(), 1) << "not a keyboard copy";
    EXPECT_EQ(model->selectedID(), flow().hits()[static_cast<size_t>(clean)].id);

    // Rows that went away are no longer valid.
    flow().setQuery("zzzzqqqq no one is called this");
    home.advance(200ms, 20ms);
    ASSERT_TRUE(flow().hits().empty());
    EXPECT_FALSE(QAccessible::accessibleInterface(results().rowInterface(0))->isValid());
}

// What screen readers are told while the keyboard stays in the search field: the arrows move
// the focus, for readers, onto the row they reach (readers read the focus as it moves, and drop
// notices that come one after another); a new search is told as a notice with its count.
TEST_F(QuickCopyViewTest, EachRowTheArrowsReachIsTheListsFocusedSelectedChildTold)
{
    struct Told {
        QAccessible::Event type;
        QAccessibleInterface* row;
    };
    std::vector<Told> events;
    results().setNotify([&events](QAccessibleEvent& event) { events.push_back({event.type(), event.accessibleInterface()}); });
    const std::unique_ptr<QuickCopyResults, void (*)(QuickCopyResults*)> deaf(
        &results(), [](QuickCopyResults* list) { list->setNotify([](QAccessibleEvent&) {}); });

    view().window()->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(results().isActiveWindow());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&results());
    ASSERT_NE(list, nullptr);
    const int rows = list->childCount();
    ASSERT_GE(rows, 3);
    const auto focusedRows = [&] {
        std::vector<int> focused;
        for (int index = 0; index < rows; ++index)
            if (list->child(index)->state().focused)
                focused.push_back(index);
        return focused;
    };
    EXPECT_EQ(focusedRows(), std::vector<int>{flow().highlight()});

    for (const int step : {1, 1, -1, -1, -1}) {
        events.clear();
        const int from = flow().highlight();
        flow().move(step);
        home.settle();
        const int to = flow().highlight();
        ASSERT_NE(to, from);
        QAccessibleInterface* row = list->child(to);
        const auto focus = std::find_if(events.begin(), events.end(),
                                        [](const Told& t) { return t.type == QAccessible::Focus; });
        ASSERT_NE(focus, events.end()) << "no focus told on the move to row " << to;
        EXPECT_EQ(focus->row, row) << "the move to row " << to;
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_TRUE(row->state().selected && row->state().focused) << to;
        EXPECT_EQ(focusedRows(), std::vector<int>{to});
        EXPECT_EQ(list->focusChild(), row);
    }

    // A new search is a new list: its rows are new objects for readers, so that a reader whose
    // focus was on the old list's second row hears the new list's second row when it is reached.
    const QAccessibleInterface* oldFirst = list->child(0);
    flow().setQuery(model->conversations().front().displayName);
    home.advance(1s, 20ms);
    ASSERT_GE(list->childCount(), 1);
    EXPECT_NE(list->child(0), oldFirst);
    EXPECT_TRUE(list->child(0)->state().focused);
}

TEST_F(QuickCopyViewTest, ALandedCopyTintsTheHeroInSuccessWithACheckAndFadesEachNewStatusIn)
{
    highlightClean();
    QuickCopyHero& hero = *view().heroButton();
    EXPECT_EQ(hero.symbol().toStdString(), "doc.on.doc");
    EXPECT_FALSE(hero.success());
    EXPECT_DOUBLE_EQ(hero.transition(), 1.0) << "the first content shows at once";
    ASSERT_NE(hero.keyCap(), nullptr);
    EXPECT_EQ(hero.keyCap()->label().toStdString(), "↩");
    EXPECT_TRUE(hero.geometry().contains(hero.keyCap()->geometry().translated(hero.pos()).center()));
    const QColor accent = hero.tintNow();

    flow().submit();
    for (int poll = 0; poll < 50 && flow().phase() != QuickCopyPhase::copied; ++poll)
        home.advance(4ms, 4ms);
    ASSERT_EQ(flow().phase(), QuickCopyPhase::copied);
    EXPECT_EQ(hero.text().toStdString(), "Copied");
    EXPECT_EQ(hero.accessibleName().toStdString(), "Copied");
    EXPECT_EQ(hero.symbol().toStdString(), "checkmark");
    EXPECT_TRUE(hero.success());
    EXPECT_LT(hero.transition(), 0.5) << "the new title has only begun to blend in";
    EXPECT_NE(hero.tintNow(), Color::success().resolved(&hero)) << "the tint blends from the accent";
    EXPECT_LT(view().statusOpacity(), 0.5);
    EXPECT_TRUE(view().statusText().startsWith(QStringLiteral("Copied. Paste it into ")))
        << view().statusText().toStdString();

    home.scheduler.advance(64ms);
    EXPECT_GT(hero.transition(), 0.0);
    EXPECT_LT(hero.transition(), 1.0);
    EXPECT_NE(hero.tintNow(), accent);
    EXPECT_GT(view().statusOpacity(), 0.0);
    home.scheduler.advance(200ms);
    EXPECT_DOUBLE_EQ(hero.transition(), 1.0);
    EXPECT_EQ(hero.tintNow(), Color::success().resolved(&hero));
    EXPECT_DOUBLE_EQ(view().statusOpacity(), 1.0);
}

TEST(QuickCopyDecisions, TheRowTakesTheFirstLayoutThatFitsElseTheNarrowest)
{
    struct Case {
        int available;
        int expected;
    };
    // A range control 300 wide; the AI control 320, 120 and 40 wide with all, one and no names.
    for (const Case c : {Case{636, 0}, Case{635, 1}, Case{428, 1}, Case{427, 2}, Case{348, 2}, Case{100, 2}})
        EXPECT_EQ(QuickCopyView::chooseDecisionsLayout(c.available, 300, {320, 120, 40}), c.expected) << c.available;
}

// Typing narrows the results: the panel's height follows its content down (and up again) with
// its top edge where it was, leaving no empty band under the footer.
TEST_F(QuickCopyViewTest, ThePanelsHeightFollowsTheResultsWithItsTopEdgeFixed)
{
    QuickCopyPanel* panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(flow().hits().size(), QuickCopyFlow::maxHits);
    const int pitch = static_cast<int>(results().rowRect(1).top() - results().rowRect(0).top());
    const int top = panel->geometry().top();
    const int full = panel->height();

    // The name of a listed conversation: fewer hits than the full list.
    std::string narrowing;
    size_t narrowed = 0;
    for (const Conversation& conversation : model->conversations()) {
        flow().setQuery(conversation.displayName);
        home.advance(1s, 20ms);
        if (!flow().hits().empty() && flow().hits().size() < QuickCopyFlow::maxHits) {
            narrowing = conversation.displayName;
            narrowed = flow().hits().size();
            break;
        }
    }
    ASSERT_FALSE(narrowing.empty()) << "no name narrows the list";
    QCoreApplication::processEvents();
    const auto fewer = static_cast<int>(QuickCopyFlow::maxHits - narrowed);
    EXPECT_EQ(panel->height(), full - fewer * pitch) << narrowed << " results";
    EXPECT_EQ(panel->geometry().top(), top) << "the top edge moved";

    flow().setQuery("");
    home.advance(1s, 20ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->height(), full);
    EXPECT_EQ(panel->geometry().top(), top);
}

}  // namespace
}  // namespace ostrel::test

namespace ostrel::test {
namespace {

// The footer's status line takes the scheme of the panel's window, whichever the desktop has,
// also when the scheme changes while it shows.
TEST_F(QuickCopyViewTest, TheStatusLineReadsInTheSchemeOfThePanel)
{
    highlightClean();
    flow().submit();
    for (int poll = 0; poll < 50 && flow().phase() != QuickCopyPhase::copied; ++poll)
        home.advance(4ms, 4ms);
    ASSERT_EQ(flow().phase(), QuickCopyPhase::copied);
    home.scheduler.advance(400ms);
    ASSERT_DOUBLE_EQ(view().statusOpacity(), 1.0);
    QWidget& panel = *view().window();
    const auto* status = view().findChild<QLabel*>(QStringLiteral("QuickCopyStatus"));
    ASSERT_NE(status, nullptr);
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        setSystemColorScheme(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
        giveScheme(panel, scheme);
        QCoreApplication::processEvents();
        const QImage picture = panel.grab().toImage();
        const double contrast = inkContrast(picture.copy(QRect(status->mapTo(&panel, QPoint(0, 0)), status->size())));
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": \""
                                 << status->text().toStdString() << "\" reads at " << contrast << ":1";
        // The rule under the search row is the border of the same scheme.
        const QWidget* rule = view().findChild<QWidget*>(QStringLiteral("QuickCopySearchRule"));
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(picture.pixelColor(rule->mapTo(&panel, rule->rect().center())),
                  Color::panelBorder().resolved(scheme))
            << (scheme == ColorScheme::dark ? "dark" : "light");
    }
    setSystemColorScheme(std::nullopt);
}

// The footer's prompt menu, a window of its own, opens on the panel's paper in either scheme,
// whichever the desktop has, and follows a change of the panel's scheme while it is open.
TEST_F(QuickCopyViewTest, ThePromptMenuOpensAndStaysInTheSchemeOfThePanel)
{
    QWidget& panel = *view().window();
    GlassMenuButton* button = nullptr;
    for (GlassMenuButton* each : view().findChildren<GlassMenuButton*>())
        if (each->text() == QStringLiteral("Add a prompt"))
            button = each;
    ASSERT_NE(button, nullptr);
    QMenu& menu = *button->menu();
    const auto dark = [](const QColor& paper) { return paper.lightnessF() < 0.5; };
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        const ColorScheme other = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        setSystemColorScheme(other);
        giveScheme(panel, scheme);
        EXPECT_EQ(dark(openedPaper(menu, panel)), scheme == ColorScheme::dark) << name;
        menu.popup(panel.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::processEvents();
        giveScheme(panel, other);
        QCoreApplication::processEvents();
        EXPECT_EQ(dark(paperOf(menu)), other == ColorScheme::dark) << name << ", then switched";
        menu.hide();
    }
    setSystemColorScheme(std::nullopt);
}

// So do the words of a search that matches no one.
TEST_F(QuickCopyViewTest, TheNoMatchNoteReadsInTheSchemeOfThePanel)
{
    flow().setQuery("zqxjv");
    for (int poll = 0; poll < 100 && !flow().hits().empty(); ++poll)
        home.advance(20ms, 20ms);
    ASSERT_TRUE(flow().hits().empty());
    home.settle();
    QWidget& panel = *view().window();
    const QLabel* note = nullptr;
    for (const QLabel* label : results().findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith(QStringLiteral("No one matches")))
            note = label;
    ASSERT_NE(note, nullptr);
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        setSystemColorScheme(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
        giveScheme(panel, scheme);
        QCoreApplication::processEvents();
        const QImage picture = panel.grab().toImage();
        const double contrast = inkContrast(picture.copy(QRect(note->mapTo(&panel, QPoint(0, 0)), note->size())));
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": \""
                                 << note->text().toStdString() << "\" reads at " << contrast << ":1";
    }
    setSystemColorScheme(std::nullopt);
}

// How colourful a picture is on the whole: the mean chroma of its pixels (their strongest
// channel less their weakest), small on paper of either scheme. A control drawn disabled lets
// its paper through and loses the accent's colour.
double colourfulness(const QImage& picture)
{
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            sum += std::max({colour.redF(), colour.greenF(), colour.blueF()}) -
                   std::min({colour.redF(), colour.greenF(), colour.blueF()});
        }
    return picture.isNull() ? 0 : sum / (picture.width() * picture.height());
}

// A search that matches no one leaves nothing to copy: the range and AI choices and the
// Copy button are disabled, and a screen reader is told so. The choices look disabled in
// either scheme; the Copy button, a hero, keeps its look, as every disabled hero does.
TEST_F(QuickCopyViewTest, WithNothingHighlightedTheChoicesAndCopyAreDisabledTheChoicesDimmed)
{
    highlightClean();
    QWidget& panel = *view().window();
    auto* hero = view().findChild<QuickCopyHero*>(QStringLiteral("QuickCopyHero"));
    ASSERT_NE(hero, nullptr);
    const auto* howMuch = view().findChild<HowMuchControl*>();
    ASSERT_NE(howMuch, nullptr);
    // The "Which AI" control on screen: the panel keeps one for each width it may take.
    const WhichAIControl* whichAI = nullptr;
    for (const WhichAIControl* each : view().findChildren<WhichAIControl*>())
        if (each->isVisible())
            whichAI = each;
    ASSERT_NE(whichAI, nullptr);
    const std::vector<std::pair<const char*, QWidget*>> controls{
        {"Copy", hero}, {"How much", howMuch->segments()}, {"Which AI", whichAI->segments()}};
    const auto pictures = [&] {
        std::map<std::pair<std::string, ColorScheme>, double> seen;
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            giveScheme(panel, scheme);
            QCoreApplication::processEvents();
            const QImage picture = panel.grab().toImage();
            for (const auto& [name, control] : controls)
                seen[{name, scheme}] =
                    colourfulness(picture.copy(QRect(control->mapTo(&panel, QPoint(0, 0)), control->size())));
        }
        return seen;
    };
    ASSERT_TRUE(hero->isEnabled());
    const auto enabled = pictures();

    flow().setQuery("zqxjv");
    for (int poll = 0; poll < 100 && !flow().hits().empty(); ++poll)
        home.advance(20ms, 20ms);
    ASSERT_TRUE(flow().hits().empty());
    home.settle();
    ASSERT_EQ(flow().highlighted(), nullptr);

    std::vector<QWidget*> buttons{hero};
    for (const Segments* segments : {howMuch->segments(), whichAI->segments()})
        for (int index = 0; index < segments->count(); ++index)
            buttons.push_back(segments->segment(index));
    for (QWidget* button : buttons) {
        EXPECT_FALSE(button->isEnabled()) << button->accessibleName().toStdString();
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(spoken, nullptr);
        EXPECT_TRUE(spoken->state().disabled) << spoken->text(QAccessible::Name).toStdString();
    }
    const auto disabled = pictures();
    for (const auto& [key, colour] : enabled) {
        const std::string what = key.first + std::string(key.second == ColorScheme::dark ? ", dark" : ", light");
        if (key.first == std::string("Copy"))
            EXPECT_NEAR(disabled.at(key), colour, colour * 0.05)
                << what << ": drawn otherwise disabled (" << disabled.at(key) << ") than enabled (" << colour << ")";
        else
            EXPECT_LT(disabled.at(key), colour * 0.7)
                << what << ": as colourful disabled (" << disabled.at(key) << ") as enabled (" << colour << ")";
    }
}

// The range's fit dots and spoken fits speak of the highlighted conversation once the model
// has taken it over; with nothing highlighted there is nothing to fit, and none show.
TEST_F(QuickCopyViewTest, TheRangeShowsFitsOnlyForAConversationTakenOver)
{
    highlightClean();
    ASSERT_TRUE(flow().ready());
    const auto* howMuch = view().findChild<HowMuchControl*>();
    ASSERT_NE(howMuch, nullptr);
    EXPECT_TRUE(howMuch->fit(HowMuch::everything).has_value());

    flow().setQuery("zqxjv");
    for (int poll = 0; poll < 100 && !flow().hits().empty(); ++poll)
        home.advance(20ms, 20ms);
    ASSERT_TRUE(flow().hits().empty());
    home.settle();
    for (const HowMuch segment : {HowMuch::everything, HowMuch::lastYear, HowMuch::lastMonth})
        EXPECT_FALSE(howMuch->fit(segment).has_value()) << HowMuchText::rawValue(segment);
    for (const Segments::Item& item : howMuch->segments()->items())
        EXPECT_FALSE(item.spokenValue.has_value()) << item.id.toStdString() << ": " << item.spokenValue->toStdString();

    flow().setQuery("");
    for (int poll = 0; poll < 100 && flow().hits().empty(); ++poll)
        home.advance(20ms, 20ms);
    home.advance(200ms, 20ms);
    ASSERT_TRUE(flow().ready());
    EXPECT_TRUE(howMuch->fit(HowMuch::everything).has_value());
}

}  // namespace
}  // namespace ostrel::test
