#pragma once

// A player of one short sound: loaded ahead so that it plays without delay, and started
// from its beginning each time, cutting off a play still sounding.

namespace ostrel {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;
    virtual void load() = 0;
    virtual void playFromStart() = 0;
};

}  // namespace ostrel
