#pragma once

// The entry point of sensitive-data detection: the flagged items of a list of message
// records, each pass of the detector input run over the whole list in a fixed order and
// the findings consolidated so that each piece of text is flagged once. Also the pieces
// several rule groups share (the Base58Check test, the seed-phrase finder, the quoted
// value, the private-key block finder) and a single-text entry for texts that are not
// messages. No state apart from constants made once on first use; every function may run
// on many threads at once.

#include "ostrelkit/detection/DetectedSecret.h"
#include "ostrelkit/detection/DetectorRegex.h"
#include "ostrelkit/base/IntRange.h"
#include "ostrelkit/extraction/MessageRecord.h"
#include "ostrelkit/detection/SecretCategorySet.h"
#include "ostrelkit/base/Text.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// A PEM private-key block in a text; `closed` when its end marker was found.
struct PrivateKeyBlock {
    IntRange range;
    bool closed = false;

    bool operator==(const PrivateKeyBlock&) const = default;
};

class SecretDetector {
public:
    // The categories that a window of several messages joined together can reveal.
    static constexpr SecretCategorySet joinedCategories{SecretCategory::creditCard, SecretCategory::ssn,
                                                        SecretCategory::bankAccount, SecretCategory::seedPhrase};

    // Findings with ranges in UTF-16 units of each record's text as written. Without
    // prechecks the rules run every expression their gates let through; the findings are
    // the same, only slower.
    static std::vector<DetectedSecret> detect(std::span<const MessageRecord> records, SecretCategorySet enabled,
                                              bool gated = true, bool prechecks = true);
    // The flagged ranges of one text that is not a message (a label, a name, a prompt):
    // the single-text scan alone, in hit order, without consolidation.
    static std::vector<IntRange> ranges(U16View text, SecretCategorySet enabled);
    static std::vector<IntRange> ranges(std::string_view utf8, SecretCategorySet enabled);

    // One finding per piece of text: same-category overlaps merged, findings contained in
    // another dropped, messages in the order they first occur.
    static std::vector<DetectedSecret> consolidated(const std::vector<DetectedSecret>& findings);
    // Position of a category when findings share a range: earlier wins.
    static int priority(SecretCategory category);

    // Base58 with a four-byte double SHA-256 checksum, as Bitcoin addresses and keys use.
    static bool base58Check(std::string_view text);
    // Whether lower-case words form a BIP-39 phrase with a valid checksum.
    static bool seedChecksumValid(std::span<const std::string> words);
    // Runs of BIP-39 words: a valid phrase inside each run, or with `keyword` the whole run
    // of at least 11 words (one other word may bridge it).
    static std::vector<IntRange> seedRuns(U16View text, bool keyword);

    // The value inside the quotes that open at `openingQuote`.
    static IntRange quotedValue(U16View text, int64_t openingQuote);
    static std::vector<PrivateKeyBlock> privateKeyBlocks(U16View text);

    // The expressions of the question-and-answer pass and the private-key begin marker.
    static const DetectorRegex question;
    static const DetectorRegex asks;
    static const DetectorRegex codeQuestion;
    static const DetectorRegex answer;
    static const DetectorRegex codeAnswer;
    static const DetectorRegex privateKeyBegin;
};

}  // namespace ostrel
