#pragma once

// Counts over a list of records, whatever a transcript would hide or trim.

#include <cstdint>

namespace ostrel::Transcript {

// Counts over a list of records, whatever a transcript would hide or trim.
struct Stats {
    int64_t messages = 0;
    int64_t reactions = 0;
    int64_t withAttachments = 0;

    bool operator==(const Stats&) const = default;
};

}  // namespace ostrel::Transcript
