/*
 * Finds the number of glyphs in a CFF table and the code of each by following the table's own
 * chain: header, name INDEX, Top DICT INDEX, then the CharStrings INDEX and charset that the first
 * Top DICT points to. Each step needs the one before it, as an INDEX's end is known only once its
 * offsets are read. The helpers share no state and return nothing on data they cannot read, which
 * cffCodes hands on as its own result.
 */
#include "app/documents/PDFRendererCffCodes.h"

#include <algorithm>
#include <cstddef>

namespace ostrel::PDFRenderer {
namespace {

// The big-endian number of `size` bytes at `at` in `bytes`, or nothing past their end.
std::optional<std::uint32_t> numberAt(std::string_view bytes, size_t at, size_t size)
{
    // Compared by subtraction, since at + size could wrap around for a huge offset.
    if (at > bytes.size() || size > bytes.size() - at)
        return std::nullopt;
    // Sizes are at most four bytes, which is all that value holds. The cast to unsigned char stops
    // a byte from 0x80 up being sign-extended over the digits before it: bytes 01 2C give 1 * 256
    // + 44 = 300.
    std::uint32_t value = 0;
    for (size_t k = 0; k < size; ++k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
    return value;
}

// An INDEX: how many items it holds, where its items' offsets are counted from, and where it ends.
struct Index {
    size_t count = 0;
    size_t offsets = 0;
    size_t offSize = 0;
    // Offsets in an INDEX count from 1, so this is the byte before the first item's data.
    size_t base = 0;
    size_t end = 0;
};

// Checks only the first and last offsets; those between are left to itemOf. For two items with
// one-byte offsets in an INDEX at 4, the offsets start at 7, base is 7 + 3 - 1 = 9 and the data
// starts at 10.
std::optional<Index> indexAt(std::string_view cff, size_t at)
{
    const auto count = numberAt(cff, at, 2);
    if (!count)
        return std::nullopt;
    Index index;
    index.count = *count;
    // An empty INDEX is its count alone, with no offset size or offsets after it.
    if (index.count == 0) {
        index.end = at + 2;
        return index;
    }
    const auto offSize = numberAt(cff, at + 2, 1);
    if (!offSize || *offSize < 1 || *offSize > 4)
        return std::nullopt;
    index.offSize = *offSize;
    index.offsets = at + 3;
    index.base = index.offsets + (index.count + 1) * index.offSize - 1;
    const auto first = numberAt(cff, index.offsets, index.offSize);
    const auto last = numberAt(cff, index.offsets + index.count * index.offSize, index.offSize);
    // The order of the tests matters: once the last offset has been read, base is known to lie
    // inside the table and the subtraction cannot wrap.
    if (!first || !last || *first != 1 || *last < *first || *last > cff.size() - index.base)
        return std::nullopt;
    index.end = index.base + *last;
    return index;
}

// The bytes of item `i` of `index`, or nothing when its offsets are out of order or of bounds.
std::optional<std::string_view> itemOf(std::string_view cff, const Index& index, size_t i)
{
    if (i >= index.count)
        return std::nullopt;
    const auto from = numberAt(cff, index.offsets + i * index.offSize, index.offSize);
    // There is one offset more than there are items, so the last item has an end to read too.
    const auto to = numberAt(cff, index.offsets + (i + 1) * index.offSize, index.offSize);
    if (!from || !to || *from < 1 || *from > *to || index.base + *to > index.end)
        return std::nullopt;
    return cff.substr(index.base + *from, *to - *from);
}

// What the codes need of a Top DICT: whether it is keyed by CID, and its charset's and
// CharStrings INDEX's offsets.
struct TopDict {
    bool keyedByCid = false;
    std::optional<std::int64_t> charset;
    std::optional<std::int64_t> charStrings;
};

// In a DICT the operands come before their operator, so the latest integer is held until an
// operator claims it. The bytes 22 to 27, 31 and 255 start nothing known here and give up the
// whole DICT.
std::optional<TopDict> topDictOf(std::string_view dict)
{
    TopDict top;
    // The last operand read, when it is an integer.
    std::optional<std::int64_t> operand;
    for (size_t at = 0; at < dict.size();) {
        const unsigned b = static_cast<unsigned char>(dict[at]);
        if (b >= 32 && b <= 246) {
            // One byte covers -107 to 107, with 139 standing for 0.
            operand = static_cast<std::int64_t>(b) - 139;
            at += 1;
        } else if (b >= 247 && b <= 254) {
            const auto next = numberAt(dict, at + 1, 1);
            if (!next)
                return std::nullopt;
            // Two bytes carry on where one stops: 247 0 is 108 and 250 255 is 1131, while 251 0 is
            // -108.
            const std::int64_t value = (static_cast<std::int64_t>(b) - 247) * 256 + *next + 108;
            operand = b <= 250 ? value : -((static_cast<std::int64_t>(b) - 251) * 256 + *next + 108);
            at += 2;
        } else if (b == 28) {
            const auto value = numberAt(dict, at + 1, 2);
            if (!value)
                return std::nullopt;
            // The narrowing brings the sign back: FF FF is -1, not 65535.
            operand = static_cast<std::int16_t>(*value);
            at += 3;
        } else if (b == 29) {
            const auto value = numberAt(dict, at + 1, 4);
            if (!value)
                return std::nullopt;
            operand = static_cast<std::int32_t>(*value);
            at += 5;
        } else if (b == 30) {
            // A real number's nibbles end at the nibble 0xF.
            for (++at;; ++at) {
                if (at >= dict.size())
                    return std::nullopt;
                const unsigned nibbles = static_cast<unsigned char>(dict[at]);
                if ((nibbles & 0xF0) == 0xF0 || (nibbles & 0x0F) == 0x0F)
                    break;
            }
            ++at;
            // Cleared so that an integer before the real number is not taken for the operator's
            // operand.
            operand.reset();
        } else if (b == 12) {
            const auto second = numberAt(dict, at + 1, 1);
            if (!second)
                return std::nullopt;
            // 12 opens a two-byte operator, and 12 30 is ROS, which marks a font keyed by CID.
            if (*second == 30)
                top.keyedByCid = true;
            operand.reset();
            at += 2;
        } else if (b <= 21) {
            // 15 is charset and 17 is CharStrings, both offsets from the start of the table.
            // Without an integer just before the operator the field stays empty, and the caller
            // has to check for that.
            if (b == 15)
                top.charset = operand;
            else if (b == 17)
                top.charStrings = operand;
            operand.reset();
            at += 1;
        } else {
            return std::nullopt;
        }
    }
    return top;
}

// The CIDs of the `count` glyphs in the charset at `at`, glyph 0's CID 0.
std::optional<std::vector<std::uint32_t>> charsetAt(std::string_view cff, size_t at, size_t count)
{
    const auto format = numberAt(cff, at, 1);
    if (!format || *format > 2)
        return std::nullopt;
    // The charset does not store glyph 0, so its first entry is for glyph 1.
    std::vector<std::uint32_t> cids{0};
    size_t next = at + 1;
    while (cids.size() < count) {
        const auto first = numberAt(cff, next, 2);
        if (!first)
            return std::nullopt;
        if (*format == 0) {
            cids.push_back(*first);
            next += 2;
            continue;
        }
        // Formats 1 and 2 store ranges, a first CID and how many follow it, in one or two bytes:
        // first 10 with 2 left gives 10, 11 and 12.
        const size_t leftSize = *format == 1 ? 1 : 2;
        const auto left = numberAt(cff, next + 2, leftSize);
        if (!left || *first + *left > 0xFFFF)
            return std::nullopt;
        // The last range may reach past the last glyph and is cut off at count.
        for (std::uint32_t cid = *first; cid <= *first + *left && cids.size() < count; ++cid)
            cids.push_back(cid);
        next += 2 + leftSize;
    }
    return cids;
}

}  // namespace

std::optional<std::vector<std::uint32_t>> cffCodes(std::string_view cff)
{
    const auto major = numberAt(cff, 0, 1);
    const auto headerSize = numberAt(cff, 2, 1);
    if (!major || *major != 1 || !headerSize || *headerSize < 4)
        return std::nullopt;
    // The header gives its own size, and the name INDEX starts right after it.
    const auto names = indexAt(cff, *headerSize);
    if (!names || names->count == 0)
        return std::nullopt;
    const auto dicts = indexAt(cff, names->end);
    if (!dicts)
        return std::nullopt;
    const auto dict = itemOf(cff, *dicts, 0);
    if (!dict)
        return std::nullopt;
    const auto top = topDictOf(*dict);
    // The sign is tested before the cast, which would turn a negative offset into a huge one.
    if (!top || !top->charStrings || *top->charStrings < 0 ||
        static_cast<std::uint64_t>(*top->charStrings) >= cff.size())
        return std::nullopt;
    const auto charStrings = indexAt(cff, static_cast<size_t>(*top->charStrings));
    if (!charStrings || charStrings->count == 0)
        return std::nullopt;
    if (!top->keyedByCid) {
        std::vector<std::uint32_t> numbers(charStrings->count);
        for (size_t g = 0; g < numbers.size(); ++g)
            numbers[g] = static_cast<std::uint32_t>(g);
        return numbers;
    }
    // The predefined charsets, at offsets 0 to 2, are of fonts keyed by name.
    if (!top->charset || *top->charset <= 2 || static_cast<std::uint64_t>(*top->charset) >= cff.size())
        return std::nullopt;
    auto cids = charsetAt(cff, static_cast<size_t>(*top->charset), charStrings->count);
    if (!cids)
        return std::nullopt;
    // Sorted in a copy, because cids must stay in glyph order for the caller. CIDs 0, 7, 7 give
    // nothing: one code could not tell the two glyphs apart.
    std::vector<std::uint32_t> sorted = *cids;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return std::nullopt;
    return cids;
}

}  // namespace ostrel::PDFRenderer
