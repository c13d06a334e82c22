/*
 * Builds whole pages from short transcripts and checks their text, their styling and the mapping
 * between page offsets and transcript offsets. The page holds made-up text (title, day headings,
 * names, times) between stretches taken from the transcript, so each test finds its offsets by
 * searching the page text and the transcript separately. The last test builds one long page on one
 * thread and on four and expects equal results.
 */
#include "app/readingcore/ReadingDocument.h"
#include "app/readingcore/TranscriptLinks.h"

#include "app/readingcore/ReadingCoreTestSupport.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using test::offsetOf;
using test::unitsOf;

// Fixes the title, the subtitle, no name for the other side and no stop function, so that a test
// varies only the transcript, its length and the thread count.
std::shared_ptr<const ReadingDocument> page(const std::shared_ptr<const ColoredTranscript>& colored,
                                            int64_t transcriptLength, unsigned threads = 1)
{
    return ReadingBuilder::build(colored, transcriptLength, u"Ann Lee", u"June 1 to June 2", std::nullopt, {}, threads);
}

std::string shown(const ReadingDocument& doc)
{
    return toUtf8(doc.attributed().text);
}

// Ends in a line feed on purpose. Tests that append a prompt pass a length one unit shorter, so
// this line feed and the one before "Be brief" form the two-unit gap between transcript and
// prompt.
const std::string transcript = "# Ann Lee\n## 2024-06-01\n9:41 Ann: hello there\n9:42 Me: fine [photo]\n"
                               "9:43 \u2014 Ann left\n";

TEST(ReadingDocument, LaysOutHeaderDaysSpeakersAndPrompt)
{
    const std::string payload = transcript + "\nBe brief";
    const auto doc = page(test::colored(payload), unitsOf(transcript) - 1);
    // The meta line's dates are kept whole (no-break spaces); it breaks at " to ".
    EXPECT_EQ(shown(*doc), "Ann Lee\nJune\u00A01 to June\u00A02\nSATURDAY, JUNE 1, 2024\nAnn\n9:41\thello there\nMe\n9:42\t"
                           "fine [photo]\n9:43\tAnn left\nPROMPT\nBe brief");
    const StyledText& styled = doc->attributed();
    // The tag must carry both a media chip and a media role, although it sits inside an ordinary
    // message body.
    const int64_t photo = offsetOf(shown(*doc), "[photo]");
    EXPECT_EQ(styled.chips.at(photo)->value, ChipStyle::media);
    EXPECT_EQ(styled.roles.at(photo)->value, TextRole::media);
    EXPECT_EQ(styled.roles.at(offsetOf(shown(*doc), "Be brief"))->value, TextRole::prompt);
    EXPECT_EQ(styled.roles.at(offsetOf(shown(*doc), "Ann left"))->value, TextRole::event);
}

TEST(ReadingDocument, EmptyTitleLeavesNothingAndEmptySubtitleItsLineFeed)
{
    const auto doc = ReadingBuilder::build(test::colored(transcript), unitsOf(transcript), u"", u"", std::nullopt, {}, 1);
    // The first line feed belongs to the subtitle run, which keeps it even with no text, and the
    // second opens the day heading. An empty title adds no unit before them.
    EXPECT_EQ(shown(*doc).substr(0, 2), "\n\n");
}

TEST(ReadingDocument, MapsBetweenPageAndTranscript)
{
    const auto doc = page(test::colored(transcript), unitsOf(transcript));
    const std::string text = shown(*doc);
    const int64_t hello = offsetOf(transcript, "hello");
    // A range of length 0 is a caret, and in a body it maps unit for unit.
    EXPECT_EQ(doc->outputRange({offsetOf(text, "hello"), 0}), (UnitRange{hello, 0}));
    // Inside a speaker name or a time: forward to the next body.
    EXPECT_EQ(doc->outputRange({offsetOf(text, "Ann\n9:41") + 1, 0}), (UnitRange{hello, 0}));
    // Two units of a time hold no transcript text, so the result shrinks to a caret at the body
    // that follows, "fine".
    EXPECT_EQ(doc->outputRange({offsetOf(text, "9:42"), 2}), (UnitRange{offsetOf(transcript, "fine"), 0}));
    // A whole day: its first body to the end of its last event.
    const int64_t day = offsetOf(text, "SATURDAY");
    // Both ends snap to bodies: the start moves forward from the heading to "hello", and the end
    // is that of "Ann left", 8 units after its start.
    EXPECT_EQ(doc->outputRange({day, static_cast<int64_t>(doc->attributed().length()) - day}),
              (UnitRange{hello, offsetOf(transcript, "Ann left") + 8 - hello}));
    // At the end of the page no body follows, so there is nothing to move forward to.
    EXPECT_EQ(doc->outputRange({doc->attributed().length(), 0}), std::nullopt);
    EXPECT_EQ(doc->docRange({hello, 5}), (UnitRange{offsetOf(text, "hello"), 5}));
    // The header line is not shown: nothing on the page stands for it.
    EXPECT_EQ(doc->docRange({0, 5}), std::nullopt);
    // Made-up text inside a selection copies as the transcript's own lines.
    const int64_t there = offsetOf(text, "there");
    // On the page, "\nMe\n9:42\t" lies between the two words. The copy instead takes the unbroken
    // transcript stretch from "there" to "fine", with its own order of time and name.
    EXPECT_EQ(toUtf8(*doc->outputText({there, offsetOf(text, "fine") + 4 - there})), "there\n9:42 Me: fine");
    // Ten units are "there" plus "\nMe\n9", which stops inside the time. The end falls back to the
    // last body touched, so only the word is copied.
    EXPECT_EQ(toUtf8(*doc->outputText({there, 10})), "there");
}

// Unlike outputRange, selectedOutput gives a selection made only of made-up text a real range: the
// gap in the transcript between the body before it and the body after it. For the name "Me" that
// gap is "\n9:42 Me: ", 10 units from the end of "hello there" to "fine". Before the first body
// the gap starts at 0, so the title and the day heading give the same range.
TEST(ReadingDocument, ASelectionOfMadeUpTextStandsForTheTranscriptLinesItWasMadeFrom)
{
    const std::string payload = transcript + "\nBe brief";
    const auto doc = page(test::colored(payload), unitsOf(transcript) - 1);
    const std::string text = shown(*doc);
    const int64_t hello = offsetOf(transcript, "hello");
    const int64_t fine = offsetOf(transcript, "fine");
    const int64_t afterHello = hello + 11;  // "hello there"
    const struct {
        const char* what;
        UnitRange selected;
        std::optional<UnitRange> output;
    } cases[] = {
        {"the title", {0, 7}, UnitRange{0, hello}},
        {"the day heading", {offsetOf(text, "SATURDAY"), 8}, UnitRange{0, hello}},
        {"a speaker name", {offsetOf(text, "Me\n"), 2}, UnitRange{afterHello, fine - afterHello}},
        {"a time", {offsetOf(text, "9:42"), 4}, UnitRange{afterHello, fine - afterHello}},
        {"a body as ever", {offsetOf(text, "hello"), 5}, UnitRange{hello, 5}},
        {"a name and the body after it", {offsetOf(text, "Me\n"), 10}, doc->outputRange({offsetOf(text, "Me\n"), 10})},
        {"a caret in a name as ever", {offsetOf(text, "Me\n"), 0}, UnitRange{fine, 0}},
    };
    // The row with a name and a body selects "Me\n9:42\tfi". As it reaches a body, the answer must
    // be that of outputRange; a caret also keeps the outputRange rule and goes forward to "fine".
    for (const auto& c : cases)
        EXPECT_EQ(doc->selectedOutput(c.selected), c.output) << c.what;
    // Copying made-up text alone still copies nothing of the transcript.
    EXPECT_EQ(doc->outputRange({0, 7}), std::nullopt);
}

TEST(ReadingDocument, ChipsCarryTranscriptLinksAndStayOnOneLineUpTo48Units)
{
    // The prefix is 4 units, so the two texts are 48 and 49 units long, one on each side of the
    // limit. Each has a hyphen and a space, the places where a line could break.
    const std::string short48 = "a-b " + std::string(44, 'x');
    const std::string long49 = "c-d " + std::string(45, 'y');
    const std::string text = "9:41 Ann: " + short48 + " then " + long49 + " and [redacted] ok\n";
    const int64_t first = offsetOf(text, short48);
    const int64_t second = offsetOf(text, long49);
    const int64_t redacted = offsetOf(text, "[redacted]");
    const Transcript::RedactedMark mark{{redacted, 10}, Redaction{"G", std::nullopt}};
    const auto colored = test::colored(text, {mark},
                                       {{{first, 48}, SecretCategory::password},
                                        {{second, 49}, SecretCategory::invisibleInk}});
    const auto doc = page(colored, unitsOf(text));
    const StyledText& styled = doc->attributed();
    const U16String& units = styled.text;
    // The page adds headings and names, so each mark has another offset here than in the
    // transcript. Styles are looked up by page offset, while links are checked against transcript
    // ranges.
    const int64_t docFirst = doc->docRange({first, 0})->location;
    const int64_t docSecond = doc->docRange({second, 0})->location;
    const int64_t docRedacted = doc->docRange({redacted, 0})->location;

    EXPECT_EQ(styled.chips.at(docFirst)->value, ChipStyle::flagged);
    // The hyphen and the space are replaced by their non-breaking forms, one unit for one unit, so
    // offsets inside the chip stay valid.
    EXPECT_EQ(units.substr(static_cast<size_t>(docFirst), 4), u"a\u2011b\u00A0");
    // At 49 units the chip may wrap, so its characters stay as they were.
    EXPECT_EQ(units.substr(static_cast<size_t>(docSecond), 4), u"c-d ");
    // The wide kern sits on the unit before the chip and on the chip's last unit, 47 after its
    // start.
    EXPECT_NE(styled.wideKern.at(docFirst - 1), nullptr);
    EXPECT_NE(styled.wideKern.at(docFirst + 47), nullptr);
    EXPECT_EQ(RedactInPlaceLink::range(styled.links.at(docFirst)->value), (UnitRange{first, 48}));
    EXPECT_EQ(RedactInPlaceLink::range(styled.links.at(docSecond)->value), (UnitRange{second, 49}));
    // Both chips are flagged, but the tooltip depends on the category: invisible ink has its own
    // text.
    EXPECT_EQ(toUtf16(styled.tooltips.at(docFirst)->value), ReadingBuilder::flaggedTooltip);
    EXPECT_EQ(toUtf16(styled.tooltips.at(docSecond)->value), ReadingBuilder::invisibleInkTooltip);
    EXPECT_EQ(styled.chips.at(docRedacted)->value, ChipStyle::redacted);
    EXPECT_EQ(RedactionLink::redaction(styled.links.at(docRedacted)->value), mark.redaction);
    EXPECT_EQ(toUtf16(styled.tooltips.at(docRedacted)->value), ReadingBuilder::redactedTooltip);
    // Copying across a chip gives the transcript's own characters.
    EXPECT_EQ(toUtf8(*doc->outputText({docFirst, 48})), short48);
}

TEST(ReadingDocument, ParallelChunksJoinToTheSamePage)
{
    std::string text;
    for (int day = 1; day <= 28; ++day) {
        text += "## 2024-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "\n";
        for (int i = 0; i < 300; ++i)
            text += "9:" + std::to_string(10 + i % 50) + (i % 2 ? " Ann: " : " Me: ") + "message number " +
                    std::to_string(i) + "\n";
    }
    // Each day is 8,454 units, so 28 days make 236,712, above the 196,608 asked for. A shorter
    // text might be laid out as a single chunk and leave the joining untested.
    ASSERT_GT(unitsOf(text), 3 * 65536);
    const auto colored = test::colored(text);
    const auto single = page(colored, unitsOf(text), 1);
    const auto parallel = page(colored, unitsOf(text), 4);
    EXPECT_EQ(single->attributed(), parallel->attributed());
    EXPECT_EQ(single->segments(), parallel->segments());
    const SegmentMap& map = parallel->segments();
    // Page starts must strictly rise, so no two segments share a start. Transcript stretches may
    // touch but not overlap. A chunk joined with a wrong offset would break one of the two.
    for (size_t i = 1; i < map.docStarts.size(); ++i) {
        ASSERT_GT(map.docStarts[i], map.docStarts[i - 1]);
        ASSERT_GE(map.outStarts[i], map.outStarts[i - 1] + map.lengths[i - 1]);
    }
}

}  // namespace
}  // namespace ostrel
