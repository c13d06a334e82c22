#pragma once

// Text with file paths in it, made so that a line breaks around a path and never inside it:
// "/home/someone/.config/…" or "~/Library/Messages" moves to the next line whole.

#include <QString>
#include <QStringList>

namespace ostrel {

// `text` with a word joiner after every "/" and every hyphen of each word that is a path
// (starts with "/", "~/" or "./"), which line breaking otherwise takes as places to break.
QString withWholePaths(const QString& text);
// `text` with each path in it breaking only after its separators: a word joiner after each
// of its hyphens, none after its "/". For a path too long for any line.
QString withPathBreaks(const QString& text);
// The paths in `text`, as written.
QStringList pathsIn(const QString& text);
// `text` escaped for rich text, each path in it kept to one line by the same joiners (rich
// text has no other way: "nowrap" only keeps its spaces from breaking). A copy of it holds
// them, so whatever shows it gives `withoutJoiners` of what is copied.
QString wholePathsHtml(const QString& text);
// `text` without the joiners `withWholePaths` puts in: the path as it is written.
QString withoutJoiners(QString text);

}  // namespace ostrel
