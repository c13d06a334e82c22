/*
 * Resolves light or dark in order: the window's own property, then the system override, then the
 * palette. The setters only store a choice, and colorSchemeOf() looks it up anew at each call.
 */
#include "app/style/ColorScheme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace ostrel {

namespace {

// Kept on the window itself, so that a window closed and made again starts without one.
constexpr const char* schemeProperty = "ostrelColorScheme";

std::optional<ColorScheme>& systemOverride()
{
    static std::optional<ColorScheme> scheme;
    return scheme;
}

}  // namespace

ColorScheme colorSchemeOf(const QWidget* widget)
{
    if (widget != nullptr) {
        if (const auto own = windowColorScheme(widget->window()))
            return *own;
    }
    return systemColorScheme();
}

void setWindowColorScheme(QWidget* window, std::optional<ColorScheme> scheme)
{
    if (window == nullptr)
        return;
    // An invalid QVariant removes the dynamic property, which windowColorScheme() reads back as no
    // scheme of its own.
    window->setProperty(schemeProperty, scheme ? QVariant(scheme == ColorScheme::dark ? 1 : 0) : QVariant());
    window->update();
}

std::optional<ColorScheme> windowColorScheme(const QWidget* window)
{
    if (window == nullptr)
        return std::nullopt;
    const QVariant value = window->property(schemeProperty);
    if (!value.isValid())
        return std::nullopt;
    return value.toInt() == 1 ? ColorScheme::dark : ColorScheme::light;
}

ColorScheme systemColorScheme()
{
    if (systemOverride())
        return *systemOverride();
    // Without a GUI application there is no palette to judge by, so light is the answer.
    if (qobject_cast<QGuiApplication*>(QGuiApplication::instance()) == nullptr)
        return ColorScheme::light;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // A window colour of #202020 has a lightness of about 0.13 and means dark; exactly 0.5 means
    // light.
    return window.lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

void setSystemColorScheme(std::optional<ColorScheme> scheme)
{
    // Repaints nothing: widgets take up the change at their next draw, and an empty value returns
    // to the palette.
    systemOverride() = scheme;
}

}  // namespace ostrel
