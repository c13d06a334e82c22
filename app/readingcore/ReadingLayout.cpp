/*
 * Turns the payload into an ordered stream of runs, each either generated text or a range still to
 * be copied from the payload. dayRanges() first cuts the transcript at day headings; forEachRun()
 * then sorts each line of a chunk by how it begins and hands its runs to a visitor. Chunks can be
 * laid out independently because a day heading forgets the last speaker, just as a new call does.
 * prompt() supplies what follows the transcript. The date formats are kept per thread.
 */
#include "app/readingcore/ReadingLayout.h"

#include "app/readingcore/LineHeads.h"
#include "app/readingcore/TextLines.h"

#include "ostrelkit/detection/DetectorRegex.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace ostrel::ReadingLayout {

namespace {

// One or more bracketed "name: value" groups, each after a space, running up to the end of the
// body. In "ok [Loved: Me] [Liked: Them]" a single match covers both groups, from 2 with length
// 26.
const DetectorRegex reactions(u"(?: \\[[^\\[\\]:]+: [^\\[\\]]+\\])+$");
// These tags may stand anywhere in a body. They hold no colon, so the reaction pattern cannot take
// one in.
const DetectorRegex media(u"\\[(?:photo|video|gif|audio|pdf|contact|attachment|shared location)\\]");

bool startsWith(U16View line, U16View prefix)
{
    return line.size() >= prefix.size() && line.substr(0, prefix.size()) == prefix;
}

U16View slice(U16View text, int64_t location, int64_t length)
{
    return text.substr(static_cast<size_t>(location), static_cast<size_t>(length));
}

icu::UnicodeString unicode(U16View text)
{
    return icu::UnicodeString(text.data(), static_cast<int32_t>(text.size()));
}

U16String u16(const icu::UnicodeString& text)
{
    return U16String(text.getBuffer(), static_cast<size_t>(text.length()));
}

// The day-line dates: read strictly as year-month-day, written as the user's locale says.
class DayLabels {
public:
    DayLabels()
    {
        UErrorCode status = U_ZERO_ERROR;
        // The parser has a fixed locale so that reading the transcript's dates does not depend on
        // the user's settings.
        parser_ = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"yyyy-MM-dd"),
                                                          icu::Locale("en_US_POSIX"), status);
        // Strict reading refuses a day such as 2024-02-31, which a lenient calendar would roll
        // over into March.
        if (U_SUCCESS(status))
            parser_->setLenient(false);
        else
            parser_.reset();
        // Reset because ICU calls do nothing when they are handed a status that already failed.
        status = U_ZERO_ERROR;
        formatter_ = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"EEEE, MMMM d, yyyy"),
                                                             icu::Locale::getDefault(), status);
        if (U_FAILURE(status))
            formatter_.reset();
    }

    // The upper-cased label of a day line's text after "## ".
    U16String label(U16View afterMark) const
    {
        // Only the first ten characters count; whatever follows them on the day line is dropped.
        // In an English locale "2024-03-05" becomes "TUESDAY, MARCH 5, 2024", while text that is
        // no date is shown as written, in upper case.
        const U16View head = firstCharacters(afterMark);
        U16String shown(head);
        if (parser_ && formatter_) {
            std::optional<UDate> date = writtenDate(head);
            if (!date) {
                const icu::UnicodeString source = unicode(head);
                icu::ParsePosition position(0);
                const UDate parsed = parser_->parse(source, position);
                // The parser can succeed on a leading part alone, so the text counts as a date
                // only when all of it was read.
                if (position.getErrorIndex() < 0 && position.getIndex() == source.length())
                    date = parsed;
            }
            if (date) {
                icu::UnicodeString written;
                formatter_->format(*date, written);
                shown = u16(written);
            }
        }
        return uppercased(shown);
    }

    // Both read in `zone`, as if made now.
    void follow(const icu::TimeZone& zone)
    {
        // The two formats must share a zone: a midnight read in one zone and written in another
        // further west would show the day before.
        for (icu::SimpleDateFormat* format : {parser_.get(), formatter_.get()})
            if (format != nullptr && format->getTimeZone() != zone)
                format->setTimeZone(zone);
    }

private:
    // The text's first ten characters. Printable ASCII units are a character each, so ten of
    // them followed by another (or by the end) need no break iterator.
    static U16View firstCharacters(U16View text)
    {
        // The eleventh unit is tested too, since a combining mark there would belong to the tenth
        // character.
        const auto printable = [](char16_t unit) { return unit >= 0x20 && unit <= 0x7E; };
        if (text.size() >= 10 && std::all_of(text.begin(), text.begin() + 10, printable) &&
            (text.size() == 10 || printable(text[10])))
            return text.substr(0, 10);
        const std::vector<size_t> bounds = graphemeBoundaries(text);
        return text.substr(0, bounds.size() > 10 ? bounds[10] : text.size());
    }

    // A date as the transcript writes it, four, two and two ASCII digits, set on a copy of
    // the parser's own calendar (which is what its parse does with the fields it reads);
    // none when the text is written otherwise or the calendar refuses the day, and the
    // parser then reads the text as before.
    std::optional<UDate> writtenDate(U16View head) const
    {
        if (head.size() != 10 || head[4] != u'-' || head[7] != u'-')
            return std::nullopt;
        const auto number = [&](size_t from, size_t to) -> std::optional<int32_t> {
            int32_t value = 0;
            for (size_t i = from; i < to; ++i) {
                if (head[i] < u'0' || head[i] > u'9')
                    return std::nullopt;
                value = value * 10 + (head[i] - u'0');
            }
            return value;
        };
        const std::optional<int32_t> year = number(0, 4);
        const std::optional<int32_t> month = number(5, 7);
        const std::optional<int32_t> day = number(8, 10);
        // A coarse check only: the 30th of February passes here and is left to the strict
        // calendar.
        if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
            return std::nullopt;
        // A copy, because setting fields would otherwise change the calendar inside the parser
        // that later calls read with.
        const std::unique_ptr<icu::Calendar> calendar(parser_->getCalendar()->clone());
        if (!calendar)
            return std::nullopt;
        // Drops the time of day the copy carries, so that the date comes out as midnight.
        calendar->clear();
        // ICU counts months from 0, so "2024-03-05" sets 2024, 2, 5.
        calendar->set(*year, *month - 1, *day);
        UErrorCode status = U_ZERO_ERROR;
        const UDate date = calendar->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return date;
    }

    std::unique_ptr<icu::SimpleDateFormat> parser_;
    std::unique_ptr<icu::SimpleDateFormat> formatter_;
};

// The calling thread's labels for the default locale and zone as they are now: making the
// formats is a good part of laying out a chunk, so each thread keeps them per locale.
const DayLabels& dayLabels()
{
    // follow() changes the formats in place, which is why threads must not share them. Entries are
    // never removed, so the returned reference holds for the thread's life.
    thread_local std::map<std::string, std::unique_ptr<DayLabels>> kept;
    std::unique_ptr<DayLabels>& labels = kept[icu::Locale::getDefault().getName()];
    if (!labels)
        labels = std::make_unique<DayLabels>();
    // Asked for on each call, so a changed system zone takes effect without making the formats
    // again. If none can be had, the labels keep the zone they have.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (zone)
        labels->follow(*zone);
    return *labels;
}

void addBody(const std::function<void(Run&&)>& visit, U16View text, UnitRange range)
{
    if (range.length <= 0)
        return;
    // The inline ranges count from the start of the body, not from the start of the payload.
    visit({range, TextRole::body, inlines(slice(text, range.location, range.length))});
}

}  // namespace

// Each chunk but the last is longer than the threshold. If that were 1000, with headings at 1200,
// 1700 and 2500, the cuts would fall at 1200 and 2500, as the search resumes at 2200. There is at
// least one chunk, even for an empty transcript.
std::vector<UnitRange> dayRanges(U16View text, int64_t limit)
{
    std::vector<int64_t> starts{0};
    static constexpr std::u16string_view dayBreak = u"\n## ";
    int64_t from = chunkThreshold;
    while (limit > chunkThreshold && from < limit) {
        // Cut at the limit so that a matching line after the transcript does not start a chunk.
        const U16View window = text.substr(0, static_cast<size_t>(limit));
        const size_t found = window.find(dayBreak, static_cast<size_t>(from));
        if (found == U16View::npos)
            break;
        // The line feed stays with the chunk before, and the new one begins right at its "## ".
        const auto start = static_cast<int64_t>(found) + 1;
        starts.push_back(start);
        from = start + chunkThreshold;
    }
    std::vector<UnitRange> chunks;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int64_t end = i + 1 < starts.size() ? starts[i + 1] : limit;
        chunks.push_back({starts[i], end - starts[i]});
    }
    return chunks;
}

// The order of the tests matters: headings and indented lines are settled before a line is tried
// as a message, then as an event, and what is left is shown whole. Returning false from the
// callback ends the walk, so a stopped call has visited only part of its runs.
void forEachRun(U16View text, UnitRange range, const std::optional<U16String>& themName,
                const std::function<bool()>& stop, const std::function<void(Run&&)>& visit)
{
    const DayLabels& days = dayLabels();
    int64_t counted = 0;
    std::optional<U16String> lastSpeaker;
    TextLines::forEach(text, range.location, range.end(), [&](UnitRange line) {
        if (line.length == 0)
            return true;
        ++counted;
        // Only lines with text are counted, and `stop` may be an empty function.
        if (counted % stopInterval == 0 && stop && stop())
            return false;
        const U16View shown = slice(text, line.location, line.length);
        if (startsWith(shown, u"## ")) {
            visit({U16String(u"\n") + days.label(shown.substr(3)), TextRole::day, {}});
            lastSpeaker.reset();
            return true;
        }
        // Skipped without a run, and without forgetting the last speaker.
        if (startsWith(shown, u"# "))
            return true;
        // Eight spaces continue the message above. The line separator U+2028 breaks the line
        // without starting a new paragraph, and the speaker is kept.
        if (startsWith(shown, u"        ")) {
            visit({U16String(u"\u2028"), TextRole::body, {}});
            addBody(visit, text, {line.location + 8, line.length - 8});
            return true;
        }
        if (const std::optional<LineHeads::Head> head = LineHeads::message(text, line.location, line.end())) {
            const IntRange time = head->time;
            const IntRange label = head->speaker;
            const U16String speaker(slice(text, label.lower, label.length()));
            // The name is written only when the speaker changes: Me, Me, Them gives two names. The
            // comparison uses the payload's own label, so the replacement name put in for "Them"
            // has no effect on it.
            if (!lastSpeaker || *lastSpeaker != speaker) {
                const bool isMe = speaker == u"Me";
                const U16String name = (speaker == u"Them" && themName) ? *themName : speaker;
                visit({U16String(u"\n") + name, isMe ? TextRole::speakerMe : TextRole::speakerThem, {}});
            }
            // The time goes out as generated text, so it gets no segment in the page's map; only
            // the body does.
            visit({U16String(u"\n") + U16String(slice(text, time.lower, time.length())) + u"\t",
                            TextRole::time, {}});
            addBody(visit, text, {head->end, line.end() - head->end});
            lastSpeaker = speaker;
            return true;
        }
        if (const std::optional<LineHeads::Head> head = LineHeads::event(text, line.location, line.end())) {
            const IntRange time = head->time;
            visit({U16String(u"\n") + U16String(slice(text, time.lower, time.length())) + u"\t",
                            TextRole::time, {}});
            if (head->end < line.end())
                visit({UnitRange{head->end, line.end() - head->end}, TextRole::event, {}});
            // The next message shows its name again, even when the same person goes on after the
            // event.
            lastSpeaker.reset();
            return true;
        }
        // The tab stands in for the missing time, and the whole line is copied so that no text is
        // lost.
        visit({U16String(u"\n\t"), TextRole::time, {}});
        visit({line, TextRole::body, {}});
        lastSpeaker.reset();
        return true;
    });
}

std::vector<Run> lines(U16View text, UnitRange range, const std::optional<U16String>& themName,
                       const std::function<bool()>& stop)
{
    std::vector<Run> runs;
    forEachRun(text, range, themName, stop, [&](Run&& run) { runs.push_back(std::move(run)); });
    return runs;
}

// The two units after the transcript are left out. With 100 units and a transcript of 60, the
// prompt is {62, 38}. When nothing follows them, there is no label either.
std::vector<Run> prompt(U16View text, int64_t transcriptLength)
{
    const int64_t start = transcriptLength + 2;
    const auto length = static_cast<int64_t>(text.size());
    if (start >= length)
        return {};
    return {
        {U16String(u"\nPROMPT"), TextRole::promptLabel, {}},
        {U16String(u"\n"), TextRole::body, {}},
        {UnitRange{start, length - start}, TextRole::prompt, {}},
    };
}

std::vector<Inline> inlines(U16View body)
{
    std::vector<Inline> found;
    // Both patterns need an opening bracket; most bodies have none.
    if (body.find(u'[') == U16View::npos)
        return found;
    // The groups at the end match as one, so a body has at most one reaction range. It comes first
    // in the list, wherever the media tags stand.
    if (const std::optional<RegexMatch> match = reactions.firstMatch(body))
        found.push_back({{match->range().lower, match->range().length()}, InlineRole::reaction});
    for (const RegexMatch& match : media.matches(body))
        found.push_back({{match.range().lower, match.range().length()}, InlineRole::media});
    return found;
}

}  // namespace ostrel::ReadingLayout
