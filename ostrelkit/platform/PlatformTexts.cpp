#include "ostrelkit/platform/PlatformTexts.h"

#include <array>
#include <utility>

namespace ostrel {
namespace {

// Original text → Linux text. Keep the original byte for byte: it is the lookup key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> rewordings{{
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
    // The main page's sidebar. Its footer speaks of the machine Ostrel runs on. The
    // sparse-history card speaks of the Mac the history is copied from, which Messages in
    // iCloud fills; the history reaches this computer only by the next copy.
    {"Private. It stays on this Mac.", "Private. It stays on this computer."},
    {"Turn on Messages in iCloud to bring your latest messages to this Mac.",
     "Turn on Messages in iCloud to bring your latest messages to your Mac."},
    {"Turn on Messages in iCloud to bring your full history to this Mac.",
     "Turn on Messages in iCloud to bring your full history to your Mac."},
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
