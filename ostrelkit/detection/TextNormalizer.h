#pragma once

// Before any detector rule runs, a body is made plainer: invisible characters dropped,
// typographic dashes and spaces folded, full-width forms, digits of every script and
// circled digits turned into ASCII, look-alike Cyrillic and Greek letters inside Latin
// words and Latin ligatures folded, and chains of three or more spelled digits ("four two
// oh seven") written as digits. The result keeps a map back to the text as written, so a
// finding is always reported where the person wrote it.

#include "ostrelkit/detection/NormalizedText.h"

#include <cstdint>

namespace ostrel {

class TextNormalizer {
public:
    // Never fails. Pure ASCII without a chain of three number words, the common case, is
    // returned as it is with an empty map.
    static NormalizedText normalize(U16String text);

private:
    struct ScanResult {
        bool ascii = true;
        int64_t numberWords = 0;  // the longest chain of number words
    };

    static ScanResult scan(U16View units);
    static bool mayChange(char32_t scalar);
    static NormalizedText mapCharacters(U16String text);
    static std::optional<int> digitValue(char32_t scalar);
    static NormalizedText spellDigits(NormalizedText input);
};

}  // namespace ostrel
