#include "app/setup/SetupNumber.h"

#include "app/style/ColorScheme.h"

#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

using namespace ostrel;

namespace {

// A step's number is written in the accent on a wash of it: it reads at 4.5:1 in either
// scheme.
TEST(SetupNumber, TheNumberReadsOnItsDiscInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        test::giveScheme(window, scheme);
        auto* number = new SetupNumber(2, &window);
        window.resize(40, 40);
        number->move(8, 8);
        const QImage disc = window.grab(number->geometry()).toImage();
        // The disc's own colour, not the paper around it, is what the digit is read against.
        const QImage middle = disc.copy(disc.rect().adjusted(5, 5, -5, -5));
        const double contrast = test::inkContrast(middle);
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the number reads at "
                                 << contrast << ":1";
    }
}

}  // namespace
