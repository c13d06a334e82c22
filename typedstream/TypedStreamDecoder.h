#pragma once

// The decoder of typedstream archives, as attributed message bodies use.

#include "typedstream/Archivable.h"
#include "typedstream/TypedStreamDecoderError.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel::typedstream {

// Decodes the archives that NSArchiver writes ("typedstream"): the attributedBody blobs
// of message rows. The result is the flat list, in stream order, of every object whose
// fields the stream completes and every run of plain values that belongs to no object.
// One decoder instance serves one blob; nothing is shared between calls.
class TypedStreamDecoder {
public:
    // Throws TypedStreamDecoderError; on failure no partial list is returned.
    static std::vector<Archivable> decode(std::span<const uint8_t> blob);

    static constexpr uint8_t I_16 = 0x81;
    static constexpr uint8_t I_32 = 0x82;
    static constexpr uint8_t DECIMAL = 0x83;
    static constexpr uint8_t START = 0x84;
    static constexpr uint8_t EMPTY = 0x85;
    static constexpr uint8_t END = 0x86;
    static constexpr uint64_t REFERENCE_TAG = 0x92;

    // Embedded values may nest, each level costing the blob only a byte or two; deeper
    // than this is not an archive Messages writes.
    static constexpr int maxNesting = 256;

private:
    explicit TypedStreamDecoder(std::span<const uint8_t> blob);

    std::vector<Archivable> run();
    void validateHeader();
    // The type list of the next value, as entered in the types table (which never moves
    // an entry); nothing at END or for an unknown reference.
    const std::vector<Type>* getType(bool embedded);
    std::optional<Archivable> readTypes(const std::vector<Type>& foundTypes, int depth);
    std::vector<Type> readType();
    // The table entry the next object position refers to, or nothing. The pointer is good
    // until the object table next grows.
    const Archivable* readObject();
    // A class chain is entered into the object table as it is read; a reference to a
    // known class is returned instead.
    std::optional<int64_t> readClass();
    uint32_t readPointer();
    uint64_t readUnsignedInt();
    int64_t readSignedInt();
    float readFloat();
    double readDouble();
    std::span<const uint8_t> readExactBytes(uint64_t size);
    std::string readExactAsString(uint64_t length);

    uint8_t current() const;
    uint64_t littleEndian(size_t width);
    // Counts what copying table entries costs, so references cannot multiply a small
    // blob into an unbounded result.
    void charge(const Archivable& entry);
    void charge(const std::vector<Type>& types);
    void markEmbedded(size_t typeIndex);

    std::span<const uint8_t> stream_;
    uint64_t idx_ = 0;
    std::deque<std::vector<Type>> typesTable_;
    std::vector<Archivable> objectTable_;
    std::vector<bool> seenEmbeddedTypes_;  // by types-table index
    std::optional<int64_t> placeholder_;
    uint64_t copied_ = 0;
    uint64_t copyLimit_ = 0;
};

}  // namespace ostrel::typedstream
