#pragma once

// The short drip sound played after a copy or a saved export.

namespace ostrel {

class Sound {
public:
    virtual ~Sound() = default;
    // Returns at once; the sound plays off the main thread.
    virtual void playDrip() = 0;
};

}  // namespace ostrel
