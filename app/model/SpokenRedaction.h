#pragma once

// What a screen reader hears after a redaction change, kept beside the model so that the
// model needs no widgets.

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::SpokenText {

// "Redacted" for one more redaction, "Redacted <n> items" for n more, "Unredacted" for
// fewer, nothing when the count is unchanged.
std::optional<std::string> redactionChange(int64_t before, int64_t after);

}  // namespace ostrel::SpokenText
