#pragma once

// The screens ostrel-shots pictures. Each Shots*.cpp registers its screens with a static
// `Registration`, so adding one never touches the tool's main:
//
//     static const Registration kitButtons{{"kit-buttons", "every button style", buildButtons}};
//
// `build` makes the screen's widget for one scheme; the tool sizes it (its own size, else
// its size hint), shows it offscreen and saves NAME-light.png and NAME-dark.png.
// With --size WxH every main window is pictured at that size (the pictures of one size go
// into a folder of their own).

#include "app/style/ColorScheme.h"

#include <QDateTime>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::shots {

struct ShotContext {
    ColorScheme scheme;
    QDateTime now;  // the fixed clock of every picture
    // The size asked for with --size: every main window is pictured at it, whatever size its
    // screen gives it otherwise.
    std::optional<QSize> windowSize;
};

struct Screen {
    std::string name;
    std::string summary;
    std::function<std::unique_ptr<QWidget>(const ShotContext& context)> build;
};

std::vector<Screen>& screens();

struct Registration {
    explicit Registration(Screen screen) { screens().push_back(std::move(screen)); }
};

}  // namespace ostrel::shots
