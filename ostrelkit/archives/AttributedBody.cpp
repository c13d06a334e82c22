#include "ostrelkit/archives/AttributedBody.h"

#include "typedstream/TypedStreamDecoder.h"

#include <limits>

namespace ostrel {

using typedstream::Archivable;

const std::set<std::string, std::less<>>& AttributedBody::readKeys()
{
    static const std::set<std::string, std::less<>> keys{fileTransferGuidKey, audioTranscriptionKey, messagePartKey};
    return keys;
}

std::optional<std::string> AttributedBody::bodyString(const Archivable& value)
{
    if (value.kind != Archivable::Kind::object ||
        (value.cls.name != "NSString" && value.cls.name != "NSMutableString") || value.values.empty())
        return std::nullopt;
    if (const auto* text = value.values.front().asString())
        return *text;
    return std::nullopt;
}

std::optional<AttributedBody::Body> AttributedBody::parse(std::span<const uint8_t> blob)
{
    std::vector<Archivable> values;
    try {
        values = typedstream::TypedStreamDecoder::decode(blob);
    } catch (const typedstream::TypedStreamDecoderError&) {
        return std::nullopt;  // the callers fall back to other readings
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (auto text = bodyString(values[i])) {
            const auto rest = std::span<const Archivable>(values).subspan(i + 1);
            return Body{toUtf16(*text), attributeRuns(rest)};
        }
    }
    return std::nullopt;
}

std::optional<U16String> AttributedBody::decode(std::span<const uint8_t> blob)
{
    if (auto body = parse(blob))
        return std::move(body->text);
    return std::nullopt;
}

std::vector<AttributedBody::Run> AttributedBody::attributeRuns(std::span<const Archivable> values)
{
    std::vector<Run> runs;
    std::map<int64_t, Attributes> attributesByIndex;
    int64_t currentIndex = 0;
    std::optional<std::string> pendingKey;
    bool beforeFirstRun = true;

    for (const Archivable& value : values) {
        // A run header: the attribute index and the run's length.
        if (value.kind == Archivable::Kind::data && value.values.size() == 2) {
            const auto* index = value.values[0].asSignedInteger();
            const auto* length = value.values[1].asUnsignedInteger();
            if (index && length) {
                currentIndex = *index;
                const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
                const auto known = attributesByIndex.find(currentIndex);
                runs.push_back(Run{static_cast<int64_t>(std::min(*length, largest)),
                                   known == attributesByIndex.end() ? Attributes{} : known->second});
                pendingKey.reset();
                beforeFirstRun = false;
                continue;
            }
        }
        if (beforeFirstRun || value.kind != Archivable::Kind::object) {
            pendingKey.reset();
            continue;
        }
        const typedstream::Object* first = value.values.empty() ? nullptr : &value.values.front();
        if (!pendingKey) {
            if (first && first->asString() && readKeys().contains(*first->asString()))
                pendingKey = *first->asString();
            continue;
        }
        std::optional<std::string> text;
        if (first) {
            if (const auto* string = first->asString())
                text = *string;
            else if (const auto* signedNumber = first->asSignedInteger())
                text = std::to_string(*signedNumber);
            else if (const auto* unsignedNumber = first->asUnsignedInteger())
                text = std::to_string(*unsignedNumber);
        }
        if (text) {
            Run& last = runs.back();
            last.attributes[*pendingKey] = std::move(*text);
            attributesByIndex[currentIndex] = last.attributes;
        }
        pendingKey.reset();
    }
    return runs;
}

}  // namespace ostrel
