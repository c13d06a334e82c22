#pragma once

#include "ostrelkit/CategorySet.h"
#include "ostrelkit/ScrubberCategory.h"

namespace ostrel {

// A set of automatic-removal categories.
using ScrubberCategorySet = CategorySet<ScrubberCategory, allScrubberCategories>;

}  // namespace ostrel
