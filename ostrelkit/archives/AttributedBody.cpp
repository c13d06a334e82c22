/*
 * Reads a typedstream blob into its text and the attribute runs that cover it. parseUtf8() does
 * the work: it decodes the blob to a flat list of values, takes the first string object as the
 * text and hands everything after it to attributeRuns(). parse() converts that text to UTF-16, and
 * decode() keeps only the text.
 */
#include "ostrelkit/archives/AttributedBody.h"

#include "typedstream/TypedStreamDecoder.h"

#include <algorithm>
#include <limits>

namespace ostrel {

using typedstream::Archivable;

const std::set<std::string, std::less<>>& AttributedBody::readKeys()
{
    static const std::set<std::string, std::less<>> keys{fileTransferGuidKey, audioTranscriptionKey, messagePartKey};
    return keys;
}

// Gives null for other classes, for an object without values and for one whose first value is not
// a string, so the caller's search moves on to the next value.
const std::string* AttributedBody::bodyString(const Archivable& value)
{
    if (value.kind != Archivable::Kind::object ||
        (value.cls.name != "NSString" && value.cls.name != "NSMutableString") || value.values.empty())
        return nullptr;
    return value.values.front().asString();
}

std::optional<AttributedBody::Utf8Body> AttributedBody::parseUtf8(std::span<const uint8_t> blob)
{
    std::vector<Archivable> values;
    try {
        values = typedstream::TypedStreamDecoder::decode(blob);
    } catch (const typedstream::TypedStreamDecoderError&) {
        return std::nullopt;  // the callers fall back to other readings
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (bodyString(values[i])) {
            // The runs are read from the values after the text, so the text can be taken.
            auto& text = std::get<std::string>(values[i].values.front().value);
            // This span only views the decoded values; attributeRuns() copies what it keeps, so
            // the runs outlive them.
            const auto rest = std::span<const Archivable>(values).subspan(i + 1);
            return Utf8Body{std::move(text), attributeRuns(rest)};
        }
    }
    return std::nullopt;
}

std::optional<AttributedBody::Body> AttributedBody::parse(std::span<const uint8_t> blob)
{
    if (auto body = parseUtf8(blob))
        return Body{toUtf16(body->text), std::move(body->runs)};
    return std::nullopt;
}

std::optional<U16String> AttributedBody::decode(std::span<const uint8_t> blob)
{
    if (auto body = parse(blob))
        return std::move(body->text);
    return std::nullopt;
}

// Walks the flat list as a small state machine. A header opens a run; after it, an object holding
// a listed key is remembered, and the next object supplies its value. For example, header (1, 5),
// a part key and the number 0 give one run of length 5 whose part attribute is "0".
std::vector<AttributedBody::Run> AttributedBody::attributeRuns(std::span<const Archivable> values)
{
    // A run header: the attribute index and the run's length.
    const auto header = [](const Archivable& value) -> std::optional<std::pair<int64_t, uint64_t>> {
        if (value.kind != Archivable::Kind::data || value.values.size() != 2)
            return std::nullopt;
        const auto* index = value.values[0].asSignedInteger();
        const auto* length = value.values[1].asUnsignedInteger();
        if (!index || !length)
            return std::nullopt;
        return std::pair{*index, *length};
    };

    std::vector<Run> runs;
    // Each header yields exactly one run, so this count is the final size.
    runs.reserve(static_cast<size_t>(std::count_if(values.begin(), values.end(),
                                                   [&](const Archivable& value) { return header(value).has_value(); })));
    // An attribute index stands for the attributes of the last run that had one set under
    // it, as they are now: only the newest run ever gets attributes.
    std::map<int64_t, size_t> lastRunByIndex;
    int64_t currentIndex = 0;
    // Points into the values being walked, which the loop only reads, so it stays valid until the
    // next object.
    const std::string* pendingKey = nullptr;
    bool beforeFirstRun = true;

    for (const Archivable& value : values) {
        if (const auto run = header(value)) {
            currentIndex = run->first;
            // Lengths are stored signed, and a larger unsigned one would turn negative in the
            // cast, so it is capped.
            const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
            const auto known = lastRunByIndex.find(currentIndex);
            // A repeated index starts with a copy of the earlier attributes. With headers (1, 5),
            // (2, 1) and (1, 3), the third run takes those set under index 1 by the first.
            runs.push_back(Run{static_cast<int64_t>(std::min(run->second, largest)),
                               known == lastRunByIndex.end() ? Attributes{} : runs[known->second].attributes});
            pendingKey = nullptr;
            beforeFirstRun = false;
            continue;
        }
        // Values before the first header have no run to belong to, and runs.back() below needs
        // one. A non-object also breaks up a key and its value.
        if (beforeFirstRun || value.kind != Archivable::Kind::object) {
            pendingKey = nullptr;
            continue;
        }
        const typedstream::Object* first = value.values.empty() ? nullptr : &value.values.front();
        if (!pendingKey) {
            if (first && first->asString() && readKeys().contains(*first->asString()))
                pendingKey = first->asString();
            continue;
        }
        std::optional<std::string> text;
        if (first) {
            // Numbers are kept as decimal text, the form in which removingParts() reads part
            // numbers back.
            if (const auto* string = first->asString())
                text = *string;
            else if (const auto* signedNumber = first->asSignedInteger())
                text = std::to_string(*signedNumber);
            else if (const auto* unsignedNumber = first->asUnsignedInteger())
                text = std::to_string(*unsignedNumber);
        }
        if (text) {
            runs.back().attributes.insert_or_assign(*pendingKey, std::move(*text));
            // Recorded only when an attribute was set, so an index without any stays unknown and
            // its later runs start empty.
            lastRunByIndex.insert_or_assign(currentIndex, runs.size() - 1);
        }
        // The key is used up even when its object held no readable value, so it cannot pair with a
        // later one.
        pendingKey = nullptr;
    }
    return runs;
}

}  // namespace ostrel
