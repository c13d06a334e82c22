/*
 * Decodes a typedstream blob by moving one cursor forward over its bytes and building two
 * back-reference tables on the way. run checks the header, then alternates between getType, which
 * yields the type list of the next value, and readTypes, which turns that list into values. Type
 * lists and class names are numbered in one table; objects, classes and embedded types in the
 * other. Later bytes refer back by index, so entries must be added in stream order. An object is
 * spread over several lists: placeholder_ keeps its slot until a later list brings its values.
 */
#include "typedstream/TypedStreamDecoder.h"

#include <bit>
#include <cstring>
#include <limits>

namespace ostrel::typedstream {
namespace {

using Error = TypedStreamDecoderError;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::span<const uint8_t> bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t width;
        // Only the second byte has limits that depend on the lead. E0 80 80 would be an overlong
        // zero and ED A0 80 the surrogate U+D800, so both fail here.
        uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            width = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            width = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            width = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length test comes first, so a sequence cut off at the end of the input fails before
        // bytes[i + 1] is read.
        if (n - i < width || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < width; ++k)
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return false;
        i += width;
    }
    return true;
}

// What one value adds to the copy budget. The constant 1 means that numbers and empty strings are
// not free either.
uint64_t cost(const Object& object)
{
    if (const auto* text = object.asString())
        return 1 + text->size();
    if (const auto* bytes = object.asArray())
        return 1 + bytes->size();
    if (const auto* cls = object.asClass())
        return 1 + cls->name.size();
    return 1;
}

}  // namespace

std::vector<Archivable> TypedStreamDecoder::decode(std::span<const uint8_t> blob)
{
    TypedStreamDecoder decoder(blob);
    return decoder.run();
}

// The copy budget grows with the input: a blob of 1,000 bytes may cost 1,048,576 + 16,000 =
// 1,064,576 units.
TypedStreamDecoder::TypedStreamDecoder(std::span<const uint8_t> blob)
    : stream_(blob), copyLimit_((uint64_t{1} << 20) + 16 * static_cast<uint64_t>(blob.size()))
{
}

std::vector<Archivable> TypedStreamDecoder::run()
{
    validateHeader();
    // Room for a few entries up front spares the vectors their first steps of growth. It
    // stays under a kilobyte, which the allocator serves from the thread's own cache
    // without taking an arena lock.
    std::vector<Archivable> results;
    results.reserve(8);
    objectTable_.reserve(8);
    while (idx_ < stream_.size()) {
        // getType returns nothing at END and leaves the cursor there, so this loop has to step
        // over END bytes or the outer loop would never advance. A reference to an unknown type
        // list also gives nothing, but its byte has been consumed.
        while (idx_ < stream_.size() && stream_[idx_] == END)
            ++idx_;
        if (idx_ >= stream_.size())
            break;
        if (auto types = getType(false)) {
            if (auto result = readTypes(*types, 0))
                results.push_back(std::move(*result));
        }
    }
    return results;
}

uint8_t TypedStreamDecoder::current() const
{
    if (idx_ >= stream_.size())
        throw Error::outOfBounds(static_cast<int64_t>(idx_), static_cast<int64_t>(stream_.size()));
    return stream_[idx_];
}

// Charged before an object-table entry is handed out. An entry of class NSString holding one
// 5-byte string costs 1 + 8 + 0 + 6 = 15. Landing exactly on the limit still passes.
void TypedStreamDecoder::charge(const Archivable& entry)
{
    uint64_t total = 1 + entry.cls.name.size() + entry.types.size();
    for (const auto& value : entry.values)
        total += cost(value);
    copied_ += total;
    if (copied_ > copyLimit_)
        throw Error::tooComplex();
}

void TypedStreamDecoder::charge(const std::vector<Type>& types)
{
    uint64_t total = 1;
    for (const auto& type : types)
        total += 1 + type.name.size();
    copied_ += total;
    if (copied_ > copyLimit_)
        throw Error::tooComplex();
}

void TypedStreamDecoder::validateHeader()
{
    const uint64_t version = readUnsignedInt();
    const uint64_t signatureLength = readUnsignedInt();
    const std::string signature = readExactAsString(signatureLength);
    const int64_t systemVersion = readSignedInt();
    // A header that passes reads 04, 0B, the 11 signature bytes, then 81 E8 03 for 1000. All three
    // parts are read before they are compared, so a blob that ends early reports outOfBounds, not
    // invalidHeader.
    if (version != 4 || signature != "streamtyped" || systemVersion != 1000)
        throw Error::invalidHeader();
}

// The result is a view into the blob, not a copy. The cursor moves only when all the bytes are
// there; a size of 0 gives an empty view.
std::span<const uint8_t> TypedStreamDecoder::readExactBytes(uint64_t size)
{
    const uint64_t length = stream_.size();
    // A size that overflows the end position is as far outside the blob as one can be.
    if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - idx_)
        throw Error::outOfBounds(std::numeric_limits<int64_t>::max(), static_cast<int64_t>(length));
    const uint64_t end = idx_ + size;
    if (length < end)
        throw Error::outOfBounds(static_cast<int64_t>(end), static_cast<int64_t>(length));
    const auto bytes = stream_.subspan(idx_, size);
    idx_ = end;
    return bytes;
}

std::string TypedStreamDecoder::readExactAsString(uint64_t length)
{
    const auto bytes = readExactBytes(length);
    if (!isValidUtf8(bytes))
        throw Error::stringParseError();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

uint64_t TypedStreamDecoder::littleEndian(size_t width)
{
    const auto bytes = readExactBytes(width);
    uint64_t value = 0;
    // Goes from the last byte to the first, so that 34 12 gives 0x12 and then 0x1234.
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

uint64_t TypedStreamDecoder::readUnsignedInt()
{
    const uint8_t byte = current();
    ++idx_;
    if (byte == I_16)
        return littleEndian(2);
    if (byte == I_32)
        return littleEndian(4);
    // Any other byte is its own value, even from 0x83 up. readClass depends on this to tell a
    // reference from a name length.
    return byte;
}

int64_t TypedStreamDecoder::readSignedInt()
{
    // Bytes from 0x93 up that are not followed by END are reference-like prefixes that
    // Messages writes before some values; they are skipped one after another.
    for (;;) {
        const uint8_t byte = current();
        if (byte == I_32) {
            ++idx_;
            // The narrowing to the signed type of the same width extends the sign: for I_16, the
            // bytes FE FF become 0xFFFE and then -2.
            return static_cast<int32_t>(static_cast<uint32_t>(littleEndian(4)));
        }
        if (byte == I_16) {
            ++idx_;
            return static_cast<int16_t>(static_cast<uint16_t>(littleEndian(2)));
        }
        if (byte >= 0x93) {
            if (idx_ + 1 >= stream_.size())
                throw Error::outOfBounds(static_cast<int64_t>(idx_ + 1), static_cast<int64_t>(stream_.size()));
            // The byte after decides: FF followed by END is the value -1, while 95 05 skips the 95
            // and gives 5. The END is not consumed here.
            if (stream_[idx_ + 1] != END) {
                ++idx_;
                continue;
            }
        }
        ++idx_;
        return static_cast<int8_t>(byte);
    }
}

float TypedStreamDecoder::readFloat()
{
    const uint8_t byte = current();
    // An integer tag is left in place because readSignedInt has to see it to know the width.
    // DECIMAL is consumed, and the raw bytes after it are the number's bit pattern: 00 00 80 3F is
    // 1.0.
    if (byte == I_16 || byte == I_32)
        return static_cast<float>(readSignedInt());
    ++idx_;
    if (byte == DECIMAL)
        return std::bit_cast<float>(static_cast<uint32_t>(littleEndian(4)));
    return static_cast<float>(readSignedInt());
}

double TypedStreamDecoder::readDouble()
{
    const uint8_t byte = current();
    if (byte == I_16 || byte == I_32)
        return static_cast<double>(readSignedInt());
    ++idx_;
    if (byte == DECIMAL)
        return std::bit_cast<double>(littleEndian(8));
    return static_cast<double>(readSignedInt());
}

uint32_t TypedStreamDecoder::readPointer()
{
    const uint8_t byte = current();
    ++idx_;
    // These values overlap the tag bytes such as START and END, so they cannot be references. What
    // remains maps to 0 through 237.
    if (byte >= 0x80 && byte <= 0x91)
        throw Error::invalidPointer(byte);
    // The byte as a signed number plus 110, modulo 256: 0x92 is 0, 0xFF is 109, 0x00 is 110.
    return static_cast<uint8_t>(byte + 110);
}

// Reads a length-prefixed type string. Apart from the array form, each character becomes one
// entry, so a two-character string describes two values that follow each other in the stream.
std::vector<Type> TypedStreamDecoder::readType()
{
    const uint64_t length = readUnsignedInt();
    const auto bytes = readExactBytes(length);
    if (bytes.empty())
        return {};
    if (bytes[0] == '[') {
        auto array = Type::getArrayLength(bytes);
        if (!array)
            throw Error::invalidArray();
        return std::move(array->first);
    }
    std::vector<Type> types;
    types.reserve(bytes.size());
    for (const uint8_t character : bytes)
        types.push_back(Type::fromCharacter(character));
    return types;
}

const std::vector<Type>* TypedStreamDecoder::getType(bool embedded)
{
    const uint8_t byte = current();
    if (byte == START) {
        ++idx_;
        std::vector<Type> types = readType();
        if (embedded) {
            // The list is copied into the object table before it is moved into the types table.
            // The size taken on the next line is the index that the list is about to get.
            objectTable_.push_back(Archivable::type(types));
            markEmbedded(typesTable_.size());
        }
        typesTable_.push_back(std::move(types));
        return &typesTable_.back();
    }
    if (byte == END)
        return nullptr;
    // A run of equal bytes stands for its last byte.
    for (;;) {
        // A reference needs at least one byte after it to show where the run ends; one at the very
        // end of the blob throws. For 92 92 84 the cursor stops on the second 92, which is index
        // 0.
        if (idx_ + 1 >= stream_.size())
            throw Error::outOfBounds(static_cast<int64_t>(stream_.size()), static_cast<int64_t>(stream_.size()));
        if (stream_[idx_] != stream_[idx_ + 1])
            break;
        ++idx_;
    }
    const uint32_t reference = readPointer();
    if (reference >= typesTable_.size())
        return nullptr;
    const std::vector<Type>& types = typesTable_[reference];
    charge(types);
    // An embedded type takes an object-table slot only the first time it is used that way. Adding
    // it again would shift the index of each later object.
    if (embedded && !(reference < seenEmbeddedTypes_.size() && seenEmbeddedTypes_[reference])) {
        objectTable_.push_back(Archivable::type(types));
        markEmbedded(reference);
    }
    return &types;
}

// Reads the values for one type list and returns a finished object or a run of plain data, or
// nothing when the list only opened an object. foundTypes may refer into typesTable_, which grows
// during the nested calls; that works because a deque keeps its elements in place on push_back.
std::optional<Archivable> TypedStreamDecoder::readTypes(const std::vector<Type>& foundTypes, int depth)
{
    if (depth > maxNesting)
        throw Error::tooComplex();
    std::vector<Object> out;
    // A single type may give no value at all (an object that is returned as a whole).
    if (foundTypes.size() > 1)
        out.reserve(foundTypes.size());
    bool isObject = false;
    for (const Type& type : foundTypes) {
        switch (type.kind) {
        case Type::Kind::string:
            // Neither this case nor unknown consumes stream bytes; the value comes from the type
            // entry itself.
            out.push_back(Object{type.name});
            break;
        case Type::Kind::array: {
            // The length comes from the type string, not from the stream: "[16c]" takes the next
            // 16 bytes.
            const auto bytes = readExactBytes(static_cast<uint64_t>(type.count));
            out.push_back(Object{std::vector<uint8_t>(bytes.begin(), bytes.end())});
            break;
        }
        case Type::Kind::unknown:
            out.push_back(Object{TypeCode{type.code}});
            break;
        case Type::Kind::utf8String:
            out.push_back(Object{readExactAsString(readUnsignedInt())});
            break;
        case Type::Kind::embeddedData: {
            ++idx_;  // the byte before an embedded type is not looked at
            if (auto embedded = getType(true)) {
                // An embedded list that only opens an object gives no result, and the loop goes on
                // with the next type.
                if (auto result = readTypes(*embedded, depth + 1))
                    return result;
            }
            break;
        }
        case Type::Kind::object: {
            // The slot is taken before readObject runs, so a new object gets a lower index than
            // its classes: with the slot at 0, the most derived class lands at 1 and its
            // superclass at 2.
            placeholder_ = static_cast<int64_t>(objectTable_.size());
            objectTable_.push_back(Archivable::placeholder());
            // Only what is taken from the entry is copied; the entry may be the slot just
            // added, so the object's copy is made before the slot goes.
            if (const Archivable* result = readObject()) {
                switch (result->kind) {
                case Archivable::Kind::object:
                    if (!result->values.empty()) {
                        // A reference to a finished object stands for itself.
                        Archivable finished = *result;
                        placeholder_.reset();
                        // A reference creates no new object, and following one does not grow the
                        // table, so the slot is still the last entry. Left in, it would put later
                        // references off by one.
                        objectTable_.pop_back();
                        return finished;
                    }
                    break;
                case Archivable::Kind::data:
                    out.insert(out.end(), result->values.begin(), result->values.end());
                    break;
                case Archivable::Kind::class_:
                    // A known class means a new instance of it. The code after the loop turns the
                    // slot into an object with no values yet.
                    out.push_back(Object{result->cls});
                    break;
                case Archivable::Kind::type:
                case Archivable::Kind::placeholder:
                    break;
                }
            }
            isObject = true;
            break;
        }
        case Type::Kind::signedInt:
            out.push_back(Object{readSignedInt()});
            break;
        case Type::Kind::unsignedInt:
            out.push_back(Object{readUnsignedInt()});
            break;
        case Type::Kind::float_:
            out.push_back(Object{readFloat()});
            break;
        case Type::Kind::double_:
            out.push_back(Object{readDouble()});
            break;
        }
    }

    // placeholder_ may have been set by an earlier call: one list opens the object and a later one
    // brings its values. Without values there is nothing to store, and the slot stays open.
    if (placeholder_ && !out.empty() && *placeholder_ >= 0 &&
        static_cast<uint64_t>(*placeholder_) < objectTable_.size()) {
        const auto slot = static_cast<size_t>(*placeholder_);
        if (const Class* cls = out.back().asClass()) {
            // placeholder_ stays set here, since the instance still waits for its values.
            objectTable_[slot] = Archivable::object(*cls, {});
        } else if (slot + 1 < objectTable_.size() && objectTable_[slot + 1].kind == Archivable::Kind::class_) {
            // The class chain was read right behind the slot, so the next entry is the object's
            // most derived class. The finished object stays in the table for later references, and
            // the caller gets a copy.
            objectTable_[slot] = Archivable::object(objectTable_[slot + 1].cls, std::move(out));
            placeholder_.reset();
            return objectTable_[slot];
        } else if (objectTable_[slot].kind == Archivable::Kind::object) {
            // The slot became an object through a class reference, so it already has its class and
            // only the values are added.
            auto& fields = objectTable_[slot].values;
            fields.insert(fields.end(), std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
            placeholder_.reset();
            return objectTable_[slot];
        } else {
            objectTable_[slot] = Archivable::data(std::move(out));
            placeholder_.reset();
            return objectTable_[slot];
        }
    }
    if (out.empty() || isObject)
        return std::nullopt;
    return Archivable::data(std::move(out));
}

// Nothing is returned for EMPTY, for a newly read class chain and for an index outside the table.
// The entry is charged here because readTypes copies from it.
const Archivable* TypedStreamDecoder::readObject()
{
    const uint8_t byte = current();
    if (byte == EMPTY) {
        ++idx_;
        return nullptr;
    }
    int64_t reference;
    // START is not consumed here, as readClass tests for it again.
    if (byte == START) {
        const std::optional<int64_t> known = readClass();
        if (!known)
            return nullptr;
        reference = *known;
    } else {
        reference = readPointer();
    }
    if (reference < 0 || static_cast<uint64_t>(reference) >= objectTable_.size())
        return nullptr;
    const Archivable& entry = objectTable_[static_cast<size_t>(reference)];
    charge(entry);
    return &entry;
}

std::optional<int64_t> TypedStreamDecoder::readClass()
{
    const uint8_t first = current();
    if (first == EMPTY) {
        ++idx_;
        return std::nullopt;
    }
    if (first != START)
        return static_cast<int64_t>(readPointer());

    // A class chain, most derived first: each class is followed by its superclass, until
    // a reference to a known class or EMPTY ends the chain. The classes go into the object
    // table as they are read: a failure anywhere fails the whole decoding, so no half
    // chain is ever seen.
    bool chainEmpty = true;
    for (;;) {
        while (current() == START)
            ++idx_;
        const uint64_t length = readUnsignedInt();
        // A byte from 0x92 up is a reference and not a name length: 0x94 gives 0x94 - 0x92 = 2,
        // the same index that readPointer would return.
        if (length >= REFERENCE_TAG) {
            if (chainEmpty)
                return static_cast<int64_t>(length - REFERENCE_TAG);
            break;  // a superclass reference adds nothing
        }
        std::string name = readExactAsString(length);
        const uint64_t version = readUnsignedInt();
        // A class name takes an index in both tables, so type references that come later count it
        // too.
        typesTable_.push_back({Type::className(name)});
        objectTable_.push_back(Archivable::ofClass(Class{std::move(name), version}));
        chainEmpty = false;

        const uint8_t next = current();
        if (next == EMPTY) {
            ++idx_;
            break;
        }
        if (next != START) {
            // The superclass reference is consumed but its index is dropped. Left unread, the byte
            // would be taken for the next type.
            readPointer();
            break;
        }
    }
    return std::nullopt;
}

void TypedStreamDecoder::markEmbedded(size_t typeIndex)
{
    // Indices skipped by the resize start as false, that is, not yet embedded. getType treats an
    // index past the end the same way.
    if (typeIndex >= seenEmbeddedTypes_.size())
        seenEmbeddedTypes_.resize(typeIndex + 1);
    seenEmbeddedTypes_[typeIndex] = true;
}

}  // namespace ostrel::typedstream
