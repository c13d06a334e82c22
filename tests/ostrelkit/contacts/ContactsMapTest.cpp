/*
 * Feeds vCard text through ContactsMap::buildContactInfo and checks the maps that come out, which
 * are keyed by normalized phone number or lower-cased address. Most tests wrap property lines with
 * card(), hand the text to build() and look keys up in names, contactIDs and avatars. Cards are
 * taken in file order, so an earlier card keeps a handle that a later one repeats. The last test
 * asks ContactsAccess for an owner name.
 */
#include "ostrelkit/contacts/ContactsMap.h"
#include "ostrelkit/contacts/ContactsAccess.h"

#include <gtest/gtest.h>

using namespace ostrel;
using ContactsMap::ContactInfo;

namespace {

// Passes a view of the string's bytes, not a copy, so text has to live until the call returns.
ContactInfo build(const std::string& text, std::string_view region = "US")
{
    return ContactsMap::buildContactInfo(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                         region);
}

// END:VCARD is appended directly, so lines must end with its own CRLF or the last property runs
// into it.
std::string card(const std::string& lines)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

const std::string photoA = "PHOTO;ENCODING=b:QUFB\r\n";  // "AAA"
const std::string photoB = "PHOTO;ENCODING=b:QkJC\r\n";  // "BBB"

std::vector<uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(ContactsMap, FirstCardKeepsASharedHandleAndALaterPhotoFillsIn)
{
    const auto info = build(card("N:Doe;Ann\r\nUID:ann\r\nTEL:(415) 555-0132\r\nEMAIL:Ann@Example.com\r\n") +
                            card("N:Roe;Bob\r\nUID:bob\r\nTEL:+1 415 555 0132\r\nEMAIL:ann@example.COM\r\n" + photoA) +
                            card("N:Poe;Cy\r\nUID:cy\r\nTEL:14155550132\r\n" + photoB));
    for (const char* key : {"+14155550132", "ann@example.com"}) {
        EXPECT_EQ(info.names.at(key), "Ann Doe") << key;
        EXPECT_EQ(info.contactIDs.at(key), "ann") << key;
        EXPECT_EQ(info.avatars.at(key).bytes(), bytes("AAA")) << key;  // Bob's, never replaced by Cy's
    }
    // The cards list five handles between them, but the three numbers become one key and the two
    // addresses another.
    EXPECT_EQ(info.names.size(), 2u);
    EXPECT_TRUE(info.ownerIdentifiers.empty());
}

TEST(ContactsMap, NamesCardsByGivenAndFamilyNameElseOrganization)
{
    struct Case {
        const char* lines;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases{
        {"N:Doe;Jane;;;\r\nORG:Acme\r\n", "Jane Doe"},
        {"N:;Cher;;;\r\n", "Cher"},
        {"N:Doe;;;;\r\n", "Doe"},
        {"N:;;;;\r\nORG:Acme;Sales\r\n", "Acme"},
        {"N:;;;;\r\nFN:Shown Name\r\n", std::nullopt},  // an empty N is a name left blank
        {"FN:Only Formatted\r\n", "Only Formatted"},
        {"NICKNAME:Nobody\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto info = build(card(std::string(c.lines) + "TEL:555-0100\r\nEMAIL:x@y.z\r\n" + photoA));
        if (c.name) {
            EXPECT_EQ(info.names.at("+15550100"), *c.name) << c.lines;
            EXPECT_EQ(info.names.at("x@y.z"), *c.name) << c.lines;
        } else {
            // A card without a name adds nothing at all: its UID-less handles and its photo are
            // dropped with it.
            EXPECT_TRUE(info.names.empty() && info.avatars.empty() && info.contactIDs.empty()) << c.lines;
        }
    }
}

TEST(ContactsMap, KeysNumbersInTheRegionAndAddressesInLowerCase)
{
    const auto info = build(card("N:Smith;Jo\r\nTEL:020 7946 0958\r\nTEL:12345\r\nTEL:call@home\r\n"
                                 "EMAIL:\u00c9LODIE@Example.FR\r\nEMAIL: Spaced@x.com\r\n"),
                            "GB");
    const std::set<std::string> keys{"+442079460958", "\u00e9lodie@example.fr", " spaced@x.com"};
    std::set<std::string> got;
    for (const auto& [key, name] : info.names)
        got.insert(key);
    EXPECT_EQ(got, keys);
    // The card has no UID, yet its three keys still get a contact ID.
    EXPECT_EQ(info.contactIDs.size(), info.names.size());
}

TEST(ContactsMap, JunkDataIsAnError)
{
    EXPECT_THROW(build("\x89PNG\r\n\x1a\n"), std::runtime_error);
    // Empty input is an empty result, unlike the PNG signature above, which throws.
    EXPECT_EQ(build(""), ContactInfo{});
}

TEST(ContactsAccess, HasNoOwnerNameFromAVCardFile)
{
    EXPECT_EQ(ContactsAccess::ownerName(), std::nullopt);
}

}  // namespace
