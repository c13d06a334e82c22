#include "app/setup/AccessDetail.h"
#include "app/setup/DatabaseGuidance.h"
#include "app/setup/DownloadingView.h"
#include "app/setup/ErrorView.h"
#include "app/setup/FirstRunGate.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/OnboardingDots.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"
#include "app/setup/TermsGateView.h"
#include "app/setup/UnsupportedView.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/EntranceEffect.h"
#include "app/style/Motion.h"
#include "app/style/RollingNumber.h"
#include "app/support/AnimationClock.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/ControlEdge.h"
#include "app/support/EventsUntil.h"
#include "app/support/MenuScheme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QImage>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Probe = MessagesAccess::AccessProbe;
using Kind = ModelPhase::Kind;

class SetupScreensTest : public ::testing::Test {
protected:
    SetupScreensTest()
    {
        Motion::setInstant(true);
        // The model probes the home's own chat.db (none yet); the watcher's answer is the
        // test's, standing in for a file another user owns.
        model = home.makeModel();
        services.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        services.writeClipboard = [this](const QString& text) {
            if (clipboardWorks)
                clipboard = text;
        };
        services.readClipboard = [this] { return std::optional<QString>(clipboard); };
    }

    test::ModelHome home;
    std::unique_ptr<AppModel> model;
    Probe answer = Probe::denied;
    FullDiskAccess access{home.scheduler, home.access, [this] { return answer; }};
    SetupServices services{.scheduler = home.scheduler, .access = access, .scenes = {}};
    // The gate over an empty screen at the window's size, shown, first run on the way.
    std::unique_ptr<QWidget> showFirstRun(FirstRunGate& gate)
    {
        model->setPhase(ModelPhase::of(Kind::needsAccess));
        std::unique_ptr<QWidget> frame(gate.wrap(std::make_unique<QWidget>()));
        frame->resize(1120, 740);
        frame->show();
        return frame;
    }

    // Welcome, then "Read the tone", then the terms page.
    TermsGateView* toTerms(FirstRunGate& gate)
    {
        SetupNavigation& nav = gate.flow()->navigation();
        nav.advance();
        model->setIntentPrompt(std::string("tone"));
        nav.advance();
        return gate.flow()->findChild<TermsGateView*>();
    }

    // Makes `window` the active window, as the user's click on it does.
    static void activate(QWidget& window)
    {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    }

    // The gate shown as the active window and taken on to its terms page.
    void showActiveTerms(FirstRunGate& gate, std::unique_ptr<QWidget>& frame, TermsGateView*& terms)
    {
        frame = showFirstRun(gate);
        ASSERT_NO_FATAL_FAILURE(activate(*frame));
        ASSERT_NE(gate.flow(), nullptr);
        terms = toTerms(gate);
        ASSERT_NE(terms, nullptr);
        QCoreApplication::processEvents();
    }

    std::vector<QUrl> opened;
    QString clipboard;
    bool clipboardWorks = true;
};

TEST_F(SetupScreensTest, TheGateCoversAFirstRunFromTheWelcomeToTheList)
{
    FirstRunGate gate(*model, services);
    const std::unique_ptr<QWidget> frame = showFirstRun(gate);
    EXPECT_TRUE(gate.setupThisLaunch());
    EXPECT_TRUE(access.needed()) << "the gate's own probe found chat.db unreadable";
    EXPECT_EQ(home.settings.boolean("tour.newCustomer"), true);
    ASSERT_NE(gate.flow(), nullptr);
    EXPECT_EQ(gate.flow()->mode(), SetupMode::firstRun);
    EXPECT_TRUE(gate.flow()->isVisible());

    SetupNavigation& nav = gate.flow()->navigation();
    auto* terms = toTerms(gate);
    ASSERT_NE(terms, nullptr);
    ASSERT_NE(gate.flow()->primary(), nullptr);
    EXPECT_FALSE(gate.flow()->primary()->isEnabled());
    terms->docsBox()->click();
    EXPECT_FALSE(gate.flow()->primary()->isEnabled());
    terms->platformBox()->click();
    ASSERT_TRUE(gate.flow()->primary()->isEnabled());
    gate.flow()->primary()->click();
    QCoreApplication::processEvents();  // a new page's widgets show from the event loop
    EXPECT_EQ(nav.step(), SetupStep::access);
    EXPECT_EQ(gate.mode(), SetupMode::firstRun);
    ASSERT_NE(gate.flow()->accessDetail(), nullptr);
    EXPECT_EQ(gate.flow()->accessDetail()->status().toStdString(), "Waiting for access. This page moves on by itself.");

    // The owner changes; the next poll sees it and the model starts 0.9 s later.
    answer = Probe::ok;
    home.generate(200);
    home.scheduler.advance(1s);
    EXPECT_EQ(gate.flow()->accessDetail()->status().toStdString(), "Access is on. Opening Ostrel\u2026");
    home.scheduler.advance(900ms);
    home.settle();
    EXPECT_TRUE(model->phase().is(Kind::ready)) << model->phase().text();
    EXPECT_EQ(gate.mode(), std::nullopt);
    EXPECT_EQ(gate.flow(), nullptr);
    EXPECT_EQ(home.settings.string("legal.acceptedVersion"), "2026-06-16");
    EXPECT_EQ(home.settings.string("onboarding.intentPromptID"), "tone");
}

// At the smallest window each of the terms page's boxes and lines shows clear of the actions
// bar (brought into sight as focus would, should the page scroll), which keeps to the foot of
// the page, and the first run's four dots show whole on the welcome page.
TEST_F(SetupScreensTest, AtTheSmallestWindowEveryPartOfTheTermsShowsClearOfTheActions)
{
    FirstRunGate gate(*model, services);
    const std::unique_ptr<QWidget> frame = showFirstRun(gate);
    // The main window holds its content to its own smallest size.
    frame->setMinimumSize(820, 520);
    frame->resize(820, 520);
    QCoreApplication::processEvents();
    ASSERT_NE(gate.flow(), nullptr);
    OnboardingDots* dots = gate.flow()->scaffold()->dots();
    ASSERT_TRUE(dots->isVisible());
    EXPECT_TRUE(QRectF(dots->rect()).contains(dots->highlight()))
        << "the highlight ends at " << dots->highlight().right() << " in dots " << dots->width() << " wide";

    auto* terms = toTerms(gate);
    ASSERT_NE(terms, nullptr);
    QCoreApplication::processEvents();
    OnboardingScaffold* page = gate.flow()->scaffold();
    ASSERT_EQ(page->height(), 520);
    QAbstractButton* agree = gate.flow()->primary();
    ASSERT_NE(agree, nullptr);
    const QRect actions(agree->mapTo(page, QPoint(0, 0)), agree->size());
    EXPECT_LE(actions.bottom(), page->height() - 20) << "the actions bar keeps to the foot of the page";
    QList<QWidget*> parts;
    for (QWidget* part : terms->findChildren<QWidget*>())
        if ((qobject_cast<QCheckBox*>(part) != nullptr || qobject_cast<QLabel*>(part) != nullptr) && part->isVisible())
            parts.push_back(part);
    ASSERT_GE(parts.size(), 3);
    for (QWidget* part : parts) {
        // A page taller than the window scrolls: the part is brought into sight as focus would.
        for (QWidget* up = part->parentWidget(); up != nullptr; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up))
                scroll->ensureWidgetVisible(part, 0, 0);
        QCoreApplication::processEvents();
        const QRect rect(part->mapTo(page, QPoint(0, 0)), part->size());
        const QString text = qobject_cast<QLabel*>(part) ? qobject_cast<QLabel*>(part)->text()
                                                          : qobject_cast<QCheckBox*>(part)->text();
        EXPECT_GE(rect.top(), 0) << text.toStdString();
        EXPECT_LT(rect.bottom(), actions.top()) << text.toStdString() << " runs under the actions bar";
        EXPECT_FALSE(part->visibleRegion().isEmpty()) << text.toStdString() << " is hidden";
    }
}

TEST_F(SetupScreensTest, ReturnAgreesOnlyOnceBothBoxesAreTicked)
{
    FirstRunGate gate(*model, services);
    std::unique_ptr<QWidget> frame;
    TermsGateView* terms = nullptr;
    ASSERT_NO_FATAL_FAILURE(showActiveTerms(gate, frame, terms));
    SetupNavigation& nav = gate.flow()->navigation();

    // Keys go through the window, as the X server delivers them, so shortcuts see them.
    const auto pressReturn = [&] { QTest::keyClick(frame->windowHandle(), Qt::Key_Return); };
    terms->docsBox()->click();
    pressReturn();
    EXPECT_EQ(nav.step(), SetupStep::terms) << "Return went through a disabled Agree and Continue";
    terms->platformBox()->click();
    pressReturn();
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.step(), SetupStep::access);
}

// The keyboard starts on the setup page on screen, never on the screen the gate covers, also
// when the phase brings the gate a new screen to cover (the list, once chat.db has loaded).
TEST_F(SetupScreensTest, TheKeyboardStartsOnTheSetupPageNotOnTheScreenBehind)
{
    FirstRunGate gate(*model, services);
    model->setPhase(ModelPhase::of(Kind::needsAccess));
    auto screen = std::make_unique<QWidget>();
    auto* behind = new QLineEdit(screen.get());
    const std::unique_ptr<QWidget> frame(gate.wrap(std::move(screen)));
    frame->resize(1120, 740);
    frame->show();
    ASSERT_NO_FATAL_FAILURE(activate(*frame));
    ASSERT_NE(gate.flow(), nullptr);
    ASSERT_NE(gate.flow()->primary(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), gate.flow()->primary()) << "the welcome starts on Get Started";
    EXPECT_FALSE(behind->hasFocus());

    // The next screen comes under the flow.
    auto next = std::make_unique<QWidget>();
    auto* list = new QLineEdit(next.get());
    list->setFocusPolicy(Qt::StrongFocus);
    gate.wrap(std::move(next));
    QCoreApplication::processEvents();
    ASSERT_NE(gate.flow(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), gate.flow()->primary())
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_FALSE(list->hasFocus());
}

// A screen reader finds where the page it reads sits by asking each control for its parent,
// once: Qt tells it of no widget that moves. A new screen coming under the flow (the list,
// once chat.db has loaded) leaves the flow where it was, every parent of its controls the
// same up to the window; the new screen shows once setup ends, the old one gone.
TEST_F(SetupScreensTest, TheFlowKeepsItsPlaceWhenANewScreenComesUnderIt)
{
    FirstRunGate gate(*model, services);
    auto first = std::make_unique<QWidget>();
    QPointer<QWidget> old = first.get();
    model->setPhase(ModelPhase::of(Kind::needsAccess));
    const std::unique_ptr<QWidget> frame(gate.wrap(std::move(first)));
    frame->resize(1120, 740);
    frame->show();
    ASSERT_NE(gate.flow(), nullptr);
    QWidget* control = gate.flow()->primary();
    ASSERT_NE(control, nullptr);
    const auto parents = [control] {
        std::vector<QAccessible::Id> ids;
        for (QAccessibleInterface* at = QAccessible::queryAccessibleInterface(control); at != nullptr; at = at->parent())
            ids.push_back(QAccessible::uniqueId(at));
        return ids;
    };
    const std::vector<QAccessible::Id> before = parents();

    auto next = std::make_unique<QWidget>();
    QWidget* later = next.get();
    EXPECT_EQ(gate.wrap(std::move(next)), frame.get()) << "the new screen came in a frame of its own";
    QCoreApplication::processEvents();
    EXPECT_EQ(parents(), before) << "the flow's controls have new parents";
    for (const QAccessible::Id id : before)
        EXPECT_NE(QAccessible::accessibleInterface(id), nullptr) << "a parent a screen reader knew has gone";
    EXPECT_TRUE(old.isNull()) << "the screen before is kept";

    model->completeWelcome();
    model->acceptLegal();
    model->setPhase(ModelPhase::of(Kind::ready));
    EXPECT_TRUE(test::processEventsUntil([&] { return gate.flow() == nullptr && later->isVisible(); }))
        << "the new screen does not show once setup ends";
}

// With no setup over it, a new phase screen shows once the event loop has run, as a screen
// newly laid out does: what the model does on entering the phase (opening the last place)
// comes before the screen starts up. The gate's motion is on, as in the application.
TEST_F(SetupScreensTest, ANewScreenWithNoSetupOverItShowsOnceTheEventLoopHasRun)
{
    model->completeWelcome();
    model->acceptLegal();
    model->setPhase(ModelPhase::of(Kind::ready));
    FirstRunGate gate(*model, services);
    auto first = std::make_unique<QWidget>();
    QPointer<QWidget> old = first.get();
    const std::unique_ptr<QWidget> frame(gate.wrap(std::move(first)));
    frame->resize(1120, 740);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get(), 60000));
    ASSERT_EQ(gate.flow(), nullptr);
    Motion::setInstant(false);
    const auto instant = qScopeGuard([] { Motion::setInstant(true); });

    auto next = std::make_unique<QWidget>();
    QWidget* later = next.get();
    EXPECT_EQ(gate.wrap(std::move(next)), frame.get());
    EXPECT_TRUE(old.isNull()) << "the screen before is kept";
    EXPECT_FALSE(later->isVisible()) << "the new screen started up at once";
    EXPECT_TRUE(test::processEventsUntil([later] { return later->isVisible(); })) << "the new screen never shows";
    EXPECT_EQ(later->geometry(), frame->rect());
}

// Tab after the documents' box goes from link to link of its sentence, each one the screen
// readers' focus as the link it is, and on to the next box; Shift+Tab comes back the same way.
TEST_F(SetupScreensTest, TabStopsOnEachDocumentLinkAsALinkScreenReadersFocus)
{
    FirstRunGate gate(*model, services);
    std::unique_ptr<QWidget> frame;
    TermsGateView* terms = nullptr;
    ASSERT_NO_FATAL_FAILURE(showActiveTerms(gate, frame, terms));
    QLabel* sentence = nullptr;
    for (QLabel* label : terms->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("Acceptable Use Policy")))
            sentence = label;
    ASSERT_NE(sentence, nullptr);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(sentence);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->childCount(), 3);

    // The link the screen readers' focus is on: the one focused among the sentence's links.
    const auto focusedLink = [&]() -> QString {
        QString found;
        for (int i = 0; i < text->childCount(); ++i)
            if (QAccessibleInterface* link = text->child(i); link->state().focused) {
                EXPECT_EQ(link->role(), QAccessible::Link);
                EXPECT_TRUE(link->state().focusable);
                EXPECT_EQ(text->focusChild(), link);
                found += link->text(QAccessible::Name);
            }
        return found;
    };
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QCoreApplication::processEvents();
    };

    terms->docsBox()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(terms->docsBox()->hasFocus());
    for (const char* title : {"Terms of Use", "Privacy Policy", "Acceptable Use Policy"}) {
        press(Qt::NoModifier);
        EXPECT_EQ(focusedLink().toStdString(), title);
    }
    press(Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), terms->platformBox());
    EXPECT_EQ(focusedLink(), QString());
    for (const char* title : {"Acceptable Use Policy", "Privacy Policy", "Terms of Use"}) {
        press(Qt::ShiftModifier);
        EXPECT_EQ(focusedLink().toStdString(), title);
    }
    press(Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), terms->docsBox());
}

// Return and Space on a focused document link open its page, as on any link; on the box
// beside the sentence Space ticks the box and opens nothing.
TEST_F(SetupScreensTest, ReturnAndSpaceOpenTheFocusedDocumentLink)
{
    FirstRunGate gate(*model, services);
    std::unique_ptr<QWidget> frame;
    TermsGateView* terms = nullptr;
    ASSERT_NO_FATAL_FAILURE(showActiveTerms(gate, frame, terms));
    const struct {
        const char* link;
        int tabs;
        QString url;
    } links[] = {
        {"Terms of Use", 1, TermsGateView::termsURL()},
        {"Privacy Policy", 2, TermsGateView::privacyURL()},
        {"Acceptable Use Policy", 3, TermsGateView::acceptableUseURL()},
    };
    for (const auto& link : links)
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            SCOPED_TRACE(std::string(link.link) + (key == Qt::Key_Space ? ", Space" : ", Return"));
            terms->docsBox()->setFocus(Qt::TabFocusReason);
            for (int tab = 0; tab < link.tabs; ++tab)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            opened.clear();
            const bool ticked = terms->docsBox()->isChecked();
            QTest::keyClick(QApplication::focusWidget(), key);
            QCoreApplication::processEvents();
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened.front(), QUrl(link.url));
            EXPECT_EQ(terms->docsBox()->isChecked(), ticked) << "the link is not the box";
        }
    opened.clear();
    terms->docsBox()->setFocus(Qt::TabFocusReason);
    const bool ticked = terms->docsBox()->isChecked();
    QTest::keyClick(terms->docsBox(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_NE(terms->docsBox()->isChecked(), ticked);
    EXPECT_TRUE(opened.empty());
}

TEST_F(SetupScreensTest, ALaterLaunchWithoutAccessShowsTheContentAndWritesNoTourKey)
{
    model->completeWelcome();
    model->acceptLegal();
    model->setPhase(ModelPhase::of(Kind::needsAccess));
    FirstRunGate gate(*model, services);
    auto screen = std::make_unique<QWidget>();
    QWidget* content = screen.get();
    std::unique_ptr<QWidget> frame(gate.wrap(std::move(screen)));
    frame->show();
    EXPECT_FALSE(gate.setupThisLaunch());
    EXPECT_TRUE(access.needed());
    EXPECT_FALSE(home.settings.contains("tour.newCustomer"));
    EXPECT_EQ(gate.flow(), nullptr);
    EXPECT_TRUE(content->isVisible());
}

TEST_F(SetupScreensTest, TheAccessCardSaysWhatTheWatcherKnows)
{
    struct Case {
        bool granted;
        bool notYet;
        const char* status;
    };
    const Case cases[] = {
        {false, false, "Waiting for access. This page moves on by itself."},
        {false, true, "Not yet. Ostrel still cannot read chat.db."},
        {true, true, "Access is on. Opening Ostrel\u2026"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessDetail::statusText(c.granted, c.notYet).toStdString(), c.status);
    EXPECT_EQ(AccessDetail::instructions().at(1).toStdString(), "Make the folder yours: **sudo chown -R $USER ~/Library/Messages**");
}

TEST_F(SetupScreensTest, OpenFolderMakesAPrivateMessagesFolderAndIsTheDefaultAction)
{
    NoDatabaseGuidanceView view(*model, &services);
    view.resize(1120, 740);
    const std::filesystem::path folder = model->chatDB().parent_path() / "Library-test";
    EXPECT_EQ(ICloudGuidance::messagesFolder(*model), model->chatDB().parent_path());
    EXPECT_EQ(view.scaffold()->content().defaultButton, view.openFolderButton());
    EXPECT_EQ(view.openFolderButton()->text().toStdString(), "Open Folder");
    EXPECT_TRUE(makePrivateFolder(folder / "Messages"));
    struct stat info {};
    ASSERT_EQ(::stat((folder / "Messages").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    view.openFolderButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), model->chatDB().parent_path().string());
}

TEST_F(SetupScreensTest, CopiedShowsOnlyOnceTheClipboardHoldsTheDiagnostics)
{
    UnsupportedView view({SchemaProblem{"message", "date"}}, *model, &services);
    clipboardWorks = false;
    view.copyDetails();
    EXPECT_FALSE(view.copied());
    EXPECT_EQ(view.copyButton()->text().toStdString(), "Copy Details");
    clipboardWorks = true;
    view.copyDetails();
    EXPECT_TRUE(view.copied());
    EXPECT_EQ(view.copyButton()->text().toStdString(), "Copied");
    EXPECT_EQ(clipboard, view.diagnostics());
    EXPECT_TRUE(view.diagnostics().endsWith(QStringLiteral("  \u2022 message.date"))) << view.diagnostics().toStdString();
    EXPECT_EQ(view.scaffold()->content().defaultButton, view.tryAgain());
}

// The diagnostics read on their card in the window's own scheme, also when the desktop is in
// the other one: the screen is made before it joins the window, as the application makes it.
TEST_F(SetupScreensTest, TheDiagnosticsReadInTheWindowsSchemeWhateverTheDesktops)
{
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        setSystemColorScheme(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
        auto* view = new UnsupportedView({SchemaProblem{"message", "date"}, SchemaProblem{"chat", std::nullopt}},
                                         *model, &services);
        QWidget window;
        test::giveScheme(window, scheme);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(1120, 740);
        window.show();
        QCoreApplication::processEvents();
        auto* text = view->findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        const QImage picture =
            window.grab(QRect(text->viewport()->mapTo(&window, QPoint(0, 0)), text->viewport()->size())).toImage();
        const double contrast = test::inkContrast(picture);
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << " window: the diagnostics read at "
                                 << contrast << ":1";
    }
    setSystemColorScheme(std::nullopt);
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST_F(SetupScreensTest, AWindowClosingTakesTheGateBeforeItsFrameSafely)
{
    auto window = std::make_unique<QWidget>();
    auto* gate = new FirstRunGate(*model, services, window.get());
    QWidget* frame = gate->wrap(std::make_unique<QWidget>());
    frame->setParent(window.get());
    window->show();
    ASSERT_NE(gate->flow(), nullptr);
    window.reset();  // the gate, made first, goes first; the frame must not reach back into it
}

// The title keeps to one line wherever the screen has the room for it (the no-database
// heading does too), and wraps whole where it has not.
TEST_F(SetupScreensTest, TheErrorTitleTakesOneLineWhereItHasTheRoom)
{
    ErrorView view(QStringLiteral("Ostrel could not read your messages"), QStringLiteral("file is not a database"), *model,
                   &services);
    QLabel* title = nullptr;
    for (auto* label : view.findChildren<QLabel*>())
        if (label->accessibleName() == QStringLiteral("Ostrel could not read your messages"))
            title = label;
    ASSERT_NE(title, nullptr);
    // Taller than a line and a half: two lines or more.
    const double oneLine = 1.5 * QFontMetricsF(title->font()).lineSpacing();
    struct Case {
        int width;
        bool wraps;
    };
    for (const Case c : {Case{1024, false}, Case{1440, false}, Case{2560, false}, Case{360, true}}) {
        view.resize(c.width, 700);
        view.show();
        QCoreApplication::processEvents();
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << c.width << ": the title is cut";
        EXPECT_EQ(title->height() > oneLine, c.wraps) << c.width << ": the title is " << title->height() << " tall";
        EXPECT_LE(title->width(), c.width - 80) << c.width;
    }
}

TEST_F(SetupScreensTest, TheErrorScreenShowsItsWholeTitleAndMessage)
{
    ErrorView view(QStringLiteral("Ostrel could not read your messages"),
                   QStringLiteral("Cannot open the Messages database at /home/someone/Library/Messages/chat.db: "
                                  "file is not a database"),
                   *model, &services);
    view.resize(1120, 740);
    view.show();
    QCoreApplication::processEvents();
    for (auto* label : view.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        EXPECT_GE(label->width(), 400) << label->text().toStdString();
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// The content's entrance and the pictures laid over the frame, `ms` after setup gives way.
struct GivingWay {
    double contentProgress;  // 1: in place, no effect left
    int pictures;            // widgets over the frame besides the content and the flow
};

std::vector<GivingWay> giveWay(AppModel& model, SetupServices& services, bool reduceMotion, const std::vector<int>& moments)
{
    model.completeWelcome();
    model.acceptLegal();
    model.setPhase(ModelPhase::of(Kind::ready));
    model.setReplayWelcome(true);
    FirstRunGate gate(model, services);
    auto screen = std::make_unique<QWidget>();
    QWidget* content = screen.get();
    std::unique_ptr<QWidget> frame(gate.wrap(std::move(screen)));
    frame->resize(1120, 740);
    frame->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(gate.mode(), SetupMode::replay);

    test::AnimationClock clock;
    Motion::setInstant(false);
    Motion::setReduceMotion(reduceMotion);
    model.setReplayWelcome(false);
    std::vector<GivingWay> seen;
    int at = 0;
    for (const int moment : moments) {
        for (; at < moment; at += 10)
            clock.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* effect = qobject_cast<EntranceEffect*>(content->graphicsEffect());
        int pictures = 0;
        for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            pictures += child != content && child->isVisible() ? 1 : 0;
        seen.push_back({effect ? effect->progress() : 1.0, pictures});
    }
    Motion::setReduceMotion(false);
    Motion::setInstant(true);
    return seen;
}

TEST_F(SetupScreensTest, WhenSetupEndsTheFlowFadesOutAsTheContentFadesIn)
{
    struct Case {
        bool reduceMotion;
        int partWay;  // ms
        int done;
    };
    for (const Case& c : {Case{false, 100, 1500}, Case{true, 100, 260}}) {
        const std::vector<GivingWay> seen = giveWay(*model, services, c.reduceMotion, {c.partWay, c.done});
        EXPECT_GT(seen[0].contentProgress, 0) << "reduced " << c.reduceMotion;
        EXPECT_LT(seen[0].contentProgress, 1) << "reduced " << c.reduceMotion;
        EXPECT_EQ(seen[0].pictures, 1) << "the flow's picture fades out over the content; reduced " << c.reduceMotion;
        EXPECT_EQ(seen[1].contentProgress, 1) << "reduced " << c.reduceMotion;
        EXPECT_EQ(seen[1].pictures, 0) << "reduced " << c.reduceMotion;
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

TEST_F(SetupScreensTest, ANewCountRollsItsChangedDigitsOnTheSameScreen)
{
    struct Case {
        bool reduceMotion;
        bool moves;  // the characters slide; under Reduce Motion they cross in place
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        test::AnimationClock clock;
        DownloadingView view(900, &services);
        view.resize(1120, 740);
        view.show();
        EXPECT_FALSE(view.count()->digits().rolling()) << "the first count shows at once";
        Motion::setInstant(false);
        Motion::setReduceMotion(c.reduceMotion);
        view.setMessageCount(1500);
        EXPECT_EQ(view.countLine().toStdString(), "1,500 messages so far");
        EXPECT_TRUE(view.count()->digits().rolling()) << "reduced " << c.reduceMotion;
        EXPECT_EQ(view.count()->digits().moves(), c.moves) << "reduced " << c.reduceMotion;
        for (int at = 0; at < 1000; at += 10)
            clock.advance(10);
        EXPECT_FALSE(view.count()->digits().rolling()) << "reduced " << c.reduceMotion;
        Motion::setReduceMotion(false);
        Motion::setInstant(true);
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// A screen made before the window lays it out, as the root view makes it, then shown at the
// window's size: its picture fills the room above the heading, in drawn pixels.
TEST_F(SetupScreensTest, EveryFirstScreenDrawsItsPictureAboveItsHeading)
{
    services.scenes = SetupScenes::paper(home.scheduler);
    model->completeWelcome();
    model->acceptLegal();
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        std::function<OnboardingScaffold*(QWidget&)> page;
    };
    const Case cases[] = {
        {"no database", [&] { return std::make_unique<NoDatabaseGuidanceView>(*model, &services); },
         [](QWidget& w) { return static_cast<ICloudGuidance&>(w).scaffold(); }},
        {"empty", [&] { return std::make_unique<EmptyGuidanceView>(*model, &services); },
         [](QWidget& w) { return static_cast<ICloudGuidance&>(w).scaffold(); }},
        {"unsupported",
         [&] {
             return std::make_unique<UnsupportedView>(std::vector<SchemaProblem>{{"message", "date"}}, *model, &services);
         },
         [](QWidget& w) { return static_cast<UnsupportedView&>(w).scaffold(); }},
        {"unreadable", [&] { return std::make_unique<OnboardingView>(*model, services); },
         [](QWidget& w) { return static_cast<SetupFlow&>(w).scaffold(); }},
        {"terms alone", [&] { return std::make_unique<SetupFlow>(SetupMode::terms, *model, services); },
         [](QWidget& w) { return static_cast<SetupFlow&>(w).scaffold(); }},
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + (scheme == ColorScheme::dark ? ", dark" : ", light");
            QWidget window;
            setWindowColorScheme(&window, scheme);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            window.resize(1120, 740);
            window.show();
            QCoreApplication::processEvents();
            std::unique_ptr<QWidget> screen = c.make();
            QWidget* shown = screen.release();
            layout->addWidget(shown);
            QCoreApplication::processEvents();
            OnboardingScaffold* page = c.page(*shown);
            ASSERT_NE(page, nullptr) << what;
            ASSERT_NE(page->hero(), nullptr) << what;
            EXPECT_GE(page->hero()->height(), OnboardingScaffold::smallestHero) << what;
            EXPECT_LE(page->hero()->height(), OnboardingScaffold::largestHero) << what;
            // Above the title: the picture's pieces, not bare background.
            const QImage picture = page->grab().toImage();
            const QWidget* title = nullptr;
            for (auto* label : page->findChildren<SetupLabel*>())
                if (title == nullptr && label->plainText() == page->title())
                    title = label;
            ASSERT_NE(title, nullptr) << what;
            const int top = title->mapTo(page, QPoint(0, 0)).y();
            const QColor ground = Color::windowBackground().resolved(scheme);
            int rows = 0;  // rows above the heading with any of the picture in them
            for (int y = 0; y < top; ++y) {
                bool drawn = false;
                for (int x = 0; x < picture.width() && !drawn; ++x)
                    drawn = test::contrastRatio(picture.pixelColor(x, y), ground) >= 1.3;
                rows += drawn ? 1 : 0;
            }
            EXPECT_GE(rows, OnboardingScaffold::smallestHero / 2)
                << what << ": the picture above the heading is " << rows << " rows high";
        }
    }
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// The terms' two boxes show their edges at 3:1 on their card, ticked or not, in either scheme.
TEST_F(SetupScreensTest, TheTermsBoxesShowTheirEdgesTickedOrNotInEitherScheme)
{
    FirstRunGate gate(*model, services);
    const std::unique_ptr<QWidget> frame = showFirstRun(gate);
    auto* terms = toTerms(gate);
    ASSERT_NE(terms, nullptr);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        test::giveScheme(*frame, scheme);
        for (const bool ticked : {false, true}) {
            for (QCheckBox* box : {terms->docsBox(), terms->platformBox()}) {
                box->setChecked(ticked);
                QCoreApplication::processEvents();
                const double edge = test::indicatorEdgeContrast(*box);
                EXPECT_GE(edge, 3.0) << (scheme == ColorScheme::dark ? "dark" : "light")
                                     << (ticked ? ", ticked" : ", not ticked") << ": the edge shows at " << edge << ":1";
            }
        }
    }
}

}  // namespace
}  // namespace ostrel
