#include "ostrelkit/detection/TextNormalizer.h"

#include <algorithm>
#include <array>

namespace ostrel {
namespace {

// A word of up to eight ASCII letters as one integer: each lower-case byte shifted in
// from the right, so the first letter ends up in the highest used byte.
constexpr uint64_t packWord(std::string_view word)
{
    uint64_t packed = 0;
    for (const char c : word)
        packed = (packed << 8) | static_cast<uint8_t>(c);
    return packed;
}

constexpr std::array<uint64_t, 11> packedNumberWords{
    packWord("zero"), packWord("oh"),   packWord("one"),   packWord("two"),   packWord("three"), packWord("four"),
    packWord("five"), packWord("six"),  packWord("seven"), packWord("eight"), packWord("nine")};

// The number words in sixteen slots by a multiplicative hash under which no two of them
// share a slot, so a word is tested with one comparison.
constexpr uint64_t numberWordFactor = 0xD87064FC83DAB265;

constexpr size_t numberWordSlot(uint64_t packed)
{
    return static_cast<size_t>((packed * numberWordFactor) >> 60);
}

constexpr auto numberWordSlots = [] {
    std::array<uint64_t, 16> slots{};
    for (const uint64_t word : packedNumberWords)
        slots[numberWordSlot(word)] = word;
    return slots;
}();

static_assert(std::count_if(numberWordSlots.begin(), numberWordSlots.end(), [](uint64_t slot) { return slot != 0; }) ==
                  std::ssize(packedNumberWords),
              "two number words share a slot");

bool isNumberWord(uint64_t packed)
{
    return packed != 0 && numberWordSlots[numberWordSlot(packed)] == packed;
}

}  // namespace

TextNormalizer::ScanResult TextNormalizer::scan(U16View units)
{
    ScanResult result;
    int64_t letters = 0;
    uint64_t packed = 0;
    int64_t gap = 0;
    bool separatorsOnly = true;
    int64_t run = 0;

    const auto endWord = [&] {
        if (letters == 0)
            return;
        if (letters >= 2 && letters <= 5 && isNumberWord(packed)) {
            if (run >= 1 && separatorsOnly && gap >= 1 && gap <= 3)
                ++run;
            else
                run = 1;
            result.numberWords = std::max(result.numberWords, run);
        } else {
            run = 0;
        }
        letters = 0;
        packed = 0;
        gap = 0;
        separatorsOnly = true;
    };

    for (const char16_t unit : units) {
        if (unit >= 0x80)
            result.ascii = false;
        const char16_t folded = unit | 0x20;
        if (unit < 0x80 && folded >= u'a' && folded <= u'z') {
            // Words longer than five letters are never number words; the packed value of a
            // longer word may wrap, which changes nothing.
            ++letters;
            packed = (packed << 8) | folded;
            continue;
        }
        endWord();
        ++gap;
        if (unit != u' ' && unit != u',' && unit != u'-')
            separatorsOnly = false;
    }
    endWord();
    return result;
}

NormalizedText TextNormalizer::normalize(U16String text)
{
    const ScanResult first = scan(text);
    if (first.ascii) {
        NormalizedText plain{std::move(text), {}};
        return first.numberWords < 3 ? plain : spellDigits(std::move(plain));
    }
    bool changes = false;
    for (size_t i = 0; i < text.size() && !changes;) {
        char32_t scalar = text[i];
        size_t width = 1;
        if (scalar >= 0xD800 && scalar <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            width = 2;
        }
        changes = mayChange(scalar);
        i += width;
    }
    NormalizedText mapped = changes ? mapCharacters(std::move(text)) : NormalizedText{std::move(text), {}};
    if (scan(mapped.text).numberWords < 3)
        return mapped;
    return spellDigits(std::move(mapped));
}

}  // namespace ostrel
