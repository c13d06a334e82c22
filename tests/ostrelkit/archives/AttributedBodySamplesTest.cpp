// The attributed bodies written by Messages on real machines, read from the shared
// samples folder.

#include "ostrelkit/archives/AttributedBody.h"

#include "support/TestSupport.h"
#include "tools/sampledb/TypedStreamWriter.h"

#include <gtest/gtest.h>

#include <map>

using ostrel::AttributedBody;
using ostrel::toUtf16;
using ostrel::U16String;

namespace {

constexpr const char* partKey = AttributedBody::messagePartKey;
constexpr const char* fileKey = AttributedBody::fileTransferGuidKey;

// What one sample file must give. An empty optional in text selects the failure checks; otherwise
// the runs and mark identifiers are compared.
struct SampleExpected {
    std::optional<U16String> text;   // from parse; nothing when it does not decode
    // Counted in UTF-16 units, in text order. MultiPart has 1, 6, 1, 7, 1, 6: each U+FFFC mark is
    // a run of one unit, and "test 2 " counts its trailing space.
    std::vector<int64_t> runLengths;
    std::vector<std::string> markGuids;
    // Compared only for a sample that does not decode, so rows with a text leave it empty.
    std::optional<AttributedBody::Salvaged> salvage;
};

const std::map<std::string, SampleExpected>& sampleExpectations()
{
    // Keyed by file name. The WeirdText length is 21 because its ten letters lie outside the BMP
    // and take two units each, plus one for the space.
    static const std::map<std::string, SampleExpected> all{
        {"AttributedBodyTextOnly.typedstream", {u"Noter test", {10}, {}, {}}},
        {"AttributedBodyTextOnly2.typedstream", {u"Test 3", {6}, {}, {}}},
        {"Blank.typedstream", {u"", {}, {}, {}}},
        {"ExtraData.typedstream", {std::nullopt, {}, {}, AttributedBody::Salvaged{u"This is parsing  ", false}}},
        {"MultiPart.typedstream",
         {u"\uFFFCtest 1\uFFFCtest 2 \uFFFCtest 3",
          {1, 6, 1, 7, 1, 6},
          {"at_0_F0668F79-20C2-49C9-A87F-1B007ABB0CED", "at_2_F0668F79-20C2-49C9-A87F-1B007ABB0CED",
           "at_4_F0668F79-20C2-49C9-A87F-1B007ABB0CED"},
          {}}},
        {"URL.typedstream", {u"https://github.com/ReagentX/Logria", {34}, {}, {}}},
        {"WeirdText.typedstream", {u"\U0001D58D\U0001D58A\U0001D591\U0001D591\U0001D594 "
                                   u"\U0001D59C\U0001D594\U0001D597\U0001D591\U0001D589",
                                   {21}, {}, {}}},
    };
    return all;
}

}  // namespace

TEST(AttributedBodySamples, EverySampleReadsAsExpected)
{
    const auto samples = ostrel::test::samplesDir();
    // The skip returns from the test, so the optional is not dereferenced below when there is no
    // folder.
    if (!samples)
        GTEST_SKIP() << "no shared samples";
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(*samples / "streamtyped")) {
        const std::string name = entry.path().filename().string();
        const auto found = sampleExpectations().find(name);
        // Has to be an ASSERT: going on would dereference the end iterator. A file added to the
        // folder therefore needs a row in the table first.
        ASSERT_NE(found, sampleExpectations().end()) << "a sample without expectations: " << name;
        const SampleExpected& expected = found->second;
        ++seen;
        const auto blob = ostrel::test::readFile(entry.path());

        const auto body = AttributedBody::parse(blob);
        // A body that does not decode must fail in plainText as well, while salvage still recovers
        // some text, marked as incomplete.
        if (!expected.text) {
            EXPECT_EQ(body, std::nullopt) << name;
            EXPECT_EQ(AttributedBody::plainText(blob), std::nullopt) << name;
            EXPECT_EQ(AttributedBody::salvage(blob), expected.salvage) << name;
            continue;
        }
        ASSERT_TRUE(body) << name;
        EXPECT_EQ(body->text, *expected.text) << name;
        EXPECT_EQ(AttributedBody::plainText(blob), *expected.text) << name;
        std::vector<int64_t> lengths;
        for (size_t i = 0; i < body->runs.size(); ++i) {
            lengths.push_back(body->runs[i].length);
            // In these samples each run is its own part, so the part number, stored as text,
            // equals the run's index. A run without the key makes at() throw and fails the test.
            EXPECT_EQ(body->runs[i].attributes.at(partKey), std::to_string(i)) << name << " run " << i;
        }
        EXPECT_EQ(lengths, expected.runLengths) << name;
        std::vector<std::string> guids;
        // objects() gives one attribute map per mark in text order, so the identifiers line up
        // with the expected list; text-only samples give an empty list.
        for (const auto& object : body->objects())
            guids.push_back(object.at(fileKey));
        EXPECT_EQ(guids, expected.markGuids) << name;
    }
    // The loop catches files without a row; this catches rows without a file, since file names in
    // one folder are unique.
    EXPECT_EQ(seen, sampleExpectations().size());
}

TEST(AttributedBodySamples, UnsendingAPartOfARealBody)
{
    const auto samples = ostrel::test::samplesDir();
    if (!samples)
        GTEST_SKIP() << "no shared samples";
    const auto body = AttributedBody::parse(ostrel::test::readFile(*samples / "streamtyped/MultiPart.typedstream"));
    ASSERT_TRUE(body);
    // Part 1 is the text "test 1" and part 2 the second mark, so two of the three marks remain.
    const auto kept = body->removingParts({1, 2});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text, u"\uFFFCtest 2 \uFFFCtest 3");
    EXPECT_EQ(kept->objects().size(), 2u);
}

// The writer produces the same bytes Messages does for a plain one-part body.
TEST(AttributedBodySamples, WriterMatchesARealBodyByteForByte)
{
    const auto samples = ostrel::test::samplesDir();
    if (!samples)
        GTEST_SKIP() << "no shared samples";
    EXPECT_EQ(ostrel::sample::TypedStreamWriter::plainBody("Noter test"),
              ostrel::test::readFile(*samples / "streamtyped/AttributedBodyTextOnly.typedstream"));
}

// The writer's reuse of keys, classes and types matches a real multi-part body.
TEST(AttributedBodySamples, WriterMatchesARealMultiPartBody)
{
    const auto samples = ostrel::test::samplesDir();
    if (!samples)
        GTEST_SKIP() << "no shared samples";
    // Passed without a prefix. The real body holds at_0_, at_2_ and at_4_ before it, so the writer
    // has to derive those numbers from the part positions.
    const std::string guid = "F0668F79-20C2-49C9-A87F-1B007ABB0CED";
    const auto written = ostrel::sample::TypedStreamWriter::partsBody(
        {{"", guid, ""}, {"test 1", "", ""}, {"", guid, ""}, {"test 2 ", "", ""}, {"", guid, ""}, {"test 3", "", ""}});
    const auto real = AttributedBody::parse(ostrel::test::readFile(*samples / "streamtyped/MultiPart.typedstream"));
    // Compares the decoded text and runs, not the bytes, unlike the one-part test above.
    EXPECT_EQ(AttributedBody::parse(written), real);
}
