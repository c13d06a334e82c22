#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/SearchField.h"
#include "app/support/Contrast.h"
#include "app/support/EventsUntil.h"

#include <QCoreApplication>
#include <QImage>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The clear button a search field shows once it holds text reads against the field as every
// control's outline must, 3:1 or more, in either scheme and whatever the desktop's icon theme.
TEST(SearchField, ItsClearButtonShowsAgainstTheFieldInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        QWidget window;
        setWindowColorScheme(&window, scheme);
        auto* column = new QVBoxLayout(&window);
        auto* field = new SearchField;
        field->setClearButtonEnabled(true);
        column->addWidget(field);
        window.resize(260, 60);
        window.show();
        field->setText(QStringLiteral("an"));
        field->clearFocus();
        QCoreApplication::processEvents();
        QToolButton* clear = nullptr;
        for (QToolButton* button : field->findChildren<QToolButton*>())
            if (button->isVisible())
                clear = button;
        ASSERT_NE(clear, nullptr) << "the field shows its clear button once it holds text";
        // The button fades in (its opacity is a property of Qt's own): picture it once it has.
        ASSERT_TRUE(test::processEventsUntil([clear] {
            const QVariant opacity = clear->property("opacity");
            return !opacity.isValid() || opacity.toDouble() >= 1.0;
        }));
        // Inside the field's edge, which is an outline of its own.
        const QRect at = QRect(clear->mapTo(field, QPoint(0, 0)), clear->size()).intersected(
            field->rect().adjusted(4, 4, -4, -4));
        const QImage picture = field->grab(at).toImage();
        const QColor face = Color::panelBackground().resolved(scheme);
        std::vector<double> drawn;
        QColor strongest = face;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const double contrast = test::contrastRatio(picture.pixelColor(x, y), face); contrast > 1.2) {
                    drawn.push_back(contrast);
                    if (contrast > test::contrastRatio(strongest, face))
                        strongest = picture.pixelColor(x, y);
                }
        std::sort(drawn.begin(), drawn.end());
        // The bulk of the mark, not a few pixels of it, reads as the magnifying glass beside it
        // does.
        ASSERT_GE(drawn.size(), 40U) << "the clear button draws almost nothing";
        EXPECT_GE(drawn[drawn.size() / 2], 4.5) << "the clear button's mark shows at " << drawn[drawn.size() / 2]
                                                << ":1 for the most part";
        // Drawn in the kit's ink for such marks, not in the icon theme's grey.
        const QColor ink = Color::textSecondary().resolved(scheme);
        EXPECT_LE(std::abs(strongest.red() - ink.red()) + std::abs(strongest.green() - ink.green()) +
                      std::abs(strongest.blue() - ink.blue()),
                  12)
            << "the mark is drawn in " << strongest.name().toStdString() << ", not " << ink.name().toStdString();
    }
}

// An empty field gives its placeholder the room up to its trailing edge: the clear button
// takes none until there is something to clear.
TEST(SearchField, AnEmptyFieldShowsNoClearButton)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new SearchField;
    field->setClearButtonEnabled(true);
    field->setPlaceholderText(QStringLiteral("Search names and messages"));
    column->addWidget(field);
    window.resize(236, 60);
    window.show();
    QCoreApplication::processEvents();
    field->update();
    QCoreApplication::processEvents();
    for (QToolButton* button : field->findChildren<QToolButton*>())
        EXPECT_FALSE(button->isVisible()) << "a clear button shows in an empty field";
}

}  // namespace
}  // namespace ostrel
