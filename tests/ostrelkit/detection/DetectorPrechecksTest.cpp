#include "support/DetectorTestSupport.h"
#include "support/GeneratedConversations.h"

#include "ostrelkit/detection/BIP39Wordlist.h"
#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/detection/TextProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using test::message;

std::string describe(const std::vector<DetectedSecret>& found)
{
    std::string text;
    for (const DetectedSecret& item : found)
        text += item.guid + " " + std::string(rawValue(item.category)) + " " + std::to_string(item.range.lower) + "-" +
                std::to_string(item.range.upper) + "\n";
    return text;
}

// Detection of the records with the quick tests and without them.
void expectSameFindings(const std::vector<MessageRecord>& records, const std::string& label)
{
    const auto quick = SecretDetector::detect(records, SecretCategorySet::all(), true, true);
    const auto full = SecretDetector::detect(records, SecretCategorySet::all(), true, false);
    EXPECT_EQ(quick, full) << label << "\nwith the quick tests:\n" << describe(quick) << "without:\n" << describe(full);
}

// Each case reaches one quick test and holds a finding behind it: a quick test that turned
// the text away would lose the finding.
struct PrecheckCase {
    std::vector<std::string> texts;  // consecutive messages, a minute apart, speakers alternating
    SecretCategory category;
};

const PrecheckCase precheckCases[] = {
    // Letter pairs before the substring tests.
    {{"WIFI:T:WPA;S:home;P:s3cretPass;;"}, SecretCategory::password},
    {{"log into https://bob:Secr3tPw9@example.com/admin"}, SecretCategory::password},
    {{"reset link https://x.example/login?password=Secret123x"}, SecretCategory::password},
    {{"the wifi password: Blue42sky!"}, SecretCategory::password},
    // The IBAN shape.
    {{"my iban is DE89 3704 0044 0532 0130 00 thanks"}, SecretCategory::bankAccount},
    {{"gb82west12345698765432"}, SecretCategory::bankAccount},
    // Grouped keys, with capitals alone and with the keyword searched only then.
    {{"ABCD-1234-EFGH-5678-IJKL-9012"}, SecretCategory::recoveryKey},
    {{"recovery key: abcd-1234-efgh-5678-ijkl-9012"}, SecretCategory::recoveryKey},
    {{"license key 7KQ2M-AB3DE-12345-FGH9J-67890"}, SecretCategory::recoveryKey},
    {{"the recovery key", "abcd-1234-efgh-5678-ijkl-9012"}, SecretCategory::recoveryKey},
    // The CJK labels.
    {{"\u30D1\u30B9\u30EF\u30FC\u30C9\uFF1AAbc12345xyz"}, SecretCategory::password},
    {{"\u5BC6\u7801\u662F hunter2024"}, SecretCategory::password},
    {{"\uBE44\uBC00\uBC88\uD638\uB294 Qwerty789"}, SecretCategory::password},
    // A value before its label, and a login with its password after a slash.
    {{"Tr0ub4dor&3x is my new password"}, SecretCategory::password},
    {{"login for the portal: jsmith / Hunter2024!"}, SecretCategory::password},
    {{"creds are admin / Zx9!plmq"}, SecretCategory::password},
    // A question and its answer.
    {{"what's the wifi password?", "Blue42sky!"}, SecretCategory::password},
    {{"what is the door code", "4821"}, SecretCategory::standingCode},
};

TEST(DetectorPrechecks, EveryQuickTestKeepsTheFindingsBehindIt)
{
    for (const PrecheckCase& c : precheckCases) {
        std::vector<MessageRecord> records;
        for (size_t i = 0; i < c.texts.size(); ++i)
            records.push_back(message("m" + std::to_string(i), c.texts[i], 60.0 * static_cast<double>(i),
                                      i % 2 == 0 ? "Me" : "Them"));
        const auto found = SecretDetector::detect(records, SecretCategorySet::all());
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [&](const DetectedSecret& item) { return item.category == c.category; }))
            << c.texts.back() << "\n" << describe(found);
        expectSameFindings(records, c.texts.back());
    }
}

// Texts where only a case-insensitive match through a non-ASCII letter (the long s, the
// Kelvin sign) or a missing pair could tell the quick tests apart from the expressions.
TEST(DetectorPrechecks, NonAsciiLookAlikesAndNearMissesFindTheSame)
{
    const std::vector<std::string> texts{
        "pass: hm. Tr0ub4dor&3x is my pa\u017Fsword",
        "\u212AB12 3704 0044 0532 0130 00",
        "recovery \u017Fabcd-1234-efgh-5678-ijkl-9012",
        "abcd-1234-efgh-5678-ijkl-901",
        "DE89 3704",
        "wi fi: pass word / nothing",
        "\u30D1\u30B9 \u5BC6 \uBE44 \u6697\u8A3C\u756A\u53F7 1234",
        "what's the pw?",
        "pa ss wo rd is",
    };
    std::vector<MessageRecord> records;
    for (size_t i = 0; i < texts.size(); ++i)
        records.push_back(message("n" + std::to_string(i), texts[i], 3600.0 * static_cast<double>(i)));
    for (const MessageRecord& record : records)
        expectSameFindings({record}, record.text);
    expectSameFindings(records, "all together");
}

TEST(DetectorPrechecks, GeneratedConversationsFindTheSame)
{
    const test::TempDir folder;
    sample::GeneratorOptions options;
    options.messages = 20'000;
    options.seed = 7;
    const auto loaded = test::largestConversations(folder, options, false);
    ASSERT_FALSE(loaded.empty());
    for (const test::LoadedConversation& l : loaded) {
        const auto& records = l.read.records;
        ASSERT_FALSE(records.empty());
        for (size_t start = 0; start < records.size(); start += 512) {
            const size_t end = std::min(records.size(), start + 512);
            expectSameFindings(std::vector<MessageRecord>(records.begin() + static_cast<std::ptrdiff_t>(start),
                                                          records.begin() + static_cast<std::ptrdiff_t>(end)),
                               l.conversation.id + " from " + std::to_string(start));
        }
    }
}

TEST(DetectorPrechecks, ProfileWordTestsAgreeWithASearch)
{
    const std::u16string texts[] = {u"Password: hunter2 WIFI:S:x", u"pwd=1; p/w -u ://@", u"\u00E9pass\u00E9", u"",
                                    u"a"};
    const std::string_view words[] = {"password", "pass", "wifi:", "pwd", "p/w", "-u", "://", "@", "ss",
                                      "pa",       "sw",   "a",     "zz",  "",    "ord: h", "x"};
    for (const std::u16string& text : texts) {
        const TextProfile quick(text, true);
        const TextProfile full(text, true, false);
        for (const std::string_view word : words)
            EXPECT_EQ(quick.has(word), full.has(word)) << toUtf8(text) << " / " << word;
    }
}

TEST(DetectorPrechecks, PackedWordLookupsAgreeWithTheList)
{
    for (const std::string_view word : BIP39Wordlist::words()) {
        EXPECT_TRUE(BIP39Wordlist::containsPacked(BIP39Wordlist::pack(word))) << word;
        // Every one-letter change and a letter more or less.
        std::string changed(word);
        for (size_t i = 0; i < changed.size(); ++i) {
            const char original = changed[i];
            for (char c = 'a'; c <= 'z'; ++c) {
                changed[i] = c;
                EXPECT_EQ(BIP39Wordlist::containsPacked(BIP39Wordlist::pack(changed)), BIP39Wordlist::contains(changed))
                    << changed;
            }
            changed[i] = original;
        }
        EXPECT_EQ(BIP39Wordlist::containsPacked(BIP39Wordlist::pack(changed + "s")),
                  BIP39Wordlist::contains(changed + "s"));
        EXPECT_EQ(BIP39Wordlist::containsPacked(BIP39Wordlist::pack(word.substr(1))),
                  BIP39Wordlist::contains(word.substr(1)));
    }
    EXPECT_FALSE(BIP39Wordlist::containsPacked(0));
}

}  // namespace
}  // namespace ostrel
