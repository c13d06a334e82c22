#pragma once

// The set type over automatic-removal categories.

#include "ostrelkit/base/CategorySet.h"
#include "ostrelkit/scrubbing/ScrubberCategory.h"

namespace ostrel {

// A set of automatic-removal categories.
using ScrubberCategorySet = CategorySet<ScrubberCategory, allScrubberCategories>;

}  // namespace ostrel
