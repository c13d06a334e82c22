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
#include "app/support/AnimationClock.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace ostrel;

TEST(Surfaces, GrainIsWeakerInDark)
{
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
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new QLabel(QStringLiteral("Choose"), &card);
        layout->addWidget(content);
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
    const QPoint fill(CapsuleMetrics::shadowRoom().left() + 8, onPanel->height() / 2);
    const QColor flat = onPanel->grab().toImage().pixelColor(fill);
    const QColor paper = alone.grab().toImage().pixelColor(fill);
    EXPECT_EQ(paper.rgb(), Color::paperSheet().resolved(ColorScheme::light).rgb()) << paper.name().toStdString();
    EXPECT_NE(flat.rgb(), paper.rgb());
    onPanel->setDown(true);
    EXPECT_LT(onPanel->grab().toImage().pixelColor(fill).lightness(), flat.lightness()) << "stronger track while pressed";

    HeroButton hero(QStringLiteral("Copy"), Color::brandAccent());
    hero.resize(hero.sizeHint());
    hero.grab();  // its capsule is kept from the second paint on
    const QImage enabled = hero.grab().toImage();
    hero.setEnabled(false);
    EXPECT_EQ(hero.grab().toImage(), enabled);
    alone.setEnabled(false);
    const QImage before = alone.grab().toImage();
    alone.setEnabled(true);
    EXPECT_NE(alone.grab().toImage(), before);
    setSystemColorScheme(std::nullopt);
}

TEST(Surfaces, PressScaleShrinksOnlyWithMotion)
{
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
    EXPECT_EQ(link.labelColor(), Color::brandAccent().resolved(&link));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    link.setEnabled(false);
    EXPECT_EQ(link.labelColor(), Color::textSecondary().opacity(0.5).resolved(&link));
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
    link.setEnabled(true);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

TEST(Surfaces, AMaterialChipThatFadesOutIsHiddenWhenTheFadeEnds)
{
    const bool wasInstant = Motion::instant();
    Motion::setInstant(false);
    test::AnimationClock clock;
    QWidget window;
    auto* chip = new MaterialChip(&window);
    window.show();
    chip->setPresent(false, Motion::fade());
    clock.advance(40);
    EXPECT_TRUE(chip->isVisible()) << "hidden before its fade ran";
    clock.advance(2000);
    EXPECT_FALSE(chip->isVisible()) << "faded out but still shown, taking clicks";
    chip->setPresent(true, Motion::fade());
    clock.advance(2000);
    EXPECT_TRUE(chip->isVisible());
    Motion::setInstant(wasInstant);
}
