// A payload coloured in pieces and joined is the payload coloured in one pass: the same
// text, line roles, flagged spans, struck marks and links.

#include "app/model/PayloadColoring.h"
#include "app/readingcore/ColoredTranscript.h"

#include "support/GeneratedConversations.h"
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

// The seed is fixed, so each run colours the same generated conversations.
struct ColoringSample {
    static sample::GeneratorOptions options() { return {.seed = 12, .people = 5, .groups = 2, .messages = 3000}; }
    static constexpr bool eventsOfEveryConversation = false;
};

class PayloadColoringSample : public test::SampleConversations<ColoringSample> {};

// Whole messages and pieces of bodies redacted, some of them over flagged items.
RedactionSet redactionsOf(const std::vector<MessageRecord>& records, const std::vector<DetectedSecret>& detected)
{
    RedactionSet set;
    // Takes records 0, 53, 106 and so on; a missing range redacts the whole message, and a record
    // without a guid cannot be addressed, so it is passed over.
    for (size_t i = 0; i < records.size(); i += 53)
        if (records[i].guid)
            set.add({*records[i].guid, std::nullopt});
    for (size_t i = 5; i < records.size(); i += 41)
        if (records[i].guid && toUtf16(records[i].text).size() > 6)
            set.add({*records[i].guid, IntRange{2, 5}});
    // Every second detected item is redacted, so the rest stay as flagged items that can still be
    // highlighted.
    for (size_t i = 0; i < detected.size(); i += 2)
        set.add({detected[i].guid, detected[i].range});
    return set;
}

TEST_F(PayloadColoringSample, EveryNumberOfPiecesColoursAsOnePass)
{
    // With nothing loaded the loop below would compare nothing.
    ASSERT_FALSE(loaded_->empty());
    bool highlighted = false;
    bool spanning = false;
    for (const Loaded& l : *loaded_) {
        SCOPED_TRACE(l.conversation.displayName);
        const std::vector<MessageRecord>& records = l.read.records;
        std::vector<DetectedSecret> detected = SecretDetector::detect(records, SecretCategorySet::all());
        // Built before the loop below adds its own items to detected; otherwise every second one
        // of those would be redacted as well.
        const RedactionSet redactions = redactionsOf(records, detected);
        // Items over the line breaks of bodies: their marks span lines, which no piece splits.
        for (const MessageRecord& record : records) {
            const U16String text = toUtf16(record.text);
            const size_t feed = text.find(u'\n');
            // The item reaches from two units before the line break to two after it: a break at 10
            // gives the bounds 8 and 13, so the text needs at least 13 units. Messages that
            // already have a redaction are left out, so that none covers the added item.
            if (record.guid && feed != U16String::npos && feed >= 2 && feed + 3 <= text.size() &&
                !redactions.byGuid().contains(*record.guid))
                detected.push_back({*record.guid,
                                    IntRange{static_cast<int64_t>(feed) - 2, static_cast<int64_t>(feed) + 3},
                                    SecretCategory::password});
        }
        const Transcript::KnownNames known = Export::knownNames(l.conversation, l.labels, {});
        // The redactions and known names are passed by address, so both must stay alive through
        // this call. The result is shared because each coloured payload below is given the same
        // render.
        const auto render = std::make_shared<const Transcript::RenderResult>(Transcript::compactText({
            .records = records,
            .number = l.conversation.primaryIdentifier,
            .redactions = &redactions,
            .detected = detected,
            .group = Export::groupRenderInfo(l.conversation),
            .systemEvents = l.read.events,
            .knownNames = &known,
            .noteToSelf = l.conversation.isNoteToSelf,
        }));
        // Each conversation must yield a redacted mark, or its comparison could pass without any
        // redaction in it.
        ASSERT_FALSE(render->redactedMarks().empty());
        // Gathered over all conversations and checked after the loop, since a single conversation
        // need not hold a flagged item.
        highlighted = highlighted || !render->highlightMarks().empty();
        spanning = spanning || std::any_of(render->highlightMarks().begin(), render->highlightMarks().end(),
                                           [&](const Transcript::HighlightMark& mark) {
                                               // Looks at the rendered text, not the message body:
                                               // the mark counts only if the line break is still
                                               // inside it in the output.
                                               return render->text()
                                                          .substr(static_cast<size_t>(mark.outputRange.location),
                                                                  static_cast<size_t>(mark.outputRange.length))
                                                          .find(u'\n') != U16String::npos;
                                           });

        // A prompt whose lines look like the transcript's own: coloured as they read.
        const U16String prompt = u"\n\n# Summarize this.\n## Not a day\n09:15 Me: a line like a message\nplain";
        // The second payload is longer than the render's own text, so its tail has no counterpart
        // in the render's marks.
        for (const U16String& payload : {render->text(), render->text() + prompt}) {
            const auto onePass = colorPayload(payload, render, "chat-1");
            ASSERT_FALSE(onePass->attributed().roles.empty());
            // Runs from a single split up to as many pieces as the payload has UTF-16 units, far
            // more than it has lines to split at.
            for (const size_t pieces : {size_t{2}, size_t{9}, payload.size()}) {
                SCOPED_TRACE(pieces);
                const auto joined = colorPayload(payload, render, "chat-1", pieces, 3);
                // The parts are compared one by one first, so that a failure names the part that
                // differs; the whole comparison after them covers the rest of the value.
                EXPECT_EQ(joined->attributed().text, onePass->attributed().text);
                EXPECT_EQ(joined->attributed().roles, onePass->attributed().roles);
                EXPECT_EQ(joined->attributed().highlights, onePass->attributed().highlights);
                EXPECT_EQ(joined->attributed().struck, onePass->attributed().struck);
                EXPECT_EQ(joined->attributed().links, onePass->attributed().links);
                EXPECT_TRUE(joined->attributed() == onePass->attributed());
                // Compares shared pointers: the joined result must hold this very render, not an
                // equal copy.
                EXPECT_EQ(joined->render(), render);
                EXPECT_EQ(joined->conversationID(), std::optional<std::string>("chat-1"));
            }
        }
    }
    // Guards the comparisons above: were no item flagged in the sample, the highlights would be
    // equal only because they are empty.
    EXPECT_TRUE(highlighted) << "the sample holds flagged items";
    EXPECT_TRUE(spanning) << "a flagged item spans a line break";
}

}  // namespace
}  // namespace ostrel
