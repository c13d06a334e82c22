/*
 * Collects private-key blocks from left to right, each search starting where the last closed block
 * ended.
 */
#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
const DetectorRegex SecretDetector::privateKeyBegin(u"-----BEGIN ([A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?)-----");

std::vector<PrivateKeyBlock> SecretDetector::privateKeyBlocks(U16View text)
{
    std::vector<PrivateKeyBlock> blocks;
    const auto n = static_cast<int64_t>(text.size());
    int64_t at = 0;
    while (at < n) {
        const auto found = privateKeyBegin.firstMatch(text, at, n);
        if (!found)
            break;
        const IntRange begin = found->range();
        // An open block reaches to the end of the text; this stands unless both parts of the end
        // marker are found.
        PrivateKeyBlock block{{begin.lower, n}, false};
        const size_t end = findAsciiIgnoringCase(text, u"-----end ", static_cast<size_t>(begin.upper));
        if (end != U16View::npos) {
            // Skips the 9 units of the end marker's opening, so its own dashes are not taken for
            // the closing ones.
            const size_t close = findAsciiIgnoringCase(text, u"-----", end + 9);
            if (close != U16View::npos)
                block = {{begin.lower, static_cast<int64_t>(close + 5)}, true};
        }
        blocks.push_back(block);
        if (!block.closed)
            break;
        at = block.range.upper;
    }
    return blocks;
}

}  // namespace ostrel
