#pragma once

// A link into the built-in help: its title as a copper link; a click clears the help
// search, selects the topic and brings the Help window up. The pages and setup screens place
// it; the help itself (the articles' titles, the window) is installed by the application.

#include "app/style/CopperLinkButton.h"
#include "app/tourcore/HelpTopic.h"

#include <functional>
#include <optional>

namespace ostrel {

class HelpLink : public CopperLinkButton {
    Q_OBJECT
public:
    HelpLink(HelpTopic topic, const QString& title, QWidget* parent = nullptr);

    HelpTopic topic() const { return topic_; }
    // "Learn more, Too long to paste": the title, then the article's title ("Ostrel Help"
    // when the topic has none, or no help is installed).
    static QString spokenName(HelpTopic topic, const QString& title);
    static QString toolTipText() { return QStringLiteral("Open this topic in Ostrel Help"); }

    // What every link asks of the help: a topic's article title, and showing a topic. Set
    // before the first link is made; without it a link names no article and opens nothing.
    struct Help {
        std::function<std::optional<QString>(HelpTopic)> articleTitle;
        std::function<void(HelpTopic)> show;
    };
    static void install(Help help);

private:
    HelpTopic topic_;
};

}  // namespace ostrel
