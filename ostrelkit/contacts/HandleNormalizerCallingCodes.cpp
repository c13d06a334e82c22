#include "ostrelkit/contacts/HandleNormalizer.h"
#include "ostrelkit/base/Text.h"

#include <set>

namespace ostrel::ContactsMap {
namespace {

// Country calling codes (ITU-T E.164 assignments): each entry is a code followed by the
// regions that dial it. Entries are separated by "|" or a line break.
constexpr std::string_view callingCodeTable =
    "1 US CA AG AI AS BB BM BS DM DO GD GU JM KN KY LC MP MS PR SX TC TT VC VG VI UM|7 RU KZ|20 EG|27 ZA\n"
    "30 GR|31 NL|32 BE|33 FR|34 ES|36 HU|39 IT VA|40 RO|41 CH|43 AT|44 GB GG IM JE|45 DK|46 SE|47 NO SJ\n"
    "48 PL|49 DE|51 PE|52 MX|53 CU|54 AR|55 BR|56 CL|57 CO|58 VE|60 MY|61 AU CX CC|62 ID|63 PH|64 NZ\n"
    "65 SG|66 TH|81 JP|82 KR|84 VN|86 CN|90 TR|91 IN|92 PK|93 AF|94 LK|95 MM|98 IR\n"
    "211 SS|212 MA EH|213 DZ|216 TN|218 LY|220 GM|221 SN|222 MR|223 ML|224 GN|225 CI|226 BF|227 NE\n"
    "228 TG|229 BJ|230 MU|231 LR|232 SL|233 GH|234 NG|235 TD|236 CF|237 CM|238 CV|239 ST|240 GQ\n"
    "241 GA|242 CG|243 CD|244 AO|245 GW|246 IO|248 SC|249 SD|250 RW|251 ET|252 SO|253 DJ|254 KE\n"
    "255 TZ|256 UG|257 BI|258 MZ|260 ZM|261 MG|262 RE YT|263 ZW|264 NA|265 MW|266 LS|267 BW|268 SZ\n"
    "269 KM|290 SH|291 ER|297 AW|298 FO|299 GL\n"
    "350 GI|351 PT|352 LU|353 IE|354 IS|355 AL|356 MT|357 CY|358 FI AX|359 BG|370 LT|371 LV|372 EE\n"
    "373 MD|374 AM|375 BY|376 AD|377 MC|378 SM|380 UA|381 RS|382 ME|383 XK|385 HR|386 SI|387 BA\n"
    "389 MK|420 CZ|421 SK|423 LI\n"
    "500 FK|501 BZ|502 GT|503 SV|504 HN|505 NI|506 CR|507 PA|508 PM|509 HT|590 GP BL MF|591 BO\n"
    "592 GY|593 EC|594 GF|595 PY|596 MQ|597 SR|598 UY|599 CW BQ\n"
    "670 TL|672 NF|673 BN|674 NR|675 PG|676 TO|677 SB|678 VU|679 FJ|680 PW|681 WF|682 CK|683 NU\n"
    "685 WS|686 KI|687 NC|688 TV|689 PF|690 TK|691 FM|692 MH\n"
    "850 KP|852 HK|853 MO|855 KH|856 LA|880 BD|886 TW\n"
    "960 MV|961 LB|962 JO|963 SY|964 IQ|965 KW|966 SA|967 YE|968 OM|970 PS|971 AE|972 IL|973 BH\n"
    "974 QA|975 BT|976 MN|977 NP|992 TJ|993 TM|994 AZ|995 GE|996 KG|998 UZ";

std::map<std::string, std::string> parseTable(std::string_view table)
{
    std::map<std::string, std::string> codes;
    size_t start = 0;
    while (start <= table.size()) {
        const size_t end = std::min(table.find_first_of("|\n", start), table.size());
        const std::string_view entry = table.substr(start, end - start);
        std::string code;
        size_t i = 0;
        while (i < entry.size()) {
            while (i < entry.size() && entry[i] == ' ')
                ++i;
            const size_t wordStart = i;
            while (i < entry.size() && entry[i] != ' ')
                ++i;
            if (i == wordStart)
                break;
            const std::string word(entry.substr(wordStart, i - wordStart));
            if (code.empty())
                code = word;
            else
                codes[word] = code;
        }
        start = end + 1;
    }
    return codes;
}

const std::set<std::string>& knownCallingCodes()
{
    static const std::set<std::string> known = [] {
        std::set<std::string> all;
        for (const auto& [region, code] : callingCodes())
            all.insert(code);
        return all;
    }();
    return known;
}

}  // namespace

const std::map<std::string, std::string>& callingCodes()
{
    static const std::map<std::string, std::string> codes = parseTable(callingCodeTable);
    return codes;
}

std::optional<std::string> callingCode(std::string_view e164)
{
    const size_t digitsStart = std::min(e164.find_first_not_of('+'), e164.size());
    std::string prefixes[3];
    int count = 0;
    for (const std::string_view character : graphemes(e164.substr(digitsStart))) {
        for (int k = count; k < 3; ++k)
            prefixes[k].append(character);
        if (++count == 3)
            break;
    }
    const auto& known = knownCallingCodes();
    for (int k = 0; k < count; ++k)
        if (known.contains(prefixes[k]))
            return prefixes[k];
    return std::nullopt;
}

}  // namespace ostrel::ContactsMap
