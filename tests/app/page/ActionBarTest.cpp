#include "app/page/ActionBar.h"
#include "app/page/ActionBarHero.h"
#include "app/page/ActionBarMenuButton.h"
#include "app/page/DownloadConfirmation.h"
#include "app/page/ExportMenu.h"
#include "app/page/PromptMenu.h"
#include "app/page/TopicField.h"
#include "app/paper/DistillStage.h"
#include "app/prompts/PromptField.h"
#include "app/style/CapsuleButton.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/MaterialChip.h"
#include "app/style/Surface.h"
#include "app/style/Motion.h"

#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <QAccessible>
#include <QImage>
#include <QPalette>
#include <QRegion>
#include <QAction>
#include <QFrame>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTest>

using namespace ostrel;
using std::chrono::milliseconds;

namespace {

// A prompt with a topic the user fills in.
Prompt topicPrompt()
{
    Prompt about;
    about.id = "about";
    about.title = "About a topic";
    about.body = "Tell me about {topic}.";
    about.fillIn = true;
    return about;
}

// A bar over a model with an open conversation whose payload is published as a render
// leaves it, on a window with the window's distill stage.
class ActionBarTest : public test::ReadyModelTest {
protected:
    void SetUp() override
    {
        ReadyModelTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(model->selectedID());
        publish(40);
        home.chooser.folder = saves.path();
        stage = std::make_unique<DistillStage>(home.scheduler, &window);
        ActionBar::Hooks hooks;
        hooks.quickCopyPanelVisible = [this] { return quickCopyVisible; };
        hooks.announce = [this](const std::string& text) { spoken.push_back(text); };
        hooks.preview = [this](const std::filesystem::path& file) { previewed.push_back(file); };
        bar = new ActionBar(*model, home.scheduler, stage.get(), std::move(hooks), &window);
        window.resize(900, 200);
        bar->setGeometry(0, 100, 900, 100);
        window.show();
    }

    void publish(int64_t tokens)
    {
        model->setRenderedResult(std::make_shared<const Transcript::RenderResult>());
        model->setMeter(TokenMeter{.tokens = tokens, .window = 1000, .targetLabel = "ChatGPT", .messageCount = 12});
        model->setRenderedTranscript("The transcript.\n");
        model->setPayloadText("The transcript.\n");
        model->setIsRenderingTranscript(false);
    }

    QString heroTitle() const { return bar->hero()->text(); }
    bool hintShown() const { return bar->hintChip()->present(); }

    test::TempDir saves;
    QWidget window;
    std::unique_ptr<DistillStage> stage;
    ActionBar* bar = nullptr;
    bool quickCopyVisible = false;
    std::vector<std::string> spoken;
    std::vector<std::filesystem::path> previewed;
};

}  // namespace

TEST_F(ActionBarTest, KeyboardCopyLandsOnTheHeroAtOnceAndReleasesLater)
{
    const QString copyTitle = QString::fromStdString("Copy for " + model->target().name);
    EXPECT_EQ(heroTitle(), copyTitle);
    EXPECT_FALSE(hintShown());

    home.keyPress = true;
    model->perform(PendingExport::copy(), false);
    ASSERT_TRUE(model->didCopy());
    EXPECT_EQ(stage->landings(), 1) << "a keyboard copy arrives at once";
    EXPECT_EQ(heroTitle(), QStringLiteral("Copied"));
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(bar->hintLabel()->text().toStdString(), "Copied. Paste it into " + model->target().name + ".");
    EXPECT_EQ(bar->confirmation(), nullptr) << "a copy never confirms a file";

    home.scheduler.advance(milliseconds(1549));
    EXPECT_EQ(heroTitle(), QStringLiteral("Copied"));
    home.scheduler.advance(milliseconds(1));
    EXPECT_EQ(heroTitle(), copyTitle);
    EXPECT_FALSE(hintShown());
}

TEST_F(ActionBarTest, PointerCopyRunsTheEffectButNotWhileQuickCopyIsOnScreen)
{
    quickCopyVisible = true;
    model->perform(PendingExport::copy(), false);
    ASSERT_TRUE(model->didCopy());
    home.scheduler.advance(milliseconds(3000));
    EXPECT_EQ(stage->landings(), 0) << "the panel's copy plays in the panel";

    quickCopyVisible = false;
    model->perform(PendingExport::copy(), false);
    EXPECT_EQ(stage->landings(), 0) << "the drop is still falling";
    home.scheduler.advance(milliseconds(700));
    EXPECT_EQ(stage->landings(), 1);
    EXPECT_EQ(heroTitle(), QStringLiteral("Copied"));
}

TEST_F(ActionBarTest, RefusalShowsInTheHintLineAndTheHeroFollowsTheFit)
{
    model->setExportBlocker(std::string("Fill in the topic first."));
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(bar->hintLabel()->text(), QStringLiteral("Fill in the topic first."));
    model->setExportBlocker(std::nullopt);
    EXPECT_FALSE(hintShown());

    publish(921);
    EXPECT_EQ(heroTitle(), QStringLiteral("Save for Upload"));
    EXPECT_TRUE(bar->hero()->toolTip().startsWith(QStringLiteral("Too big to paste. Save a file you can upload (")));
    EXPECT_TRUE(bar->hero()->isEnabled());
    bar->exportMenu()->fill();
    const QList<QAction*> items = bar->exportMenu()->menu()->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.front()->text(), QStringLiteral("Copy to Clipboard"));

    publish(920);
    EXPECT_EQ(heroTitle(), QString::fromStdString("Copy for " + model->target().name));
    bar->exportMenu()->fill();
    EXPECT_EQ(bar->exportMenu()->menu()->actions().front()->text(), QStringLiteral("For AI"));
}

TEST_F(ActionBarTest, SavedFileLandsThenConfirmsAndEveryDismissalClearsIt)
{
    home.keyPress = true;
    bar->hero()->click();  // Copy: no file
    EXPECT_EQ(bar->confirmation(), nullptr);

    // The export menu's PDF item, while the hero copies: the drop lands on the menu.
    bar->exportMenu()->fill();
    for (QAction* action : bar->exportMenu()->menu()->actions())
        if (action->text() == QStringLiteral("Text file (.txt)"))
            action->trigger();
    home.settle();
    ASSERT_TRUE(model->lastDownload());
    home.advance(milliseconds(3000), milliseconds(100));
    ASSERT_NE(bar->confirmation(), nullptr) << "the landing opens the confirmation";
    EXPECT_EQ(stage->lastLanded(), DistillStage::Target::exportFile);
    // A screen reader meets the panel as the save it confirms, the file named.
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(bar->confirmation());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(QAccessible::Name).toStdString(), "Saved " + model->lastDownload()->url.filename().string());

    // Space previews and keeps the panel; Return is Done.
    QTest::keyClick(bar->confirmation(), Qt::Key_Space);
    EXPECT_EQ(previewed, std::vector<std::filesystem::path>{model->lastDownload()->url});
    ASSERT_NE(bar->confirmation(), nullptr);
    QTest::keyClick(bar->confirmation(), Qt::Key_Return);
    EXPECT_FALSE(model->lastDownload());
    EXPECT_EQ(bar->confirmation(), nullptr);

    // Another save confirms afresh; closing the popup any other way clears the result too.
    bar->exportMenu()->fill();
    for (QAction* action : bar->exportMenu()->menu()->actions())
        if (action->text() == QStringLiteral("CSV"))
            action->trigger();
    home.advance(milliseconds(3000), milliseconds(100));
    ASSERT_NE(bar->confirmation(), nullptr);
    bar->confirmation()->close();
    EXPECT_FALSE(model->lastDownload());
    EXPECT_EQ(bar->confirmation(), nullptr);
}

TEST_F(ActionBarTest, DoneAndEscapeCloseTheConfirmationAndGiveTheKeyboardBackToTheControlThatOpenedIt)
{
    // The page around the bar closes what it has open on Escape, as the transcript page does.
    auto* pageEscape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    pageEscape->setContext(Qt::WidgetWithChildrenShortcut);
    int pageEscapes = 0;
    QObject::connect(pageEscape, &QShortcut::activated, &window, [&pageEscapes] { ++pageEscapes; });
    struct Case {
        const char* what;
        Qt::Key key;
        // Whether the window still has the keyboard when the panel comes up; a file dialog
        // closed where no window manager hands it back leaves the window without it.
        bool windowActive;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, true},
        {"Escape", Qt::Key_Escape, true},
        {"Return, window without the keyboard", Qt::Key_Return, false},
        {"Escape, window without the keyboard", Qt::Key_Escape, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        QApplication::setActiveWindow(&window);
        QWidget* opener = bar->exportMenu()->button();
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), opener);
        bar->exportMenu()->fill();
        for (QAction* action : bar->exportMenu()->menu()->actions())
            if (action->text() == QStringLiteral("Text file (.txt)"))
                action->trigger();
        home.settle();
        if (!each.windowActive)
            QApplication::setActiveWindow(nullptr);
        home.advance(milliseconds(3000), milliseconds(100));
        DownloadConfirmation* panel = bar->confirmation();
        ASSERT_NE(panel, nullptr);
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : panel, each.key);
        QApplication::processEvents();
        EXPECT_EQ(bar->confirmation(), nullptr) << "the key closes the panel";
        EXPECT_FALSE(model->lastDownload());
        EXPECT_EQ(pageEscapes, 0) << "the panel's Escape is its own";
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), opener)
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        if (bar->confirmation() != nullptr)
            bar->confirmation()->close();
    }
}

TEST_F(ActionBarTest, TopicFieldComesWithAFillInPromptAndWritesTheTopic)
{
    EXPECT_FALSE(bar->topicField()->present());
    model->setPrompt(topicPrompt());
    EXPECT_TRUE(bar->topicField()->present());
    EXPECT_EQ(bar->topicField()->field()->accessibleName(), QStringLiteral("Prompt topic"));
    EXPECT_EQ(bar->topicField()->field()->placeholderText(), QStringLiteral("Topic"));
    QTest::keyClicks(bar->topicField()->field(), QStringLiteral("ski trip"));
    EXPECT_EQ(model->fillInTopic(), "ski trip");
    EXPECT_EQ(bar->promptMenu()->button()->title(), QStringLiteral("About a topic"));

    model->setPrompt(std::nullopt);
    EXPECT_FALSE(bar->topicField()->present());
    EXPECT_EQ(bar->promptMenu()->button()->title(), QStringLiteral("Add a prompt"));
    EXPECT_EQ(bar->promptMenu()->button()->toolTip(),
              QStringLiteral("Add a prompt after the transcript, so the AI knows what to do"));
}

TEST_F(ActionBarTest, NarrowRowShowsTheMenusAsIcons)
{
    EXPECT_FALSE(bar->compact());
    const int heroWidth = bar->hero()->sizeHint().width();
    bar->resize(heroWidth + 150, bar->height());
    EXPECT_TRUE(bar->compact());
    EXPECT_TRUE(bar->promptMenu()->button()->text().isEmpty());
    EXPECT_EQ(bar->promptMenu()->button()->accessibleName(), QStringLiteral("Add a prompt"));
    EXPECT_EQ(bar->exportMenu()->button()->accessibleName(), QStringLiteral("Export"));
    EXPECT_EQ(bar->hero()->sizeHint().width(), heroWidth) << "the hero keeps its size";
    bar->resize(900, bar->height());
    EXPECT_FALSE(bar->compact());
    EXPECT_EQ(bar->exportMenu()->button()->text(), QStringLiteral("Export"));
}

// The bar is laid over the transcript as wide as the card; only its capsule takes the pointer,
// so a click, a drag or a right click on either side of it reaches the text under it. That
// stays so as the capsule grows a hint line.
TEST_F(ActionBarTest, OnlyTheCapsuleTakesThePointer)
{
    QApplication::processEvents();
    const auto capsule = [this] {
        QRect united;
        for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                united = united.united(child->geometry());
        return united;
    };
    const auto check = [&](const char* state) {
        SCOPED_TRACE(state);
        QApplication::processEvents();
        const QRect inner = capsule();
        ASSERT_FALSE(inner.isEmpty());
        ASSERT_LT(inner.width(), bar->width() - 100) << "the capsule should leave room beside it";
        const QPoint outside[] = {{4, bar->height() / 2},
                                  {bar->width() - 4, bar->height() / 2},
                                  {inner.left() - 6, inner.center().y()},
                                  {inner.right() + 6, inner.center().y()}};
        for (const QPoint& point : outside) {
            QWidget* hit = window.childAt(bar->mapTo(&window, point));
            EXPECT_TRUE(hit == nullptr || (hit != bar && !bar->isAncestorOf(hit)))
                << "beside the capsule at " << point.x() << "," << point.y();
        }
        QWidget* hit = window.childAt(bar->hero()->mapTo(&window, bar->hero()->rect().center()));
        EXPECT_TRUE(hit == bar->hero() || bar->hero()->isAncestorOf(hit)) << "the hero takes its clicks";
    };
    check("at rest");
    model->setExportBlocker(std::string("Fill in the topic first."));
    check("with a hint line");
}

// The bar floats on the page: nothing behind it shows through its capsule, in either scheme,
// so no ghost of the lines it stands over reads between its buttons.
TEST_F(ActionBarTest, TheCapsuleIsOpaqueInEitherScheme)
{
    const auto* capsule = bar->findChild<Surface*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(capsule, nullptr);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        test::giveScheme(window, scheme);
        // A plain backdrop under the bar, first black, then white.
        QWidget backdrop(&window);
        backdrop.setGeometry(window.rect());
        backdrop.setAutoFillBackground(true);
        backdrop.lower();
        backdrop.show();
        const auto over = [&](const QColor& behind) {
            QPalette colours = backdrop.palette();
            colours.setColor(QPalette::Window, behind);
            backdrop.setPalette(colours);
            QApplication::processEvents();
            return window.grab().toImage();
        };
        // The bar settles into the scheme's fonts first: two pictures alike.
        QImage onBlack = over(Qt::black);
        for (QImage again = over(Qt::black); again != onBlack; again = over(Qt::black))
            onBlack = again;
        const QImage onWhite = over(Qt::white);
        // The capsule's straight middle, away from its edge and its round ends, and from
        // every control on it.
        const QRect shape = capsule->surfaceRect().toAlignedRect();
        const int end = shape.height() / 2;
        const QRect inside = shape.adjusted(end, 6, -end, -6).translated(capsule->mapTo(&window, QPoint(0, 0)));
        ASSERT_FALSE(inside.isEmpty());
        int compared = 0;
        int seeThrough = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QPoint at(x, y);
                QWidget* hit = window.childAt(at);
                if (hit != nullptr && hit != capsule && hit != &backdrop)
                    continue;
                ++compared;
                if (onBlack.pixelColor(at) != onWhite.pixelColor(at))
                    ++seeThrough;
            }
        EXPECT_GT(compared, 100) << "the capsule shows paper between its controls";
        EXPECT_EQ(seeThrough, 0) << "of " << compared << " pixels, the page behind shows through these";
    }
}

TEST_F(ActionBarTest, TheComposerOpensOverThePromptMenuAndAClickOutsideKeepsTheDraft)
{
    const auto popup = [this] { return bar->promptMenu()->findChild<QFrame*>(QStringLiteral("composerPopup")); };
    EXPECT_EQ(popup(), nullptr);
    model->writePrompt();
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(popup()->isVisible());
    auto* field = popup()->findChild<PromptField*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("Keep this"));
    EXPECT_EQ(model->composerDraft().text, "Keep this");

    // A click outside a popup closes it: the composer goes, the draft stays.
    popup()->close();
    EXPECT_FALSE(model->composerShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(model->composerDraft().text, "Keep this");

    model->writePrompt();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->findChild<PromptField*>()->text(), QStringLiteral("Keep this"));
    // Escape empties the draft and closes the composer.
    QTest::keyClick(popup()->findChild<PromptField*>(), Qt::Key_Escape);
    EXPECT_FALSE(model->composerShown());
    EXPECT_EQ(model->composerDraft().text, "");
}

// The composer opens as the rounded card the pictures show, in either scheme, and within the
// page the bar stands on: at the narrowest window it never reaches over the sidebar beside it.
TEST_F(ActionBarTest, TheComposerIsARoundedCardInsideThePage)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        test::giveScheme(window, scheme);
        window.resize(820, 520);
        auto* page = new QWidget(&window);
        page->setObjectName(QStringLiteral("detail"));
        page->setGeometry(280, 0, 540, 520);
        page->show();
        bar->setParent(page);
        bar->setGeometry(24 + 62, 400, 540 - 48 - 124, 100);
        bar->show();
        QApplication::processEvents();
        model->writePrompt();
        auto* popup = bar->promptMenu()->findChild<QFrame*>(QStringLiteral("composerPopup"));
        ASSERT_NE(popup, nullptr);
        QApplication::processEvents();
        const QRect shown(popup->mapToGlobal(QPoint(0, 0)), popup->size());
        const QRect within(page->mapToGlobal(QPoint(0, 0)), page->size());
        EXPECT_TRUE(within.contains(shown)) << "the composer at " << shown.x() << "," << shown.y() << " "
                                            << shown.width() << "x" << shown.height() << " leaves the page";
        // Rounded: its corners are not part of it, its edges' middles are.
        const QRegion drawn = popup->mask();
        ASSERT_FALSE(drawn.isEmpty()) << "a square box";
        EXPECT_FALSE(drawn.contains(QPoint(1, 1)));
        EXPECT_FALSE(drawn.contains(QPoint(popup->width() - 2, popup->height() - 2)));
        EXPECT_TRUE(drawn.contains(QPoint(popup->width() / 2, 1)));
        EXPECT_TRUE(drawn.contains(QPoint(1, popup->height() / 2)));
        // Its paper is the panel's, its edge the panel's border, all round.
        const QImage picture = popup->grab().toImage();
        EXPECT_EQ(picture.pixelColor(popup->width() / 2, popup->height() - 6), Color::panelBackground().resolved(scheme));
        model->setComposerShown(false);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bar->setParent(&window);
        delete page;
    }
}

// The application's own palette stays light: the bar's menus, windows of their own, open
// in the scheme of the window they open from.
TEST_F(ActionBarTest, TheMenusOpenInTheSchemeOfTheirWindow)
{
    test::giveScheme(window, ColorScheme::dark);
    for (QMenu* menu : {bar->exportMenu()->button()->menu(), bar->promptMenu()->button()->menu()}) {
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::processEvents();
        EXPECT_EQ(colorSchemeOf(menu), ColorScheme::dark) << menu->objectName().toStdString();
        EXPECT_EQ(menu->palette().color(QPalette::Window), window.palette().color(QPalette::Window))
            << menu->objectName().toStdString() << " is drawn on "
            << menu->palette().color(QPalette::Window).name().toStdString();
        EXPECT_EQ(menu->palette().color(QPalette::Text), window.palette().color(QPalette::Text))
            << menu->objectName().toStdString();
        menu->hide();
    }
}

// The menus' sections are titled as groups are, readable in either scheme, not greyed out like
// items that are off.
TEST_F(ActionBarTest, TheMenusSectionTitlesReadClearlyInEitherScheme)
{
    struct Case {
        QMenu* menu;
        QStringList titles;
    };
    const Case cases[] = {
        {bar->exportMenu()->button()->menu(), {QStringLiteral("For AI"), QStringLiteral("Documents and spreadsheets")}},
        {bar->promptMenu()->button()->menu(), {QStringLiteral("Ostrel Prompts")}},
    };
    for (const Case& c : cases) {
        QMenu* menu = c.menu;
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            test::giveScheme(window, scheme);
            menu->popup(window.mapToGlobal(QPoint(10, 10)));
            QCoreApplication::processEvents();
            const QImage picture = menu->grab().toImage();
            QStringList titles;
            for (QAction* action : menu->actions()) {
                if (!c.titles.contains(action->text()))
                    continue;
                titles.append(action->text());
                const QRect row = menu->actionGeometry(action);
                ASSERT_FALSE(row.isEmpty()) << action->text().toStdString();
                // A title of its own, not a separator action carrying text (which styles draw as
                // a rule, or grey like an item that is off, and screen readers read as a rule).
                EXPECT_FALSE(action->isSeparator()) << action->text().toStdString();
                // The paper at the row's trailing end, and the ink that stands out most from it.
                const QColor paper = picture.pixelColor(row.right() - 2, row.center().y());
                double best = 1;
                for (int y = row.top(); y <= row.bottom(); ++y)
                    for (int x = row.left(); x <= row.right(); ++x)
                        best = std::max(best, test::contrastRatio(picture.pixelColor(x, y), paper));
                EXPECT_GE(best, 4.5) << (scheme == ColorScheme::dark ? "dark: " : "light: ")
                                     << action->text().toStdString() << " reads at " << best << ":1";
            }
            EXPECT_EQ(titles, c.titles) << menu->objectName().toStdString();
            menu->hide();
        }
    }
}

// The pill that says a copy landed ("Copied. Paste it into …", in the success colour) reads at
// 4.5:1 on its chip in either scheme.
TEST_F(ActionBarTest, TheCopiedPillReadsInEitherScheme)
{
    const bool wasInstant = Motion::instant();
    Motion::setInstant(true);
    home.keyPress = true;
    model->perform(PendingExport::copy(), false);
    ASSERT_TRUE(model->didCopy());
    QCoreApplication::processEvents();
    ASSERT_TRUE(hintShown());
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        test::giveScheme(window, scheme);
        QCoreApplication::processEvents();
        const QImage picture = window.grab().toImage();
        const QWidget* words = bar->hintLabel();
        const double contrast = test::inkContrast(picture.copy(QRect(words->mapTo(&window, QPoint(0, 0)), words->size())));
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the pill reads at "
                                 << contrast << ":1";
    }
    Motion::setInstant(wasInstant);
}

// The hint line and the typed topic take the scheme of the window the bar is in, also when
// the window's scheme changes after they were set and differs from the desktop's.
TEST_F(ActionBarTest, TheHintAndTheTopicReadInTheSchemeOfTheirWindow)
{
    const bool wasInstant = Motion::instant();
    Motion::setInstant(true);
    model->setPrompt(topicPrompt());
    model->setFillInTopic("the ski trip");
    model->setExportBlocker(std::string(Prompt::fillInTopicFirst));
    QCoreApplication::processEvents();
    ASSERT_TRUE(hintShown());
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        setSystemColorScheme(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
        test::giveScheme(window, scheme);
        QCoreApplication::processEvents();
        const QImage picture = window.grab().toImage();
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        for (const QWidget* words : std::initializer_list<const QWidget*>{bar->hintLabel(), bar->topicField()->field()}) {
            const QRect area(words->mapTo(&window, QPoint(0, 0)), words->size());
            const double contrast = test::inkContrast(picture.copy(area));
            EXPECT_GE(contrast, 4.5) << name << ": " << words->objectName().toStdString() << " reads at " << contrast
                                     << ":1";
        }
        // The topic is a field: its edge shows at 3:1 on the capsule, along its middle row.
        const QRect chip(bar->topicField()->mapTo(&window, QPoint(0, 0)), bar->topicField()->size());
        const QColor capsule = picture.pixelColor(chip.left() - 2, chip.center().y());
        double edge = 1;
        for (int x = chip.left(); x < chip.left() + 4; ++x)
            edge = std::max(edge, test::contrastRatio(picture.pixelColor(x, chip.center().y()), capsule));
        EXPECT_GE(edge, 3.0) << name << ": the topic field's edge shows at " << edge << ":1";
    }
    setSystemColorScheme(std::nullopt);
    Motion::setInstant(wasInstant);
}
