/*
 * Builds the fixed list of news items, choosing the Quick Copy wording from what works on this
 * desktop. Texts that name keys pass through HelpKeys::localized before they are returned.
 */
#include "app/tour/WhatsNew.h"

#include "app/tour/HelpKeys.h"

#include "ostrelkit/platform/PlatformTexts.h"

namespace ostrel::WhatsNew {

std::vector<WhatsNewItem> items(bool hotKeyWorks, bool trayAvailable)
{
    constexpr std::string_view noKey = "Open it from the menu bar in any app, type a name, and press Return to copy.";
    // Without a tray the sentence has no icon to name: it leaves the platform's rewording to the
    // one for a desktop without one.
    const std::string_view opener = trayAvailable ? noKey : platformTextWithoutTray(noKey);
    // A working hot key decides the sentence whether or not there is a tray; opener is used only
    // without one. Its length is passed along because a string_view need not end in a null
    // character.
    const QString quickCopy =
        hotKeyWorks ? QStringLiteral("Press \u2303\u2325L in any app, type a name, and press Return to copy.")
                    : QString::fromUtf8(opener.data(), static_cast<qsizetype>(opener.size()));
    // The order here is the order of the sheet's rows, which also sets when each row makes its
    // entrance.
    return {
        {QStringLiteral("macwindow"), QStringLiteral("A new look"),
         QStringLiteral("Pick how much to send and which AI, all at the top of the page.")},
        {QStringLiteral("chart.bar.xaxis"), QStringLiteral("A timeline"),
         QStringLiteral("Drag across the timeline to send only the dates you need.")},
        {QStringLiteral("text.badge.plus"), QStringLiteral("My Prompts"),
         QStringLiteral("Write your own prompts and save the ones you use often.")},
        {QStringLiteral("bolt"), QStringLiteral("Quick Copy"), HelpKeys::localized(quickCopy)},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo"),
         HelpKeys::localized(QStringLiteral("Press \u2318Z to show text you hid by mistake."))},
    };
}

}  // namespace ostrel::WhatsNew
