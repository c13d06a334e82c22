#include "support/DetectorTestSupport.h"

#include "ostrelkit/detection/SecretDetector.h"

namespace ostrel {
namespace {

void expectCodes(const std::vector<test::ScanCase>& cases)
{
    test::expectScans(SecretCategory::standingCode, cases);
}

TEST(StandingCodes, NounForm)
{
    expectCodes({
        {"door code is 4821", {"4821"}},
        {"the gate code: *1234#", {"*1234#"}},
        {"building code = 5678", {"5678"}},
        {"Keypad code 4821B", {"4821B"}},
        {"lockbox A1234", {"A1234"}},
        {"pin is 1 2 3 4", {"1 2 3 4"}},
        {"safe combination 12-34-56", {"12-34-56"}},
        {"combo is 3-15-27-9", {"3-15-27-9"}},
        {"garage code for the side entrance is 4821", {"4821"}},
        {"garage code for the old side entrance is 4821", {}},  // five words between
        {"verification code 123456", {}},
        {"your code is 4821", {}},
        {"promo code: 4821", {}},
        {"zip code 90210", {}},
        {"door code is 5pm", {}},
        {"pin 1st", {}},
        {"code: 10k", {}},
    });
}

TEST(StandingCodes, PlacesOtherLanguagesAndCasualForms)
{
    expectCodes({
        {"gate: 4821#", {"4821#"}},
        {"el código es 4821", {"4821"}},
        {"o codigo é 4821", {"4821"}},
        {"der Türcode lautet 4821", {"4821"}},
        {"Turcode: 4821", {"4821"}},
        {"le digicode est 4821", {"4821"}},
        {"la porte est 1234", {"1234"}},
        {"il codice è 4821", {"4821"}},
        {"gate's 4821", {"4821"}},
        {"the door\u2019s 4821", {"4821"}},
        {"it's 4821 to get in", {"4821"}},
        {"its 4821# to open", {"4821"}},
        {"it's 4821", {}},
        {"punch 4821 at the gate", {"4821"}},
        {"type in *4821# on the keypad", {"*4821#"}},
        {"4821 gets you in", {"4821"}},
        {"4821# opens the gate", {"4821"}},
        {"it opens with 4821", {"4821"}},
        {"changed the code to 4821", {"4821"}},
        {"I set the garage pin as 9876#", {"9876#"}},
        {"changed the promo code to 4821", {}},
        {"the 9:30 meeting moved to 10:30", {}},
    });
}

}  // namespace
}  // namespace ostrel
