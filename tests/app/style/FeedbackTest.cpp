/*
 * Tests when the drip sound plays and when animations count as reduced, with the desktop's
 * settings and the audio player replaced by fakes. A test fills in the stored setting and the
 * desktop's value, calls Feedback, and reads from a PlayerLog what reached the player. In both
 * areas a missing value or one of the wrong type leaves the feature on.
 */
#include "app/style/DesktopSettings.h"
#include "app/style/Feedback.h"

#include "ostrelkit/platform/MemorySettings.h"

#include <gtest/gtest.h>

#include <map>

using namespace ostrel;

namespace {

class FakeDesktop : public DesktopSettings {
public:
    std::map<QString, QVariant> values;  // "namespace key"
    // An absent key gives nullopt, which stands for a desktop that can't be read and differs from
    // a stored false.
    std::optional<QVariant> read(const QString& settingsNamespace, const QString& key) const override
    {
        const auto found = values.find(settingsNamespace + QLatin1Char(' ') + key);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
};

// Kept outside the player, because Feedback owns the player and the tests still need the counts.
struct PlayerLog {
    int made = 0;
    int loads = 0;
    int plays = 0;
};

class CountingPlayer : public AudioPlayer {
public:
    explicit CountingPlayer(PlayerLog& log) : log_(log) {}
    void load() override { ++log_.loads; }
    void playFromStart() override { ++log_.plays; }

private:
    PlayerLog& log_;
};

// The factory and its players hold the log by reference, so the log must outlive the Feedback
// using them. The tests declare it first for that reason: locals are destroyed in reverse order.
Feedback::PlayerFactory countingFactory(PlayerLog& log)
{
    return [&log]() -> std::unique_ptr<AudioPlayer> {
        ++log.made;
        return std::make_unique<CountingPlayer>(log);
    };
}

// Namespace and key joined by one space, the form FakeDesktop looks up.
const QString eventSounds = QStringLiteral("org.gnome.desktop.sound event-sounds");

}  // namespace

TEST(Feedback, DripObeysTheSettingAndTheDesktopSwitch)
{
    enum class Stored { absent, yes, no, text };
    struct Case {
        Stored setting;
        std::optional<QVariant> desktop;  // absent: unreadable
        bool plays;
    };
    const Case cases[] = {
        {Stored::absent, std::nullopt, true},
        {Stored::yes, std::nullopt, true},
        {Stored::no, std::nullopt, false},
        {Stored::text, std::nullopt, true},  // a value of another type counts as on
        {Stored::yes, QVariant(false), false},
        {Stored::absent, QVariant(false), false},
        {Stored::yes, QVariant(true), true},
        {Stored::no, QVariant(true), false},
        {Stored::yes, QVariant(QStringLiteral("false")), true},  // not a Boolean: on
        {Stored::yes, QVariant(0), true},
    };
    for (const Case& c : cases) {
        MemorySettings settings;
        // An absent setting writes nothing at all, so Feedback falls back to its default.
        if (c.setting == Stored::yes || c.setting == Stored::no)
            settings.setBoolean(Feedback::soundSetting, c.setting == Stored::yes);
        // The string "false" is stored under the Boolean's key; if it were converted, the sound
        // would wrongly go off.
        if (c.setting == Stored::text)
            settings.setString(Feedback::soundSetting, "false");
        FakeDesktop desktop;
        if (c.desktop)
            desktop.values[eventSounds] = *c.desktop;
        PlayerLog log;
        Feedback feedback(settings, desktop, countingFactory(log));
        feedback.playDrip();
        EXPECT_EQ(log.plays, c.plays ? 1 : 0)
            << "setting " << static_cast<int>(c.setting) << " desktop "
            << (c.desktop ? c.desktop->toString().toStdString() : std::string("unreadable"));
    }
}

TEST(Feedback, EachDripRestartsTheOnePlayerAndSettingsAreReadAfresh)
{
    MemorySettings settings;
    FakeDesktop desktop;
    PlayerLog log;
    Feedback feedback(settings, desktop, countingFactory(log));
    feedback.prepare();
    feedback.prepare();
    feedback.playDrip();
    feedback.playDrip();
    EXPECT_EQ(log.made, 1);
    // Two calls to prepare() load twice on one player, and the two drips add no load of their own.
    EXPECT_EQ(log.loads, 2);
    EXPECT_EQ(log.plays, 2);

    // The same Feedback object is kept while the setting changes, so a value remembered from its
    // construction or from prepare() would fail here.
    settings.setBoolean(Feedback::soundSetting, false);
    feedback.playDrip();
    EXPECT_EQ(log.plays, 2);
    settings.setBoolean(Feedback::soundSetting, true);
    feedback.playDrip();
    EXPECT_EQ(log.plays, 3);
}

TEST(Feedback, WithoutTheSoundEveryDripIsSilent)
{
    MemorySettings settings;
    FakeDesktop desktop;
    int asked = 0;
    Feedback feedback(settings, desktop, [&asked]() -> std::unique_ptr<AudioPlayer> {
        ++asked;
        return nullptr;
    });
    feedback.prepare();
    feedback.playDrip();
    feedback.playDrip();
    // One request across prepare() and two drips: the null answer has to be remembered as well.
    EXPECT_EQ(asked, 1);  // a missing file is not looked for again
    EXPECT_EQ(Feedback::soundEffectPlayer(QStringLiteral("/nonexistent/drip.wav"))(), nullptr);
}

TEST(DesktopSettings, OnlyAReadableBooleanTurnsAnimationsOff)
{
    const QString animations = QStringLiteral("org.gnome.desktop.interface enable-animations");
    struct Case {
        std::optional<QVariant> value;
        bool reduced;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {QVariant(true), false},
        {QVariant(false), true},
        {QVariant(QStringLiteral("no")), false},
    };
    // Of the four cases just a Boolean false reduces animations; the text "no" does not.
    for (const Case& c : cases) {
        FakeDesktop desktop;
        if (c.value)
            desktop.values[animations] = *c.value;
        EXPECT_EQ(animationsReduced(desktop), c.reduced);
    }
}
