#include "support/DetectorTestSupport.h"

#include <unicode/regex.h>

namespace ostrel {
namespace {

// Characters for made-up tokens. Every token in these tests is generated here from a
// vendor's published prefix and a fixed pseudo-random filling, so none is a real key.
constexpr std::string_view alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view base64url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
constexpr std::string_view base64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view upperDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view lowerHex = "0123456789abcdef";
constexpr std::string_view mixedHex = "0123456789abcdefABCDEF";
constexpr std::string_view digitsOnly = "0123456789";
constexpr std::string_view base58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// `count` characters of `alphabet`; the last is a letter or digit, so that a form ending
// at a word boundary takes the whole filling.
std::string fill(std::string_view alphabet, size_t count)
{
    static uint32_t state = 12345;
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        char c = alphabet[(state >> 16) % alphabet.size()];
        if (i + 1 == count && !std::isalnum(static_cast<unsigned char>(c)))
            c = 'Q';
        out.push_back(c);
    }
    return out;
}

struct VendorCase {
    const char* vendor;
    std::string token;
};

// One made-up token per vendor form, in the order of the forms.
std::vector<VendorCase> vendorCases()
{
    return {
        {"openaiProject", "sk-proj-" + fill(base64url, 40)},
        {"openaiUserOld", "sk-" + fill(alnum, 20) + "T3BlbkFJ" + fill(alnum, 20)},
        {"openaiOldest", "sk-" + fill(alnum, 48)},
        {"anthropic", "sk-ant-api03-" + fill(base64url, 40)},
        {"aws", "AKIA" + fill(upperDigits, 16)},
        {"githubClassic", "ghp_" + fill(alnum, 36)},
        {"githubFineGrained", "github_pat_" + fill(alnum, 30) + "_" + fill(alnum, 20)},
        {"gitlab", "glpat-" + fill(base64url, 20)},
        {"npm", "npm_" + fill(alnum, 36)},
        {"huggingFace", "hf_" + fill(alnum, 34)},
        {"sendgrid", "SG." + fill(base64url, 22) + "." + fill(base64url, 43)},
        {"twilio", "SK" + fill(mixedHex, 32)},
        {"googleApi", "AIza" + fill(base64url, 35)},
        {"stripe", "rk_test_" + fill(alnum, 24)},
        {"stripeWebhook", "whsec_" + fill(alnum, 32)},
        {"slack", "xoxb-" + fill(digitsOnly, 12) + "-" + fill(alnum, 24)},
        {"slackApp", "xapp-1-" + fill(upperDigits, 11) + "-" + fill(alnum, 20)},
        {"slackWebhook", "https://hooks.slack.com/services/T" + fill(upperDigits, 8) + "/B" + fill(upperDigits, 8) + "/" +
                             fill(alnum, 24)},
        {"discordWebhook", "https://discord.com/api/webhooks/" + fill(digitsOnly, 18) + "/" + fill(base64url, 60)},
        {"jwt", "eyJ" + fill(base64url, 20) + "." + fill(base64url, 30) + "." + fill(base64url, 30)},
        {"mailgun", "key-" + fill(lowerHex, 32)},
        {"digitalOcean", "dop_v1_" + fill(lowerHex, 64)},
        {"shopify", "shpat_" + fill(mixedHex, 32)},
        {"square", "sq0csp-" + fill(base64url, 43)},
        {"atlassian", "ATATT" + fill(base64url, 60)},
        {"linear", "lin_api_" + fill(alnum, 40)},
        {"notion", "ntn_" + fill(alnum, 46)},
        {"telegram", fill(digitsOnly, 10) + ":AA" + fill(base64url, 33)},
        {"postman", "PMAK-" + fill(lowerHex, 24) + "-" + fill(lowerHex, 34)},
        {"supabase", "sbp_" + fill(lowerHex, 40)},
        {"doppler", "dp.st." + fill(alnum, 43)},
        {"pulumi", "pul-" + fill(lowerHex, 40)},
        {"groq", "gsk_" + fill(alnum, 52)},
        {"replicate", "r8_" + fill(alnum, 37)},
        {"perplexity", "pplx-" + fill(alnum, 48)},
        {"xai", "xai-" + fill(alnum, 80)},
        {"googleOAuth", "ya29." + fill(base64url, 60)},
        {"googleClientSecret", "GOCSPX-" + fill(base64url, 28)},
        {"azureStorage", "AccountKey=" + fill(base64, 86) + "=="},
        {"bip32", "xprv" + fill(base58, 107)},
        {"shareLink", "https://share.1password.com/s#" + fill(base64url, 40)},
    };
}

bool wholeMatch(std::u16string_view pattern, const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    const icu::UnicodeString source(false, pattern.data(), static_cast<int32_t>(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, 0, parse, status));
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

TEST(Keys, EveryVendorFormFindsItsToken)
{
    const auto cases = vendorCases();
    const auto forms = DetectorScan::vendorKeyForms();
    ASSERT_EQ(cases.size(), forms.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const VendorCase& c = cases[i];
        EXPECT_TRUE(wholeMatch(forms[i], c.token)) << c.vendor;
        EXPECT_EQ(test::scanFound("here it is " + c.token + " thanks", SecretCategory::apiKey),
                  std::vector<std::string>{c.token})
            << c.vendor << ": " << c.token;
    }
}

TEST(Keys, VendorTokenSpansAndMinimums)
{
    const std::string google = "AIza" + fill(base64url, 35);
    const std::string stripe = "sk_live_" + fill(alnum, 19);  // one short of the minimum
    const std::string github = "ghp_" + fill(alnum, 36);
    test::expectScans(SecretCategory::apiKey, {
                                                  {"https://maps.example/api?v=3&k=" + google + "&cb=init", {google}},
                                                  {"(" + github + ")", {github}},
                                                  {"use " + stripe + " now", {}},
                                                  {"ghp_" + fill(alnum, 35) + " ok", {}},
                                                  {github + "x", {}},  // no word boundary after it
                                              });
}

TEST(Keys, GenericForms)
{
    // AWS's documentation example secret key.
    const std::string awsExample = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
    const std::string hex = fill(lowerHex, 64);
    const std::string wif = "5HueCGU8rMjxEXxiPuD5BDku4MkFqeZyd4dZ1jvhTVqvbTLvyTJ";  // the Bitcoin wiki's example
    std::string bytes64 = "[";
    std::string bytes32 = "[";
    for (int i = 0; i < 64; ++i)
        bytes64 += std::to_string((i * 37) % 256) + (i < 63 ? "," : "]");
    for (int i = 0; i < 32; ++i)
        bytes32 += std::to_string((i * 53) % 256) + (i < 31 ? "," : "]");
    std::string tooLarge = bytes64;
    tooLarge.replace(1, 1, "256");
    test::expectScans(
        SecretCategory::apiKey,
        {
            {"AWS " + awsExample, {awsExample}},
            {"aws" + std::string(61, '.') + awsExample, {}},
            {"AWS " + std::string("wjalrxutnfemi/k7mdeng/bpxrficyexamplekey"), {}},
            {"Authorization: Bearer abcdef1234567890XYZ", {"abcdef1234567890XYZ"}},
            {"authorization: token abcdef1234567890XYZ", {"abcdef1234567890XYZ"}},
            {"https://app.example/cb?code=abcdEFGH1234&state=1", {"abcdEFGH1234"}},
            {"CLIENT_SECRET=s3cr3tvalue99", {"s3cr3tvalue99"}},
            {"export STRIPE_API_KEY='abcdefghijklmnopqrstuvwxyz'", {"abcdefghijklmnopqrstuvwxyz"}},
            {"API_KEY=1Password", {}},     // a stop word
            {"API_KEY=changeme", {}},      // letters only, under 24
            {"the api key is Zx9Qw8Er7Ty6Ui5Op4", {"Zx9Qw8Er7Ty6Ui5Op4"}},
            {"token Zx9Qw8Er7Ty6Ui5Op4As3Df", {"Zx9Qw8Er7Ty6Ui5Op4As3Df"}},
            {"token zx9qw8er7ty6ui5op4as3df", {}},  // no capital
            {"Authorization: Basic dXNlcjpwYXNz", {"dXNlcjpwYXNz"}},      // user:pass
            {"Authorization: Basic aGVsbG8gd29ybGQ=", {}},                // no colon
            {"Basic dXNlcjpwYXM", {}},                                     // not padded
            {"Basic //79/Q==", {}},                                         // not UTF-8
            {"private key: " + hex, {hex}},
            {"0x" + hex + " is my wallet", {"0x" + hex}},
            {hex, {}},
            {"wallet" + std::string(41, '.') + hex, {}},
            {"here " + wif, {wif}},
            {"here " + wif.substr(0, wif.size() - 1) + "U", {}},
            {bytes64, {bytes64}},
            {bytes32, {}},
            {"solana keypair " + bytes32, {bytes32}},
            {bytes32, {bytes32}, "my phantom key"},
            {tooLarge, {}},
            {"Cookie: session=abc123def456; theme=dark", {"session=abc123def456; theme=dark"}},
            {"Cookie: a=1", {}},
            {"-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY----- done",
             {"-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----"}},
        });
}

}  // namespace
}  // namespace ostrel
