#pragma once

// The sparse-history card's title and message for the way the history looks incomplete.

#include "app/model/Completeness.h"

#include <string>

namespace ostrel::SparseBannerText {

// "Only seeing old messages?" for a stale newest message, else "Only seeing recent messages?".
std::string title(const Completeness& completeness);
// The sentence under the title, worded for this platform.
std::string message(const Completeness& completeness);

}  // namespace ostrel::SparseBannerText
