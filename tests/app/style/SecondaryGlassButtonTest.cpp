#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SetupCard.h"
#include "app/support/Contrast.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ostrel {
namespace {

// A secondary button's capsule shows against the paper it stands on in either scheme: its
// edge, read across each side (the leading end at its middle row, the top and the bottom at
// its middle column), at 3:1 or more on the weakest, whatever height the layout gives the
// button (one with an odd number of points puts the capsule's middle between two rows).
TEST(SecondaryGlassButtonTest, ItsEdgeShowsOnItsPaperInEitherScheme)
{
    Motion::setInstant(true);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const int height : {40, 41, 42, 43}) {
            SCOPED_TRACE(std::string(scheme == ColorScheme::dark ? "dark, " : "light, ") + std::to_string(height) +
                         " points high");
            SetupCard card(false);
            setWindowColorScheme(&card, scheme);
            auto* row = new QHBoxLayout(&card);
            row->setContentsMargins(24, 24, 24, 24);
            auto* button = new SecondaryGlassButton(QStringLiteral("Not Now"), false);
            button->setFixedHeight(height);
            row->addWidget(button);
            card.resize(220, 100);
            card.show();
            QCoreApplication::processEvents();
            button->clearFocus();
            const QImage picture = card.grab().toImage();
            const QColor paper = test::groundOf(picture);
            const QRectF capsule = button->capsuleRect().translated(QPointF(button->mapTo(&card, QPoint(0, 0))));
            const QPoint middle = capsule.toAlignedRect().center();
            // The strongest of the pixels from just outside a side to a few points inside it.
            const auto across = [&](QPoint from, QPoint step) {
                double best = 1;
                for (int i = 0; i < 5; ++i)
                    best = std::max(best, test::contrastRatio(picture.pixelColor(from + i * step), paper));
                return best;
            };
            const int left = static_cast<int>(std::floor(capsule.left())) - 1;
            const int top = static_cast<int>(std::floor(capsule.top())) - 1;
            const int bottom = static_cast<int>(std::ceil(capsule.bottom()));
            const double edge = std::min({across({left, middle.y()}, {1, 0}), across({middle.x(), top}, {0, 1}),
                                          across({middle.x(), bottom}, {0, -1})});
            EXPECT_GE(edge, 3.0) << "the button's edge shows on its paper at " << edge << ":1";
        }
    }
}

}  // namespace
}  // namespace ostrel
