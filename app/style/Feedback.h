#pragma once

// The drip that marks a finished copy or export: played unless the user's "distill.sound"
// setting or the desktop's event sounds say no, each drip restarting the sound.

#include "app/style/AudioPlayer.h"

#include <QString>

#include <functional>
#include <memory>

namespace ostrel {

class DesktopSettings;
class Settings;

class Feedback {
public:
    // Makes the player once; nothing (a missing sound file) keeps every drip silent.
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

    Feedback(const Settings& settings, const DesktopSettings& desktop, PlayerFactory makePlayer);

    // Loads the sound ahead, so the first drip plays without a pause.
    void prepare();
    // Plays the drip from its beginning unless either switch is off. Both are read afresh.
    void playDrip();

    // <datadir>/sounds/drip.wav, written by the build.
    static QString installedDripFile();
    // QSoundEffect on `file`, or nothing when the file is not there.
    static PlayerFactory soundEffectPlayer(QString file);

    static constexpr const char* soundSetting = "distill.sound";

private:
    AudioPlayer* player();

    const Settings& settings_;
    const DesktopSettings& desktop_;
    PlayerFactory makePlayer_;
    bool made_ = false;
    std::unique_ptr<AudioPlayer> player_;
};

}  // namespace ostrel
