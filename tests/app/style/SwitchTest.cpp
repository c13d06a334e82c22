#include "app/style/ColorScheme.h"
#include "app/style/Motion.h"
#include "app/style/SetupCard.h"
#include "app/style/Switch.h"
#include "app/support/Contrast.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A switch on the card the Settings rows sit on, in `scheme`, pictured with the card around it.
QImage switchOnCard(ColorScheme scheme, bool on, QRect& shown)
{
    Motion::setInstant(true);
    SetupCard card(false);
    setWindowColorScheme(&card, scheme);
    auto* row = new QHBoxLayout(&card);
    row->setContentsMargins(24, 24, 24, 24);
    auto* control = new Switch(QStringLiteral("Show timestamps"));
    control->setChecked(on);
    row->addWidget(control);
    card.resize(120, 80);
    card.show();
    QCoreApplication::processEvents();
    shown = QRect(control->mapTo(&card, QPoint(0, 0)), control->size());
    // As a user first sees it: no focus ring.
    control->clearFocus();
    return card.grab().toImage();
}

// A switch shows on its card in either scheme and either state: its edge at 3:1 or more
// against the card, and its knob's edge as strongly against the track it slides along.
TEST(Switch, ItsTrackAndKnobShowOnTheCardInEitherSchemeAndState)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool on : {false, true}) {
            SCOPED_TRACE(std::string(scheme == ColorScheme::dark ? "dark, " : "light, ") + (on ? "on" : "off"));
            QRect control;
            const QImage picture = switchOnCard(scheme, on, control);
            const QColor card = test::groundOf(picture);
            const QImage onlySwitch = picture.copy(control);
            double edge = 1;
            for (int y = 0; y < onlySwitch.height(); ++y)
                for (int x = 0; x < onlySwitch.width(); ++x)
                    edge = std::max(edge, test::contrastRatio(onlySwitch.pixelColor(x, y), card));
            EXPECT_GE(edge, 3.0) << "the switch shows on its card at " << edge << ":1";

            // The track away from the knob, and the knob's square: a 32 × 18 track centred in
            // the control, a 14-point knob 2 in from the end it rests at.
            const QPoint centre = control.center();
            const int trackX = on ? centre.x() - 11 : centre.x() + 11;
            const QColor track = picture.pixelColor(trackX, centre.y());
            const QRect knob(on ? centre.x() + 16 - 2 - 14 : centre.x() - 16 + 2, centre.y() - 7, 14, 14);
            double knobEdge = 1;
            for (int y = knob.top(); y <= knob.bottom(); ++y)
                for (int x = knob.left(); x <= knob.right(); ++x)
                    knobEdge = std::max(knobEdge, test::contrastRatio(picture.pixelColor(x, y), track));
            EXPECT_GE(knobEdge, 3.0) << "the knob shows on its track at " << knobEdge << ":1";
        }
    }
}

}  // namespace
}  // namespace ostrel
