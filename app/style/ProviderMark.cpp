/*
 * Paints one symbol, picked by its id, across the widget's whole rectangle. The id is fixed at
 * construction, while the colour can be replaced and is resolved against the widget at each paint.
 */
#include "app/style/ProviderMark.h"

#include "app/style/Color.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Symbols.h"

#include <QPainter>

namespace ostrel {

ProviderMark::ProviderMark(QString id, QWidget* parent)
    : QWidget(parent), id_(std::move(id)), color_(Color::textSecondary())
{
    installKitAccessibility();
    setAttribute(Qt::WA_NoSystemBackground);
}

QString ProviderMark::symbolFor(const QString& id)
{
    if (id == QLatin1String("chatgpt"))
        return QString::fromLatin1(Symbols::markOpenAI);
    if (id == QLatin1String("claude"))
        return QString::fromLatin1(Symbols::markClaude);
    if (id == QLatin1String("gemini"))
        return QString::fromLatin1(Symbols::markGemini);
    // Letter case counts in the comparisons above, so "Claude" ends up here too.
    return QString::fromLatin1(Symbols::sparkles);
}

void ProviderMark::setColor(DynamicColor color)
{
    color_ = std::move(color);
    update();
}

void ProviderMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), symbolFor(id_), color_.resolved(this));
}

}  // namespace ostrel
