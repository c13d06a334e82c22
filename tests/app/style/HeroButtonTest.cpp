#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/HeroButton.h"
#include "app/style/Motion.h"
#include "app/support/Contrast.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A hero's white label reads at 4.5:1 or more on every part of the capsule behind it, the
// lighter top of its gradient too, whatever its tint (the accent, success, the over-limit red)
// and in either scheme.
TEST(HeroButton, ItsWhiteLabelReadsOnItsFillForEveryTintInEitherScheme)
{
    Motion::setInstant(true);
    struct Tint {
        const char* name;
        DynamicColor color;
    };
    const Tint tints[] = {{"accent", Color::brandAccent()}, {"success", Color::success()},
                          {"over", Color::meterOver()}};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        for (const Tint& tint : tints) {
            SCOPED_TRACE(std::string(tint.name) + (scheme == ColorScheme::light ? " light" : " dark"));
            QWidget window;
            setWindowColorScheme(&window, scheme);
            auto* hero = new HeroButton(QStringLiteral("Copy for ChatGPT"), tint.color, false, &window);
            hero->resize(hero->sizeHint());
            window.resize(hero->size() + QSize(20, 20));
            hero->move(10, 10);
            window.show();
            QCoreApplication::processEvents();
            const QImage picture = hero->grab().toImage();
            const QRectF capsule = hero->capsuleRect();
            // Left of the label, inside the rounded end, over the height the words take:
            // the fill the words stand on, from the top of its gradient to the bottom.
            const int top = static_cast<int>(capsule.center().y() - capsule.height() * 0.3);
            const int bottom = static_cast<int>(capsule.center().y() + capsule.height() * 0.3);
            const int left = static_cast<int>(capsule.left() + capsule.height() * 0.3);
            double weakest = 21;
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x < left + 3; ++x)
                    weakest = std::min(weakest, test::contrastRatio(picture.pixelColor(x, y), Qt::white));
            EXPECT_GE(weakest, 4.5) << "the label reads at " << weakest << ":1 on its fill";
        }
    Motion::setInstant(false);
}

}  // namespace
}  // namespace ostrel
