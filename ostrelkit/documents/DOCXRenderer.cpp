/*
 * Writes a document export as a Word package of five XML parts. Four of them are fixed strings:
 * the content types, two relationship parts and the styles. The fifth, the document body, is built
 * by walking the title block, then the day sections, then each section's messages. All of its text
 * passes through one paragraph writer, whose run writer escapes it. The parts refer to each other
 * by path and style id, so a rename in one place must be made in the others.
 */
#include "ostrelkit/documents/DOCXRenderer.h"

#include "ostrelkit/base/WorkStop.h"

#include "ostrelkit/documents/OOXMLNamespaces.h"
#include "ostrelkit/documents/OOXMLPackage.h"
#include "ostrelkit/documents/XMLText.h"

#include <string_view>

namespace ostrel::DOCXRenderer {
namespace {

// A macro rather than a constant, because it is joined to neighbouring string literals at compile
// time.
#define OSTREL_WORDML OSTREL_OOXML_SCHEMAS "/wordprocessingml/2006/main"

// The two overrides give the document and the styles their own types; without them, both would
// fall under the plain XML default for their extension. Another XML part with a special type needs
// its own override here.
constexpr std::string_view contentTypesXML =
    OSTREL_OOXML_DECLARATION
    "<Types xmlns=\"" OSTREL_OOXML_CONTENT_TYPES "\">"
    "<Default Extension=\"rels\" ContentType=\"" OSTREL_OOXML_RELS_CONTENT_TYPE "\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

// The entry point of the package: a reader follows this relationship to find the main document.
// The target is relative to the package root.
constexpr std::string_view packageRelationshipsXML =
    OSTREL_OOXML_DECLARATION
    "<Relationships xmlns=\"" OSTREL_OOXML_RELATIONSHIPS "\">"
    "<Relationship Id=\"rId1\" Type=\"" OSTREL_OOXML_OFFICE_RELATIONSHIPS "/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// Belongs to word/document.xml, so its target is relative to the word folder and means
// word/styles.xml. Without this link the style ids used in the body would lead nowhere.
constexpr std::string_view documentRelationshipsXML =
    OSTREL_OOXML_DECLARATION
    "<Relationships xmlns=\"" OSTREL_OOXML_RELATIONSHIPS "\">"
    "<Relationship Id=\"rId1\" Type=\"" OSTREL_OOXML_OFFICE_RELATIONSHIPS "/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

// Sizes in half-points, spacing in twentieths of a point: 276 with rule "auto" is 1.15 lines.
constexpr std::string_view stylesXML =
    OSTREL_OOXML_DECLARATION
    "<w:styles xmlns:w=\"" OSTREL_WORDML "\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Helvetica Neue\" w:hAnsi=\"Helvetica Neue\"/><w:sz w:val=\"22\"/>"
    "</w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
    "<w:pPr><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:spacing w:after=\"40\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"44\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Subtitle\"><w:name w:val=\"Subtitle\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:spacing w:after=\"240\"/></w:pPr><w:rPr><w:color w:val=\"595959\"/><w:sz w:val=\"22\"/></w:rPr>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:spacing w:before=\"320\" w:after=\"120\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Meta\"><w:name w:val=\"Meta\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:spacing w:before=\"80\" w:after=\"20\"/></w:pPr>"
    "<w:rPr><w:b/><w:color w:val=\"595959\"/><w:sz w:val=\"18\"/></w:rPr></w:style>"
    "</w:styles>";

// US Letter with one-inch margins.
constexpr std::string_view sectionXML =
    "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" "
    "w:gutter=\"0\"/></w:sectPr>";

// One w:t per line, an empty w:br between lines; a carriage return stays in its line.
void appendRun(std::string& out, std::string_view text)
{
    out += "<w:r>";
    size_t start = 0;
    // Runs at least once, so an empty text still gives one empty text element. "a\n\nb" gives a, a
    // break, an empty element, a break and b.
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        const size_t before = out.size();
        out += "<w:t xml:space=\"preserve\">";
        const size_t contentStart = out.size();
        XMLText::appendEscaped(out, line);
        // Emptiness is judged by what the escaping wrote, not by the length of the line. If
        // nothing was written, the opening tag is cut off again and replaced by the self-closing
        // form.
        if (out.size() == contentStart) {
            out.resize(before);
            out += "<w:t xml:space=\"preserve\"/>";
        } else {
            out += "</w:t>";
        }
        if (end == std::string_view::npos)
            break;
        out += "<w:br/>";
        // After a final line feed, start equals the size of the text. That is still a valid
        // position for substr, and the next pass writes one last empty line.
        start = end + 1;
    }
    out += "</w:r>";
}

// The style is written without escaping and must be one of the style ids in stylesXML; the callers
// below pass fixed names.
void appendParagraph(std::string& out, std::string_view style, std::string_view text)
{
    out += "<w:p><w:pPr><w:pStyle w:val=\"";
    out += style;
    out += "\"/></w:pPr>";
    appendRun(out, text);
    out += "</w:p>";
}

}  // namespace

std::string documentXML(const DocumentExport& document)
{
    // Sizes the buffer only, with an allowance per section and message for the markup around the
    // text. Escaping can make the result longer, and the string then simply grows.
    size_t estimate = 1024;
    for (const DocumentExport::DaySection& section : document.sections) {
        estimate += 200;
        for (const DocumentExport::Message& message : section.messages)
            estimate += 360 + message.speaker.size() + message.body.size() + message.reactions.size();
    }
    std::string out;
    out.reserve(estimate);
    out += OSTREL_OOXML_DECLARATION "<w:document xmlns:w=\"" OSTREL_WORDML "\"><w:body>";

    const DocumentExport::TitleBlock& block = document.titleBlock;
    appendParagraph(out, "Title", block.title);
    std::string subtitle;
    // Without a date range the subtitle is the count alone. The singular is used for exactly 1, so
    // zero gives "0 messages".
    if (block.dateRange)
        subtitle = *block.dateRange + "  \u00B7  ";
    subtitle += block.messageCount == 1 ? std::string("1 message") : std::to_string(block.messageCount) + " messages";
    appendParagraph(out, "Subtitle", subtitle);

    // Declared outside the loops so that its storage is reused from one message to the next.
    std::string meta;
    for (const DocumentExport::DaySection& section : document.sections) {
        WorkStop::check();
        appendParagraph(out, "Heading1", section.header);
        for (const DocumentExport::Message& message : section.messages) {
            meta.assign(message.speaker).append(" \u00B7 ").append(message.time);
            appendParagraph(out, "Meta", meta);
            // A message without a body still gets its speaker and time line, but no empty
            // paragraph below it.
            if (!message.body.empty())
                appendParagraph(out, "Normal", message.body);
            if (!message.reactions.empty())
                appendParagraph(out, "Meta", message.reactions);
        }
    }
    // WordprocessingML requires the body's section properties to be its last child, so nothing may
    // be appended between this and the closing tags.
    out += sectionXML;
    out += "</w:body></w:document>";
    return out;
}

DocumentBytes render(const DocumentExport& document)
{
    // The part names must agree with the overrides and relationship targets in the constants
    // above, or a reader cannot find the parts.
    OOXMLPackage package;
    package.add("[Content_Types].xml", std::string(contentTypesXML));
    package.add("_rels/.rels", std::string(packageRelationshipsXML));
    package.add("word/document.xml", documentXML(document));
    package.add("word/_rels/document.xml.rels", std::string(documentRelationshipsXML));
    package.add("word/styles.xml", std::string(stylesXML));
    return package.data();
}

}  // namespace ostrel::DOCXRenderer
