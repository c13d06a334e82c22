#include "app/shell/ShellFixture.h"

#include "app/shell/ContentView.h"
#include "app/shell/MainView.h"
#include "app/shell/MainWindow.h"

#include "app/page/Sidebar.h"
#include "app/setup/FirstRunGate.h"
#include "app/setup/FullDiskAccess.h"
#include "app/setup/SetupFlow.h"
#include "app/setup/SetupNavigation.h"
#include "app/setup/SetupServices.h"
#include "app/setup/TermsGateView.h"
#include "app/style/Motion.h"
#include "app/tour/TourCards.h"
#include "app/tour/TourController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QListView>
#include <QTest>
#include <QWindow>

#include <chrono>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::test;
using namespace std::chrono_literals;

namespace {

// A first run over a ready list: chat.db is readable, so agreeing to the terms ends setup.
class SetupHandOverTest : public ShellFixture {
protected:
    SetupHandOverTest() : ShellFixture(true) { SetupServices::install(&services); }
    ~SetupHandOverTest() override
    {
        app.reset();
        SetupServices::install(nullptr);
    }

    // The window on the terms with both boxes ticked and the keyboard on "Agree and Continue".
    QAbstractButton* onTheTerms()
    {
        makeApp().launch();
        processEvents();
        window = app->mainWindow();
        QApplication::setActiveWindow(window);
        processEvents();
        gate = window->content()->findChild<FirstRunGate*>();
        if (gate == nullptr || gate->flow() == nullptr)
            return nullptr;
        SetupNavigation& nav = gate->flow()->navigation();
        nav.advance();
        model->setIntentPrompt(std::string("tone"));
        nav.advance();
        auto* terms = gate->flow()->findChild<TermsGateView*>();
        if (terms == nullptr)
            return nullptr;
        terms->docsBox()->click();
        terms->platformBox()->click();
        QAbstractButton* agree = gate->flow()->primary();
        agree->setFocus(Qt::TabFocusReason);
        processEvents();
        return agree;
    }

    void expectTheCardTakesTheKeyboardFromAgree();
    void pressReturn() { QTest::keyClick(window->windowHandle(), Qt::Key_Return); }

    // Return on Agree with a tour on its way; the Agree button, or null when the terms never
    // came.
    QAbstractButton* agreedWithATourDue()
    {
        QAbstractButton* agree = onTheTerms();
        if (agree == nullptr)
            return nullptr;
        TourController& tour = TourController::shared();
        if (!tour.due())
            tour.requestReplay();
        pressReturn();
        processEvents();
        return agree;
    }

    // What has the keyboard, for messages.
    static std::string named(const QWidget* widget)
    {
        if (widget == nullptr)
            return "nothing";
        return std::string(widget->metaObject()->className()) + " \"" + widget->accessibleName().toStdString() + "\"";
    }

    QListView* list() const
    {
        auto* page = qobject_cast<MainView*>(window->content()->screen());
        return page ? page->sidebar()->list() : nullptr;
    }

    FullDiskAccess access{home.scheduler, home.access, [] { return MessagesAccess::AccessProbe::ok; }};
    SetupServices services{.scheduler = home.scheduler, .access = access, .scenes = {}};
    MainWindow* window = nullptr;
    FirstRunGate* gate = nullptr;
};

}  // namespace

// "Agree and Continue" ends setup while the tour is on its way: the keyboard goes from the
// button to the tour's first card and to nothing in between (the conversation list behind
// the tour would be read out first); once the tour ends it is in the list.
void SetupHandOverTest::expectTheCardTakesTheKeyboardFromAgree()
{
    QAbstractButton* agree = onTheTerms();
    ASSERT_NE(agree, nullptr);
    ASSERT_EQ(gate->mode(), SetupMode::firstRun);
    ASSERT_EQ(QApplication::focusWidget(), agree);
    TourController& tour = TourController::shared();
    ASSERT_TRUE(tour.due().has_value());

    std::vector<std::string> passed;
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged, [&passed](QWidget*, QWidget* now) {
        if (qobject_cast<TourTextBlock*>(now) == nullptr)
            passed.push_back(named(now));
    });
    pressReturn();
    processEvents();
    EXPECT_EQ(gate->mode(), std::nullopt) << "agreeing ended setup";
    const auto onCard = [] { return qobject_cast<TourTextBlock*>(QApplication::focusWidget()) != nullptr; };
    for (int step = 0; step < 100 && !onCard(); ++step)
        home.advance(100ms, 100ms);
    processEvents();
    QObject::disconnect(watch);
    ASSERT_TRUE(tour.step().has_value()) << "the tour began";
    EXPECT_TRUE(onCard()) << "the keyboard is on " << named(QApplication::focusWidget());
    EXPECT_TRUE(passed.empty()) << "the keyboard passed through " << ::testing::PrintToString(passed);
    EXPECT_EQ(gate->heldFlow(), nullptr) << "the setup page went once the card had the keyboard";

    tour.skip();
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(list()))
        << "after the tour the keyboard is on " << named(QApplication::focusWidget());
}

// A replay asked for after a tour ran in this process: starting it clears the request before
// its step shows, which must not let the keyboard go to the list meanwhile.
TEST_F(SetupHandOverTest, AReplayAfterAnEarlierTourHandsTheKeyboardStraightToItsCard)
{
    TourController& tour = TourController::shared();
    tour.start(TourController::Audience::existing);
    tour.stop();
    tour.requestReplay();
    expectTheCardTakesTheKeyboardFromAgree();
}

// With no tour to come the keyboard goes to the list as setup ends.
TEST_F(SetupHandOverTest, WithoutATourTheKeyboardGoesToTheList)
{
    home.settings.setString(TourStore::seenKey, "1");
    QAbstractButton* agree = onTheTerms();
    ASSERT_NE(agree, nullptr);
    ASSERT_EQ(TourController::shared().due(), std::nullopt);
    pressReturn();
    processEvents();
    EXPECT_EQ(gate->mode(), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(list()))
        << "the keyboard is on " << named(QApplication::focusWidget());
    EXPECT_EQ(gate->heldFlow(), nullptr);
}

// A tour that ends before its card took the keyboard (a sheet came up as it began) leaves
// nothing to wait for: the keyboard goes on to the list.
TEST_F(SetupHandOverTest, ATourEndingBeforeItsCardTookTheKeyboardLeavesItInTheList)
{
    QAbstractButton* agree = agreedWithATourDue();
    ASSERT_NE(agree, nullptr);
    TourController& tour = TourController::shared();
    EXPECT_EQ(gate->mode(), std::nullopt);
    EXPECT_EQ(QApplication::focusWidget(), agree) << "the keyboard waits for the tour's card";
    tour.start(TourController::Audience::replay);
    tour.stop();
    processEvents();
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(list()))
        << "the keyboard is on " << named(QApplication::focusWidget());
    EXPECT_EQ(gate->heldFlow(), nullptr);
}

// A key pressed before the card came is not the out-of-sight Agree's: it does nothing there
// and the keyboard goes on to the list.
TEST_F(SetupHandOverTest, AKeyPressedBeforeTheCardCameMovesTheKeyboardToTheList)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        app.reset();
        home.settings.remove("onboarding.welcomeCompleted");
        home.settings.remove("legal.acceptedVersion");
        model = home.makeModel();
        QAbstractButton* agree = agreedWithATourDue();
        ASSERT_NE(agree, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), agree) << "the keyboard waits for the tour's card";
        int clicks = 0;
        QObject::connect(agree, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        QTest::keyClick(window->windowHandle(), key);
        processEvents();
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(list()))
            << "the keyboard is on " << named(QApplication::focusWidget());
        EXPECT_EQ(gate->heldFlow(), nullptr);
    }
}
