/*
 * A button tied to one help topic: a click passes the topic to the shared HelpCenter, and the
 * spoken name is made once, at construction, from the article's title or a general name if there
 * is none.
 */
#include "app/tour/HelpLink.h"

#include "app/tour/HelpCenter.h"
#include "app/tour/HelpLibrary.h"

namespace ostrel {

HelpLink::HelpLink(HelpTopic topic, const QString& title, QWidget* parent) : CopperLinkButton(title, parent), topic_(topic)
{
    setToolTip(toolTipText());
    setAccessibleName(spokenName(topic, title));
    connect(this, &QAbstractButton::clicked, this, [this] { HelpCenter::shared().show(topic_); });
}

QString HelpLink::spokenName(HelpTopic topic, const QString& title)
{
    const std::optional<HelpArticle> article = HelpLibrary::article(topic);
    return title + QStringLiteral(", ") + (article ? article->title : QStringLiteral("Ostrel Help"));
}

}  // namespace ostrel
