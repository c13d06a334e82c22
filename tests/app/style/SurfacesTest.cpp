/*
 * Checks how the app's styled surfaces look and respond, partly by asking them for values such as
 * opacities, sizes and cursors, and partly by painting them into images and reading the pixels.
 * Where a picture is compared, the scheme is fixed first, because the expected colours are
 * resolved for a named scheme. The system scheme and Motion's instant flag reach beyond a single
 * widget, so the tests that change them put them back as their last step.
 */
#include "app/style/Color.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/GlassPanel.h"
#include "app/style/HeroButton.h"
#include "app/style/MaterialChip.h"
#include "app/style/Motion.h"
#include "app/style/PaperGrain.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SetupCard.h"
#include "app/style/ColorScheme.h"
#include "app/support/AnimationClock.h"
#include "app/support/Contrast.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ostrel;

TEST(Surfaces, GrainIsWeakerInDark)
{
    // A grain strength and the opacity expected of it in each scheme. The factors are 0.4 in light
    // and 0.28 in dark: 0.22 gives 0.22 × 0.4 = 0.088 and 0.22 × 0.28 = 0.0616.
    struct Case {
        double strength;
        double light;
        double dark;
    };
    const Case cases[] = {{1, 0.4, 0.28}, {0.22, 0.088, 0.0616}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(PaperGrain::opacity(c.strength, ColorScheme::light), c.light, 1e-12);
        EXPECT_NEAR(PaperGrain::opacity(c.strength, ColorScheme::dark), c.dark, 1e-12);
    }
}

TEST(Surfaces, CardEdgesTakeNoClicksAndFeaturedCardsKeepTheirSize)
{
    std::vector<QSize> sizes;
    for (const bool featured : {false, true}) {
        SetupCard card(featured);
        auto* layout = new QHBoxLayout(&card);
        // Without margins the label reaches the card's outermost pixels. With them, the points at
        // x = 0 and y = 59 below would miss it.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QLabel(QStringLiteral("Choose"), &card);
        layout->addWidget(content);
        // Read while both cards hold the same label and margins, so only the featured flag could
        // make the two sizes differ.
        sizes.push_back(card.sizeHint());
        card.resize(200, 60);
        card.show();
        QCoreApplication::processEvents();
        // The edge is drawn over the content, yet a click on it lands on the content.
        EXPECT_EQ(card.childAt(QPoint(0, 30)), content) << "featured " << featured;
        EXPECT_EQ(card.childAt(QPoint(100, 59)), content) << "featured " << featured;
    }
    EXPECT_EQ(sizes[0], sizes[1]);
}

TEST(Surfaces, SecondaryButtonsAreFlatOnGlassAndHeroButtonsIgnoreDisabling)
{
    setSystemColorScheme(ColorScheme::light);
    GlassPanel panel(12);
    auto* onPanel = new SecondaryGlassButton(QStringLiteral("Go"), false, &panel);
    SecondaryGlassButton alone(QStringLiteral("Go"));
    EXPECT_TRUE(onGlass(onPanel));
    EXPECT_FALSE(onGlass(&alone));

    onPanel->resize(onPanel->sizeHint());
    alone.resize(alone.sizeHint());
    // A point inside the capsule, 8 to the right of the room left for its shadow and halfway down.
    // Both buttons have the same label, so one point serves for both.
    const QPoint fill(CapsuleMetrics::shadowRoom().left() + 8, onPanel->height() / 2);
    const QColor flat = onPanel->grab().toImage().pixelColor(fill);
    const QColor paper = alone.grab().toImage().pixelColor(fill);
    EXPECT_EQ(paper.rgb(), Color::paperSheet().resolved(ColorScheme::light).rgb()) << paper.name().toStdString();
    EXPECT_NE(flat.rgb(), paper.rgb());
    // Puts the button in its pressed look without a mouse event. `flat` was read before this, so
    // the two can be compared.
    onPanel->setDown(true);
    EXPECT_LT(onPanel->grab().toImage().pixelColor(fill).lightness(), flat.lightness()) << "stronger track while pressed";

    HeroButton hero(QStringLiteral("Copy"), Color::brandAccent());
    hero.resize(hero.sizeHint());
    hero.grab();  // its capsule is kept from the second paint on
    const QImage enabled = hero.grab().toImage();
    hero.setEnabled(false);
    EXPECT_EQ(hero.grab().toImage(), enabled);
    // The counterpart of the hero button: here `before` is the disabled picture, and enabling must
    // change it.
    alone.setEnabled(false);
    const QImage before = alone.grab().toImage();
    alone.setEnabled(true);
    EXPECT_NE(alone.grab().toImage(), before);
    // Ends the override made at the top. The checks above are EXPECTs, which carry on after a
    // failure, so this line is still reached.
    setSystemColorScheme(std::nullopt);
}

TEST(Surfaces, PressScaleShrinksOnlyWithMotion)
{
    // The first argument is the press, and a true second one keeps the full size. EXPECT_EQ
    // compares doubles exactly, so a value merely near 0.96 would fail.
    EXPECT_EQ(PressScaleEffect::scaleFor(true, false), 0.96);
    EXPECT_EQ(PressScaleEffect::scaleFor(true, true), 1.0);
    EXPECT_EQ(PressScaleEffect::scaleFor(false, false), 1.0);
    EXPECT_EQ(CapsuleMetrics::of(true).height, 24);
    EXPECT_EQ(CapsuleMetrics::of(false).height, 32);
    EXPECT_EQ(SecondaryGlassButton(QStringLiteral("Go"), true).capsuleRect().height(), 24);
}

TEST(Surfaces, ADisabledLinkButtonIsGreyAndLosesItsHand)
{
    CopperLinkButton link(QStringLiteral("Learn more"));
    // Checked while enabled, so that the equality after disabling proves a change of colour.
    EXPECT_NE(link.labelColor(), Color::textSecondary().opacity(0.5).resolved(&link));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    link.setEnabled(false);
    EXPECT_EQ(link.labelColor(), Color::textSecondary().opacity(0.5).resolved(&link));
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
    link.setEnabled(true);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

// A copper link's words read at 4.5:1 or more on every paper it sits on (the window, a panel,
// the paper sheet), in either scheme, as drawn.
TEST(Surfaces, ACopperLinkReadsOnEveryPaperInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
        for (const DynamicColor& paper : {Color::windowBackground(), Color::panelBackground(), Color::paperSheet()}) {
            SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
            QWidget holder;
            setWindowColorScheme(&holder, scheme);
            QPalette ground = holder.palette();
            // The link's background comes from its holder: the paper goes into the Window role,
            // which auto-fill paints, so the grabbed picture has the link's words on that very
            // paper.
            ground.setColor(QPalette::Window, paper.resolved(scheme));
            holder.setPalette(ground);
            holder.setAutoFillBackground(true);
            auto* link = new CopperLinkButton(QStringLiteral("Review"), &holder);
            link->resize(link->sizeHint());
            // The holder is no larger than the link, so nothing but the link and its paper enters
            // the measurement.
            holder.resize(link->size());
            holder.show();
            QCoreApplication::processEvents();
            const double contrast = test::inkContrast(holder.grab().toImage());
            EXPECT_GE(contrast, 4.5) << "the link reads at " << contrast << ":1 on "
                                     << paper.resolved(scheme).name().toStdString();
        }
}

TEST(Surfaces, AMaterialChipThatFadesOutIsHiddenWhenTheFadeEnds)
{
    const bool wasInstant = Motion::instant();
    // The fade has to take time here, or the chip would have no middle state to look at.
    Motion::setInstant(false);
    test::AnimationClock clock;
    QWidget window;
    auto* chip = new MaterialChip(&window);
    // Shown before the fade starts, since isVisible() is false for a child of a hidden window
    // whatever the chip does.
    window.show();
    chip->setPresent(false, Motion::fade());
    // 40 ms lands inside the fade; the further 2000 ms carry it well past its end.
    clock.advance(40);
    EXPECT_TRUE(chip->isVisible()) << "hidden before its fade ran";
    clock.advance(2000);
    EXPECT_FALSE(chip->isVisible()) << "faded out but still shown, taking clicks";
    chip->setPresent(true, Motion::fade());
    clock.advance(2000);
    EXPECT_TRUE(chip->isVisible());
    Motion::setInstant(wasInstant);
}
