#include "app/page/FitSentence.h"
#include "app/page/PlanMenu.h"

#include "app/style/AnnouncementLabel.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/support/AppTestSupport.h"
#include "app/support/ChoicesFixture.h"
#include "app/support/Contrast.h"
#include "app/support/EventsUntil.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace ostrel;

namespace {

using FitSentenceTest = test::ReadyModelTest;
using FitChoiceTest = test::ChoicesTest;

// A fit sentence beside the label that says what it announces, in a window of their own.
struct SpokenFit {
    QWidget window;
    FitSentence* fit;
    AnnouncementLabel* announcement;

    explicit SpokenFit(AppModel& model)
        : fit(new FitSentence(model, nullptr, false, true)), announcement(new AnnouncementLabel)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(fit);
        layout->addWidget(announcement);
        window.show();
    }
};

QLabel* sentenceLabel(const FitSentence& fit)
{
    for (QLabel* label : fit.findChildren<QLabel*>())
        if (!fit.sentence().isEmpty() && label->text() == fit.sentence())
            return label;
    return nullptr;
}

}  // namespace

TEST_F(FitSentenceTest, TheSentenceTakesTheInkOfTheSchemeTheWindowTurnsTo)
{
    QWidget window;
    auto* fit = new FitSentence(*model, nullptr, false, true);
    (new QVBoxLayout(&window))->addWidget(fit);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        // As the application turns a window when the desktop's appearance changes.
        setWindowColorScheme(&window, scheme);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, scheme == ColorScheme::dark ? Qt::black : Qt::white);
        window.setPalette(palette);
        QLabel* label = sentenceLabel(*fit);
        ASSERT_NE(label, nullptr) << fit->sentence().toStdString();
        const QColor ink = Color::textPrimary().resolved(fit);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), ink)
            << (scheme == ColorScheme::dark ? "dark: " : "light: ")
            << label->palette().color(QPalette::WindowText).name().toStdString() << " for "
            << ink.name().toStdString();
    }
}

// The plan button is read against the header's panel in either scheme, also when the
// header was made before its window turned dark.
TEST_F(FitSentenceTest, ThePlanButtonReadsClearlyOnThePanelInEitherScheme)
{
    QWidget window;
    auto* fit = new FitSentence(*model, nullptr, false, true);
    (new QVBoxLayout(&window))->addWidget(fit);
    auto* plan = fit->findChild<PlanMenu*>();
    ASSERT_NE(plan, nullptr);
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        setWindowColorScheme(&window, scheme);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Color::windowBackground().resolved(scheme));
        window.setPalette(palette);
        window.show();
        QCoreApplication::processEvents();
        const QColor ink = plan->palette().color(QPalette::ButtonText);
        const double ratio = test::contrastRatio(ink, Color::panelBackground().resolved(scheme));
        EXPECT_GE(ratio, 4.5) << (scheme == ColorScheme::dark ? "dark: " : "light: ") << ink.name().toStdString()
                              << " on the panel gives " << ratio << ":1";
    }
}

// Choosing another AI or plan speaks the sentence the label shows once the payload has been
// measured again: never the previous verdict under the new AI's name.
TEST_F(FitSentenceTest, AChoiceOfAIOrPlanSpeaksTheVerdictTheLabelSettlesOn)
{
    // The smallest conversation: it fits any AI's own plan, and not a plan of 50 tokens.
    std::vector<Conversation> conversations = model->conversations();
    ASSERT_FALSE(conversations.empty());
    const auto smallest = std::min_element(conversations.begin(), conversations.end(), [](const auto& a, const auto& b) {
        return a.messageCount < b.messageCount;
    });
    model->select(smallest->id);
    home.settle();
    const ContextTarget first = model->target();
    const ContextTarget* other = nullptr;
    for (const ContextTarget& target : model->catalog().targets)
        if (target.id != first.id)
            other = &target;
    ASSERT_NE(other, nullptr);
    const PlanTier tiny{"Tiny", 50};
    model->setPlan(tiny);
    home.settle();

    const SpokenFit page(*model);
    FitSentence* fit = page.fit;
    AnnouncementLabel* announcement = page.announcement;
    ASSERT_TRUE(fit->sentence().startsWith("Too long")) << fit->sentence().toStdString();
    const auto spokenAfter = [&](const std::function<void()>& choose) {
        announcement->setText({});
        choose();
        home.settle();
        EXPECT_TRUE(test::processEventsUntil([&] { return !announcement->isWaiting(); }));
        return announcement->text();
    };

    struct Case {
        const char* what;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {"another AI, whose plan it fits", [&] { model->setTarget(*other); }},
        {"back to the first AI, on the tiny plan", [&] {
             model->setTarget(first);
             model->setPlan(tiny);
         }},
        {"a plan it fits", [&] { model->setPlan(first.conservativeTier()); }},
    };
    QString before = fit->sentence();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString spoken = spokenAfter(c.choose);
        ASSERT_NE(fit->sentence(), before) << "the case changes the verdict";
        EXPECT_EQ(spoken, fit->sentence()) << "heard: " << spoken.toStdString();
        before = fit->sentence();
    }
}

// A plan chosen right after Down is told on the page of the row reached: once that page is
// there, its verdict under the new plan, not silence because the conversation changed.
TEST_F(FitChoiceTest, APlanChosenWhileThePageIsOnItsWayIsToldOnThePageReached)
{
    const SpokenFit page(*model);
    FitSentence* fit = page.fit;
    AnnouncementLabel* announcement = page.announcement;
    ASSERT_TRUE(fit->sentence().startsWith("Fits")) << fit->sentence().toStdString();
    auto* plan = fit->findChild<PlanMenu*>();
    ASSERT_NE(plan, nullptr);
    QAction* tiny = nullptr;
    for (QAction* action : plan->planMenu()->actions())
        if (action->text() == "Tiny")
            tiny = action;
    ASSERT_NE(tiny, nullptr);
    model->select(second);
    tiny->trigger();
    home.settle();
    ASSERT_TRUE(fit->sentence().startsWith("Too long")) << fit->sentence().toStdString();
    EXPECT_TRUE(test::processEventsUntil([&] { return !announcement->isWaiting(); }));
    EXPECT_EQ(announcement->text(), fit->sentence());
}
