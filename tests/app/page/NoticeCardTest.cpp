#include "app/page/NoticeCard.h"

#include "app/style/ColorScheme.h"

#include "app/support/Contrast.h"
#include "app/support/MenuScheme.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

using namespace ostrel;

namespace {

// The card's words take the scheme of the window it is in, whichever the desktop has, also
// after the window's scheme changed under a card already shown.
TEST(NoticeCard, ItsWordsReadInTheSchemeOfItsWindow)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* card = new NoticeCard(QStringLiteral("eye.slash"), QStringLiteral("2 redactions moved with their messages."),
                                {}, &window);
    layout->addWidget(card);
    window.resize(420, 120);
    window.show();
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        setSystemColorScheme(scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark);
        test::giveScheme(window, scheme);
        QCoreApplication::processEvents();
        const QImage picture = window.grab().toImage();
        const QLabel* note = card->noteLabel();
        const double contrast = test::inkContrast(picture.copy(QRect(note->mapTo(&window, QPoint(0, 0)), note->size())));
        EXPECT_GE(contrast, 4.5) << (scheme == ColorScheme::dark ? "dark" : "light") << ": the note reads at "
                                 << contrast << ":1";
    }
    setSystemColorScheme(std::nullopt);
}

}  // namespace
