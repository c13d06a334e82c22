#pragma once

// The screens ostrel-shots pictures. Each Shots*.cpp registers its screens with a static
// `Registration`, so adding one never touches the tool's main:
//
//     static const Registration kitButtons{{"kit-buttons", "every button style", buildButtons}};
//
// `build` makes the screen's widget for one scheme; the tool sizes it (its own size, else
// its size hint), shows it offscreen and saves NAME-light.png and NAME-dark.png.

#include "app/style/ColorScheme.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::shots {

struct ShotContext {
    ColorScheme scheme;
    QDateTime now;  // the fixed clock of every picture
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
