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
#include <string>

namespace ostrel {
namespace {

// A secondary button's capsule shows against the paper it stands on in either scheme: its edge,
// read across the capsule's leading end (where no label is), at 3:1 or more.
TEST(SecondaryGlassButtonTest, ItsEdgeShowsOnItsPaperInEitherScheme)
{
    Motion::setInstant(true);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        SetupCard card(false);
        setWindowColorScheme(&card, scheme);
        auto* row = new QHBoxLayout(&card);
        row->setContentsMargins(24, 24, 24, 24);
        auto* button = new SecondaryGlassButton(QStringLiteral("Not Now"), false);
        row->addWidget(button);
        card.resize(220, 100);
        card.show();
        QCoreApplication::processEvents();
        button->clearFocus();
        const QImage picture = card.grab().toImage();
        const QColor paper = test::groundOf(picture);
        const QRect capsule =
            button->capsuleRect().toAlignedRect().translated(button->mapTo(&card, QPoint(0, 0)));
        // The capsule's leading end: a band about its middle row, from just outside its edge in
        // to where its label could begin.
        double edge = 1;
        for (int y = capsule.center().y() - 2; y <= capsule.center().y() + 2; ++y)
            for (int x = capsule.left() - 1; x < capsule.left() + 6; ++x)
                edge = std::max(edge, test::contrastRatio(picture.pixelColor(x, y), paper));
        EXPECT_GE(edge, 3.0) << "the button's edge shows on its paper at " << edge << ":1";
    }
}

}  // namespace
}  // namespace ostrel
