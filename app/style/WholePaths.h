#pragma once

// Text with file paths in it, made so that a line breaks around a path and never inside it:
// "/home/someone/.config/…" or "~/Library/Messages" moves to the next line whole.

#include <QString>

namespace ostrel {

// `text` with a word joiner after every "/" of each word that is a path (starts with "/",
// "~/" or "./"), which line breaking otherwise takes as a place to break.
QString withWholePaths(const QString& text);

}  // namespace ostrel
