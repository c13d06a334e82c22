#pragma once

// A link into the built-in help: its title as a copper link; a click clears the help
// search, selects the topic and brings the Help window up.

#include "app/style/CopperLinkButton.h"
#include "app/tour/HelpTopic.h"

namespace ostrel {

class HelpLink : public CopperLinkButton {
    Q_OBJECT
public:
    HelpLink(HelpTopic topic, const QString& title, QWidget* parent = nullptr);

    HelpTopic topic() const { return topic_; }
    // "Learn more, Too long to paste": the title, then the article's title.
    static QString spokenName(HelpTopic topic, const QString& title);
    static QString toolTipText() { return QStringLiteral("Open this topic in Ostrel Help"); }

private:
    HelpTopic topic_;
};

}  // namespace ostrel
