#include "ostrelkit/platform/PlatformTexts.h"

#include <array>
#include <utility>

namespace ostrel {
namespace {

// Original text → Linux text. Keep the original byte for byte: it is the lookup key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> rewordings{{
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
    // The main page's sidebar. Its footer speaks of the machine Ostrel runs on. The
    // sparse-history card speaks of the Mac the history is copied from, which Messages in
    // iCloud fills; the history reaches this computer only by the next copy.
    {"Private. It stays on this Mac.", "Private. It stays on this computer."},
    {"Turn on Messages in iCloud to bring your latest messages to this Mac.",
     "Turn on Messages in iCloud to bring your latest messages to your Mac."},
    {"Turn on Messages in iCloud to bring your full history to this Mac.",
     "Turn on Messages in iCloud to bring your full history to your Mac."},
}};

// First-run setup, the access page and the database screens. Access here is read
// permission on chat.db; the history comes from "your Mac", the machine Ostrel runs on is
// "this computer". Bold runs are marked **like this**.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> setupRewordings{{
    {"Allow Full Disk Access", "Allow access to chat.db"},
    {"macOS keeps your messages behind Full Disk Access.", "Ostrel found chat.db but is not allowed to read it."},
    {"Click **Open System Settings**.", "Click **Show File** to see chat.db in its folder."},
    {"Turn on **Ostrel** in the Full Disk Access list.", "Make the folder yours: **sudo chown -R $USER ~/Library/Messages**"},
    {"If macOS asks, choose **Quit & Reopen**.", "Ostrel sees the change by itself. If not, click **Relaunch**."},
    {"Ostrel not in the list? Click + and choose Ostrel.", "Copied as root or from another account? That is the usual cause."},
    {"Open System Settings", "Show File"},
    {"Already turned it on? Check now.", "Already changed it? Check now."},
    {"If macOS asked you to quit and reopen, this does it for you.", "Quits Ostrel and opens it again."},
    {"Not yet. Turn on Ostrel, then come back.", "Not yet. Ostrel still cannot read chat.db."},
    {"Ostrel can read your messages now. They stay on this Mac.",
     "Ostrel can read your messages now. They stay on this computer."},
    {"Turn on Messages in iCloud on your iPhone and on this Mac, so your whole history is here.",
     "Turn on Messages in iCloud on your iPhone and on your Mac, so your whole history is here."},
    {"Messages is not set up on this Mac yet", "No Messages database on this computer yet"},
    {"No conversations on this Mac yet", "No conversations in chat.db yet"},
    {"If you text on your iPhone, turn on Messages in iCloud.",
     "Ostrel reads chat.db, the Messages database of a Mac or an iPhone backup."},
    {"Ostrel can read Messages here, but it has no conversations.", "Ostrel can read chat.db, but it holds no conversations."},
    {"**On your iPhone: **open Settings, tap your name, then iCloud, and turn on Messages.",
     "**From a Mac: **quit Messages, then copy chat.db, chat.db-wal and chat.db-shm from ~/Library/Messages."},
    {"**On this Mac: **open Messages, choose Messages > Settings > iMessage, and turn on Enable Messages in iCloud.",
     "**From an iPhone backup: **in an unencrypted backup, copy the file "
     "3d/3d0d7e5fb2ce288813306e4d4636395e047a3d28 and name it chat.db."},
    {"**Then wait: **the first sync can take a while. Ostrel shows the count as it grows.",
     "**Then: **put them in Library/Messages in your home folder. Ostrel finds them by itself."},
    {"Open Messages", "Open Folder"},
    {"Already synced? You are all set.", "Already synced? Copy chat.db from your Mac again."},
    {"On this Mac", "On your Mac"},
    {"Also turn on Text Message Forwarding for this Mac. On your iPhone, open Settings > Apps > Messages > Text "
     "Message Forwarding.",
     "Also turn on Text Message Forwarding for your Mac. On your iPhone, open Settings > Apps > Messages > Text "
     "Message Forwarding."},
    {"Messages in iCloud is copying your history to this Mac.", "Messages in iCloud is copying your history to your Mac."},
    {"A long history can take a while. Ostrel opens your conversations when they arrive.",
     "A long history can take a while. Copy chat.db here again once your Mac has it all."},
    {"Your messages stay on this Mac. The only thing Ostrel sends online is its check for updates.",
     "Your messages stay on this computer. Ostrel never connects to the internet."},
}};

// The guided tour: Quick Copy opens from the tray icon when its hot key is not registered.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> tourRewordings{{
    {"Quick Copy works from any app. Open it from the menu bar, type a name, press Return.",
     "Quick Copy works from any app. Open it from the tray icon, type a name, press Return."},
}};

}  // namespace

std::string_view platformText(std::string_view original)
{
    for (const auto& [macText, linuxText] : rewordings)
        if (macText == original)
            return linuxText;
    for (const auto& [macText, linuxText] : setupRewordings)
        if (macText == original)
            return linuxText;
    for (const auto& [macText, linuxText] : tourRewordings)
        if (macText == original)
            return linuxText;
    return original;
}

}  // namespace ostrel
