// The Word document part of two days, the subtitle's count text, and the same bytes from
// two renders.

#include "ostrelkit/documents/DOCXRenderer.h"
#include "support/TextChecks.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostrel;

namespace {

// Checks the renderer at two levels: documentXML gives the document part as a string, and render
// gives the bytes of the finished file. The helpers paragraph and t rebuild the expected markup
// from small pieces, so an expected value reads as a sequence of styled paragraphs. The export
// from twoDays feeds both the exact comparison and the repeated render, so a change to it must be
// matched in the expected text.
std::string paragraph(const std::string& style, const std::string& runContent)
{
    return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r>" + runContent + "</w:r></w:p>";
}

std::string t(const std::string& text) { return "<w:t xml:space=\"preserve\">" + text + "</w:t>"; }

// Text with no characters gives a self-closing element, so t("") would not match it.
const std::string emptyT = "<w:t xml:space=\"preserve\"/>";

DocumentExport twoDays()
{
    // The title holds characters that need escaping and a control character that must vanish. The
    // second message has neither text nor reactions, and the last text ends in a carriage return
    // and a line feed.
    return {{"Dana & <Co>\x07", "2024-03-05 \u2013 2024-03-06", 3},
            {{"Tuesday, March 5, 2024",
              {{"Them", "09:07", "hi\nthere", "[Me: \U0001F44D]"}, {"Me", "09:08", "", ""}}},
             {"Wednesday, March 6, 2024", {{"Them", "10:00", "end\r\n", ""}}}}};
}

TEST(DOCXRenderer, DocumentPartOfTwoDays)
{
    // A message without text yields just its Meta line, as at 09:08. Text breaks at the line feed
    // alone: "end\r\n" keeps its carriage return, then comes a break and an empty text element.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        paragraph("Title", t("Dana &amp; &lt;Co&gt;")) +
        paragraph("Subtitle", t("2024-03-05 \u2013 2024-03-06  \u00B7  3 messages")) +
        paragraph("Heading1", t("Tuesday, March 5, 2024")) + paragraph("Meta", t("Them \u00B7 09:07")) +
        paragraph("Normal", t("hi") + "<w:br/>" + t("there")) + paragraph("Meta", t("[Me: \U0001F44D]")) +
        paragraph("Meta", t("Me \u00B7 09:08")) + paragraph("Heading1", t("Wednesday, March 6, 2024")) +
        paragraph("Meta", t("Them \u00B7 10:00")) + paragraph("Normal", t("end\r") + "<w:br/>" + emptyT) +
        "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
        "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>"
        "</w:body></w:document>";
    EXPECT_EQ(DOCXRenderer::documentXML(twoDays()), expected);
}

TEST(DOCXRenderer, SubtitleCountsWithoutARange)
{
    const auto subtitle = [](int64_t count, std::string title) {
        const std::string xml = DOCXRenderer::documentXML({{std::move(title), std::nullopt, count}, {}});
        const std::string start = "<w:pStyle w:val=\"Subtitle\"/></w:pPr><w:r>";
        // Skips past the run's opening tag, so the result is the subtitle's run content without
        // its paragraph markup.
        const size_t at = xml.find(start) + start.size();
        return xml.substr(at, xml.find("</w:r>", at) - at);
    };
    EXPECT_EQ(subtitle(0, "x"), t("0 messages"));
    EXPECT_EQ(subtitle(1, "x"), t("1 message"));
    // The count is written without a thousands separator.
    EXPECT_EQ(subtitle(1234, "x"), t("1234 messages"));
    // An empty title still gets its Title paragraph, and with no sections the page setup follows
    // the subtitle directly.
    const std::string empty = DOCXRenderer::documentXML({{"", std::nullopt, 0}, {}});
    EXPECT_TRUE(
        test::hasText(empty, paragraph("Title", emptyT) + paragraph("Subtitle", t("0 messages")) + "<w:sectPr>"));
}

TEST(DOCXRenderer, TwoRendersAreByteIdentical)
{
    const auto first = DOCXRenderer::render(twoDays());
    const auto second = DOCXRenderer::render(twoDays());
    ASSERT_TRUE(first.ok()) << first.reason();
    // A current timestamp inside the archive would make the two results differ.
    EXPECT_EQ(first.bytes(), second.bytes());
    EXPECT_EQ(first.bytes().substr(0, 4), "PK\x03\x04");
}

}  // namespace
