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
    // The download confirmation: the desktop's default application previews the saved file.
    {"Quick Look", "Open"},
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
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> setupRewordings{{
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
    // The terms' second box. Here Ostrel reads a copy of the Mac's database, not Messages
    // through macOS: what an Apple update can change is that database's format.
    {"I understand Ostrel depends on macOS access to Messages, which an Apple update could change or break.",
     "I understand Ostrel depends on the format of the Messages database, which an Apple update could change or "
     "break."},
}};

// The command-line actions' failures: access is the read permission on chat.db, and the
// machine Ostrel runs on is "this computer".
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> intentRewordings{{
    {"Ostrel needs Full Disk Access to read your messages. Open Ostrel to turn it on.",
     "Ostrel needs access to chat.db to read your messages. Open Ostrel to allow it."},
    {"Ostrel found no conversations on this Mac.", "Ostrel found no conversations on this computer."},
}};

// The built-in help. Access is read permission on chat.db; the machine Ostrel runs on is
// "this computer"; the Settings window opens from the Ostrel menu; the tray icon stands in
// for the menu bar; the contacts come from the contacts file.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> helpRewordings{{
    // Access: read permission on chat.db, its folder and its -wal and -shm files. The article keeps clear of the words
    // the search examples look for elsewhere.
    {"Ostrel reads your messages from the Messages database on this Mac. macOS keeps that database behind Full Disk Access, so Ostrel needs your permission one time.",
     "Ostrel reads your messages from chat.db, the Messages database in ~/Library/Messages in your home folder. Ostrel needs permission to read chat.db, its folder, and the chat.db-wal and chat.db-shm files beside it."},
    {"On the Ostrel setup page, click **Open System Settings**. Turn on **Ostrel** in the Full Disk Access list. If macOS asks, choose **Quit & Reopen**. If Ostrel is not in the list, click **+** and choose Ostrel.",
     "If chat.db was put there as root or from another account, make the folder yours: **sudo chown -R $USER ~/Library/Messages**. On the Ostrel setup page, click **Show File** to see chat.db in its folder."},
    {"The setup page checks by itself and moves on when access is on. You can also click **Check Again**. If macOS asked you to quit and reopen, click **Relaunch**.",
     "The setup page checks by itself and moves on when Ostrel can read chat.db. You can also click **Check Again**. **Relaunch** quits and reopens Ostrel."},
    {"**Still stuck after an update?** Sometimes the switch shows on, but macOS still blocks Ostrel. In System Settings, open **Privacy & Security**, then **Full Disk Access**. Select Ostrel and click **\u2212** to remove it. Click **+** and add Ostrel again. Then click **Relaunch** in Ostrel.",
     "**Still stuck?** The folder ~/Library/Messages and chat.db, chat.db-wal and chat.db-shm in it must all be yours. Run the chown command again after you put a new chat.db there, then click **Check Again**."},
    // The machine Ostrel runs on is "this computer"; the Settings window opens from the Ostrel menu; the tray icon
    // stands in for the menu bar.
    {"Ostrel counts your transcript in tokens, the units an AI reads. It counts on this Mac and sends nothing. It uses about one token for every 3 bytes of text. For most messages, the AI counts fewer, so the estimate is on the safe side.",
     "Ostrel counts your transcript in tokens, the units an AI reads. It counts on this computer and sends nothing. It uses about one token for every 3 bytes of text. For most messages, the AI counts fewer, so the estimate is on the safe side."},
    {"If flagged items are left when you copy or export, Ostrel asks you to review them first. Ostrel saves your redactions on this Mac, for each conversation.",
     "If flagged items are left when you copy or export, Ostrel asks you to review them first. Ostrel saves your redactions on this computer, for each conversation."},
    {"**Choose what gets flagged** in **Ostrel > Settings** (\u2318,), on the **Sensitive Data** tab. The same tab has **Remove automatically** for phone numbers, email addresses, street addresses, and one-time codes. These are off at first. When one is on, Ostrel puts [redacted] in their place. To bring them back, turn that switch off.",
     "**Choose what gets flagged** in **Ostrel > Settings\u2026** (\u2318,), on the **Sensitive Data** tab. The same tab has **Remove automatically** for phone numbers, email addresses, street addresses, and one-time codes. These are off at first. When one is on, Ostrel puts [redacted] in their place. To bring them back, turn that switch off."},
    {"You can hide who is who before you send a conversation. Open **Ostrel > Settings** (\u2318,), click **Sensitive Data**, and turn on **Use Person 1 and Person 2** under **Names**.",
     "You can hide who is who before you send a conversation. Open **Ostrel > Settings\u2026** (\u2318,), click **Sensitive Data**, and turn on **Use Person 1 and Person 2** under **Names**."},
    {"Ostrel keeps your prompts on this Mac.",
     "Ostrel keeps your prompts on this computer."},
    {"Quick Copy puts a conversation on your clipboard without opening the Ostrel window. Press \u2303\u2325L in any app. Or click the Ostrel icon in the menu bar and choose **Quick Copy\u2026**.",
     "Quick Copy puts a conversation on your clipboard without opening the Ostrel window. Press \u2303\u2325L in any app. Or click the Ostrel icon in the tray and choose **Quick Copy\u2026**."},
    {"Settings shows the shortcut on the **General** tab, under **Quick Copy**. If another app uses \u2303\u2325L, the shortcut does not open Quick Copy. Use the menu bar icon instead. To hide the icon, turn off **Show Ostrel in the menu bar**.",
     "Settings shows the shortcut on the **General** tab, under **Quick Copy**. If another app uses \u2303\u2325L, the shortcut does not open Quick Copy. Use the tray icon instead. Where the desktop gives no app a global shortcut (GNOME on Wayland), add a custom shortcut with the command **ostrel quick-copy** in the desktop\u2019s keyboard settings (on GNOME, **Settings > Keyboard > View and Customize Shortcuts > Custom Shortcuts**); it does what \u2303\u2325L does. To hide the icon, turn off **Show Ostrel in the system tray**."},
    {"Ostrel reads your messages where they already are, on this Mac. It does not upload them. Nothing leaves your Mac until you copy or export it.",
     "Ostrel reads your messages where they already are, on this computer. It does not upload them. Nothing leaves your computer until you copy or export it."},
    {"Your saved prompts and redactions stay on this Mac. For a redaction, Ostrel saves only a fingerprint of the hidden text, never the text itself.",
     "Your saved prompts and redactions stay on this computer. For a redaction, Ostrel saves only a fingerprint of the hidden text, never the text itself."},
    {"What stays on your Mac",
     "What stays on your computer"},
    // Ostrel makes no network connection at all; a copy carries the transient and password-manager marks
    // that clipboard managers honour (there is no Universal Clipboard to keep it from).
    {"Only update checks go online. They do not include your messages or your contacts. Ostrel has no analytics.",
     "Ostrel makes no network connection. Updates come from your package manager. Ostrel has no analytics."},
    {"When you copy, the text stays on this Mac\u2019s clipboard. It does not go to your other devices through Universal Clipboard. Ostrel also marks it so clipboard history apps can skip it.",
     "When you copy, the text goes only to this computer\u2019s clipboard. Ostrel marks it so clipboard history apps can skip it."},
    {"Ostrel matches phone numbers and email addresses to names from your Contacts. This happens on your Mac.",
     "Ostrel matches phone numbers and email addresses to names from your contacts file. This happens on this computer."},
    // What's New without a working hot key: the tray icon opens Quick Copy where the menu bar
    // item would, and where the desktop gives no app the key (GNOME shows no tray), a key
    // bound to the command does.
    {"Open it from the menu bar in any app, type a name, and press Return to copy.",
     "Open it from the tray icon or with a key you bind to ostrel quick-copy, type a name, and press Return to copy."},
}};

// The guided tour when its hot key is not registered: as What's New says it, the tray icon
// or a key the desktop binds to the command (GNOME shows no tray).
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> tourRewordings{{
    {"Quick Copy works from any app. Open it from the menu bar, type a name, press Return.",
     "Quick Copy works from any app. Open it from the tray icon or with a key you bind to ostrel quick-copy, type a "
     "name, press Return."},
}};

// A session that gives no application a global key (GNOME on Wayland): the desktop's own
// keyboard settings bind a key to the command that does what the hot key does.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> noGlobalKeyRewordings{{
    {"Another app uses this shortcut, so it does not open Quick Copy. Use the menu bar item.",
     "Global shortcuts are not available in this session. To open Quick Copy from any app, add a custom shortcut "
     "with the command ostrel quick-copy in your desktop\u2019s keyboard settings."},
}};

// A desktop that shows no tray (GNOME's default, weston): no icon opens Quick Copy, so the
// texts that send the user to one name the command a desktop key can run instead, and the
// tray switch says why nothing shows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> noTrayRewordings{{
    {"Open it from the menu bar in any app, type a name, and press Return to copy.",
     "Open it with a key you bind to ostrel quick-copy, type a name, and press Return to copy."},
    {"Quick Copy works from any app. Open it from the menu bar, type a name, press Return.",
     "Quick Copy works from any app. Open it with a key you bind to ostrel quick-copy, type a name, press Return."},
    {"Another app uses this shortcut, so it does not open Quick Copy. Use the menu bar item.",
     "Another app uses this shortcut, so it does not open Quick Copy. Bind a key to ostrel quick-copy in your "
     "desktop\u2019s keyboard settings instead."},
    {"Quick Copy is one click away.", "This desktop shows no tray, so the icon does not appear in this session."},
    // The help's Quick Copy article.
    {"Quick Copy puts a conversation on your clipboard without opening the Ostrel window. Press \u2303\u2325L in any app. Or click the Ostrel icon in the menu bar and choose **Quick Copy\u2026**.",
     "Quick Copy puts a conversation on your clipboard without opening the Ostrel window. Press \u2303\u2325L in any app, or a key you bind to **ostrel quick-copy**."},
    {"Settings shows the shortcut on the **General** tab, under **Quick Copy**. If another app uses \u2303\u2325L, the shortcut does not open Quick Copy. Use the menu bar icon instead. To hide the icon, turn off **Show Ostrel in the menu bar**.",
     "Settings shows the shortcut on the **General** tab, under **Quick Copy**. If another app uses \u2303\u2325L, or the desktop gives no app a global shortcut (GNOME on Wayland), the shortcut does not open Quick Copy. Then add a custom shortcut with the command **ostrel quick-copy** in the desktop\u2019s keyboard settings (on GNOME, **Settings > Keyboard > View and Customize Shortcuts > Custom Shortcuts**); it does what \u2303\u2325L does."},
}};

}  // namespace

std::string_view platformTextWithoutTray(std::string_view original)
{
    for (const auto& [macText, linuxText] : noTrayRewordings)
        if (macText == original)
            return linuxText;
    return platformText(original);
}

std::string_view platformTextWithoutGlobalKeys(std::string_view original)
{
    for (const auto& [macText, linuxText] : noGlobalKeyRewordings)
        if (macText == original)
            return linuxText;
    return platformText(original);
}

std::string_view platformText(std::string_view original)
{
    for (const auto& [macText, linuxText] : rewordings)
        if (macText == original)
            return linuxText;
    for (const auto& [macText, linuxText] : setupRewordings)
        if (macText == original)
            return linuxText;
    for (const auto& [macText, linuxText] : intentRewordings)
        if (macText == original)
            return linuxText;
    for (const auto& [macText, linuxText] : helpRewordings)
        if (macText == original)
            return linuxText;
    for (const auto& [macText, linuxText] : tourRewordings)
        if (macText == original)
            return linuxText;
    return original;
}

}  // namespace ostrel
