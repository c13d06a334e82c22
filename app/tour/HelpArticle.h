#pragma once

// One help article: its topic, heading, symbol and paragraphs. Inside a paragraph a run
// between double asterisks is bold; nothing else is markup.

#include "app/tourcore/HelpTopic.h"

#include <QString>
#include <QStringList>

namespace ostrel {

struct HelpArticle {
    HelpTopic id{};
    QString title;
    // A symbol name of the kind Symbols draws ("lock.shield").
    QString symbol;
    QStringList paragraphs;

    bool operator==(const HelpArticle&) const = default;
};

}  // namespace ostrel
