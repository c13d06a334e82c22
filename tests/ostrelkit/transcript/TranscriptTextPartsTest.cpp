// A transcript written in parts, each starting a day and all joined in order, is the
// transcript written in one pass: the same text, positions, marks and body maps.

#include "support/GeneratedConversations.h"
#include "support/TranscriptTestSupport.h"
#include "support/TestSupport.h"

#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/Transcript.h"
#include "tools/sampledb/Generator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using Loaded = test::LoadedConversation;

struct PartsSample {
    static sample::GeneratorOptions options() { return {.seed = 11, .people = 5, .groups = 2, .messages = 3000}; }
    static constexpr bool eventsOfEveryConversation = false;
};

class TranscriptTextParts : public test::SampleConversations<PartsSample> {};

// Whole messages removed over a stretch of several days in the middle (runs of removed
// messages meet day starts, and so part starts), and a piece cut out of every 37th body.
RedactionSet redactionsOf(const std::vector<MessageRecord>& records)
{
    RedactionSet set;
    const size_t n = records.size();
    for (size_t i = n / 2 - std::min<size_t>(n / 8, 200); i < n / 2 + std::min<size_t>(n / 8, 200); ++i)
        if (records[i].guid)
            set.add({*records[i].guid, std::nullopt});
    for (size_t i = 0; i < n; i += 37)
        if (records[i].guid && toUtf16(records[i].text).size() > 4)
            set.add({*records[i].guid, IntRange{1, 3}});
    return set;
}

TEST_F(TranscriptTextParts, EveryNumberOfPartsWritesTheOnePassTranscript)
{
    ASSERT_EQ(loaded_->size(), 2u) << "a one-to-one conversation and a group";
    bool highlighted = false;
    for (const Loaded& l : *loaded_) {
        SCOPED_TRACE(l.conversation.displayName);
        const std::vector<MessageRecord>& records = l.read.records;
        ASSERT_GT(records.size(), 200u);
        std::vector<MessageRecord> swapped = records;
        std::swap(swapped[10], swapped[swapped.size() - 10]);

        const std::vector<DetectedSecret> detected = SecretDetector::detect(records, SecretCategorySet::all());
        const RedactionSet none;
        const RedactionSet redactions = redactionsOf(records);
        const Transcript::KnownNames known = Export::knownNames(l.conversation, l.labels, {});

        struct Case {
            const char* name;
            const std::vector<MessageRecord>* records;
            const RedactionSet* redactions;
            bool anonymize;
            Transcript::TrimOptions trim;
        };
        const Case cases[] = {
            {"as read, flagged", &records, &none, false, Transcript::TrimOptions::none},
            {"redacted, whole runs across days", &records, &redactions, false, Transcript::TrimOptions::none},
            {"anonymized with known names", &records, &redactions, true, Transcript::TrimOptions::none},
            {"reactions and placeholders dropped", &records, &redactions, false,
             Transcript::TrimOptions{.dropAttachmentPlaceholders = true, .dropReactions = true}},
            {"two messages out of date order", &swapped, &redactions, false, Transcript::TrimOptions::none},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Transcript::TextArguments arguments{
                .records = *c.records,
                .number = l.conversation.primaryIdentifier,
                .trim = c.trim,
                .redactions = c.redactions,
                .detected = detected,
                .anonymize = c.anonymize,
                .group = Export::groupRenderInfo(l.conversation),
                .systemEvents = l.read.events,
                .knownNames = &known,
                .noteToSelf = l.conversation.isNoteToSelf,
            };
            const Transcript::RenderResult onePass = Transcript::compactText(arguments);
            highlighted = highlighted || !onePass.highlightMarks().empty();
            if (c.redactions != &none) {
                ASSERT_FALSE(onePass.redactedMarks().empty());
            }
            // Two parts, a few, and one for every message: every day starts a part.
            for (const size_t pieces : {size_t{2}, size_t{7}, c.records->size()}) {
                SCOPED_TRACE(pieces);
                arguments.pieces = pieces;
                arguments.threads = 3;
                const Transcript::RenderResult parts = Transcript::compactText(arguments);
                EXPECT_EQ(test::utf8(parts.text()), test::utf8(onePass.text()));
                EXPECT_EQ(parts.spans(), onePass.spans());
                EXPECT_EQ(parts.redactedMarks(), onePass.redactedMarks());
                EXPECT_EQ(parts.highlightMarks(), onePass.highlightMarks());
                EXPECT_TRUE(parts == onePass) << "the body maps";
            }
        }
    }
    EXPECT_TRUE(highlighted) << "the sample holds flagged items";
}

// The UTF-8 of a text converted in pieces is its UTF-8 converted whole, wherever the
// pieces end: between the halves of a pair, beside a lone half, after one unit.
TEST(TranscriptUtf8Text, PiecesConvertAsTheWholeText)
{
    const U16String pairs = toUtf16("\xF0\x9F\x98\x80\xF0\x9F\x91\x8D a\xF0\x9F\x8E\x89\xC3\xA9\xE2\x86\x92\xF0\x9F\x98\x80");
    U16String lone = u"ab";
    lone += char16_t{0xD83D};  // a lead without its trail
    lone += u"c";
    lone += char16_t{0xDE00};  // a trail without its lead
    lone += char16_t{0xD83D};  // a lead at the very end
    const U16String texts[] = {u"", u"plain ASCII text\nover two lines", pairs, lone, pairs + lone + pairs};
    for (const U16String& text : texts) {
        SCOPED_TRACE(toUtf8(text));
        for (const size_t pieceUnits : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{64}}) {
            SCOPED_TRACE(pieceUnits);
            EXPECT_EQ(Transcript::utf8Text(text, pieceUnits, 3), toUtf8(text));
        }
    }
}

}  // namespace
}  // namespace ostrel
