#include "ostrelkit/detection/SecretDetector.h"
#include "ostrelkit/detection/rules/DetectorScan.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The texts the password group reports in one text, in order.
std::vector<std::string> passwordsIn(const std::string& utf8)
{
    const U16String text = toUtf16(utf8);
    const TextProfile profile(text, true);
    DetectorScan scan(text, std::nullopt, {SecretCategory::password}, profile, nullptr);
    scan.run();
    std::vector<std::string> found;
    for (const DetectorHit& hit : scan.hits) {
        EXPECT_EQ(hit.category, SecretCategory::password);
        found.push_back(toUtf8(U16View(text).substr(static_cast<size_t>(hit.range.lower),
                                                    static_cast<size_t>(hit.range.length()))));
    }
    return found;
}

struct Case {
    const char* text;
    std::vector<std::string> found;
};

void expectCases(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(passwordsIn(c.text), c.found) << c.text;
}

TEST(PasswordTrigger, MarksBeforeTheValue)
{
    expectCases({
        {"password: hunter2", {"hunter2"}},
        {"the password is hunter2", {"hunter2"}},
        {"Password was Blue-Sky-42", {"Blue-Sky-42"}},
        {"my password is sunshine and", {"sunshine"}},   // a filler word after the value
        {"pw=hunter2", {"hunter2"}},
        {"wifi key - Tr0ub4dor", {"Tr0ub4dor"}},
        {"password \"correct horse\"", {"correct horse"}},
        {"password for the guest wifi is Summer2024", {"Summer2024"}},
        {"password's  Summer2024", {"Summer2024"}},
        // After "password:" a plain lower-case word is a value; after a short strict
        // trigger it must look like a password.
        {"password: sunshine", {"sunshine"}},
        {"pw: sunshine", {}},
        {"pw: sunsh1ne", {"sunsh1ne"}},
    });
}

TEST(PasswordTrigger, NearMisses)
{
    expectCases({
        {"password sunshine", {}},               // a plain word, not plausible, then nothing
        {"password\"hunter2\"", {}},             // the quote touches the trigger
        {"password for wifi: hunter2", {}},           // a colon glued to a skipped word
        {"password for wifi : hunter2", {"hunter2"}},  // the same colon standing apart
        {"Password was: Blue-Sky-42", {}},             // glued to "was" as well
        {"password reset: Abcd1234", {}},        // a word about passwords
        {"password manager is 1Password", {}},
        {"password is the same", {}},
        {"passing by", {}},                      // no trigger inside a longer word
        {"one two three four five words password", {}},
        {"password a b c d e : Hunter22", {}},    // more than four skipped words
        {"password a b c d : Hunter22", {"Hunter22"}},
    });
}

TEST(PasswordTrigger, NextLineValueStandsAlone)
{
    expectCases({
        {"password\nHunter22", {"Hunter22"}},
        {"password\n  Hunter22\nthanks", {"Hunter22"}},
        {"password\n  Hunter22  \nthanks", {}},
        {"password\nHunter22 and more", {}},
    });
}

TEST(PasswordTrigger, PhrasesRunToTheEndOfTheLine)
{
    expectCases({
        {"password: purple horse battery", {"purple horse battery"}},
        {"password: purple horse  \nnext", {"purple horse"}},
        {"password: hunter2 thanks", {"hunter2"}},
        {"password: hunter2 see you soon", {"hunter2"}},
        {"password: hunter2. see you", {"hunter2."}},
        {"password: hunter2  with spaces", {"hunter2"}},
        {"password: ab", {}},   // two characters without a digit
        {"password: a1", {"a1"}},
    });
}

TEST(PasswordStructured, Forms)
{
    expectCases({
        {"WIFI:S:Home;T:WPA;P:sunshine;;", {"sunshine"}},
        {"WIFI:S:Home;T:WPA;P:semi\\;colon;;", {"semi\\;colon"}},
        {"clone https://alice:S3cret!@git.example.com/repo", {"S3cret!"}},
        {"https://alice:password@example.com", {}},
        // The trigger walk finds the parameter too; consolidation keeps one.
        {"https://example.com/login?user=bob&password=Zx9kq2", {"Zx9kq2", "Zx9kq2"}},
        {"https://example.com/?pass=abc", {}},
        {"curl -u admin:Sw0rdfish https://api.example.com", {"Sw0rdfish"}},
        {"db.example.com:5432:app:alice:Pgp4ss!", {"Pgp4ss!"}},
        {"Tr0ub4dor&3 is my new password", {"Tr0ub4dor&3"}},
        {"sunshine is my new password", {}},
        {"login alice / Winter#2024", {"Winter#2024"}},
        {"login alice / winter", {}},
    });
}

TEST(PasswordStructured, OtherLanguages)
{
    expectCases({
        {"contraseña: gato", {"gato"}},
        {"la clave es gato", {}},                 // "clave" needs a plausible value
        {"la clave es Gat0azul", {"Gat0azul"}},
        {"mot de passe : soleil", {"soleil"}},
        {"das Kennwort lautet Sonne", {"Sonne"}},
        {"senha do wifi é Casa2024", {"Casa2024"}},  // words between: plausible value needed
        {"senha do wifi é casa", {}},
        {"Пароль: кошка", {"кошка"}},
        {"パスワードは abcd1234", {"abcd1234"}},
        {"비밀번호: qwerty12", {"qwerty12"}},
        {"密码是password", {}},                   // a stop word
    });
}

TEST(PasswordStructured, CjkLabelsNeedNonAscii)
{
    // The same label written with ASCII look-alikes is no label at all; the test is only that
    // an ASCII-only text never reaches the CJK expression.
    EXPECT_TRUE(passwordsIn("P: qwerty12").empty());
}

TEST(PlausibleSecret, Values)
{
    struct Value {
        const char16_t* text;
        bool plausible;
    };
    const Value values[] = {
        {u"hunter2", true},      {u"Tr0ub4dor&3", true}, {u"aB-c", true},     {u"sunShine", true},
        {u"Password", false},    {u"sunshine", false},   {u"abc", false},     {u"12345678", false},
        {u"1,234.50%", false},   {u"$4000", false},      {u"(abc1)", false},  {u"€100x", false},
        {u"https://x.io/1", false}, {u"www.ab1.com", false}, {u"reset", false}, {u"\"ab1c\".", true},
        {u"١٢٣٤", false},        {u"pass1", true},        {u"/path1", false},  {u"ÄbcDé", true},
    };
    for (const Value& v : values)
        EXPECT_EQ(DetectorScan::plausibleSecret(v.text), v.plausible) << toUtf8(v.text);
}

TEST(PlainValue, TrimsClosingThenOpeningMarks)
{
    EXPECT_EQ(toUtf8(DetectorScan::plainValue(u"(Hunter2).")), "hunter2");
    EXPECT_EQ(toUtf8(DetectorScan::plainValue(u"“ÉTÉ”")), "été");
    EXPECT_EQ(toUtf8(DetectorScan::plainValue(u"<password>")), "password");
    EXPECT_EQ(toUtf8(DetectorScan::plainValue(u"()")), "");
}

TEST(QuotedValue, EndsAtQuoteLineBreakOrLimit)
{
    struct Quote {
        std::u16string text;
        IntRange value;
    };
    const std::u16string longValue = u"\"" + std::u16string(200, u'x');
    const Quote quotes[] = {
        {u"\"abc\" rest", {1, 4}},
        {u"\"don't stop\" now", {1, 11}},   // an apostrophe inside a word does not close
        {u"“mixed' quotes", {1, 6}},        // any quote closes any other
        {u"\"open\nnext", {1, 5}},
        {u"\"ab\"", {1, 3}},                 // the end of the text counts as a space
        {u"\"a\"\U0001F600\"", {1, 5}},      // a surrogate after the quote does not close
        {u"\"\"x\" y", {1, 3}},              // a quote at the first position never closes
        {longValue, {1, 129}},
    };
    for (const Quote& q : quotes)
        EXPECT_EQ(SecretDetector::quotedValue(q.text, 0), q.value) << toUtf8(q.text);
}

TEST(IsWholeLine, EndsAtLineBreakOrEnd)
{
    EXPECT_TRUE(DetectorScan::isWholeLine(u"ab\ncd", {0, 2}));
    EXPECT_TRUE(DetectorScan::isWholeLine(u"ab\rcd", {0, 2}));
    EXPECT_TRUE(DetectorScan::isWholeLine(u"abcd", {2, 4}));
    EXPECT_FALSE(DetectorScan::isWholeLine(u"ab cd", {0, 2}));
}

}  // namespace
}  // namespace ostrel
