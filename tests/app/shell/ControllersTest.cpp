/*
 * Checks four small parts of the shell, each in its own test. Time and sound are faked: the
 * trigger gate reads a clock that moves only when the test advances it, and the sound test counts
 * plays through a player that makes no noise. The clipboard test goes through the application's
 * own clipboard, so it needs a running QApplication and replaces what the clipboard held.
 */
#include "app/shell/FeedbackSound.h"
#include "app/shell/TriggerGate.h"
#include "app/shell/UpdaterController.h"

#include "app/platform/linux/SystemClipboard.h"
#include "app/style/DesktopSettings.h"
#include "app/style/Feedback.h"
#include "app/support/FakeScheduler.h"

#include "ostrelkit/platform/MemorySettings.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace ostrel;
using namespace std::chrono_literals;

// Only the first call with true starts the updater; the false before it and the calls after it
// change nothing, so the count stays at 1.
TEST(UpdaterController, StartsOnceWhenOnboardingIsComplete)
{
    UpdaterController updater;
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.startIfReady(false);
    EXPECT_FALSE(updater.didStart());
    updater.startIfReady(true);
    updater.startIfReady(false);
    updater.startIfReady(true);
    updater.startIfReady(true);
    EXPECT_TRUE(updater.didStart());
    EXPECT_EQ(updater.starts(), 1);
    EXPECT_FALSE(updater.canCheckForUpdates());
}

TEST(TriggerGate, DropsATriggerWithinTheInterval)
{
    test::FakeScheduler scheduler;
    TriggerGate gate(scheduler.clock());
    struct Step {
        // Counted from the step before, passed or dropped. The first steps thus fall at 0, 100,
        // 300 and 400 ms: 300 is exactly the interval and is dropped, 400 passes.
        std::chrono::milliseconds after;
        bool passes;
    };
    // The interval counts from the last accepted trigger; exactly 0.3 s later is too soon.
    const Step steps[] = {{0ms, true}, {100ms, false}, {200ms, false}, {100ms, true}, {301ms, true}, {299ms, false},
                          // 0, 0.2 and 0.35 s after an accepted trigger: the dropped one does not
                          // move the last accepted time.
                          {1000ms, true}, {200ms, false}, {150ms, true}};
    int i = 0;
    for (const Step& step : steps) {
        scheduler.advance(step.after);
        EXPECT_EQ(gate.pass(), step.passes) << "step " << i;
        ++i;
    }
}

namespace {

class Desktop : public DesktopSettings {
public:
    // When empty, the desktop gives no answer for this key, just as for any other key.
    std::optional<QVariant> eventSounds;
    std::optional<QVariant> read(const QString& settingsNamespace, const QString& key) const override
    {
        if (settingsNamespace == QLatin1String("org.gnome.desktop.sound") && key == QLatin1String("event-sounds"))
            return eventSounds;
        return std::nullopt;
    }
};

class CountingPlayer : public AudioPlayer {
public:
    explicit CountingPlayer(int& plays) : plays_(plays) {}
    void load() override {}
    void playFromStart() override { ++plays_; }

private:
    // The counter belongs to the test and must outlive the player.
    int& plays_;
};

}  // namespace

TEST(FeedbackSound, TheModelsDripObeysBothSwitches)
{
    struct Case {
        std::optional<bool> userSetting;
        std::optional<QVariant> eventSounds;
        int plays;  // of two drips
    };
    // Either switch set to false silences both drips, and a missing value counts as on. The text
    // "false" is not a boolean, so it does not switch the sound off.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 2},
        {true, QVariant(true), 2},
        {false, QVariant(true), 0},
        {true, QVariant(false), 0},
        {true, QVariant(QStringLiteral("false")), 2},
    };
    for (const Case& c : cases) {
        MemorySettings settings;
        if (c.userSetting)
            settings.setBoolean(Feedback::soundSetting, *c.userSetting);
        Desktop desktop;
        desktop.eventSounds = c.eventSounds;
        int plays = 0;
        Feedback feedback(settings, desktop, [&plays] { return std::make_unique<CountingPlayer>(plays); });
        FeedbackSound sound(feedback);
        sound.playDrip();
        sound.playDrip();
        EXPECT_EQ(plays, c.plays);
    }
}

TEST(SystemClipboard, WritesTheTextWithTheTransientAndSecretMarks)
{
    SystemClipboard clipboard;
    clipboard.writeText("first");
    clipboard.writeText("Zoë’s line\nsecond");
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text().toStdString(), "Zoë’s line\nsecond");
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("org.nspasteboard.TransientType")));
    EXPECT_TRUE(mime->data(QStringLiteral("org.nspasteboard.TransientType")).isEmpty());
    EXPECT_EQ(mime->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
    // Sorted so that the comparison does not depend on the order of the formats; the joined string
    // also fails on any extra format.
    QStringList formats = mime->formats();
    formats.sort();
    EXPECT_EQ(formats.join(QLatin1Char(' ')).toStdString(),
              "org.nspasteboard.TransientType text/plain x-kde-passwordManagerHint");
}
