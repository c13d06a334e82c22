// The document as blocks of text in reading order, each text made fit for one layout: line
// breaks become line separators and characters that no font draws are dropped.

#include "app/documents/PDFRenderer.h"

#include "ostrelkit/base/Date.h"
#include "ostrelkit/base/DateSkeleton.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// Noon (UTC) of the day an ISO date text ("2024-03-05") names; nothing for another text.
std::optional<Date> isoDay(std::string_view text)
{
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    const auto number = [&text](size_t from, size_t length, auto& value) {
        const char* first = text.data() + from;
        const auto [end, error] = std::from_chars(first, first + length, value);
        return error == std::errc() && end == first + length;
    };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !number(0, 4, year) || !number(5, 2, month) ||
        !number(8, 2, day))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!date.ok())
        return std::nullopt;
    const auto seconds = std::chrono::sys_seconds(std::chrono::sys_days(date)).time_since_epoch().count();
    return Date{static_cast<double>(seconds) + 12 * 3600};
}

// The document's range ("2024-03-05 – 2024-03-06") written out as the page's header writes its
// range: "March 5, 2024 to March 6, 2024", a single day named on both sides as every other
// export and the header name it. A text in another form is kept.
std::string writtenRange(const std::string& range)
{
    static constexpr std::string_view dash = " \u2013 ";
    const size_t split = range.find(dash);
    if (split == std::string::npos)
        return range;
    const auto first = isoDay(std::string_view(range).substr(0, split));
    const auto last = isoDay(std::string_view(range).substr(split + dash.size()));
    if (!first || !last)
        return range;
    // The days are the document's own calendar days: written in UTC, noon stays on them.
    const std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    const icu::Locale& locale = icu::Locale::getDefault();
    return dateBySkeleton(*first, "yMMMMd", locale, utc.get()) + " to " + dateBySkeleton(*last, "yMMMMd", locale, utc.get());
}

std::string subtitle(const DocumentExport::TitleBlock& block)
{
    std::string text;
    if (block.dateRange)
        text = writtenRange(*block.dateRange) + "  \u00B7  ";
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
