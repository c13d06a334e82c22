#pragma once

// The AudioPlayer of the application: a QSoundEffect at the drip's volume.

#include "app/style/AudioPlayer.h"

#include <QSoundEffect>
#include <QString>

namespace ostrel {

class SoundEffectPlayer : public AudioPlayer {
public:
    explicit SoundEffectPlayer(QString file);

    void load() override;
    void playFromStart() override;

private:
    QString file_;
    QSoundEffect effect_;
    bool loaded_ = false;
};

}  // namespace ostrel
