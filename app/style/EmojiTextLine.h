#pragma once

// One line of text drawn with its emoji in colour, cut with "…" where it would pass a right
// edge: the rows and lists that draw message text straight onto the screen.

#include <QPointF>
#include <QString>

#include <optional>

class QPainter;

namespace ostrel::EmojiTextLine {

// Draws `text` in the painter's font and pen from `start`, a point on the baseline, cut with
// "…" so as to end by `right`. Answers where it ended, or nothing once it had to be cut.
std::optional<double> draw(QPainter& painter, const QString& text, QPointF start, double right);

}  // namespace ostrel::EmojiTextLine
