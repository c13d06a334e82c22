/*
 * Puts a rendered result with four marks into the fixture's model, shows a window holding just the
 * folded line once per scheme, and grabs the line as an image. The image is scanned pixel by
 * pixel, and the best contrast between a red pixel and the ground is held to the limit.
 */
#include "app/page/CompactLine.h"

#include "app/model/AppModel.h"
#include "app/page/PageChrome.h"
#include "app/style/ColorScheme.h"

#include "app/support/AppTestSupport.h"
#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include "ostrelkit/detection/SecretCategory.h"
#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <QCoreApplication>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace ostrel;

namespace {

using CompactLineTest = test::ReadyModelTest;

// The count of flagged items on the folded line ("4 found", in the warning red, beside its red
// shield) reads at 4.5:1 on the header's paper in either scheme.
TEST_F(CompactLineTest, TheFoundCountReadsInEitherScheme)
{
    model->select(model->conversations().at(0).id);
    home.settle();
    Transcript::RenderResultBuilder builder;
    builder.text() = std::u16string(50, u'7');
    // The marks start at 0, 10, 20 and 30 and are 9 long, so the last ends at 39, inside the 50
    // characters, and no two touch.
    for (int i = 0; i < 4; ++i)
        builder.addHighlightMark({{10 * i, 9}, SecretCategory::password});
    model->setRenderedResult(std::make_shared<Transcript::RenderResult>(builder.finish()));
    PageChrome chrome;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget window;
        auto* line = new CompactLine(*model, chrome, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(line);
        window.resize(900, CompactLine::lineHeight);
        test::giveScheme(window, scheme);
        window.show();
        QCoreApplication::processEvents();
        const QImage picture = line->grab().toImage();
        const QColor ground = test::groundOf(picture);
        // The warning red is the only red on the line: its strongest pixels are the words'.
        double found = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Red must lead both other channels by more than 40, which leaves out greys. The
                // maximum is kept because the smoothed edges of letters blend into the ground and
                // would read too low.
                if (pixel.red() > pixel.green() + 40 && pixel.red() > pixel.blue() + 40)
                    found = std::max(found, test::contrastRatio(pixel, ground));
            }
        ASSERT_GT(found, 0) << "no red drawn: the line shows no count";
        EXPECT_GE(found, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the count reads at " << found
                              << ":1";
    }
}

}  // namespace
