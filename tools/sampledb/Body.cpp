#include "tools/sampledb/Body.h"

#include "tools/sampledb/SampleText.h"
#include "tools/sampledb/TypedStreamWriter.h"

namespace ostrel::sample {
namespace {

// Shares of newer rows, in per cent: the rest keep their text column beside the archive.
constexpr uint64_t archiveOnlyPercent = 75;
// Of every archive, the share written as the mutable string class, per million.
constexpr uint32_t mutablePerMillion = 850'000;
// Of voice message marks, the share that carry a transcription, per million.
constexpr uint32_t transcribedPerMillion = 400'000;

Blob archive(const std::vector<BodyPart>& parts, Rng& choices)
{
    const bool mutableString = choices.chance(mutablePerMillion);
    if (parts.size() == 1 && parts.front().transferGuid.empty())
        return TypedStreamWriter::plainBody(parts.front().text, mutableString);
    std::vector<TypedStreamWriter::Piece> pieces;
    pieces.reserve(parts.size());
    for (const BodyPart& part : parts) {
        TypedStreamWriter::Piece piece{part.text, part.transferGuid, {}};
        if (part.voice && choices.chance(transcribedPerMillion))
            piece.transcription = transcription(choices);
        pieces.push_back(std::move(piece));
    }
    return TypedStreamWriter::partsBody(pieces);
}

}  // namespace

std::string bodyText(const std::vector<BodyPart>& parts)
{
    std::string text;
    for (const BodyPart& part : parts)
        text += part.transferGuid.empty() ? part.text : objectMark;
    return text;
}

BodyColumns encodeBody(const std::vector<BodyPart>& parts, BodyEra era, Rng& rng)
{
    Rng choices(rng.next());
    std::string text = bodyText(parts);
    if (era == BodyEra::textOnly || text.empty())
        return BodyColumns{std::move(text), std::nullopt};
    const bool archiveOnly = choices.below(100) < archiveOnlyPercent;
    Blob body = archive(parts, choices);
    if (archiveOnly)
        return BodyColumns{std::nullopt, std::move(body)};
    return BodyColumns{std::move(text), std::move(body)};
}

void setBody(Message& message, const std::vector<BodyPart>& parts, BodyEra era, Rng& rng)
{
    BodyColumns columns = encodeBody(parts, era, rng);
    message.text = std::move(columns.text);
    message.attributedBody = std::move(columns.attributedBody);
}

void setBody(Message& message, const std::string& text, BodyEra era, Rng& rng)
{
    setBody(message, {BodyPart{text, {}, false}}, era, rng);
}

}  // namespace ostrel::sample
