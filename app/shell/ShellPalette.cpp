/*
 * Translates the kit's dynamic colours into a QPalette for one scheme and applies it to windows.
 * shellPalette is a pure mapping from scheme to palette; applyWindowScheme stores the scheme on
 * the window first and then builds the palette from what the window reports.
 */
#include "app/shell/ShellPalette.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"

#include <QWidget>

namespace ostrel {

QPalette shellPalette(ColorScheme scheme)
{
    const auto c = [scheme](const DynamicColor& color) { return color.resolved(scheme); };
    QPalette palette;
    palette.setColor(QPalette::Window, c(Color::windowBackground()));
    palette.setColor(QPalette::WindowText, c(Color::textPrimary()));
    palette.setColor(QPalette::Base, c(Color::panelBackground()));
    palette.setColor(QPalette::AlternateBase, c(Color::sidebarBackground()));
    palette.setColor(QPalette::Text, c(Color::textPrimary()));
    palette.setColor(QPalette::PlaceholderText, c(Color::textSecondary()));
    palette.setColor(QPalette::Button, c(Color::panelBackground()));
    palette.setColor(QPalette::ButtonText, c(Color::textPrimary()));
    palette.setColor(QPalette::ToolTipBase, c(Color::panelBackground()));
    palette.setColor(QPalette::ToolTipText, c(Color::textPrimary()));
    // A chosen row is the accent deepened just as far as white words read on it.
    palette.setColor(QPalette::Highlight, ControlColors::underWhiteLabel(c(Color::brandAccent())));
    // Must stay white as long as Highlight is adjusted for white labels; the two are a pair.
    palette.setColor(QPalette::HighlightedText, c(PaletteColor::white));
    palette.setColor(QPalette::Link, c(Color::brandAccent()));
    palette.setColor(QPalette::Mid, c(Color::panelBorder()));
    // A factor of 120 divides the colour's brightness by 1.2, so 180 becomes 150; lighter(105)
    // below multiplies it by 1.05, so 200 becomes 210.
    palette.setColor(QPalette::Dark, c(Color::panelBorder()).darker(120));
    palette.setColor(QPalette::Light, c(Color::panelBackground()).lighter(105));
    // The calls above name no group and so set the colour for all groups, disabled included. These
    // overrides have to come after them or they would be lost.
    palette.setColor(QPalette::Disabled, QPalette::Text, c(Color::textSecondary()));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c(Color::textSecondary()));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, c(Color::textSecondary()));
    return palette;
}

void applyWindowScheme(QWidget* window, std::optional<ColorScheme> scheme)
{
    if (window == nullptr)
        return;
    setWindowColorScheme(window, scheme);
    // Read back from the window rather than taken from `scheme`, which may be empty; the call
    // above must therefore come first.
    window->setPalette(shellPalette(colorSchemeOf(window)));
    window->update();
}

}  // namespace ostrel
