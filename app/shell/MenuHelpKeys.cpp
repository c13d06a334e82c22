/*
 * Translates a Mac key combination quoted in a text into the shortcut the matching menu action
 * carries here. The keys are read from the live action at each lookup, so the table holds only
 * commands, not a second copy of their bindings.
 */
#include "app/shell/MenuHelpKeys.h"

#include "app/shell/MenuCommands.h"

#include <QAction>

#include <array>
#include <utility>

namespace ostrel::MenuHelpKeys {

std::optional<QKeySequence> keysFor(const QString& macKeys, const MenuCommands& menus)
{
    // The combinations the texts use, as the Mac menus bind them.
    static const std::array<std::pair<const char16_t*, MenuCommand>, 10> commands{{
        {u"\u2318,", MenuCommand::settings},
        {u"\u2318S", MenuCommand::exportFile},
        {u"\u21E7\u2318E", MenuCommand::exportAll},
        {u"\u2303\u2325L", MenuCommand::quickCopy},
        {u"\u2325\u2318I", MenuCommand::inspector},
        {u"\u2325\u2318T", MenuCommand::trimToFit},
        {u"\u21E7\u2318C", MenuCommand::copyOrSave},
        {u"\u2325\u2318P", MenuCommand::writePrompt},
        {u"\u2318\u232B", MenuCommand::redactSelection},
        {u"\u21E7\u2318\u232B", MenuCommand::unredact},
    }};
    // Undo has no MenuCommand, so it is matched ahead of the table.
    if (macKeys == QStringLiteral("\u2318Z"))
        return menus.undoAction()->shortcut();
    for (const auto& [mac, command] : commands)
        if (macKeys == QString::fromUtf16(mac)) {
            const QKeySequence keys = menus.action(command)->shortcut();
            // An action without keys ends in nullopt, not in an empty sequence.
            if (!keys.isEmpty())
                return keys;
        }
    return std::nullopt;
}

HelpKeys::Resolver resolver(const MenuCommands& menus)
{
    // Holds `menus` by reference: OstrelApp's destructor installs an empty resolver before it
    // destroys the menus.
    return [&menus](const QString& macKeys) { return keysFor(macKeys, menus); };
}

}  // namespace ostrel::MenuHelpKeys
