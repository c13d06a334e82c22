// The page built in parallel chunks equals the page of one plain walk over a generated
// conversation's whole transcript, on any number of threads.

#include "app/readingcore/ReadingDocument.h"
#include "app/readingcore/ReadingLayout.h"

#include "support/GeneratedConversations.h"

#include "ostrelkit/redaction/RedactionSet.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The settings fix the generated conversation. It needs many messages because the test asks for at
// least three chunks, and a chunk is cut only past a size threshold.
struct PageSample {
    static sample::GeneratorOptions options() { return {.seed = 19, .people = 4, .groups = 1, .messages = 12000}; }
    static constexpr bool eventsOfEveryConversation = true;
};

class ReadingPageSample : public test::SampleConversations<PageSample> {};

// The page as one walk lays it out: every run appended in order, each inline range set over
// the body it sits in, one segment per payload run.
struct WalkedPage {
    StyledText doc;
    SegmentMap map;

    // Can be called several times in page order: each call continues at the current end of doc,
    // and the map grows with it.
    void add(U16View payload, const std::vector<ReadingLayout::Run>& runs)
    {
        for (const ReadingLayout::Run& run : runs) {
            // Taken before the text grows, since the roles, the segment and the inline ranges of
            // this run all count from here.
            const int64_t at = doc.length();
            if (const auto* made = std::get_if<U16String>(&run.text)) {
                // Made-up text gets a role but no segment, so the map covers only what comes from
                // the payload.
                doc.roles.assign(at, static_cast<int64_t>(made->size()), run.role);
                doc.text += *made;
                continue;
            }
            const UnitRange range = std::get<UnitRange>(run.text);
            // The three lists are parallel: each payload run adds one entry to each, so an index
            // means the same segment in all of them.
            map.docStarts.push_back(at);
            map.outStarts.push_back(range.location);
            map.lengths.push_back(range.length);
            doc.roles.assign(at, range.length, run.role);
            doc.text += payload.substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
            for (const ReadingLayout::Inline& in : run.inlines) {
                const bool isMedia = in.role == ReadingLayout::InlineRole::media;
                // Inline ranges count from the start of the body, so its page offset is added.
                // This must follow the role of the whole run, which would otherwise overwrite it.
                doc.roles.assign(at + in.range.location, in.range.length, isMedia ? TextRole::media : TextRole::reaction);
                if (isMedia)
                    doc.chips.assign(at + in.range.location, in.range.length, ChipStyle::media);
            }
        }
    }
};

TEST_F(ReadingPageSample, ChunksLaidOutInParallelJoinIntoThePageOfOneWalk)
{
    ASSERT_FALSE(loaded_->empty());
    const test::LoadedConversation& l = loaded_->front();
    const RedactionSet none;
    const Export::Rendered rendered = Export::render(test::loadedRender(l, test::everyCheckScope(l), none, nullptr));
    ASSERT_TRUE(rendered.result.has_value());
    const U16String renderedText = rendered.result->text();
    // The two line feeds are the gap that prompt() skips after transcriptLength, so the prompt
    // begins at "Sum".
    const U16String payload = renderedText + u"\n\nSum it up [photo] in a line";
    const auto transcriptLength = static_cast<int64_t>(renderedText.size());
    // Several chunks, so that joining them is what is compared.
    ASSERT_GE(ReadingLayout::dayRanges(payload, transcriptLength).size(), 3U);

    const std::optional<U16String> them = u"Sam";
    WalkedPage walked;
    // Title and subtitle are not part of the payload, so their runs are written by hand. The
    // subtitle carries its own leading line feed, as on the built page.
    walked.add(payload, {{U16String(u"Title"), TextRole::title, {}}, {U16String(u"\nSubtitle"), TextRole::meta, {}}});
    walked.add(payload, ReadingLayout::lines(payload, {0, transcriptLength}, them, {}));
    walked.add(payload, ReadingLayout::prompt(payload, transcriptLength));
    // Without a media tag both chip lists would be empty, and comparing them below would prove
    // nothing.
    ASSERT_FALSE(walked.doc.chips.empty()) << "the sample has no media tag";

    // Coloured without redacted or flagged marks, because the plain walk adds chips for media tags
    // only.
    const auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(payload, {}, {}),
                                                                   nullptr, std::nullopt);
    for (const unsigned threads : {1U, 3U, 0U}) {
        SCOPED_TRACE(threads);
        const auto doc = ReadingBuilder::build(colored, transcriptLength, u"Title", u"Subtitle", them, {}, threads);
        const StyledText& built = doc->attributed();
        // The text is checked first and ends the test on a difference, since roles, chips and
        // segments are offsets into it and would differ only as a result.
        ASSERT_EQ(toUtf8(built.text), toUtf8(walked.doc.text));
        EXPECT_EQ(built.roles, walked.doc.roles);
        EXPECT_EQ(built.chips, walked.doc.chips);
        EXPECT_EQ(doc->segments(), walked.map);
    }
}

}  // namespace
}  // namespace ostrel
