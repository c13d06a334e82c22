#include "tools/sampledb/TypedStreamWriter.h"

#include "ostrelkit/base/Text.h"

#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::sample {
namespace {

constexpr uint8_t I16 = 0x81, I32 = 0x82, START = 0x84, EMPTY = 0x85, END = 0x86;
constexpr size_t largestReference = 237;

struct ClassInfo {
    std::string_view name;
    uint64_t version;
};

// The numbers an encoder gave its type strings, classes and keys. A body holds a handful of
// each, so a short list looked through in order beats a tree of copied strings.
class Numbers {
public:
    const size_t* find(std::string_view key) const
    {
        for (const auto& [known, number] : entries_)
            if (known == key)
                return &number;
        return nullptr;
    }

    void set(std::string_view key, size_t number)
    {
        for (auto& [known, existing] : entries_) {
            if (known == key) {
                existing = number;
                return;
            }
        }
        if (entries_.empty())
            entries_.reserve(8);
        entries_.emplace_back(std::string(key), number);
    }

private:
    std::vector<std::pair<std::string, size_t>> entries_;
};

// The archiver's bookkeeping mirrors the reader's tables: every type string and class
// name takes a types-table number, every object, class and first embedded use of a type
// takes an object number. References are one byte, so only numbers up to 237 can be
// referred to; past that a value is written again.
class Encoder {
public:
    Blob finish() { return std::move(out_); }

    void header()
    {
        // Version 4, the signature "streamtyped", system version 1000. One insert of the
        // whole header: GCC 12 misreports piecewise inserts into a new vector.
        static constexpr uint8_t bytes[] = {0x04, 0x0B, 's', 't', 'r', 'e', 'a', 'm', 't', 'y', 'p', 'e', 'd', I16, 0xE8, 0x03};
        out_.reserve(256);
        out_.insert(out_.end(), std::begin(bytes), std::end(bytes));
    }

    void byte(uint8_t value) { out_.push_back(value); }
    void raw(std::initializer_list<uint8_t> bytes) { out_.insert(out_.end(), bytes); }
    void text(std::string_view bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

    static uint8_t pointer(size_t index) { return static_cast<uint8_t>(index + 0x92); }

    // An unsigned number; a value whose single byte would equal `avoid` (the type
    // reference just written, which the reader would take for a repeat) is written wide.
    void unsignedInt(uint64_t value, std::optional<uint8_t> avoid = std::nullopt)
    {
        if (value < 0x80 && (!avoid || value != *avoid)) {
            byte(static_cast<uint8_t>(value));
        } else if (value <= 0xFFFF) {
            raw({I16, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
        } else {
            raw({I32, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                 static_cast<uint8_t>(value >> 24)});
        }
    }

    // A signed number. Small negative numbers fit one byte only where END follows them.
    void signedInt(int64_t value, bool beforeEnd, std::optional<uint8_t> avoid = std::nullopt)
    {
        const bool oneByte = (value >= 0 && value < 0x80) || (beforeEnd && value >= -110 && value < 0);
        const auto single = static_cast<uint8_t>(value);
        if (oneByte && (!avoid || single != *avoid)) {
            byte(single);
        } else if (value >= INT16_MIN && value <= INT16_MAX) {
            const auto bits = static_cast<uint16_t>(value);
            raw({I16, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8)});
        } else if (value >= INT32_MIN && value <= INT32_MAX) {
            const auto bits = static_cast<uint32_t>(value);
            raw({I32, static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
                 static_cast<uint8_t>(bits >> 24)});
        } else {
            throw std::invalid_argument("typedstream integers are at most 32 bits");
        }
    }

    // A type string: a reference when it was written before, else its definition.
    // Returns the reference byte written, if any.
    std::optional<uint8_t> type(std::string_view types)
    {
        if (const size_t* known = types_.find(types); known && *known <= largestReference) {
            byte(pointer(*known));
            return pointer(*known);
        }
        byte(START);
        unsignedInt(types.size());
        text(types);
        types_.set(types, typeCount_++);
        return std::nullopt;
    }

    // The start of a new object of the class chain (most derived first, NSObject last).
    void newObject(std::initializer_list<ClassInfo> chain)
    {
        ++objectCount_;  // the object's own slot
        byte(START);
        if (const size_t* known = classes_.find(chain.begin()->name)) {
            // A class reference: 146 plus the class's number, one byte while it fits.
            const size_t number = *known + 146;
            if (number <= 0xFF)
                byte(static_cast<uint8_t>(number));
            else
                unsignedInt(number);
            return;
        }
        for (const ClassInfo& info : chain) {
            if (const size_t* existing = classes_.find(info.name); existing && *existing <= largestReference) {
                byte(pointer(*existing));
                return;
            }
            raw({START, START});
            unsignedInt(info.name.size());
            text(info.name);
            unsignedInt(info.version);
            classes_.set(info.name, objectCount_++);
            ++typeCount_;  // class names share the types table
        }
        byte(EMPTY);
    }

    // An object position: a reference to `existing` when possible; returns whether it did.
    bool reference(std::optional<size_t> existing)
    {
        type("@");
        if (existing && *existing <= largestReference) {
            byte(pointer(*existing));
            return true;
        }
        return false;
    }

    void string(std::string_view value, bool mutableString = false, bool shareable = false)
    {
        if (shareable) {
            const size_t* known = keys_.find(value);
            if (reference(known ? std::optional(*known) : std::nullopt))
                return;
        } else {
            type("@");
        }
        const size_t number = objectCount_;
        if (mutableString)
            newObject({{"NSMutableString", 1}, {"NSString", 1}, {"NSObject", 0}});
        else
            newObject({{"NSString", 1}, {"NSObject", 0}});
        const auto ref = type("+");
        unsignedInt(value.size(), ref);
        text(value);
        byte(END);
        if (shareable)
            keys_.set(value, number);
    }

    void number(int64_t value)
    {
        type("@");
        newObject({{"NSNumber", 0}, {"NSValue", 0}, {"NSObject", 0}});
        type("*");
        // The value's type as a shared C string: new the first time, referred to after.
        if (const size_t* shared = shared_.find("i"); shared && *shared <= largestReference) {
            byte(pointer(*shared));
        } else {
            byte(START);
            type("i");
            shared_.set("i", objectCount_++);
        }
        const auto ref = type("i");
        signedInt(value, true, ref);
        byte(END);
    }

    void dictionary(const std::vector<TypedStreamWriter::Attribute>& attributes)
    {
        type("@");
        newObject({{"NSDictionary", 0}, {"NSObject", 0}});
        const auto ref = type("i");
        signedInt(static_cast<int64_t>(attributes.size()), false, ref);
        for (const auto& attribute : attributes) {
            string(attribute.key, false, true);
            if (const auto* integer = std::get_if<int64_t>(&attribute.value))
                number(*integer);
            else
                string(std::get<std::string>(attribute.value));
        }
        byte(END);
    }

private:
    Blob out_;
    Numbers types_;
    size_t typeCount_ = 0;
    Numbers classes_;
    Numbers keys_;
    Numbers shared_;
    size_t objectCount_ = 0;
};

bool sameAttributes(const std::vector<TypedStreamWriter::Attribute>& a,
                    const std::vector<TypedStreamWriter::Attribute>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].value != b[i].value)
            return false;
    return true;
}

}  // namespace

int64_t TypedStreamWriter::utf16Length(std::string_view text)
{
    return static_cast<int64_t>(toUtf16(text).size());
}

Blob TypedStreamWriter::attributedBody(std::string_view text, const std::vector<Run>& runs, bool mutableString)
{
    Encoder encoder;
    encoder.header();
    encoder.type("@");
    if (mutableString)
        encoder.newObject({{"NSMutableAttributedString", 0}, {"NSAttributedString", 0}, {"NSObject", 0}});
    else
        encoder.newObject({{"NSAttributedString", 0}, {"NSObject", 0}});
    encoder.string(text, mutableString);

    std::vector<const std::vector<Attribute>*> indexed;
    for (const Run& run : runs) {
        size_t index = 0;
        while (index < indexed.size() && !sameAttributes(*indexed[index], run.attributes))
            ++index;
        const bool fresh = index == indexed.size();
        if (fresh)
            indexed.push_back(&run.attributes);
        const auto ref = encoder.type("iI");
        encoder.signedInt(static_cast<int64_t>(index + 1), false, ref);
        encoder.unsignedInt(static_cast<uint64_t>(run.length));
        if (fresh)
            encoder.dictionary(run.attributes);
    }
    encoder.byte(END);
    return encoder.finish();
}

Blob TypedStreamWriter::plainBody(std::string_view text, bool mutableString)
{
    if (text.empty())
        return attributedBody(text, {}, mutableString);
    return attributedBody(text, {Run{utf16Length(text), {{partKey, int64_t{0}}}}}, mutableString);
}

Blob TypedStreamWriter::partsBody(const std::vector<Piece>& pieces)
{
    std::string text;
    std::vector<Run> runs;
    int64_t part = 0;
    for (const Piece& piece : pieces) {
        if (piece.transferGuid.empty()) {
            text += piece.text;
            runs.push_back(Run{utf16Length(piece.text), {{partKey, part}}});
        } else {
            text += "\xEF\xBF\xBC";  // U+FFFC
            Run run{1, {{fileTransferKey, "at_" + std::to_string(part) + "_" + piece.transferGuid}}};
            if (!piece.transcription.empty())
                run.attributes.push_back({transcriptionKey, piece.transcription});
            run.attributes.push_back({partKey, part});
            runs.push_back(std::move(run));
        }
        ++part;
    }
    return attributedBody(text, runs);
}

}  // namespace ostrel::sample
