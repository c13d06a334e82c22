/*
 * Finds secrets split over consecutive messages by joining their normalized bodies with spaces and
 * scanning the result as one text. Each part remembers its offset, so a hit can be cut at the
 * message borders and mapped back, giving one finding per message it touches. A window is scanned
 * only if the digits or list words counted in the stored profiles could make up a secret.
 */
#include "ostrelkit/detection/DetectorInput.h"

#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

namespace ostrel {
namespace {

// Only short messages start or join a window: a long one is scanned well enough alone.
constexpr size_t longestJoined = 200;
constexpr size_t largestWindow = 4;

struct Part {
    size_t record;
    int64_t offset;  // where the part starts in the joined text
    const NormalizedText* body;
};

}  // namespace

DetectorInput::Joined DetectorInput::joined(size_t start, size_t windowLower, size_t windowUpper,
                                            SecretCategorySet enabled) const
{
    const SecretCategorySet categories = enabled.intersection(SecretDetector::joinedCategories);
    // The returned `end` still moves past `start`, although nothing was scanned.
    if (start >= records_.size() || !bodies_[start] || bodies_[start]->text.size() > longestJoined)
        return {start + 1, {}};

    const size_t upper = std::min(windowUpper, records_.size());
    size_t count = 1;
    int64_t digits = profiles_[start] ? profiles_[start]->digits : 0;
    int64_t words = profiles_[start] ? profiles_[start]->bipWords : 0;
    for (size_t j = start + 1; count < largestWindow && j < upper; ++j) {
        // The speaker is compared with the first message but the time with the one just before, so
        // four messages may span up to 15 minutes. A record without a body ends the window.
        const bool joins = bodies_[j] && bodies_[j]->text.size() <= longestJoined &&
                           records_[j].speaker == records_[start].speaker &&
                           records_[j].date.unixSeconds - records_[j - 1].date.unixSeconds <= 300.0;
        if (!joins)
            break;
        ++count;
        digits += profiles_[j] ? profiles_[j]->digits : 0;
        words += profiles_[j] ? profiles_[j]->bipWords : 0;
    }
    const size_t end = start + count;
    // Too few digits for a card, an SSN or an account, and too few list words for a seed.
    if (count < 2 || (digits < 6 && words < 10))
        return {end, {}};

    U16String text;
    std::vector<Part> parts;
    for (size_t j = start; j < end; ++j) {
        if (j > start)
            text.push_back(u' ');
        // The offset is taken after the space is added, so the space belongs to no part. Two
        // bodies of 9 units start at 0 and 10.
        parts.push_back({j, static_cast<int64_t>(text.size()), &*bodies_[j]});
        text += bodies_[j]->text;
    }

    std::optional<U16View> context;
    const TextProfile* contextProfile = nullptr;
    // The context is the message before the whole window, never one of its parts.
    if (start > windowLower && contextQualifies(start, windowLower)) {
        context = U16View(bodies_[start - 1]->text);
        contextProfile = &*profiles_[start - 1];
    }
    // The stored profiles each describe one message, so the joined text needs its own.
    const TextProfile profile(text, gated_, prechecks_);
    DetectorScan scan(text, context, categories, profile, contextProfile);
    scan.run();

    Joined result{end, {}};
    for (const DetectorHit& hit : scan.hits) {
        std::vector<const Part*> touched;
        for (const Part& part : parts) {
            const int64_t partEnd = part.offset + static_cast<int64_t>(part.body->text.size());
            // Ranges are half-open: a hit that ends where a part begins does not touch it.
            if (hit.range.lower < partEnd && hit.range.upper > part.offset)
                touched.push_back(&part);
        }
        // A hit inside one message is the single-message pass's to report.
        if (touched.size() < 2)
            continue;
        for (const Part* part : touched) {
            const int64_t partEnd = part->offset + static_cast<int64_t>(part->body->text.size());
            // Cuts the hit to the part and makes it relative to that part's start. With parts at 0
            // to 9 and 10 to 19, a hit from 0 to 19 becomes 0 to 9 in both.
            const IntRange clipped{std::max(hit.range.lower, part->offset) - part->offset,
                                   std::min(hit.range.upper, partEnd) - part->offset};
            const auto& guid = records_[part->record].guid;
            if (clipped.isEmpty() || !guid)
                continue;
            if (const auto source = part->body->sourceRange(clipped))
                result.hits.push_back({*guid, *source, hit.category});
        }
    }
    return result;
}

}  // namespace ostrel
