/*
 * Plays the drip sound when both the app's setting and the desktop's event sounds allow it. The
 * player is made on first need, by prepare() or by the first permitted drip, so calling prepare()
 * beforehand is optional.
 */
#include "app/style/Feedback.h"

#include "app/style/DesktopSettings.h"
#include "app/style/SoundEffectPlayer.h"
#include "ostrelkit/platform/Settings.h"
#include "ostrelkit/prompts/PromptLibrary.h"

#include <QFileInfo>

namespace ostrel {

Feedback::Feedback(const Settings& settings, const DesktopSettings& desktop, PlayerFactory makePlayer)
    : settings_(settings), desktop_(desktop), makePlayer_(std::move(makePlayer))
{
}

AudioPlayer* Feedback::player()
{
    if (!made_) {
        // Set before the factory runs, so it is asked only once; a null answer is remembered and
        // later drips stay silent.
        made_ = true;
        if (makePlayer_)
            player_ = makePlayer_();
    }
    return player_.get();
}

void Feedback::prepare()
{
    if (AudioPlayer* drip = player())
        drip->load();
}

void Feedback::playDrip()
{
    // A missing value or one of another type reads as nothing and counts as on.
    if (!settings_.boolean(soundSetting).value_or(true))
        return;
    if (!eventSoundsOn(desktop_))
        return;
    if (AudioPlayer* drip = player())
        drip->playFromStart();
}

QString Feedback::installedDripFile()
{
    return QString::fromStdString((PromptLibrary::installedResourceFolder() / "sounds" / "drip.wav").string());
}

Feedback::PlayerFactory Feedback::soundEffectPlayer(QString file)
{
    return [file = std::move(file)]() -> std::unique_ptr<AudioPlayer> {
        // Checked when the player is made, not when the factory is.
        if (!QFileInfo(file).isFile())
            return nullptr;
        return std::make_unique<SoundEffectPlayer>(file);
    };
}

}  // namespace ostrel
