#pragma once

// The nine help topics, in the order of the help library; every help link names one.

#include <QString>

#include <array>
#include <optional>

namespace ostrel {

enum class HelpTopic {
    fullDiskAccess,
    tooLong,
    aiLimits,
    sensitiveData,
    hideNames,
    myPrompts,
    quickCopy,
    exportFiles,
    privacy,
};

inline constexpr std::array<HelpTopic, 9> allHelpTopics{
    HelpTopic::fullDiskAccess, HelpTopic::tooLong,   HelpTopic::aiLimits,    HelpTopic::sensitiveData, HelpTopic::hideNames,
    HelpTopic::myPrompts,      HelpTopic::quickCopy, HelpTopic::exportFiles, HelpTopic::privacy,
};

// "full-disk-access", "too-long"…: the name a topic goes by outside the program.
QString rawValue(HelpTopic topic);
// The topic of exactly that name (letter case included), or nothing.
std::optional<HelpTopic> helpTopic(const QString& raw);

}  // namespace ostrel
