#pragma once

// The X display going away, ended as a termination signal ends the application. Qt's X11
// platform reports a broken connection and calls exit() at once, from inside the event loop,
// while the pools' threads still work and hold locks that exit() destroys under them. On
// that report this runs the application's own way out first (the steps that follow the
// event loop after a quit), then ends the process without exit()'s teardown of the rest.

#include <functional>
#include <utility>

namespace ostrel {

class DisplayLoss {
public:
    // `end` runs once, on the main thread, when the display is lost; the process then ends
    // with status `lostStatus`, as a lost session is no success. A way out that has not ended
    // `grace` seconds later is ended as a second termination signal ends it.
    explicit DisplayLoss(std::function<void()> end, unsigned grace);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;

    // Whether the application's connection to its X display has broken. Asked of the
    // connection itself, so that it holds whatever words (and language) Qt reports it in.
    static bool connectionBroken();

    static constexpr int lostStatus = 1;
};

}  // namespace ostrel
