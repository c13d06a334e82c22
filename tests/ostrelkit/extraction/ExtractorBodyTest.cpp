// The body ladder: which column a message's text comes from, attachment and app
// placeholders, the fixed notes, unsent parts and the white-space clean-up.

#include "ostrelkit/base/Text.h"
#include "ostrelkit/extraction/Extractor.h"
#include "tools/sampledb/KeyedArchiveWriter.h"
#include "tools/sampledb/SummaryInfo.h"
#include "tools/sampledb/TypedStreamWriter.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::sample::TypedStreamWriter;
using Flags = MessageRecord::Flags;
using Bytes = Extractor::Bytes;

namespace {

// Checks how a single message body becomes text, without a database. The helpers build archived
// bodies, whole or damaged, in which this mark stands for an attachment. The main test feeds a
// table of them to the renderer, once as separate values and once as a message row, and expects
// the same result both ways. The remaining tests cover repair of the text column, app
// placeholders, the list of unsent parts and the white-space steps that the rendered text depends
// on.
const std::string mark = "\xEF\xBF\xBC";  // U+FFFC

// Sets only the MIME type and the guid, the two values that choose the placeholder and let a mark
// claim the attachment by name. A test that needs a file name sets it afterwards.
AttachmentInfo attachment(std::string guid, std::string mime)
{
    return AttachmentInfo{std::move(mime), std::nullopt, std::nullopt, false, std::nullopt, std::move(guid)};
}

// A body whose marks name the given file transfers (empty: a mark without attributes).
Bytes marked(const std::vector<std::pair<std::string, std::string>>& pieces)
{
    std::string text;
    std::vector<TypedStreamWriter::Run> runs;
    for (const auto& [piece, transfer] : pieces) {
        // Only a piece equal to the mark uses its second value; for ordinary text it is ignored.
        if (piece != mark) {
            text += piece;
            // Run lengths count UTF-16 units while the text is held as UTF-8, so the byte size
            // would be wrong for anything beyond ASCII.
            runs.push_back({TypedStreamWriter::utf16Length(piece), {}});
            continue;
        }
        text += mark;
        // The mark takes three bytes in UTF-8 but is one UTF-16 unit, hence the length 1.
        TypedStreamWriter::Run run{1, {}};
        // Without the attribute the mark names no file, so the renderer has to give it the next
        // free attachment.
        if (!transfer.empty())
            run.attributes.push_back({TypedStreamWriter::fileTransferKey, transfer});
        runs.push_back(run);
    }
    return TypedStreamWriter::attributedBody(text, runs);
}

// A body cut off inside its text: the decoder and the quick scan both refuse it, salvage
// recovers the start.
Bytes truncatedBody(const std::string& text, size_t keep)
{
    Bytes blob = TypedStreamWriter::plainBody(text);
    // Four bytes are enough to find where the text begins in the archive. The texts used must not
    // begin with bytes that also occur earlier in the blob.
    const std::string needle = text.substr(0, 4);
    const auto at = std::search(blob.begin(), blob.end(), needle.begin(), needle.end());
    // The number of bytes kept counts from the start of the text, not of the archive. Keeping 8 of
    // "salvaged words here" leaves "salvaged", which is what the cases below expect back.
    blob.resize(static_cast<size_t>(at - blob.begin()) + keep);
    return blob;
}

// One row of the table: the inputs of the renderer first, then the expected text, attachment flag
// and state flags.
struct RenderCase {
    std::string name;
    // Empty means that the row has no archive at all, which differs from an archive that holds no
    // text or cannot be read.
    std::optional<Bytes> body;
    // The plain text column. An empty optional and a blank string give different results when the
    // archive is damaged.
    std::optional<std::string> fallback;
    std::optional<std::string> bundle;
    std::vector<AttachmentInfo> attachments;
    // Indexes of the parts that were taken back, counted from 0 in the order of the archive's
    // parts.
    std::set<int64_t> unsent;
    std::string text;
    bool hadAttachment;
    Flags flags;
};

}  // namespace

TEST(ExtractorBody, RenderText)
{
    const AttachmentInfo photo = attachment("P1", "image/jpeg");
    const AttachmentInfo video = attachment("V1", "video/mp4");
    AttachmentInfo pluginFile = attachment("X", "application/octet-stream");
    // A file with this extension is shown as nothing. It still uses up the mark it belongs to, and
    // it does not count as an attachment.
    pluginFile.transferName = "x.pluginPayloadAttachment";
    // Three parts, so unsending 0, 1 and 2 takes back the whole message. Unsending only 2 cuts
    // "drop this" and keeps the photo that the middle part names. A video that no mark names is
    // then dropped, because it might belong to the part that was removed.
    const Bytes partsBody = TypedStreamWriter::partsBody({{"keep this ", "", ""}, {"", "P1", ""}, {"drop this", "", ""}});
    // Mixes a line break, doubled white space and a trailing newline, to show that a transcription
    // is put on one line inside its quotes.
    const Bytes voice = TypedStreamWriter::partsBody({{"", "A1", "hello\r\nthere  \tfriend\n"}});
    const Bytes blankVoice = TypedStreamWriter::partsBody({{"", "A1", " \n "}});
    // Has no archive structure and no text to salvage, so only the column, the attachments or a
    // fixed note can be shown.
    const Bytes garbage{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

    // Archived text that can be read comes first, then the text column, then the salvaged start,
    // and last a fixed note. Falling back from an archive adds the note about missing text. A
    // blank column still counts as a column, so it keeps salvage from being used. Marks first
    // claim the attachment they name, else the next free one: with a photo and a video, a mark
    // naming "at_0_V1" takes the video, and the photo follows at the end.
    const std::vector<RenderCase> cases{
        {"text column only", std::nullopt, "hello", std::nullopt, {}, {}, "hello", false, {}},
        {"archived plain text wins over the column", TypedStreamWriter::plainBody("archived"), "column", std::nullopt,
         {}, {}, "archived", false, {}},
        {"one mark, one attachment", marked({{mark, ""}}), std::nullopt, std::nullopt, {photo}, {}, "[photo]", true, {}},
        {"mark between words", marked({{"Look", ""}, {mark, ""}, {"here", ""}}), std::nullopt, std::nullopt, {photo},
         {}, "Look [photo] here", true, {}},
        {"mark at the end", marked({{"Look", ""}, {mark, ""}}), std::nullopt, std::nullopt, {photo}, {},
         "Look [photo]", true, {}},
        {"two marks, one attachment", marked({{"a", ""}, {mark, ""}, {"b", ""}, {mark, ""}, {"c", ""}}), std::nullopt,
         std::nullopt, {photo}, {}, "a [photo] b [attachment] c", true, {}},
        {"the named attachment is claimed, by its bare form", marked({{"x", ""}, {mark, "at_0_V1"}}), std::nullopt,
         std::nullopt, {photo, video}, {}, "x [video] [photo]", true, {}},
        {"voice transcription on one line", voice, std::nullopt, std::nullopt, {}, {},
         "[audio: \"hello there friend\"]", true, {}},
        {"blank transcription falls back to the placeholder", blankVoice, std::nullopt, std::nullopt,
         {attachment("A1", "audio/x-m4a")}, {}, "[audio]", true, {}},
        {"attachments without marks follow the text", std::nullopt, "hi", std::nullopt, {photo, video}, {},
         "hi [photo] [video]", true, {}},
        {"an attachment shown as nothing consumes its mark", marked({{"see", ""}, {mark, ""}}), std::nullopt,
         std::nullopt, {pluginFile}, {}, "see", false, {}},
        {"app message with no body", std::nullopt, std::nullopt, "com.apple.Handwriting.HandwritingProvider", {}, {},
         "[handwritten message]", false, {}},
        {"app message: a mark with no attachment left shows nothing",
         marked({{"a", ""}, {mark, ""}, {"b", ""}, {mark, ""}}), std::nullopt, "com.example.app", {photo}, {},
         "a [photo] b [app message]", true, {}},
        {"whole message unsent", partsBody, std::nullopt, std::nullopt, {photo}, {0, 1, 2}, "[unsent a message]",
         false, Flags::unsent},
        {"part unsent: the rest stays, unclaimed attachments are dropped", partsBody, std::nullopt, std::nullopt,
         {video, photo}, {2}, "keep this [photo] [part of this message was unsent]", true, Flags::partlyUnsent},
        {"empty archive, text in the column", TypedStreamWriter::plainBody(""), "from column", std::nullopt, {}, {},
         "from column [message may be incomplete]", false, Flags::incomplete},
        {"damaged archive, blank column", truncatedBody("salvaged words here", 8), "   ", std::nullopt, {}, {},
         " [message may be incomplete]", false, Flags::incomplete},
        {"damaged archive, no column: the salvaged start", truncatedBody("salvaged words here", 8), std::nullopt,
         std::nullopt, {}, {}, "salvaged [message may be incomplete]", false, Flags::incomplete},
        {"unreadable archive, nothing else", garbage, std::nullopt, std::nullopt, {}, {},
         "[message could not be read]", false, Flags::unreadable},
        {"unreadable archive with attachments", garbage, std::nullopt, std::nullopt, {photo}, {},
         "[photo] [message may be incomplete]", true, Flags::unreadable},
        // Unsent parts listed but no archive to cut them from: the text the row still has
        // is shown, marked as possibly incomplete, rather than lost.
        {"unsent parts without an archive keep the column text", std::nullopt, "still here", std::nullopt, {}, {1},
         "still here [message may be incomplete]", false, Flags::incomplete},
        {"unsent parts with a damaged archive keep the column text", garbage, "still here", std::nullopt, {}, {1},
         "still here [message may be incomplete]", false, Flags::incomplete},
        {"unsent parts with a damaged archive: salvage", truncatedBody("salvaged words here", 8), std::nullopt,
         std::nullopt, {}, {1}, "salvaged [message may be incomplete]", false, Flags::incomplete},
        {"unsent parts with an unreadable archive and nothing else", garbage, std::nullopt, std::nullopt, {}, {1},
         "[message could not be read]", false, Flags::unreadable},
        {"unsent parts, no archive, no text: unsent", std::nullopt, std::nullopt, std::nullopt, {}, {1},
         "[unsent a message]", false, Flags::unsent},
    };
    for (const RenderCase& c : cases) {
        // The payload is left out, so an app message can only get the placeholder that its bundle
        // ID gives.
        const auto rendering = Extractor::renderText(c.body, c.fallback, c.bundle, c.attachments, std::nullopt, c.unsent);
        EXPECT_EQ(rendering.text, c.text) << c.name;
        EXPECT_EQ(rendering.hadAttachment, c.hadAttachment) << c.name;
        EXPECT_EQ(rendering.flags, c.flags) << c.name;

        // The same row as the reader holds it, its text column read only when needed.
        MessageRow row;
        // The row is filled from the same case, so the two entry points cannot drift apart
        // unnoticed.
        row.attributedBody = c.body;
        if (c.fallback)
            row.text = Bytes(c.fallback->begin(), c.fallback->end());
        row.balloonBundleID = c.bundle;
        // Left unset when no part was unsent, as otherwise the row would carry a summary with an
        // empty list, which is a different input.
        if (!c.unsent.empty())
            row.summaryInfo = sample::unsentPartsSummaryInfo(std::vector<int>(c.unsent.begin(), c.unsent.end()));
        const auto ofRow = Extractor::renderRow(row, c.attachments);
        EXPECT_EQ(ofRow.text, c.text) << c.name;
        EXPECT_EQ(ofRow.hadAttachment, c.hadAttachment) << c.name;
        EXPECT_EQ(ofRow.flags, c.flags) << c.name;
    }
}

// A text column that is not valid UTF-8 is repaired wherever a row's body falls back to it.
TEST(ExtractorBody, ARowsTextColumnIsRepairedWhenTheBodyFallsBackToIt)
{
    // 0xE9 opens a three-byte sequence in UTF-8, but a space follows it, so the column is invalid
    // in the middle of a word.
    const Bytes invalid{'c', 'a', 'f', 0xE9, ' ', 'o', 'k'};
    // The expected text comes from the shared repair function, so this test checks that the repair
    // is applied on each path, not which replacement it chooses.
    const std::string repaired = toValidUtf8(std::string_view(reinterpret_cast<const char*>(invalid.data()), invalid.size()));
    // Without this check, a repair function that returned its input unchanged would let the cases
    // below pass.
    ASSERT_TRUE(isValidUtf8(repaired));
    const Bytes garbage{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    const struct {
        const char* name;
        std::optional<Bytes> body;
        std::vector<int> unsent;
        std::string text;
    } cases[] = {
        {"no archive", std::nullopt, {}, repaired},
        {"an empty archive", TypedStreamWriter::plainBody(""), {}, repaired + " [message may be incomplete]"},
        {"an unreadable archive", garbage, {}, repaired + " [message may be incomplete]"},
        {"unsent parts without an archive", std::nullopt, {1}, repaired + " [message may be incomplete]"},
        {"a readable archive", TypedStreamWriter::plainBody("archived"), {}, "archived"},
    };
    for (const auto& c : cases) {
        MessageRow row;
        // Each case gets the same broken column. The last one has a readable archive, so the
        // column must not appear in its result at all.
        row.text = invalid;
        row.attributedBody = c.body;
        if (!c.unsent.empty())
            row.summaryInfo = sample::unsentPartsSummaryInfo(c.unsent);
        EXPECT_EQ(Extractor::renderRow(row, {}).text, c.text) << c.name;
    }
}

TEST(ExtractorBody, AppMessageTokenFollowsTheText)
{
    const Bytes poll =
        sample::KeyedArchiveWriter::pollPayload("Dinner?", {{"o1", "Pizza"}, {"o2", "Tacos"}});
    // The poll's token comes after the row's own text, so neither replaces the other.
    const auto rendering = Extractor::renderText(std::nullopt, "vote please", "com.apple.messages.polls", {}, poll, {});
    EXPECT_EQ(rendering.text, "vote please [poll: Dinner? (Pizza / Tacos)]");
    // A link preview adds no token, since the address is already in the text and would only be
    // repeated.
    const auto link = Extractor::renderText(std::nullopt, "https://example.com",
                                            "com.apple.messages.URLBalloonProvider", {}, std::nullopt, {});
    EXPECT_EQ(link.text, "https://example.com");
}

TEST(ExtractorBody, UnsentParts)
{
    // Reads back what the sample writer produces, so the writer and the reader have to agree on
    // the key and the layout.
    EXPECT_EQ(Extractor::unsentParts(sample::unsentPartsSummaryInfo({1, 3})), (std::set<int64_t>{1, 3}));
    EXPECT_TRUE(Extractor::unsentParts(std::nullopt).empty());
    EXPECT_TRUE(Extractor::unsentParts(Bytes{'n', 'o', 'p', 'e'}).empty());
    // Contains the bytes of the key but is no property list. Finding the key's name in the raw
    // bytes must therefore not be enough.
    EXPECT_TRUE(Extractor::unsentParts(Bytes{'r', 'p', 0xFF, 0x00}).empty());
    // Wraps a fragment in an XML property list, which lets the cases below build malformed
    // structures by hand.
    const auto xml = [](const std::string& body) {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
        return Bytes(text.begin(), text.end());
    };
    // The string between the two numbers is passed over without losing the rest, and the result is
    // a set, so 2 and 0 come back in ascending order.
    EXPECT_EQ(Extractor::unsentParts(
                  xml("<dict><key>rp</key><array><integer>2</integer><string>x</string><integer>0</integer></array>"
                      "</dict>")),
              (std::set<int64_t>{0, 2}));
    // The right key with a value that is not an array gives no parts, even though the string looks
    // like a number.
    EXPECT_TRUE(Extractor::unsentParts(xml("<dict><key>rp</key><string>1</string></dict>")).empty());
    // Here the root is an array, so there is no dictionary to look the key up in, and the result
    // is empty and not an error.
    EXPECT_TRUE(Extractor::unsentParts(xml("<array><string>rp</string></array>")).empty());
}

TEST(ExtractorBody, WhitespaceCleanUp)
{
    // Runs of spaces and tabs shrink to one space, and white space around line breaks and at both
    // ends goes, but blank lines between text stay. No-break spaces are kept inside the text and
    // trimmed only at its end. Some literals are split in two because a hex escape takes in every
    // hex digit that follows: written together, "\xA0" and "b" would be read as one larger number.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\r\nb\rc", "a\nb\nc"},
        {"a\fb\vc", "a b c"},
        {" b \t c  ", "b c"},
        {"a\n\n\nb", "a\n\n\nb"},
        {"\n\n  a \n\n", "a"},
        {"one\xC2\x85two\xE2\x80\xA8three\xE2\x80\xA9" "four", "one\ntwo\nthree\nfour"},
        {"a\xC2\xA0\xC2\xA0" "b", "a\xC2\xA0\xC2\xA0" "b"},
        // A space that carries a combining mark is a visible character, not white space.
        {" \xCC\x81x", " \xCC\x81x"},
        {"a  \xCC\x81" "b", "a  \xCC\x81" "b"},
        {"x\xC2\xA0", "x"},
        {"plain words", "plain words"},
        {"\r\n a \r\n", "a"},
        {" \t a\t\t b \t\nc  \n", "a b\nc"},
        {"line one \n  line two", "line one\nline two"},
        // A combining mark on a space at either end keeps the space; so does a prepended
        // mark before it, which makes the two one character.
        {"a \xCC\x81", "a \xCC\x81"},
        {"a\xD8\x80 ", "a\xD8\x80 "},
        {"a\n \xCC\x81\nb", "a\n \xCC\x81\nb"},
        {"\xE3\x80\x80 a \xE3\x80\x80", "a"},
        {"\xC3\xA9 \n \xC3\xA9", "\xC3\xA9\n\xC3\xA9"},
        {" \n \t ", ""},
    };
    // Line breaks go first, so that the second step sees a single kind of break. The three-line
    // example ends up with "\n" for U+0085, U+2028 and U+2029 alike.
    for (const auto& c : cases)
        EXPECT_EQ(Extractor::normalizeWhitespace(Extractor::normalizeLineBreaks(c.in)), c.out) << c.in;

    EXPECT_TRUE(Extractor::isNormalized(""));
    EXPECT_TRUE(Extractor::isNormalized("a b"));
    EXPECT_FALSE(Extractor::isNormalized("a  b"));
    // A single tab is no run, but it still has to become a space, so the text is not yet
    // normalized.
    EXPECT_FALSE(Extractor::isNormalized("a\tb"));
    // U+3000 takes three bytes, so a check that looked only for ASCII white space at the start
    // would miss it.
    EXPECT_FALSE(Extractor::isNormalized("\xE3\x80\x80" "a"));
    // This step shrinks runs but does not trim, so one space remains at each end. Trimming is left
    // to normalizeWhitespace.
    EXPECT_EQ(Extractor::collapseSpaceRuns(" \t a\t\tb "), " a b ");
    EXPECT_FALSE(Extractor::hasObjectMark(""));
    EXPECT_TRUE(Extractor::hasObjectMark("a" + mark));
}
