/*
 * Checks VCard::parse on whole files held in strings: versions 2.1, 3.0 and 4.0, their encodings,
 * and damaged input. The parser first has to settle the character encoding and join folded lines,
 * then reads properties into one VCard per outermost BEGIN and END pair. Raw text goes in through
 * parse(), and the tests compare fields of the returned cards. Malformed parts inside a card are
 * tolerated, while text without any card is an error.
 */
#include "ostrelkit/contacts/VCard.h"
#include "ostrelkit/contacts/VCardError.h"

#include <gtest/gtest.h>

using ostrel::VCard;

namespace {

// The parser gets a view of the string's bytes, so text must outlive the call.
std::vector<VCard> parse(const std::string& text)
{
    return VCard::parse(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Written in the cards below as base64 AAEC/w== or percent-encoded. The zero byte and 0xff show
// that photo data is handled as binary, not as text.
const std::vector<uint8_t> photoBytes{0x00, 0x01, 0x02, 0xff};

TEST(VCard, ReadsAVersion3CardWithFoldingGroupsAndEscapes)
{
    const auto cards = parse(
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "N:O\\;Brien\\, Jr.;Ann \\\\ Marie;;;\r\n"
        "FN:Ann O'Brien\r\n"
        "ORG:Acme\\, Inc.;Research\r\n"
        "item1.TEL;type=CELL;type=pref:+1 (415)\r\n"
        " 555-0132\r\n"
        "TEL;TYPE=HOME:020 7946\r\n"
        "\t0958\r\n"
        "EMAIL;TYPE=INTERNET:Ann@Example.COM\r\n"
        "NOTE:line one\\nline two\r\n"
        "UID:5AD380FD-B2DE\r\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:AAE\r\n"
        " C/w==\r\n"
        "END:VCARD\r\n");
    ASSERT_EQ(cards.size(), 1u);
    const VCard& card = cards[0];
    EXPECT_EQ(card.familyName, "O;Brien, Jr.");
    // The four backslashes in the source are two in the card, an escaped one, and so come out as
    // one.
    EXPECT_EQ(card.givenName, "Ann \\ Marie");
    EXPECT_EQ(card.formattedName, "Ann O'Brien");
    EXPECT_EQ(card.organization, "Acme, Inc.");
    // A fold is the line end plus one space or tab, and both vanish: "+1 (415)" and "555-0132"
    // join without a gap. The photo's base64 is joined the same way before it is decoded.
    EXPECT_EQ(card.phoneNumbers, (std::vector<std::string>{"+1 (415)555-0132", "020 79460958"}));
    EXPECT_EQ(card.emailAddresses, std::vector<std::string>{"Ann@Example.COM"});
    EXPECT_EQ(card.identifier, "5AD380FD-B2DE");
    EXPECT_EQ(card.photo, photoBytes);
}

TEST(VCard, ReadsAVersion4CardWithDataUrisAndTelUris)
{
    const auto cards = parse(
        "BEGIN:VCARD\n"
        "VERSION:4.0\n"
        "FN:Jean Dupont\n"
        "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+33-1-23-45-67-89;ext=12\n"
        "EMAIL:jean@example.fr\n"
        "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\n"
        "PHOTO:data:image/jpeg;base64,AAEC/w==\n"
        "END:VCARD\n"
        "BEGIN:VCARD\n"
        "VERSION:4.0\n"
        "FN:Percent\n"
        "PHOTO:data:,%00%01%02%FF\n"
        "END:VCARD\n");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].givenName, "Jean Dupont");  // no N: the formatted name stands in
    EXPECT_EQ(cards[0].familyName, "");
    // Of the tel: URI the scheme and the ;ext=12 parameter are cut off, and the dashes stay. The
    // comma inside the quoted TYPE does not disturb the line.
    EXPECT_EQ(cards[0].phoneNumbers, std::vector<std::string>{"+33-1-23-45-67-89"});
    EXPECT_EQ(cards[0].identifier, "urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1");
    EXPECT_EQ(cards[0].photo, photoBytes);
    EXPECT_EQ(cards[1].photo, photoBytes);
}

TEST(VCard, ReadsVersion21QuotedPrintableAndCharsets)
{
    // In ISO-8859-1 the bytes FC, E9 and F4 are ü, é and ô. A "=" at the line end is a soft break:
    // "J=" and "=E9r=F4me" join to Jérôme, and the space before the break in ORG survives. The
    // encoding may also stand alone, without "ENCODING=".
    const auto cards = parse(
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=\r\n"
        "=E9r=F4me\r\n"
        "ORG;CHARSET=UTF-8;QUOTED-PRINTABLE:Caf=C3=A9 =\r\n"
        "Noir\r\n"
        "TEL;CELL;VOICE:+49 30 1234567\r\n"
        "EMAIL;ENCODING=QUOTED-PRINTABLE:trailing=\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\n"
        "N:Second;Card\r\n"
        "PHOTO;JPEG;ENCODING=BASE64:\r\n"
        "  AAEC\r\n"
        "  /w==\r\n"
        "\r\n"
        "END:VCARD\r\n");
    ASSERT_EQ(cards.size(), 2u);  // the soft break before END:VCARD does not swallow it
    EXPECT_EQ(cards[0].familyName, "M\u00fcller");
    EXPECT_EQ(cards[0].givenName, "J\u00e9r\u00f4me");
    EXPECT_EQ(cards[0].organization, "Caf\u00e9 Noir");
    EXPECT_EQ(cards[0].phoneNumbers, std::vector<std::string>{"+49 30 1234567"});
    EXPECT_EQ(cards[1].givenName, "Card");
    // The value starts on the line after the property and runs over indented lines up to the blank
    // one.
    EXPECT_EQ(cards[1].photo, photoBytes);
}

TEST(VCard, ReadsUtf16FilesAndReplacesMalformedUtf8)
{
    // FF FE is the byte order mark of little-endian UTF-16, so the loop writes the low byte of
    // each unit first: ö, U+00F6, becomes F6 00.
    std::string utf16 = "\xff\xfe";
    for (const char16_t unit : std::u16string(u"BEGIN:VCARD\r\nN:D\u00f6e;Jane\r\nEND:VCARD\r\n")) {
        utf16.push_back(static_cast<char>(unit & 0xff));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    const auto cards = parse(utf16);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].familyName, "D\u00f6e");

    // The escape ends after ff because "o" is no hex digit; a letter from a to f there would be
    // read into it.
    const auto bad = parse("BEGIN:VCARD\nN:D\xffoe;Jane\nEND:VCARD\n");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].familyName, "D\ufffdoe");
}

// An identifier comes from UID, else X-ABUID, else from the card itself rather than its place in
// the file.
TEST(VCard, DerivesStableIdentifiersForCardsWithoutUid)
{
    const std::string ann = "BEGIN:VCARD\nN:Doe;Ann\nTEL:555-0100\nEND:VCARD\n";
    const std::string bob = "BEGIN:VCARD\nN:Roe;Bob\nTEL:555-0101\nEND:VCARD\n";
    const auto alone = parse(ann);
    const auto after = parse(bob + ann);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(alone[0].identifier, after[1].identifier);  // inserting a card elsewhere changes nothing
    EXPECT_NE(after[0].identifier, after[1].identifier);

    // Two identical cards must still be told apart, so the content alone does not decide the
    // identifier.
    const auto twice = parse(ann + ann);
    EXPECT_NE(twice[0].identifier, twice[1].identifier);

    const auto legacy = parse("BEGIN:VCARD\nN:Doe;Ann\nX-ABUID:ABC-123:ABPerson\nEND:VCARD\n");
    EXPECT_EQ(legacy[0].identifier, "ABC-123:ABPerson");
}

// The counts show what still makes a card: a missing END is forgiven, a stray END is ignored, and
// a card nested in AGENT is not counted.
TEST(VCard, ToleratesMalformedInput)
{
    struct Case {
        const char* what;
        std::string text;
        size_t cards;
    };
    const std::vector<Case> cases{
        {"empty", "", 0},
        {"blank lines", "\r\n  \n\t\n", 0},
        {"no END at the end", "BEGIN:VCARD\nN:Doe;Jane\n", 1},
        {"junk lines inside", "BEGIN:VCARD\nno colon here\n;:\n:\nN\nEND:VCARD\n", 1},
        {"stray END", "END:VCARD\nBEGIN:VCARD\nN:A;B\nEND:VCARD\nEND:VCARD\n", 1},
        {"nested agent card", "BEGIN:VCARD\nN:A;B\nAGENT:\nBEGIN:VCARD\nN:Inner;X\nEND:VCARD\nEND:VCARD\n", 1},
        {"unterminated quote", "BEGIN:VCARD\nTEL;TYPE=\"cell:555\nEND:VCARD\n", 1},
        {"lone CR line ends", "BEGIN:VCARD\rN:A;B\rEND:VCARD\r", 1},
        {"lower case", "begin:vcard\nn:a;b\nend:vcard\n", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text).size(), c.cards) << c.what;

    // Index 5 is the nested agent row, so keep this in step when rows are added or moved. The
    // inner N must not overwrite the outer one.
    const auto nested = parse(cases[5].text);
    EXPECT_EQ(nested[0].familyName, "A");

    // Text without a card throws, whereas the empty and blank rows above give zero cards.
    EXPECT_THROW(parse("hello, this is not a vCard\n"), ostrel::VCardError);
}

TEST(VCard, KeepsOnlyPhotosWithImageData)
{
    // The first photo is a link and the second does not decode, so the third is taken. In the
    // second card the empty EMAIL is dropped, while the empty TEL stays as an empty string.
    const auto cards = parse(
        "BEGIN:VCARD\nN:A;B\nPHOTO;VALUE=uri:https://example.com/a.jpg\nPHOTO;ENCODING=b:!!!\n"
        "PHOTO;ENCODING=b:AAEC/w==\nEND:VCARD\n"
        "BEGIN:VCARD\nN:C;D\nPHOTO;ENCODING=b:\nEMAIL:\nTEL:\nEND:VCARD\n");
    EXPECT_EQ(cards[0].photo, photoBytes);
    EXPECT_EQ(cards[1].photo, std::nullopt);
    EXPECT_TRUE(cards[1].emailAddresses.empty());
    EXPECT_EQ(cards[1].phoneNumbers, std::vector<std::string>{""});
}

}  // namespace
