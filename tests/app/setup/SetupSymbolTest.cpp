#include "app/setup/SetupSymbol.h"
#include "app/style/Color.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(DrawnSymbol, ComesInAfterItsDelayAtOnceUnderReduceMotionAndWhenItLeavesWhileWaiting)
{
    struct Case {
        const char* what;
        double delay;
        bool reduceMotion;
        bool hiddenAt200;
        bool revealedAt200;
        bool revealedAt400;
    };
    const Case cases[] = {
        {"waits its 0.3 s", 0.3, false, false, false, true},
        {"no delay", 0, false, false, true, true},
        {"Reduce Motion takes no wait", 0.3, true, false, true, true},
        {"leaving the screen ends the wait", 0.3, false, true, true, true},
    };
    for (const Case& c : cases) {
        test::AnimationClock clock;
        Motion::setInstant(false);
        Motion::setReduceMotion(c.reduceMotion);
        QWidget page;
        auto* symbol = new DrawnSymbol(QStringLiteral("icloud"), c.delay, Color::brandAccent(), 16, &page);
        page.show();
        for (int at = 0; at < 200; at += 10)
            clock.advance(10);
        if (c.hiddenAt200)
            symbol->hide();
        EXPECT_EQ(symbol->revealed(), c.revealedAt200) << c.what;
        for (int at = 200; at < 400; at += 10)
            clock.advance(10);
        EXPECT_EQ(symbol->revealed(), c.revealedAt400) << c.what;
        Motion::setReduceMotion(false);
    }
}

// The first page of a fresh run may be the first view to paint a symbol: no other view has
// pointed Qt at the icon theme yet, so every setup symbol must find it on its own.
TEST(DrawnSymbol, EverySetupSymbolHasInkWithNoIconThemeSetUpBefore)
{
    const char* names[] = {"icloud",     "iphone",      "laptopcomputer", "doc.text",
                           "lock.fill",  "text.alignleft", "waveform",    "pencil.line",
                           "magnifyingglass", "chevron.right", "checkmark.circle.fill"};
    for (const char* name : names) {
        // What a fresh process starts with on the offscreen platform.
        QIcon::setThemeName(QString());
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            DrawnSymbol::paintSymbol(painter, QRectF(0, 0, 32, 32), QLatin1String(name), Qt::black);
        }
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        EXPECT_GT(ink, 20) << name;
    }
}

}  // namespace
}  // namespace ostrel
