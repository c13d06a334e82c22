// The document as blocks of text in reading order, each text made fit for one layout: line
// breaks become line separators and characters that no font draws are dropped.

#include "app/documents/PDFRenderer.h"

#include <string>

namespace ostrel::PDFRenderer {
namespace {

QString blockText(const std::string& utf8)
{
    const QString decoded = QString::fromStdString(utf8);
    QString text;
    text.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i].unicode();
        if (c == u'\r' || c == u'\n') {
            // One break for "\r\n"; QTextLayout breaks lines only at a line separator.
            if (c == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n')
                ++i;
            text += QChar::LineSeparator;
        } else if ((c < 0x20 && c != u'\t') || c == 0x7F || c == 0xFFFE || c == 0xFFFF) {
            continue;
        } else {
            text += QChar(c);
        }
    }
    return text;
}

std::string subtitle(const DocumentExport::TitleBlock& block)
{
    std::string text;
    if (block.dateRange)
        text = *block.dateRange + "  \u00B7  ";
    text += block.messageCount == 1 ? std::string("1 message") : std::to_string(block.messageCount) + " messages";
    return text;
}

}  // namespace

std::vector<Block> buildBlocks(const DocumentExport& document)
{
    std::vector<Block> blocks;
    blocks.push_back({blockText(document.titleBlock.title), Style::title, 0, false});
    blocks.push_back({blockText(subtitle(document.titleBlock)), Style::subtitle, 6, false});
    for (const DocumentExport::DaySection& section : document.sections) {
        blocks.push_back({blockText(section.header), Style::dayHeading, 20, true});
        for (const DocumentExport::Message& message : section.messages) {
            blocks.push_back({blockText(message.speaker + " \u00B7 " + message.time), Style::meta, 10, false});
            if (!message.body.empty())
                blocks.push_back({blockText(message.body), Style::body, 2, false});
            if (!message.reactions.empty())
                blocks.push_back({blockText(message.reactions), Style::reactions, 2, false});
        }
    }
    return blocks;
}

}  // namespace ostrel::PDFRenderer
