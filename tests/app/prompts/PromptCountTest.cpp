#include "app/prompts/PromptCount.h"

#include "app/style/ColorScheme.h"

#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <QCoreApplication>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace ostrel;

namespace {

// The count reads at 4.5:1 on the paper beside the field in either scheme, near the limit
// and, in the warning red, at it.
TEST(PromptCount, TheCountReadsInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const size_t characters : {size_t{3650}, size_t{4000}}) {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* count = new PromptCount(4000, &window);
            layout->addWidget(count);
            count->setCharacters(characters);
            test::giveScheme(window, scheme);
            window.show();
            QCoreApplication::processEvents();
            ASSERT_FALSE(count->text().isEmpty());
            const double contrast = test::inkContrast(count->grab().toImage());
            EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ", "
                                     << count->text().toStdString() << ": reads at " << contrast << ":1";
        }
    }
}

}  // namespace
