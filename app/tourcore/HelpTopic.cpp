/*
 * Turns help topics into their outside names and back. The switch is the only table: the reverse
 * lookup tries each listed topic through it, so the two directions cannot disagree.
 */
#include "app/tourcore/HelpTopic.h"

namespace ostrel {

QString rawValue(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::fullDiskAccess: return QStringLiteral("full-disk-access");
    case HelpTopic::tooLong: return QStringLiteral("too-long");
    case HelpTopic::aiLimits: return QStringLiteral("ai-limits");
    case HelpTopic::sensitiveData: return QStringLiteral("sensitive-data");
    case HelpTopic::hideNames: return QStringLiteral("hide-names");
    case HelpTopic::myPrompts: return QStringLiteral("my-prompts");
    case HelpTopic::quickCopy: return QStringLiteral("quick-copy");
    case HelpTopic::exportFiles: return QStringLiteral("export");
    case HelpTopic::privacy: return QStringLiteral("privacy");
    }
    return {};
}

std::optional<HelpTopic> helpTopic(const QString& raw)
{
    // A new topic must be in allHelpTopics as well as in the switch, or its name is not found
    // here.
    for (HelpTopic topic : allHelpTopics)
        if (rawValue(topic) == raw)
            return topic;
    return std::nullopt;
}

}  // namespace ostrel
