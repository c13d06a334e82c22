/*
 * Checks, in both colour schemes, that shots::capture returns a picture in which a search field's
 * clear button has finished fading in, by its opacity and by its contrast in the pixels.
 */
#include "tools/shots/Capture.h"

#include "app/style/ColorScheme.h"
#include "app/style/SearchField.h"

#include "app/support/Contrast.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using namespace ostrel;

namespace {

// QLineEdit has no public accessor for its clear button, so it is found by the object name Qt
// gives the button's action. Returns null if no button matches.
QToolButton* clearButtonOf(QLineEdit& field)
{
    for (auto* button : field.findChildren<QToolButton*>())
        if (button->defaultAction() != nullptr &&
            button->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction"))
            return button;
    return nullptr;
}

// A search field with words in it shows its clear button; Qt fades the button in, and the
// picture is of the field as it stays, the button whole.
TEST(ShotsCapture, WaitsForTheClearButtonToFadeIn)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        auto window = std::make_unique<QWidget>();
        setWindowColorScheme(window.get(), scheme);
        auto* layout = new QVBoxLayout(window.get());
        auto* field = new SearchField(window.get());
        field->setClearButtonEnabled(true);
        layout->addWidget(field);
        window->resize(260, 60);
        field->setText(QStringLiteral("dinner"));

        // The capture has to come before the opacity is read: the full value below then shows that
        // capture waited for the fade.
        const QImage picture = shots::capture(*window).toImage();

        QToolButton* clear = clearButtonOf(*field);
        ASSERT_NE(clear, nullptr);
        EXPECT_DOUBLE_EQ(clear->property("opacity").toDouble(), 1.0);
        // The button's corner is mapped to window coordinates because the picture is of the whole
        // window; these equal image pixels at a device pixel ratio of 1.
        const QRect area(clear->mapTo(window.get(), QPoint(0, 0)), clear->size());
        const double contrast = test::inkContrast(picture.copy(area));
        EXPECT_GE(contrast, 3.0) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the clear mark reads at "
                                 << contrast << ":1";
    }
}

}  // namespace
