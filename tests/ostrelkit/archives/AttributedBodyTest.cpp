/*
 * Checks the readings of an attributed body against each other, using blobs that TypedStreamWriter
 * builds in memory. parse() gives UTF-16 text with attribute runs, parseUtf8() the same with UTF-8
 * text, plainText() the text alone, and salvage() whatever text survives damage. Other tests skip
 * the blob: they hand decoded values to attributeRuns(), or build a Body directly to try objects()
 * and removingParts(). Run lengths count UTF-16 units throughout, so the expected numbers differ
 * from byte counts once a text leaves ASCII.
 */
#include "ostrelkit/archives/AttributedBody.h"

#include "tools/sampledb/TypedStreamWriter.h"

#include <gtest/gtest.h>

using ostrel::AttributedBody;
using ostrel::toUtf16;
using ostrel::sample::TypedStreamWriter;
using ostrel::typedstream::Archivable;
using ostrel::typedstream::Class;
using ostrel::typedstream::Object;

namespace {

using BodyRun = AttributedBody::Run;
using Attributes = AttributedBody::Attributes;
constexpr const char* messagePartKey = AttributedBody::messagePartKey;
constexpr const char* fileTransferKey = AttributedBody::fileTransferGuidKey;

// Opens a run in a value list: a signed attribute index, then an unsigned length. The types
// matter, as the length test passes a value that does not fit a signed integer.
Archivable runHeader(int64_t index, uint64_t length)
{
    return Archivable::data({Object{index}, Object{length}});
}

Archivable string(const std::string& text)
{
    return Archivable::object(Class{"NSString", 1}, {Object{text}});
}

Archivable number(int64_t value)
{
    return Archivable::object(Class{"NSNumber", 0}, {Object{value}});
}

}  // namespace

TEST(AttributedBody, WrittenBodiesReadBackByAllThreeReadings)
{
    // Too long for its length to fit in one byte, which forces the wider length form.
    const std::string long300(300, 'x');
    const struct {
        const char* name;
        std::string text;
        bool mutableString;
    } cases[] = {
        {"plain", "Hello there", true},
        {"immutable classes", "Hello there", false},
        {"non-BMP and accents", "caf\u00e9 \U0001F600 \U0001D58D", true},
        {"length written in two bytes", long300, true},
        {"line breaks", "one\ntwo\r\nthree", false},
    };
    for (const auto& c : cases) {
        const auto blob = TypedStreamWriter::plainBody(c.text, c.mutableString);
        const auto body = AttributedBody::parse(blob);
        ASSERT_TRUE(body) << c.name;
        EXPECT_EQ(body->text, toUtf16(c.text)) << c.name;
        // The length is taken from the converted text because runs count UTF-16 units. "café", a
        // space, the emoji, a space and the last letter make 4 + 1 + 2 + 1 + 2 = 10 units, though
        // they take 15 bytes in UTF-8.
        const std::vector<BodyRun> runs{BodyRun{static_cast<int64_t>(toUtf16(c.text).size()), {{messagePartKey, "0"}}}};
        EXPECT_EQ(body->runs, runs) << c.name;
        EXPECT_EQ(AttributedBody::plainText(blob), toUtf16(c.text)) << c.name;
        EXPECT_EQ(AttributedBody::decode(blob), toUtf16(c.text)) << c.name;
        const auto salvaged = AttributedBody::salvage(blob);
        ASSERT_TRUE(salvaged) << c.name;
        // The flag is true because the whole text was there; a cut blob gives false.
        EXPECT_EQ(*salvaged, (AttributedBody::Salvaged{toUtf16(c.text), true})) << c.name;
    }
}

TEST(AttributedBody, AttachmentMarksCarryTheirAttributes)
{
    // A part with an identifier and no text becomes a single U+FFFC mark. Parts are numbered from
    // 0 with text parts included, so the two marks are parts 1 and 3, and those numbers also
    // appear in their at_ prefixes.
    const auto blob = TypedStreamWriter::partsBody({
        {"Look ", "", ""},
        {"", "GUID-A", ""},
        {" and listen ", "", ""},
        {"", "GUID-B", "Call me\nwhen  you land"},
    });
    const auto body = AttributedBody::parse(blob);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->text, u"Look \uFFFC and listen \uFFFC");
    const auto objects = body->objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0], (Attributes{{fileTransferKey, "at_1_GUID-A"}, {messagePartKey, "1"}}));
    EXPECT_EQ(objects[1], (Attributes{{fileTransferKey, "at_3_GUID-B"},
                                      {AttributedBody::audioTranscriptionKey, "Call me\nwhen  you land"},
                                      {messagePartKey, "3"}}));
    // The scan gives the text too; callers go on to parse when it holds a mark.
    EXPECT_EQ(AttributedBody::plainText(blob), body->text);
}

TEST(AttributedBody, RunsThatRepeatAnIndexShareItsAttributes)
{
    const auto blob = TypedStreamWriter::attributedBody(
        "aaabbcc", {{3, {{messagePartKey, int64_t{0}}}}, {2, {{messagePartKey, int64_t{1}}}}, {2, {{messagePartKey, int64_t{0}}}}});
    const auto body = AttributedBody::parse(blob);
    ASSERT_TRUE(body);
    // Runs with equal attributes stay separate, each keeping its own length, even though the third
    // takes its attributes from the first.
    EXPECT_EQ(body->runs, (std::vector<BodyRun>{{3, {{messagePartKey, "0"}}}, {2, {{messagePartKey, "1"}}}, {2, {{messagePartKey, "0"}}}}));
}

TEST(AttributedBody, AttributeRunsRecordOnlyTheReadKeys)
{
    // A header starts a run and the key and value pairs after it belong to that run. The last
    // header repeats index 0 and has no pairs, so it takes the attributes recorded for the first
    // run.
    const std::vector<Archivable> values{
        string("before any run is ignored"),
        runHeader(0, 5), string(messagePartKey), number(0),
        runHeader(1, 3), string(messagePartKey), number(1),
        string("__kIMBaseWritingDirectionAttributeName"), number(-1),  // not read
        string(fileTransferKey), Archivable::object(Class{"NSNumber", 0}, {Object{2.5}}),  // a double sets nothing
        runHeader(0, 2),
    };
    const auto runs = AttributedBody::attributeRuns(values);
    EXPECT_EQ(runs, (std::vector<BodyRun>{{5, {{messagePartKey, "0"}}}, {3, {{messagePartKey, "1"}}}, {2, {{messagePartKey, "0"}}}}));
}

TEST(AttributedBody, AttributeValuesOfEveryKind)
{
    // The first index here is 1, so numbering need not start at 0. Values are kept as text: an
    // unsigned 7 becomes "7", and a key whose value cannot be used is left out of the map without
    // spoiling the rest of the run.
    const std::vector<Archivable> values{
        runHeader(1, 4),
        string(messagePartKey), Archivable::object(Class{"NSNumber", 0}, {Object{uint64_t{7}}}),
        string(fileTransferKey), string("at_0_X"),
        string(AttributedBody::audioTranscriptionKey), Archivable::data({Object{int64_t{1}}}),  // not an object
        runHeader(2, UINT64_MAX),
        string(messagePartKey), number(-3),
    };
    const auto runs = AttributedBody::attributeRuns(values);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].attributes, (Attributes{{messagePartKey, "7"}, {fileTransferKey, "at_0_X"}}));
    // The archive holds the length unsigned while Run keeps it signed, so UINT64_MAX has to be
    // limited rather than wrap to -1.
    EXPECT_EQ(runs[1].length, INT64_MAX);  // clamped
    EXPECT_EQ(runs[1].attributes, (Attributes{{messagePartKey, "-3"}}));
}

TEST(AttributedBody, ObjectsFollowTheRunsOverEachMark)
{
    // The mark at position 1 lies inside the run covering positions 0 to 2, so it gets that run's
    // map.
    const AttributedBody::Body withRun{u"a\uFFFCb", {BodyRun{3, {{fileTransferKey, "G"}}}}};
    EXPECT_EQ(withRun.objects(), (std::vector<Attributes>{{{fileTransferKey, "G"}}}));

    const AttributedBody::Body noRuns{u"a\uFFFCb", {}};
    // A mark that no run covers still yields an empty map, which keeps the result the same size as
    // the number of marks.
    EXPECT_EQ(noRuns.objects(), (std::vector<Attributes>{Attributes{}}));

    // The marks are at 0, 3 and 4. The first run covers 0, the empty run covers nothing, the next
    // covers 1 and 2, and the last covers 3; position 4 is past the runs and gets an empty map.
    const AttributedBody::Body twoRuns{u"\uFFFCxx\uFFFC\uFFFC", {BodyRun{1, {{fileTransferKey, "A"}}}, BodyRun{0, {}}, BodyRun{2, {}},
                                                                BodyRun{1, {{fileTransferKey, "B"}}}}};
    EXPECT_EQ(twoRuns.objects(), (std::vector<Attributes>{{{fileTransferKey, "A"}}, {{fileTransferKey, "B"}}, Attributes{}}));
}

TEST(AttributedBody, TheUtf8ReadingGivesParsesTextAndObjects)
{
    using WriterRun = TypedStreamWriter::Run;
    // One unit long, so it covers exactly one mark.
    const auto guid = [](const char* id) { return WriterRun{1, {{TypedStreamWriter::fileTransferKey, std::string(id)}}}; };
    const std::string mark = "\uFFFC";
    const struct {
        const char* name;
        std::string text;
        std::vector<WriterRun> runs;
    } cases[] = {
        // Each run's map goes to its last mark; an earlier mark of the run needs a copy.
        {"three marks in one run", "a" + mark + mark + mark, {{4, {{TypedStreamWriter::fileTransferKey, std::string("G")}}}}},
        {"a run per mark", mark + mark, {guid("A"), guid("B")}},
        // Positions count UTF-16 units: the emoji takes two, the accent one.
        {"marks after a pair and an accent", "\U0001F600" + mark + "\u00e9" + mark,
         {WriterRun{2, {}}, guid("A"), WriterRun{1, {}}, guid("B")}},
        {"marks past the runs", mark + "xy" + mark + mark, {guid("A"), WriterRun{2, {}}}},
        {"runs sharing an index", mark + "x" + mark + mark, {guid("A"), WriterRun{1, {}}, guid("A"), guid("B")}},
        {"no mark", "plain \U0001F600 text", {WriterRun{9, {}}}},
    };
    for (const auto& c : cases) {
        const auto blob = TypedStreamWriter::attributedBody(c.text, c.runs);
        const auto body = AttributedBody::parse(blob);
        // Not const, because takeObjects() may move the maps out of the runs. The runs therefore
        // have to be compared before it is called.
        auto utf8 = AttributedBody::parseUtf8(blob);
        ASSERT_TRUE(body && utf8) << c.name;
        EXPECT_EQ(utf8->text, c.text) << c.name;
        EXPECT_EQ(utf8->runs, body->runs) << c.name;
        EXPECT_EQ(utf8->takeObjects(), body->objects()) << c.name;
    }
    EXPECT_FALSE(AttributedBody::parseUtf8(TypedStreamWriter::plainBody("x")).value().text.empty());
    const std::vector<uint8_t> notAnArchive{1, 2, 3};
    EXPECT_FALSE(AttributedBody::parseUtf8(notAnArchive));
}

TEST(AttributedBody, RemovingPartsCutsTheirRuns)
{
    // Part 0 has two runs with part 1 between them: units 0 to 4 and 8 to 9 against 5 to 7.
    const std::vector<BodyRun> runs{{5, {{messagePartKey, "0"}}}, {3, {{messagePartKey, "1"}}}, {2, {{messagePartKey, "0"}}}};
    const AttributedBody::Body body{u"HelloABCde", runs};

    const auto without1 = body.removingParts({1});
    ASSERT_TRUE(without1);
    EXPECT_EQ(without1->text, u"Hellode");
    EXPECT_EQ(without1->runs, (std::vector<BodyRun>{{5, {{messagePartKey, "0"}}}, {2, {{messagePartKey, "0"}}}}));

    const auto withTail = AttributedBody::Body{u"HelloABCdeTAIL", runs}.removingParts({0});
    ASSERT_TRUE(withTail);
    // Both runs of part 0 go, "Hello" and "de", while "TAIL" stays because no run covers it and so
    // it belongs to no part.
    EXPECT_EQ(withTail->text, u"ABCTAIL");

    // Runs longer than the text stop at its end; unreadable part numbers are kept.
    const AttributedBody::Body odd{u"abcdef", {{2, {{messagePartKey, "+1"}}}, {2, {{messagePartKey, "x"}}}, {9, {{messagePartKey, "2"}}}}};
    // "+1" reads as part 1, so "ab" is cut.
    EXPECT_EQ(odd.removingParts({1})->text, u"cdef");
    // The last run starts at unit 4 and claims nine units, but only "ef" is there to cut.
    EXPECT_EQ(odd.removingParts({2})->text, u"abcd");

    // With no run naming the part, the result is empty rather than an unchanged body, so a caller
    // can tell that nothing was removed.
    EXPECT_EQ(AttributedBody::Body({u"abc", {{3, {{fileTransferKey, "G"}}}}}).removingParts({0}), std::nullopt);
    EXPECT_EQ(AttributedBody::Body({u"abc", {}}).removingParts({0}), std::nullopt);
}

TEST(AttributedBody, UnreadableBlobsGiveNothing)
{
    const auto good = TypedStreamWriter::plainBody("Hello");
    // Keeps only the start of a good archive, so what follows is reached by the reader but holds
    // no text.
    std::vector<uint8_t> noString(good.begin(), good.begin() + 16);
    noString.insert(noString.end(), {0x84, 0x02, 0x69, 0x49, 0x01, 0x05});  // a run header, no string object
    const std::vector<std::vector<uint8_t>> blobs{{}, {0x04, 0x0B}, std::vector<uint8_t>(good.begin(), good.begin() + 16),
                                                  noString};
    for (const auto& blob : blobs) {
        EXPECT_EQ(AttributedBody::parse(blob), std::nullopt);
        EXPECT_EQ(AttributedBody::plainText(blob), std::nullopt);
        EXPECT_EQ(AttributedBody::plainTextUtf8View(blob), std::nullopt);
        EXPECT_EQ(AttributedBody::salvage(blob), std::nullopt);
    }
}

TEST(AttributedBody, SalvageReturnsWhatIsLeftOfACutText)
{
    const auto blob = TypedStreamWriter::plainBody("Hello there, how are you?");
    const auto at = std::string(blob.begin(), blob.end()).find("Hello");
    // Keeps eight bytes of the text, "Hello th", although the archive still declares 25. The
    // strict readings refuse that; salvage returns what is present.
    const std::vector<uint8_t> cut(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_EQ(AttributedBody::parse(cut), std::nullopt);
    EXPECT_EQ(AttributedBody::plainText(cut), std::nullopt);
    EXPECT_EQ(AttributedBody::salvage(cut), (AttributedBody::Salvaged{u"Hello th", false}));

    // Cut inside a multi-byte character: the incomplete character is dropped.
    const auto emoji = TypedStreamWriter::plainBody("ok \U0001F600");
    const auto start = std::string(emoji.begin(), emoji.end()).find("ok ");
    // Five bytes from the start of the text are "ok " and two of the emoji's four bytes.
    const std::vector<uint8_t> cutEmoji(emoji.begin(), emoji.begin() + static_cast<std::ptrdiff_t>(start + 5));
    EXPECT_EQ(AttributedBody::salvage(cutEmoji), (AttributedBody::Salvaged{u"ok ", false}));

    // Text of nothing but whitespace counts as nothing to salvage, even in an undamaged blob.
    EXPECT_EQ(AttributedBody::salvage(TypedStreamWriter::plainBody("  \n ")), std::nullopt);
}

TEST(AttributedBody, PlainTextReadsEveryLengthForm)
{
    // 127 fits in one byte, 300 needs two, and 70000 exceeds the 65535 that two bytes can hold.
    for (const size_t length : {size_t{0x7F}, size_t{300}, size_t{70000}}) {
        const std::string text(length, 'y');
        EXPECT_EQ(AttributedBody::plainText(TypedStreamWriter::plainBody(text)), toUtf16(text)) << length;
        EXPECT_EQ(AttributedBody::salvage(TypedStreamWriter::plainBody(text))->isComplete, true) << length;
    }
}

TEST(AttributedBody, PlainTextRejectsInvalidUtf8WithoutASecondAttempt)
{
    auto blob = TypedStreamWriter::plainBody("Hello");
    const auto at = std::string(blob.begin(), blob.end()).find("Hello");
    blob[at + 1] = 0xC3;  // a lead byte followed by 'l'
    EXPECT_EQ(AttributedBody::plainText(blob), std::nullopt);
    EXPECT_EQ(AttributedBody::parse(blob), std::nullopt);
    // Salvage stops before the bad byte, so only the "H" in front of it is kept and the text is
    // marked incomplete.
    EXPECT_EQ(AttributedBody::salvage(blob), (AttributedBody::Salvaged{u"H", false}));
}
