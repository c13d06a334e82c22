/*
 * Links into the help that share one process-wide set of callbacks. The constructor reads the
 * article title once, for the spoken name, while a click looks the show callback up afresh, so a
 * later install changes what clicks do but not names already set.
 */
#include "app/tourcore/HelpLink.h"

#include <utility>

namespace ostrel {

namespace {

HelpLink::Help& installed()
{
    static HelpLink::Help help;
    return help;
}

}  // namespace

HelpLink::HelpLink(HelpTopic topic, const QString& title, QWidget* parent) : CopperLinkButton(title, parent), topic_(topic)
{
    setToolTip(toolTipText());
    setAccessibleName(spokenName(topic, title));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (installed().show)
            installed().show(topic_);
    });
}

QString HelpLink::spokenName(HelpTopic topic, const QString& title)
{
    const std::optional<QString> article = installed().articleTitle ? installed().articleTitle(topic) : std::nullopt;
    return title + QStringLiteral(", ") + article.value_or(QStringLiteral("Ostrel Help"));
}

void HelpLink::install(Help help)
{
    installed() = std::move(help);
}

}  // namespace ostrel
