/*
 * Tests the entrance effect in two ways: as a still picture at a fixed progress, and as a timed
 * run driven by a test clock. The pictures show how far a black bar is lowered and faded; the
 * timed run shows that the effect and the picture left behind by a leaving widget are removed when
 * their time is up.
 */
#include "app/style/EntranceEffect.h"
#include "app/style/Motion.h"
#include "app/support/AnimationClock.h"

#include <QCoreApplication>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A black bar across the top of a white widget, as drawn into a white page.
QImage drawn(double progress)
{
    QWidget page;
    page.resize(40, 40);
    page.setAutoFillBackground(true);
    page.setPalette(QPalette(Qt::white));
    auto* block = new QWidget(&page);
    block->setGeometry(0, 0, 40, 20);
    block->setAutoFillBackground(true);
    block->setPalette(QPalette(Qt::white));
    auto* bar = new QWidget(block);
    bar->setGeometry(0, 0, 40, 4);
    bar->setAutoFillBackground(true);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    bar->setPalette(black);
    auto* effect = new EntranceEffect(QPointF(0, 8), block);
    // Progress is set by hand, so the picture depends on no clock.
    effect->setProgress(progress);
    block->setGraphicsEffect(effect);
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    page.render(&image);
    return image;
}

TEST(EntranceEffect, DrawsTheBlockLoweredAndFadedUntilItIsInPlace)
{
    struct Case {
        double progress;
        int barTop;      // the first row of the bar
        int darkestMax;  // no darker than this where the bar is (0 black … 255 white)
    };
    // The bar starts 8 pixels low and rises with progress: 8 × (1 − 0.5) = 4 at the halfway point.
    // Half-faded black on white is a grey near 128, under the 140 allowed.
    for (const Case& c : {Case{0.0, 8, 255}, Case{0.5, 4, 140}, Case{1.0, 0, 0}}) {
        const QImage image = drawn(c.progress);
        // Row barTop + 1 lies inside the four-pixel bar, away from its edges.
        const int at = qGray(image.pixel(20, c.barTop + 1));
        if (c.progress == 0.0) {
            EXPECT_EQ(at, 255) << "a block not yet risen is invisible";
            continue;
        }
        EXPECT_LE(at, c.darkestMax) << "progress " << c.progress;
        // At 0.5 this asks for more than 0, so a bar drawn at full strength fails.
        EXPECT_GT(at, c.darkestMax - 140) << "progress " << c.progress;
        if (c.barTop > 0) {
            EXPECT_EQ(qGray(image.pixel(20, c.barTop - 1)), 255) << "the bar is not lowered at " << c.progress;
        }
    }
}

TEST(EntranceEffect, OnceARunEndsTheWidgetPaintsAsBeforeAndTheLeavingPictureIsGone)
{
    test::AnimationClock clock;
    Motion::setInstant(false);
    QWidget host;
    host.resize(40, 40);
    auto* part = new QWidget(&host);
    part->setGeometry(0, 0, 40, 20);
    host.show();
    const auto run = [&](int ms) {
        // Time moves in 10 ms steps, as frames would. No event loop runs here, so posted events
        // are sent by hand, and deferred deletions must be asked for by name or deleteLater()
        // would not take effect.
        for (int at = 0; at < ms; at += 10)
            clock.advance(10);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    EntranceEffect::play(part, QPointF(0, 8), 0.05, Motion::scene());
    run(100);
    ASSERT_NE(part->graphicsEffect(), nullptr) << "taken away before the run ended";
    run(3000);
    EXPECT_EQ(part->graphicsEffect(), nullptr);

    EntranceEffect::playLeaving(part, &host, QPointF(-12, 0), Motion::fade());
    // The part itself and its leaving picture, both direct children of the host.
    EXPECT_EQ(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 2u);
    run(1000);
    EXPECT_EQ(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1u) << "the picture outlived its fade";
}

}  // namespace
}  // namespace ostrel
