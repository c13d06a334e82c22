#include "app/shell/ShellPalette.h"

#include "app/style/ColorScheme.h"
#include "app/tour/HelpCenter.h"
#include "app/tour/HelpView.h"

#include "app/support/Contrast.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QListWidget>

namespace ostrel {
namespace {

// A list's chosen row is filled with the selection colour of the window's palette, its words
// written on it: they read at 4.5:1 in either scheme (the Help window's topics).
TEST(ShellPaletteTest, TheChosenRowsWordsReadOnTheSelection)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        HelpCenter center;
        HelpView view(center, {});
        applyWindowScheme(&view, scheme);
        view.resize(780, 560);
        view.show();
        QCoreApplication::processEvents();
        QListWidget* list = view.list();
        ASSERT_GE(list->currentRow(), 0);
        // The row past its symbol: the selection's fill and the title's letters.
        const QRect row = list->visualRect(list->currentIndex()).adjusted(28, 0, 0, 0);
        const QImage picture = list->viewport()->grab(row).toImage();
        const double contrast = test::inkContrast(picture);
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the chosen topic reads at "
                                 << contrast << ":1 on " << test::groundOf(picture).name().toStdString();
    }
}

}  // namespace
}  // namespace ostrel
