#include "app/style/SoundEffectPlayer.h"

#include <QUrl>

namespace ostrel {

namespace {

constexpr float dripVolume = 0.35F;

}  // namespace

SoundEffectPlayer::SoundEffectPlayer(QString file) : file_(std::move(file))
{
    effect_.setVolume(dripVolume);
}

void SoundEffectPlayer::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    // QSoundEffect decodes on its own thread; the call returns at once.
    effect_.setSource(QUrl::fromLocalFile(file_));
}

void SoundEffectPlayer::playFromStart()
{
    load();
    effect_.stop();
    effect_.play();
}

}  // namespace ostrel
