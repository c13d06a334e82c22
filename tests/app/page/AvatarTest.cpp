#include "app/page/Avatar.h"
#include "app/page/AvatarImages.h"
#include "app/page/AvatarPalette.h"

#include "app/style/Color.h"
#include "app/style/ColorScheme.h"

#include "app/support/Contrast.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <set>
#include <string>

using namespace ostrel;

namespace {

// A contact's monogram is white words on the disc of its tint: every tint of the palette
// keeps them at 4.5:1, in either scheme.
TEST(Avatar, EveryMonogramReadsOnItsTint)
{
    // A name for each of the eight tints.
    std::set<int> seen;
    std::vector<std::string> names;
    for (char first = 'A'; first <= 'Z' && seen.size() < 8; ++first)
        for (char second = 'A'; second <= 'Z' && seen.size() < 8; ++second) {
            const std::string name = std::string(1, first) + "na " + std::string(1, second) + "ee";
            if (seen.insert(AvatarPalette::tintIndex(name)).second)
                names.push_back(name);
        }
    ASSERT_EQ(names.size(), 8U);
    AvatarImages images;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        for (const std::string& name : names) {
            QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Color::sidebarBackground().resolved(scheme));
            {
                QPainter painter(&picture);
                Avatar{.title = name, .isContact = true}.paint(painter, QPointF(0, 0), images, scheme);
            }
            // The middle of the disc: its fill and the letters on it.
            const double contrast = test::inkContrast(picture.copy(QRect(6, 9, 20, 14)));
            EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark, " : "light, ") << "tint "
                                     << AvatarPalette::tintIndex(name) << ": the monogram reads at " << contrast
                                     << ":1";
        }
}

}  // namespace
