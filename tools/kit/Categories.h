#pragma once

// The category lists the commands take on the command line.

#include "ostrelkit/scrubbing/ScrubberCategorySet.h"
#include "ostrelkit/detection/SecretCategorySet.h"

#include <string>

namespace ostrel::kit {

// "phone,email,postalAddress,otp" (any of them, comma-separated), or "all" or "none".
ScrubberCategorySet parseRemovals(const std::string& list);
// "all", "none", or flag categories by their stored names ("password,ssn").
SecretCategorySet parseFlags(const std::string& list);

}  // namespace ostrel::kit
