#include "ostrelkit/platform/PlatformTexts.h"

#include <array>
#include <utility>

namespace ostrel {
namespace {

// Original text → Linux text. Keep the original byte for byte: it is the lookup key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> rewordings{{
    {"Contacts access denied. Grant access in System Settings \u2192 Privacy & Security \u2192 Contacts.",
     "Contacts access denied. Put a readable vCard file at ~/.local/share/org.ostrel.Ostrel/contacts.vcf "
     "(under $XDG_DATA_HOME when that is set) or name one in OSTREL_CONTACTS."},
    // On a Mac the Messages folder is closed to an application without Full Disk Access;
    // here it is the folder's own permissions that keep SQLite from making chat.db-shm.
    {"chat.db-wal is present without chat.db-shm in a folder Ostrel may not write; copy chat.db-shm too, or "
     "give Ostrel Full Disk Access in System Settings \u2192 Privacy & Security \u2192 Full Disk Access.",
     "chat.db-wal is present without chat.db-shm in a folder Ostrel may not write; copy chat.db-shm too, or "
     "make the folder writable."},
    // The closing sentence of the sensitive-data warning's heading: the machine Ostrel
    // runs on is not a Mac here.
    {"Review before this leaves your Mac.", "Review before this leaves your computer."},
    // Settings and the Export All summary: the desktop's sounds, its tray and its file
    // manager stand in for the Mac's interface sounds, menu bar and Finder.
    {"Only when macOS interface sounds are on.", "Only when system sounds are on."},
    {"Show Ostrel in the menu bar", "Show Ostrel in the system tray"},
    {"Another app uses this shortcut, so it does not open Quick Copy. Use the menu bar item.",
     "Another app uses this shortcut, so it does not open Quick Copy. Use the tray icon."},
    {"Show in Finder", "Show in Folder"},
}};

}  // namespace

std::string_view platformText(std::string_view original)
{
    for (const auto& [macText, linuxText] : rewordings)
        if (macText == original)
            return linuxText;
    return original;
}

}  // namespace ostrel
