#pragma once

// What the header of a group transcript says about the group.

#include <string>
#include <vector>

namespace ostrel::Transcript {

// What the header of a group transcript says about the group.
struct GroupRenderInfo {
    std::string name;                            // as written in the title
    std::vector<std::string> participantLabels;  // current members, roster order
    std::vector<std::string> formerLabels;       // members who left, roster order

    bool operator==(const GroupRenderInfo&) const = default;
};

}  // namespace ostrel::Transcript
