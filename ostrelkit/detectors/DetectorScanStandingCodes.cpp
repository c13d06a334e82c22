#include "ostrelkit/detectors/DetectorScan.h"

// The standing-code expressions are not written yet: the row's loop has nothing to run.

namespace ostrel {

std::span<const DetectorRegex* const> DetectorScan::codeRules()
{
    return {};
}

std::span<const std::vector<std::string_view>> DetectorScan::codeRuleWords()
{
    return {};
}

const DetectorRegex* DetectorScan::codeReject()
{
    return nullptr;
}

}  // namespace ostrel
