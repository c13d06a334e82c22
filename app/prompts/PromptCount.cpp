#include "app/prompts/PromptCount.h"

#include "app/prompts/PromptCap.h"
#include "app/prompts/PromptCountCaption.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"

#include <QPainter>

namespace ostrel {

PromptCount::PromptCount(size_t limit, QWidget* parent) : QLabel(parent), limit_(limit)
{
    setFont(ostrel::font(FontRole::caption));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Empty, it is hidden (a screen reader would meet a nameless label) and keeps its room.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

void PromptCount::setCounted(const QString& text)
{
    setCharacters(PromptCap::count(text));
}

void PromptCount::setCharacters(size_t characters)
{
    const std::optional<PromptCountCaption> caption = PromptCountCaption::of(characters, limit_);
    over_ = caption && caption->over;
    QLabel::setText(caption ? caption->text : QString());
    setAccessibleName(caption ? caption->spoken : QString());
    // Only once placed: shown without a parent it would be a window of its own.
    if (parentWidget() != nullptr)
        setVisible(caption.has_value());
    update();
}

void PromptCount::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setFont(font());
    // The over-the-limit red deepened for words: the table's own is a touch dark on dark paper.
    painter.setPen(over_ ? ControlColors::overInk().resolved(this) : Color::textSecondary().resolved(this));
    painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
}

}  // namespace ostrel
