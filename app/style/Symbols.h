#pragma once

// The symbols views draw, by the names the views use, in one table: each is a freedesktop
// icon of the Adwaita theme or a drawing of our own (SVG or code), painted in one colour
// like a template, and the same wherever it is used.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QPainter;

namespace ostrel::Symbols {

inline constexpr const char* sparkles = "sparkles";
inline constexpr const char* chevronDown = "chevron.down";
inline constexpr const char* markOpenAI = "MarkOpenAI";
inline constexpr const char* markClaude = "MarkClaude";
inline constexpr const char* markGemini = "MarkGemini";

struct Entry {
    using Drawing = void (*)(QPainter& painter, const QRectF& square, const QColor& color);
    const char* name;
    const char* themeIcon;    // a freedesktop icon name, or null
    const char* svg;          // our own drawing, or null
    Drawing draw = nullptr;   // our own drawing in code, or null
};

const std::vector<Entry>& table();
std::optional<Entry> entry(const QString& name);

// The symbol as an icon (theme icon or our SVG); a null icon for an unknown name.
QIcon icon(const QString& name);
// The symbol as an icon in `color`, as a menu shows it beside its text in either scheme.
QIcon icon(const QString& name, const QColor& color);
// The symbol fitted into `rect` (aspect kept, centred) in `color`; nothing for an unknown name.
// The drawing is kept by name, size in device pixels and colour, so a repaint is a blit.
void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
// How many drawings paint() has made rather than taken from those it keeps.
std::size_t renderCount();

}  // namespace ostrel::Symbols
