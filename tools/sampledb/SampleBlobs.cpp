/*
 * Builds named blobs by passing short texts to TypedStreamWriter and fixed app, poll and link
 * values to KeyedArchiveWriter. typicalBodies runs on one std::mt19937, which guid advances by
 * reference, so every draw shifts those after it and the order of the draws is part of the result.
 * typicalPayloads draws nothing and builds its list from the same arguments on every call.
 */
#include "tools/sampledb/SampleBlobs.h"

#include "tools/sampledb/KeyedArchiveWriter.h"
#include "tools/sampledb/TypedStreamWriter.h"

#include <random>

namespace ostrel::sample {
namespace {

const char* const phrases[] = {
    "ok",
    "On my way!",
    "Did you see the game last night? That ending was unreal",
    "Can you pick up milk and eggs on the way home? Thanks \u2764\ufe0f",
    "Happy birthday!! \U0001F389\U0001F382\U0001F973",
    "I\u2019ll call you after the meeting, probably around 3",
    "lol \U0001F602\U0001F602",
    "Here\u2019s the address: 42 Harbour Street, flat 3",
    "Caf\u00e9 at 10? Je t\u2019attends l\u00e0-bas",
    "\U0001D58D\U0001D58A\U0001D591\U0001D591\U0001D594",
    "Meeting moved to Thursday.\nAgenda attached.\nBring the slides",
};

// Gives 32 random hex digits grouped 8-4-4-4-12, which makes 36 characters with the hyphens. Since
// 16 divides the engine's range of 2^32 values, the remainder favours no digit.
std::string guid(std::mt19937& random)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (const int group : {8, 4, 4, 4, 12}) {
        if (!text.empty())
            text += '-';
        for (int i = 0; i < group; ++i)
            text += hex[random() % 16];
    }
    return text;
}

}  // namespace

std::vector<SampleBlob> typicalBodies(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    const size_t phraseCount = std::size(phrases);
    std::vector<SampleBlob> bodies;
    bodies.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Kinds 0 to 5 become "text", 6 "long", 7 and 8 "attachment" and 9 "voice", so about 60,
        // 10, 20 and 10 percent of the blobs.
        const uint32_t kind = random() % 10;
        const std::string phrase = phrases[random() % phraseCount];
        Blob bytes;
        std::string name;
        if (kind < 6) {
            name = "text";
            bytes = TypedStreamWriter::plainBody(phrase, random() % 2 == 0);
        } else if (kind < 7) {
            name = "long";
            std::string text;
            // size() counts bytes, not characters. Phrases are added whole, so the text may run
            // past 400 but no multi-byte character is cut.
            while (text.size() < 400)
                text += phrases[random() % phraseCount] + std::string(" ");
            bytes = TypedStreamWriter::plainBody(text);
        } else if (kind < 9) {
            name = "attachment";
            bytes = TypedStreamWriter::partsBody({{phrase, "", ""}, {"", guid(random), ""}});
        } else {
            name = "voice";
            bytes = TypedStreamWriter::partsBody({{"", guid(random), phrase}});
        }
        // The loop index keeps names unique within one call, as in "text-0" and "voice-1".
        bodies.push_back(SampleBlob{name + "-" + std::to_string(i), std::move(bytes)});
    }
    return bodies;
}

std::vector<SampleBlob> typicalPayloads()
{
    return {
        {"app", KeyedArchiveWriter::appPayload("GamePigeon", "Dots & Boxes", "Your move.")},
        {"app-caption", KeyedArchiveWriter::appPayload("Photos", std::nullopt, "Home\n37 Photos")},
        {"payment", KeyedArchiveWriter::appPayload("Apple\u00a0Pay", "Sent $20 with Apple\u00a0Pay.", std::nullopt)},
        {"check-in", KeyedArchiveWriter::appPayload("Check\u00a0In", "Check\u00a0In: Ended", std::nullopt)},
        {"poll", KeyedArchiveWriter::pollPayload("Dinner?", {{"a", "Pizza"}, {"b", "Tacos"}})},
        {"vote", KeyedArchiveWriter::pollPayload("Dinner?", {{"a", "Pizza"}, {"b", "Tacos"}}, {"b"})},
        {"link", KeyedArchiveWriter::linkPreview("https://example.org/article", "An article")},
    };
}

}  // namespace ostrel::sample
