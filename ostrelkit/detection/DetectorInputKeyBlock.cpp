/*
 * Follows a private key that is still open at the end of one message through the next ones,
 * flagging their text until an end marker or a break in the chain. Findings cover only the
 * following messages, not the starting one. Their ranges need no mapping, because the search runs
 * on the text as written.
 */
#include "ostrelkit/detection/DetectorInput.h"

#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
namespace {

// A private key pasted over several messages follows within 10 minutes each, and never
// over more than 20 messages.
constexpr double longestPause = 600.0;
constexpr size_t longestChain = 20;

}  // namespace

DetectorInput::KeyBlock DetectorInput::keyBlock(size_t index, size_t limit) const
{
    KeyBlock result{index, {}};
    if (index >= records_.size() || !profiles_[index] || !bodies_[index])
        return result;
    const TextProfile& profile = *profiles_[index];
    if (!profile.open && (profile.lower.size() < 10 || !profile.has("-----begin")))
        return result;
    const auto blocks = SecretDetector::privateKeyBlocks(bodies_[index]->text);
    // Only the last block can continue into the next message.
    if (blocks.empty() || blocks.back().closed)
        return result;

    const MessageRecord& first = records_[index];
    // The bound is exclusive, hence the extra 1 for 20 following messages.
    const size_t bound = std::min({index + longestChain + 1, limit, records_.size()});
    double previous = first.date.unixSeconds;
    for (size_t j = index + 1; j < bound; ++j) {
        const MessageRecord& record = records_[j];
        if (record.speaker != first.speaker || record.date.unixSeconds - previous > longestPause || !record.guid) {
            // The message that breaks the chain counts as examined but gets no finding.
            result.last = j;
            return result;
        }
        result.last = j;
        const U16String text = toUtf16(record.text);
        const size_t marker = findAsciiIgnoringCase(text, u"-----end ");
        if (marker != U16View::npos) {
            // The search starts after the marker's 9 units, so its own dashes are not taken for
            // the closing ones. With the marker at 4 and a one-letter label, the closing dashes
            // are at 14 and the range ends at 19. Without closing dashes it runs to the end of the
            // text.
            const size_t close = findAsciiIgnoringCase(text, u"-----", marker + 9);
            const auto end = static_cast<int64_t>(close == U16View::npos ? text.size() : close + 5);
            if (end >= 1)
                result.hits.push_back({*record.guid, {0, end}, SecretCategory::apiKey});
            return result;
        }
        if (!text.empty())
            result.hits.push_back({*record.guid, {0, static_cast<int64_t>(text.size())}, SecretCategory::apiKey});
        // The pause is measured from message to message, not from the first.
        previous = record.date.unixSeconds;
    }
    return result;
}

}  // namespace ostrel
