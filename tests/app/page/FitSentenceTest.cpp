#include "app/page/FitSentence.h"
#include "app/page/PlanMenu.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

using FitSentenceTest = test::ReadyModelTest;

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
