// Escaping text for XML element content: the five entities, the controls and
// non-characters XML forbids, and repair of ill-formed UTF-8.

#include "ostrelkit/documents/XMLText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(XMLText, EscapesMarkupDropsWhatXmlForbidsAndRepairsBytes)
{
    struct Case {
        std::string in;
        std::string escaped;
    };
    const std::vector<Case> cases{
        {"a < b & \"c\"", "a &lt; b &amp; &quot;c&quot;"},
        {"it's > 2", "it&apos;s &gt; 2"},
        {"bell\x07here", "bellhere"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
        {"\x1F\x01", ""},
        {"caf\u00E9 \U0001F600 \u00A0\u0085\u007F", "caf\u00E9 \U0001F600 \u00A0\u0085\u007F"},
        // Non-characters XML forbids go the way of the controls; their neighbours stay.
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD"},
        {"\xEF\xB7\x90", "\xEF\xB7\x90"},  // U+FDD0 is allowed character data
        // Ill-formed UTF-8 becomes U+FFFD; a lone surrogate encoded in three bytes too.
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"end\xE2\x82", "end\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ostrel::XMLText::escape(c.in), c.escaped) << "input: " << c.in;
}

TEST(XMLText, AllowedTextIsWhatAReaderOfTheEscapedTextGetsBack)
{
    EXPECT_EQ(ostrel::XMLText::allowedText("a<b\x02&\xEF\xBF\xBF\xFF"), "a<b&\xEF\xBF\xBD");
}

}  // namespace
