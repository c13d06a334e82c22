#include "support/DetectorTestSupport.h"

#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
namespace {

using test::message;

void expectRecovery(const std::vector<test::ScanCase>& cases)
{
    test::expectScans(SecretCategory::recoveryKey, cases);
}

// Eight blocks, each a multiple of 11, as every BitLocker recovery password has.
const std::string bitLocker = "123453-234564-345675-456786-567897-678997-111111-222222";

TEST(RecoveryKeys, BitLockerAndDigitGroups)
{
    expectRecovery({
        {"recovery password " + bitLocker, {bitLocker}},
        {"123453-234564-345675-456786-567897-678997-111111-222223", {}},  // last block not a multiple
        {"123453-234564-345675-456786-567897-678997-111111", {}},         // seven blocks
        {"12345 67890 12345 67890 12345 67890", {"12345 67890 12345 67890 12345 67890"}},
        {"1234 5678 9012 3456 1234 5678 9012 3456 1234 5678 9012 3456 1234 5678 9012 3456",
         {"1234 5678 9012 3456 1234 5678 9012 3456 1234 5678 9012 3456 1234 5678 9012 3456"}},
        {"12345 67890 12345 67890 12345", {}},
    });
}

TEST(RecoveryKeys, GroupedKeys)
{
    const std::string lower = "abcd-1234-efgh-5678-ijkl-9012";
    expectRecovery({
        {"ABCD-1234-EFGH-5678-IJKL-9012", {"ABCD-1234-EFGH-5678-IJKL-9012"}},
        {lower, {}},
        {"recovery key: " + lower, {lower}},
        {lower + std::string(60, '.') + "backup", {lower}},
        {lower + std::string(61, '.') + "backup", {}},
        {lower, {lower}, "here's the FileVault recovery"},
        {"ABCD-EFGH-IJKL-MNOP-QRST-UVWX", {}},  // letters only
        {"1234-5678-9012-3456-7890-1234", {}},  // digits only
        {"ABCD-1234-EFGH-5678-IJKL", {}},       // five groups
        {"ABCDE-12345-FGHIJ-67890-KLMNO", {}},  // five by five needs a keyword even in capitals
        {"product key ABCDE-12345-FGHIJ-67890-KLMNO", {"ABCDE-12345-FGHIJ-67890-KLMNO"}},
        {"A3-ABCDEF-GHJKLM-NPQRS-TVWXY-23456-789AB-CDEFG", {"A3-ABCDEF-GHJKLM-NPQRS-TVWXY-23456-789AB-CDEFG"}},
        {"a3-abcdef-npqrs-tvwxy-23456-789ab-cdefg", {"a3-abcdef-npqrs-tvwxy-23456-789ab-cdefg"}},
    });
}

TEST(RecoveryKeys, BackupCodesAndAuthenticators)
{
    expectRecovery({
        {"backup codes: 1234 5678, 8765 4321, abcde-12345", {"1234 5678", "8765 4321", "abcde-12345"}},
        {"1234 5678 are my backup codes", {}},
        {"backup codes: abcdefghij", {}},  // no digit
        {"backup codes 2fa codes123456", {}},  // glued to the phrase
        {"backup codes 1234 5678 recovery codes 8765 4321", {"1234 5678", "8765 4321"}},
        {"Recovery codes\n12345678\nx1y2z3w4v5", {"12345678", "x1y2z3w4v5"}},
        {"authenticator setup key: JBSW Y3DP EHPK 3PXP", {"JBSW Y3DP EHPK 3PXP"}},
        {"jbsw y3dp ehpk 3pxp", {"jbsw y3dp ehpk 3pxp"}, "the totp secret is"},
        {"JBSW Y3DP EHPK 3PXP", {}},
        {"secret ABCD EFGH ABCD EFGH", {}},  // no digit 2 to 7
        {"secret JBSW Y3DP EHPK", {}},       // twelve characters
        // The secret inside the URI is found on its own as well.
        {"otpauth://totp/Example:alice?secret=JBSWY3DPEHPK3PXP&issuer=Example 1",
         {"JBSWY3DPEHPK3PXP", "otpauth://totp/Example:alice?secret=JBSWY3DPEHPK3PXP&issuer=Example"}},
        {"otpauth://totp/Example:alice?issuer=Example 1", {"otpauth://totp/Example:alice?issuer=Example"}},
        {"OTPAUTH://totp/Example:alice?issuer=Example 1", {}},
    });
}

const std::string valid12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
const std::string invalid12 =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon";

TEST(Seeds, ChecksumOrKeyword)
{
    test::expectScans(SecretCategory::seedPhrase, {
                                                      {"words: " + valid12 + " ok", {valid12}},
                                                      {invalid12, {}},
                                                      {"my wallet: " + invalid12, {invalid12}},
                                                      {invalid12, {invalid12}, "here's the metamask backup"},
                                                  });
}

TEST(Seeds, SplitOverMessages)
{
    const std::vector<MessageRecord> records{
        message("a", "\U0001F511 abandon abandon abandon abandon abandon abandon", 0),
        message("b", "abandon abandon abandon abandon abandon about", 60),
    };
    EXPECT_EQ(SecretDetector::detect(records, {SecretCategory::seedPhrase}),
              (std::vector<DetectedSecret>{{"a", {3, 50}, SecretCategory::seedPhrase},
                                           {"b", {0, 45}, SecretCategory::seedPhrase}}));
}

}  // namespace
}  // namespace ostrel
