#pragma once

#include "tools/sampledb/Fixture.h"

#include <vector>

namespace ostrel::sample {

// A message_summary_info value: a binary property list whose "rp" array lists the
// message parts the sender unsent.
Blob unsentPartsSummaryInfo(const std::vector<int>& parts);

}  // namespace ostrel::sample
