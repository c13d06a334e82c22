#include "ostrelkit/detectors/DetectorScan.h"

// The rules of this group are not written yet: it reports nothing.

namespace ostrel {

void DetectorScan::ssns() {}

void DetectorScan::ids() {}

}  // namespace ostrel
