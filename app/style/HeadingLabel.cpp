/*
 * Installs the kit's accessible factory, which recognises this class by name as a heading.
 */
#include "app/style/HeadingLabel.h"

#include "app/style/KitAccessibility.h"

namespace ostrel {

HeadingLabel::HeadingLabel(const QString& text, DynamicColor color, QWidget* parent)
    : ToneLabel(text, std::move(color), parent)
{
    installKitAccessibility();
}

}  // namespace ostrel
