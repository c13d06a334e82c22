#include "app/page/FitSentence.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/support/AppTestSupport.h"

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
