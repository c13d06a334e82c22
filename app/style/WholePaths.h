#pragma once

// Text with file paths in it, made so that a line breaks around a path and never inside it:
// "/home/someone/.config/…" or "~/Library/Messages" moves to the next line whole.

#include <QString>

namespace ostrel {

// `text` with a word joiner after every "/" of each word that is a path (starts with "/",
// "~/" or "./"), which line breaking otherwise takes as a place to break.
QString withWholePaths(const QString& text);
// `text` escaped for rich text, each path in it kept to one line; what is selected and copied
// of it reads as the plain text does.
QString wholePathsHtml(const QString& text);

}  // namespace ostrel
