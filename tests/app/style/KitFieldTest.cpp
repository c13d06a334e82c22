/*
 * Measures a line edit's contrast from a picture of its window, in light, dark and light again.
 * The field is set up once and the window's scheme is then changed, so the field has to restyle
 * itself.
 */
#include "app/style/KitField.h"

#include "app/style/ColorScheme.h"

#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

using namespace ostrel;

namespace {

// A plain field's edge shows at 3:1 on the paper around it, and its words read at 4.5:1, in
// either scheme, also when the window's scheme changes while it shows.
TEST(KitField, TheEdgeShowsAndTheWordsReadInEitherScheme)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* field = new QLineEdit(QStringLiteral("the wedding"), &window);
    KitField::follow(*field);
    layout->addWidget(field);
    window.resize(260, 60);
    window.show();
    // Light comes twice to catch colours left over from dark.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark, ColorScheme::light}) {
        test::giveScheme(window, scheme);
        QCoreApplication::processEvents();
        const QImage picture = window.grab().toImage();
        const QRect area = field->geometry();
        // Four pixels left of the field, within the layout's 12-pixel margin, lies bare paper.
        const QColor paper = picture.pixelColor(area.left() - 4, area.center().y());
        // 1 is the lowest contrast ratio there is. The strongest of the first three columns
        // counts, so the edge line may lie on any of them.
        double edge = 1;
        for (int x = area.left(); x < area.left() + 3; ++x)
            edge = std::max(edge, test::contrastRatio(picture.pixelColor(x, area.center().y()), paper));
        const char* name = scheme == ColorScheme::dark ? "dark" : "light";
        EXPECT_GE(edge, 3.0) << name << ": the field's edge shows at " << edge << ":1";
        // Four pixels are cut from each side to keep the edge from being measured as ink.
        const double words = test::inkContrast(picture.copy(area.adjusted(4, 4, -4, -4)));
        EXPECT_GE(words, 4.5) << name << ": the words read at " << words << ":1";
    }
}

}  // namespace
