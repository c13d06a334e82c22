#pragma once

// Which of the two appearances a widget is drawn in: its window's own scheme when the
// window has one (the theme setting), else the desktop's.

#include <optional>

class QWidget;

namespace ostrel {

enum class ColorScheme { light, dark };

// The scheme a widget is drawn in, asked afresh at every draw.
ColorScheme colorSchemeOf(const QWidget* widget);

// A window's own scheme; nothing follows the desktop again. Repaints the window.
void setWindowColorScheme(QWidget* window, std::optional<ColorScheme> scheme);
std::optional<ColorScheme> windowColorScheme(const QWidget* window);

// The desktop's scheme. Until someone sets it (the application reads the desktop portal),
// it is judged from the lightness of the application palette's window colour.
ColorScheme systemColorScheme();
void setSystemColorScheme(std::optional<ColorScheme> scheme);

}  // namespace ostrel
