#pragma once

#include "ostrelkit/CategorySet.h"
#include "ostrelkit/SecretCategory.h"

namespace ostrel {

// A set of flag categories (the categories a detection looks for).
using SecretCategorySet = CategorySet<SecretCategory, allSecretCategories>;

}  // namespace ostrel
