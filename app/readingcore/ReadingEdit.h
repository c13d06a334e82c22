#pragma once

// The smallest replacement that turns a shown page into its next version, so that the
// view keeps its layout, scroll position and selection outside the changed lines.

#include "app/readingcore/StyledText.h"

#include <cstdint>
#include <optional>

namespace ostrel::ReadingEdit {

// What changed: `removed` units at `start` of the old text became `inserted` units of the
// new one; the last `suffix` units of both are the same.
struct Change {
    int64_t start = 0;
    int64_t removed = 0;
    int64_t inserted = 0;
    int64_t suffix = 0;
    bool operator==(const Change&) const = default;
};

inline constexpr int64_t blockSize = 4096;

// Equal units at the start (the end) of both, at most `limit`; `limit` itself when it is
// not above 0.
int64_t commonPrefix(U16View a, U16View b, int64_t limit);
int64_t commonSuffix(U16View a, U16View b, int64_t limit);

// The change from `before` to `after`, starting at a line start and never cutting a chip;
// nothing when the texts are equal (only attributes may differ) and the whole must go.
std::optional<Change> change(const StyledText& before, const StyledText& after);

// Turns `storage`, which holds `before`, into `after`, replacing only the changed middle and
// refreshing the links of the kept tail whose targets moved. Replaces the whole when the
// storage does not hold `before`'s length or the texts are equal. Returns the change made,
// nothing for a whole replacement.
std::optional<Change> apply(StyledText& storage, const StyledText& before, const StyledText& after);

}  // namespace ostrel::ReadingEdit
