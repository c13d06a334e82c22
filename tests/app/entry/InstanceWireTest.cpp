#include "app/entry/InstanceWire.h"
#include "app/platform/linux/InstanceMessage.h"

#include <gtest/gtest.h>

using namespace ostrel;

namespace {

// Texts that JSON has to escape or that are more than one byte a character.
const std::vector<std::string> awkwardTexts = {
    "",
    "plain",
    "quote \" and backslash \\ and slash /",
    "lines\nand\ttabs\r\n",
    std::string("bell \x07, escape \x1b, nul ") + '\0' + " and delete \x7f",
    "Zoë ✓ 日本語 and 🙂 outside the basic plane",
    R"({"id":"chat42","name":"Ann \"A\" Lee"})" "\n",
};

}  // namespace

// The instance reads the request with Qt's JSON classes: every argument and the folder
// arrive as they were typed.
TEST(InstanceWire, TheInstanceReadsTheRequestAsSent)
{
    const std::vector<std::string> argv(awkwardTexts.begin(), awkwardTexts.end());
    for (const std::string& cwd : awkwardTexts) {
        const std::optional<std::string> json = InstanceWire::request(argv, cwd);
        ASSERT_TRUE(json) << cwd;
        const std::optional<InstanceRequest> read = InstanceRequest::fromJson(QByteArray::fromStdString(*json));
        ASSERT_TRUE(read) << *json;
        ASSERT_EQ(read->argv.size(), static_cast<qsizetype>(argv.size()));
        for (size_t i = 0; i < argv.size(); ++i)
            EXPECT_EQ(read->argv[static_cast<qsizetype>(i)].toStdString(), argv[i]);
        EXPECT_EQ(read->cwd.toStdString(), cwd);
    }
    const std::optional<std::string> none = InstanceWire::request({}, "/");
    ASSERT_TRUE(none);
    EXPECT_EQ(InstanceRequest::fromJson(QByteArray::fromStdString(*none)), (InstanceRequest{{}, QStringLiteral("/")}));
}

// The launcher's activation arrives as given, and a request without one has no such keys.
TEST(InstanceWire, TheActivationArrivesWithTheRequest)
{
    for (const std::string& text : awkwardTexts) {
        const std::optional<std::string> json = InstanceWire::request({"quick-copy"}, "/", {text, "id " + text});
        ASSERT_TRUE(json) << text;
        const std::optional<InstanceRequest> read = InstanceRequest::fromJson(QByteArray::fromStdString(*json));
        ASSERT_TRUE(read) << *json;
        EXPECT_EQ(read->activationToken.toStdString(), text);
        EXPECT_EQ(read->startupId.toStdString(), "id " + text);
    }
    EXPECT_EQ(InstanceWire::request({"open"}, "/"), R"({"argv":["open"],"cwd":"/"})");
    EXPECT_EQ(InstanceWire::request({"open"}, "/", {"\xff", ""}), std::nullopt);
}

// Bytes that are not UTF-8 are left to the application, which replaces them as it always has.
TEST(InstanceWire, ARequestThatIsNotUtf8IsNotWritten)
{
    const std::string bad[] = {"\xff", "caf\xe9", "\xc3", "\xc0\xaf" /* overlong "/" */, "\xed\xa0\x80" /* surrogate */,
                               "\xf4\x90\x80\x80" /* past U+10FFFF */};
    for (const std::string& text : bad) {
        EXPECT_EQ(InstanceWire::request({"copy", text}, "/"), std::nullopt) << text;
        EXPECT_EQ(InstanceWire::request({"copy"}, "/home/" + text), std::nullopt) << text;
    }
}

// Whatever reply the instance writes arrives byte for byte.
TEST(InstanceWire, RepliesWrittenByTheInstanceAreReadExactly)
{
    for (const int status : {0, 1, 2, 255})
        for (const std::string& text : awkwardTexts) {
            const InstanceReply written{status, QString::fromStdString(text), QString::fromStdString("error: " + text)};
            const std::optional<ForwardedReply> read = InstanceWire::reply(written.toJson().toStdString());
            ASSERT_TRUE(read) << written.toJson().toStdString();
            EXPECT_EQ(*read, (ForwardedReply{status, text, "error: " + text}));
        }
}

// The reader takes what the instance's own reader takes and refuses what it refuses.
TEST(InstanceWire, RepliesAreJudgedAsTheInstanceJudgesThem)
{
    struct Case {
        const char* json;
        std::optional<ForwardedReply> read;
    };
    const Case cases[] = {
        {R"({"status":1,"stdout":"a","stderr":"b"})", ForwardedReply{1, "a", "b"}},
        {R"( { "stderr" : "b" , "status" : 2 , "stdout" : "a" } )", ForwardedReply{2, "a", "b"}},
        {R"({"status":3e0,"stdout":"","stderr":"","more":[1,{"x":[true,false,null]}],"n":-0.5})", ForwardedReply{3, "", ""}},
        {R"({"status":0,"stdout":"\u00e9\ud83d\ude42\/","stderr":"\b\f"})", ForwardedReply{0, "é🙂/", "\b\f"}},
        {R"({"status":0,"stdout":"a","stdout":"b","stderr":""})", ForwardedReply{0, "b", ""}},
        {R"({"status":256,"stdout":"","stderr":""})", std::nullopt},
        {R"({"status":-1,"stdout":"","stderr":""})", std::nullopt},
        {R"({"status":1.5,"stdout":"","stderr":""})", std::nullopt},
        {R"({"status":1e999,"stdout":"","stderr":""})", std::nullopt},
        {R"({"status":"0","stdout":"","stderr":""})", std::nullopt},
        {R"({"status":0,"stdout":1,"stderr":""})", std::nullopt},
        {R"({"status":0,"stdout":""})", std::nullopt},
        {R"({"status":0,"stdout":"","stderr":""} x)", std::nullopt},
        {R"({"status":0,"stdout":"","stderr":"")", std::nullopt},
        {R"({"status":0,"stdout":"\u12","stderr":""})", std::nullopt},
        {R"({"status":01,"stdout":"","stderr":""})", std::nullopt},
        {R"([0,"",""])", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(InstanceWire::reply(item.json), item.read) << item.json;
        EXPECT_EQ(InstanceReply::fromJson(item.json).has_value(), item.read.has_value()) << item.json;
    }
    // Nesting deeper than any reply has is refused rather than followed to the stack's end.
    const std::string deep = R"({"status":0,"stdout":"","stderr":"","x":)" + std::string(100000, '[') +
                             std::string(100000, ']') + "}";
    EXPECT_EQ(InstanceWire::reply(deep), std::nullopt);
}

TEST(InstanceWire, FramesCarryTheirLengthBigEndian)
{
    const std::string payload(70000, 'x');
    const std::string framed = InstanceWire::frame(payload);
    EXPECT_EQ(QByteArray::fromStdString(framed), InstanceFrame::wrap(QByteArray::fromStdString(payload)));
    EXPECT_EQ(InstanceWire::length(framed), 70000u);
    EXPECT_EQ(InstanceWire::length(std::string("\x01\x02\x03\x04", 4)), 0x01020304u);
}
