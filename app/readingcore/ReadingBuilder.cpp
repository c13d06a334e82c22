#include "app/readingcore/ReadingDocument.h"

#include "app/readingcore/ReadingLayout.h"
#include "app/readingcore/TranscriptLinks.h"

#include "ostrelkit/base/FreshMemory.h"
#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>
#include <string_view>

namespace ostrel::ReadingBuilder {

namespace {

// One piece of the page under construction with its own segments.
struct Part {
    StyledText doc;
    SegmentMap map;

    void mark(UnitRange output)
    {
        map.docStarts.push_back(doc.length());
        map.outStarts.push_back(output.location);
        map.lengths.push_back(output.length);
    }

    void appendText(U16View text, TextRole role)
    {
        doc.roles.assign(doc.length(), static_cast<int64_t>(text.size()), role);
        doc.text.append(text);
    }

    void add(U16View payload, const ReadingLayout::Run& run)
    {
        if (const auto* generated = std::get_if<U16String>(&run.text)) {
            appendText(*generated, run.role);
            return;
        }
        const UnitRange range = std::get<UnitRange>(run.text);
        if (range.length <= 0)
            return;
        mark(range);
        const U16View copied = payload.substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length));
        if (run.inlines.empty()) {
            appendText(copied, run.role);
            return;
        }
        // The reactions and media tags are laid over the body's own runs before they join the
        // part: laid over the part itself they would splice its whole run list each time.
        const int64_t at = doc.length();
        Runs<TextRole> roles;
        roles.assign(0, range.length, run.role);
        for (const ReadingLayout::Inline& in : run.inlines) {
            const bool isMedia = in.role == ReadingLayout::InlineRole::media;
            roles.assign(in.range.location, in.range.length, isMedia ? TextRole::media : TextRole::reaction);
            if (isMedia)
                doc.chips.assign(at + in.range.location, in.range.length, ChipStyle::media);
        }
        doc.roles.append(roles, at);
        doc.text.append(copied);
    }

    void add(U16View payload, const std::vector<ReadingLayout::Run>& runs)
    {
        for (const ReadingLayout::Run& run : runs)
            add(payload, run);
    }

    // Another part's segments and runs after this one's, its text starting at `shift`; its
    // text itself is appended on its own.
    void joinRuns(const Part& other, int64_t shift)
    {
        for (const int64_t start : other.map.docStarts)
            map.docStarts.push_back(start + shift);
        map.outStarts.insert(map.outStarts.end(), other.map.outStarts.begin(), other.map.outStarts.end());
        map.lengths.insert(map.lengths.end(), other.map.lengths.begin(), other.map.lengths.end());
        doc.roles.append(other.doc.roles, shift);
        doc.chips.append(other.doc.chips, shift);
    }
};

// The meta line as the page shows it: it breaks only between its pieces (at the spaces
// around their dots) and at a date range's " to ", never inside "1 not shown" or a date.
U16String wholePieces(const U16String& meta)
{
    static constexpr std::u16string_view separator = u"  \u00B7  ";
    static constexpr std::u16string_view to = u" to ";
    U16String shown = meta;
    size_t at = 0;
    while (at < shown.size()) {
        const size_t next = std::min(shown.find(separator, at), shown.size());
        for (size_t i = at; i < next; ++i)
            if (shown[i] == u' ' && U16View(shown).substr(i, to.size()) != to &&
                (i < 3 || U16View(shown).substr(i - 3, to.size()) != to))
                shown[i] = u'\u00A0';
        at = next == shown.size() ? next : next + separator.size();
    }
    return shown;
}

std::string utf8(U16View text)
{
    return toUtf8(text);
}

}  // namespace

void keepChipOnOneLine(StyledText& doc, UnitRange range)
{
    const int64_t end = std::min(range.end(), doc.length());
    for (int64_t i = std::max<int64_t>(range.location, 0); i < end; ++i) {
        char16_t& unit = doc.text[static_cast<size_t>(i)];
        if (unit == u'-')
            unit = u'\u2011';
        else if (unit == u' ')
            unit = u'\u00A0';
    }
    if (range.location > 0)
        doc.wideKern.assign(range.location - 1, 1, true);
    if (range.length > 0)
        doc.wideKern.assign(range.end() - 1, 1, true);
}

std::shared_ptr<const ReadingDocument> build(const std::shared_ptr<const ColoredTranscript>& colored,
                                             int64_t transcriptLength, const U16String& title,
                                             const U16String& subtitle, const std::optional<U16String>& themName,
                                             const std::function<bool()>& stop, unsigned threads)
{
    const U16View payload = colored->text();
    Part page;
    page.appendText(title, TextRole::title);
    page.appendText(U16String(u"\n") + wholePieces(subtitle), TextRole::meta);

    const int64_t limit = std::min(static_cast<int64_t>(payload.size()), std::max<int64_t>(transcriptLength, 0));
    const std::vector<UnitRange> chunks = ReadingLayout::dayRanges(payload, limit);
    std::vector<Part> parts(chunks.size());
    runTasks(chunks.size(), threads, [&](size_t i) {
        Part& part = parts[i];
        // The page's text of a chunk comes to about the chunk's own length; the runs come
        // to about one for every sixteen units or fewer.
        const auto expected = static_cast<size_t>(chunks[i].length);
        part.doc.text.reserve(expected + expected / 8);
        part.doc.roles.reserve(expected / 16);
        ReadingLayout::forEachRun(payload, chunks[i], themName, stop,
                                  [&](ReadingLayout::Run&& run) { part.add(payload, run); });
    });
    // Everything joined is reserved once, so the page's text and lists are written once.
    size_t units = page.doc.text.size();
    size_t roleRuns = page.doc.roles.size();
    size_t chipRuns = page.doc.chips.size();
    size_t segments = page.map.lengths.size();
    std::vector<int64_t> shifts;
    shifts.reserve(parts.size());
    for (const Part& part : parts) {
        shifts.push_back(static_cast<int64_t>(units));
        units += part.doc.text.size();
        roleRuns += part.doc.roles.size();
        chipRuns += part.doc.chips.size();
        segments += part.map.lengths.size();
    }
    // The text (megabytes of memory touched for the first time) has its memory faulted in on
    // all threads, then is joined on one while the runs and segments are joined on another.
    const size_t before = page.doc.text.size();
    page.doc.text.reserve(units + (payload.size() - static_cast<size_t>(limit)) + 64);  // and the prompt
    faultIn(page.doc.text.data() + before, (units - before) * sizeof(char16_t), threads);
    runTasks(2, threads, [&](size_t task) {
        if (task == 0) {
            for (const Part& part : parts)
                page.doc.text.append(part.doc.text);
            return;
        }
        page.doc.roles.reserve(roleRuns + 4);
        page.doc.chips.reserve(chipRuns);
        page.map.docStarts.reserve(segments + 1);
        page.map.outStarts.reserve(segments + 1);
        page.map.lengths.reserve(segments + 1);
        for (size_t i = 0; i < parts.size(); ++i)
            page.joinRuns(parts[i], shifts[i]);
    });
    page.add(payload, ReadingLayout::prompt(payload, limit));

    StyledText& doc = page.doc;
    const SegmentMap& map = page.map;
    const StyledText& source = colored->attributed();

    // Flagged items: chips that redact in place, their links carrying transcript positions.
    Runs<ChipStyle> flaggedChips;
    Runs<std::string> links;
    Runs<std::string> tooltips;
    for (const Run<SecretCategory>& run : source.highlights.all()) {
        const std::optional<UnitRange> shown = map.docRange(run.range());
        if (!shown || shown->length <= 0)
            continue;
        flaggedChips.assign(shown->location, shown->length, ChipStyle::flagged);
        tooltips.assign(shown->location, shown->length,
                        utf8(run.value == SecretCategory::invisibleInk ? invisibleInkTooltip : flaggedTooltip));
        if (const std::optional<std::string> link = RedactInPlaceLink::url(run.range()))
            links.assign(shown->location, shown->length, *link);
        if (shown->length <= oneLineChipLimit)
            keepChipOnOneLine(doc, *shown);
    }
    // Redacted text: chips that put it back; they win where both cover the same text.
    Runs<ChipStyle> redactedChips;
    Runs<std::string> redactedLinks;
    Runs<std::string> redactedTooltips;
    for (const Run<std::string>& run : source.links.all()) {
        const std::optional<UnitRange> shown = map.docRange(run.range());
        if (!shown || shown->length <= 0)
            continue;
        redactedChips.assign(shown->location, shown->length, ChipStyle::redacted);
        redactedLinks.assign(shown->location, shown->length, run.value);
        redactedTooltips.assign(shown->location, shown->length, utf8(redactedTooltip));
        keepChipOnOneLine(doc, *shown);
    }
    doc.chips.overlay(flaggedChips);
    doc.chips.overlay(redactedChips);
    links.overlay(redactedLinks);
    tooltips.overlay(redactedTooltips);
    doc.links = std::move(links);
    doc.tooltips = std::move(tooltips);
    return std::make_shared<const ReadingDocument>(std::move(page.doc), colored, std::move(page.map));
}

}  // namespace ostrel::ReadingBuilder
