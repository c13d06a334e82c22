#pragma once

// What's New in this version: its items, and when the sheet may open by itself.

#include <QString>

#include <vector>

namespace ostrel {

struct WhatsNewItem {
    QString symbol;
    QString title;
    QString detail;
    bool operator==(const WhatsNewItem&) const = default;
};

// The window's state the sheet waits on before it opens by itself.
struct WhatsNewReadiness {
    bool phaseReady = false;
    bool onboardingComplete = false;
    bool setupShowing = false;
    bool sheetUp = false;
    bool tourActive = false;

    // Ready, set up, and nothing over the window.
    bool calm() const { return phaseReady && onboardingComplete && !setupShowing && !sheetUp && !tourActive; }
    bool operator==(const WhatsNewReadiness&) const = default;
};

namespace WhatsNew {

inline constexpr const char* title = "What\u2019s New in Ostrel 1.1";
inline constexpr const char* subtitle = "Thank you for using Ostrel. Here is what is new.";

// The items, in order; the Quick Copy one names the hot key only when it works, and the tray
// icon only where the desktop has a tray.
std::vector<WhatsNewItem> items(bool hotKeyWorks, bool trayAvailable);

}  // namespace WhatsNew
}  // namespace ostrel
