#pragma once

// The set type over flag categories.

#include "ostrelkit/base/CategorySet.h"
#include "ostrelkit/detection/SecretCategory.h"

namespace ostrel {

// A set of flag categories (the categories a detection looks for).
using SecretCategorySet = CategorySet<SecretCategory, allSecretCategories>;

}  // namespace ostrel
