#include "support/DetectorTestSupport.h"

#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
namespace {

using test::message;

void expectBank(const std::vector<test::ScanCase>& cases)
{
    test::expectScans(SecretCategory::bankAccount, cases);
}

TEST(Bank, Ibans)
{
    expectBank({
        {"IBAN GB82 WEST 1234 5698 7654 32 thanks", {"GB82 WEST 1234 5698 7654 32"}},
        {"GB82WEST12345698765432.", {"GB82WEST12345698765432"}},
        {"gb82 west 1234 5698 7654 32", {"gb82 west 1234 5698 7654 32"}},
        {"GB82 West 1234 5698 7654 32", {}},  // mixed case
        {"GB82 WEST 1234 5698 7654 33", {}},  // one digit wrong
        {"US02 WEST 1234 5698 7654 32", {}},  // the check digits work out, the country issues none
        {"GB82 WEST 1234 5698 7654", {}},     // too short for its country
        // The year after a Belgian IBAN joins the candidate and is left off again.
        {"BE68 5390 0754 7034 2024", {"BE68 5390 0754 7034"}},
        {"NO93 8601 1117 947", {"NO93 8601 1117 947"}},
        {"FR14 2004 1010 0505 0001 3M02 606", {"FR14 2004 1010 0505 0001 3M02 606"}},
    });
}

TEST(Bank, RoutingNumbers)
{
    const std::string far(41, '.');
    expectBank({
        {"routing 021000021", {"021000021"}},
        {"ABA: 021000021", {"021000021"}},
        {"021000021 is the RTN", {"021000021"}},
        {"routing 021000022", {}},  // checksum
        {"021000021", {}},          // no keyword
        {"routing" + far + "021000021", {}},  // 41 units between them
        {"routing" + std::string(40, '.') + "021000021", {"021000021"}},
        {"021000021", {"021000021"}, "what's the bank routing number?"},
        {"routing 0210000210", {}},  // ten digits
    });
}

TEST(Bank, AccountNumbersAndSortCodes)
{
    expectBank({
        {"account number: 12345", {}},
        {"account number: 123456", {"123456"}},
        {"acct # 1234-5678-9012", {"1234-5678-9012"}},
        {"checking is 1234 5678 9012 3456 7", {"1234 5678 9012 3456 7"}},
        {"savings: 123456789012345678", {}},  // eighteen digits
        {"A/C no. 00112233", {"00112233"}},
        {"sort code 12-34-56", {"12-34-56"}},
        {"Sort code: 12 34 56, account 12345678", {"12345678", "12 34 56"}},
        {"sort code 1234567", {}},
    });
}

TEST(Bank, SplitOverMessages)
{
    const std::vector<MessageRecord> records{
        message("a", "my iban is GB82 WEST 1234", 0),
        message("b", "5698 7654 32 \U0001F60A", 30),
    };
    EXPECT_EQ(SecretDetector::detect(records, {SecretCategory::bankAccount}),
              (std::vector<DetectedSecret>{{"a", {11, 25}, SecretCategory::bankAccount},
                                           {"b", {0, 12}, SecretCategory::bankAccount}}));
}

}  // namespace
}  // namespace ostrel
