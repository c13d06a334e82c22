#pragma once

// How the help, the tips and What's New write a text for this desktop: first the Linux
// rewording of the whole sentence, if it has one, then every Mac key combination in it
// ("⌥⌘T") replaced by the desktop's name for the keys its command really has ("Ctrl+Alt+Shift+T").
// The application installs how a combination finds its command; until then, and for a
// combination no command has, the Mac text stays, so a test can find it.

#include <QKeySequence>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel::HelpKeys {

// The keys of the command that a Mac key combination ("⇧⌘C") stands for, or nothing.
using Resolver = std::function<std::optional<QKeySequence>(const QString& macKeys)>;

void install(Resolver resolver);
const Resolver& installed();

// Every Mac key combination of `text` as the resolver finds it: a run of the modifier
// marks ⌃ ⌥ ⇧ ⌘ and the one character after it.
QString withNativeKeys(const QString& text, const Resolver& resolver);
// The combinations of `text` that are still written the Mac way.
QStringList macCombinations(const QString& text);

// platformText, then withNativeKeys with the installed resolver.
QString localized(const QString& text);
QString localized(const QString& text, const Resolver& resolver);

}  // namespace ostrel::HelpKeys
