/*
 * Renders a list of message records as compact UTF-16 transcript text, with spans and marks that
 * tie places in that text to message guids. A plan first measures and filters the records, then
 * builds aliases, lookup tables and sorted events. Writers read that plan and append day headings,
 * event lines and messages to a builder. Long transcripts in date order may be cut at day
 * boundaries and written in parallel, each writer with its own clock and buffers, then joined in
 * order. The plan's tables must be complete before a writer starts, because the writers share them
 * without locks.
 */
#include "ostrelkit/transcript/NameMatcher.h"
#include "ostrelkit/transcript/Transcript.h"

#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace ostrel::Transcript {
namespace {

// It replaces each line feed in a body, so "a\nb" is written as "a", a line feed, eight spaces and
// "b".
constexpr std::u16string_view continuation = u"\n        ";  // a line feed and the eight-space indent

// Appends UTF-8 text to a UTF-16 buffer. ASCII goes in without a temporary string; other text is
// converted first.
void appendUtf8(U16String& out, std::string_view text)
{
    // Most of what the writer appends besides bodies is ASCII: widen it in place.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Copying byte by byte is right just for values below 0x80, where one byte is one
        // character and one code unit. Larger bytes are parts of longer sequences and have to be
        // decoded together.
        out.append(text.begin(), text.end());
        return;
    }
    out += toUtf16(text);
}

// `text` as UTF-16 in `out`, replacing what it held, as `toUtf16` writes it; the buffer is
// kept from one message to the next instead of one being made for each.
void widen(U16String& out, std::string_view text)
{
    out.clear();
    appendUtf16(out, text);
}

// One message that will be written.
struct Emit {
    // Points into the caller's records, so those must stay in place until the transcript is
    // written.
    const MessageRecord* record;
    // Measured before redactions, aliases or stripping, as detected ranges are checked against the
    // original text.
    int64_t length;          // the text's length in UTF-16 code units; the text is widened when written
    bool stripPlaceholders;
    bool redacted;           // the redaction set holds something for the message
    // Set just when the record has a guid; writeRemovedRun relies on that when it dereferences the
    // guid.
    bool whole;              // wholly redacted: a note takes its place
};

class PieceWriter;

// What every part of one transcript shares, made once before any part is written: the
// messages to write, the aliases and the flagged items by guid, the events in date order
// and the hours that repeat.
class TextPlan {
public:
    // Keeps references to the arguments, which must outlive the plan.
    explicit TextPlan(const TextArguments& arguments);
    // Call it once per plan: a second call would run prepare again and append the same entries and
    // detected items a second time.
    RenderResult write();

private:
    friend class PieceWriter;

    void prepare();
    // Takes the clock from its caller. In a parallel run the header task is the sole user of that
    // clock, since each writer has its own.
    std::string header(LocalClock& clock);
    std::vector<size_t> pieceStarts(LocalClock& clock) const;
    size_t estimate(size_t first, size_t last) const;

    const TextArguments& args_;
    const RedactionSet& redactions_;
    const KnownNames& knownNames_;
    // Must stay declared before zone_: members are initialised in declaration order, and zone_ may
    // refer to the object owned here.
    std::unique_ptr<icu::TimeZone> defaultZone_;
    const icu::TimeZone& zone_;
    // Stays empty unless the transcript is anonymized, so speaker lookups then fall back to the
    // name in the record.
    AliasMap aliases_;
    std::optional<NameMatcher> matcher_;
    // The keys are views and the values pointers into the caller's detected items; nothing is
    // copied.
    std::unordered_map<std::string_view, std::vector<const DetectedSecret*>> detectedByGuid_;
    // In the order of the records, whether they were prepared in one pass or in blocks.
    std::vector<Emit> entries_;
    bool groupHeader_ = false;
    // Filled just when groupHeader_ is set, and then sorted by date, as the binary search in
    // PieceWriter::write needs.
    std::vector<SystemEvent> events_;
    std::vector<DateInterval> repeated_;
};

// Writes the messages [first, last) of a plan, with the events that fall before each of
// them, into one builder. A part that does not start the transcript starts as the writer
// of everything before it would stand there: in the day of the message before, with the
// events up to that message written.
class PieceWriter {
public:
    PieceWriter(const TextPlan& plan, RenderResultBuilder& builder);
    // Meant for a fresh writer: for a first part it relies on no day being open yet.
    void write(size_t first, size_t last, bool lastPiece);

private:
    std::string timeLabel(Date date);
    void openDaySection(Date date);
    void writeEvent(const SystemEvent& event);
    void writeMessage(const Emit& entry);
    // Returns the index of the first entry the note does not cover, which is at least first + 1.
    size_t writeRemovedRun(size_t first, size_t last);
    const U16String& speakerText(const std::string& speaker);
    U16View source(const Emit& entry);

    const TextPlan& plan_;
    const TextArguments& args_;
    const RedactionSet& redactions_;
    RenderResultBuilder& builder_;
    LocalClock clock_;
    // Made at the first date that falls in a repeated hour, so most transcripts would not pay for
    // it.
    std::unique_ptr<icu::SimpleDateFormat> repeatedHourFormatter_;
    std::optional<std::string> currentDay_;
    // Points to the speaker string inside a record rather than to a copy.
    const std::string* lastSpeaker_ = nullptr;
    U16String lastSpeakerText_;
    U16String widened_;  // the text of the message being written, as UTF-16
};

// Gives the reference members something to bind to when the caller passes null. The object is
// static, so it outlives each plan.
const RedactionSet& noRedactions()
{
    static const RedactionSet empty;
    return empty;
}

const KnownNames& noKnownNames()
{
    static const KnownNames empty;
    return empty;
}

// A null time zone means the system default, which the plan then owns; a zone passed in stays the
// caller's.
TextPlan::TextPlan(const TextArguments& arguments)
    : args_(arguments),
      redactions_(arguments.redactions != nullptr ? *arguments.redactions : noRedactions()),
      knownNames_(arguments.knownNames != nullptr ? *arguments.knownNames : noKnownNames()),
      defaultZone_(arguments.timeZone != nullptr ? nullptr : icu::TimeZone::createDefault()),
      zone_(arguments.timeZone != nullptr ? *arguments.timeZone : *defaultZone_)
{
}

PieceWriter::PieceWriter(const TextPlan& plan, RenderResultBuilder& builder)
    : plan_(plan), args_(plan.args_), redactions_(plan.redactions_), builder_(builder), clock_(plan.zone_)
{
}

// Fills the tables that the header and the writers read. It also sets groupHeader_, which write
// consults before it takes any events.
void TextPlan::prepare()
{
    // The aliases come from the full record list, before stripping drops any message. They must
    // exist before the matcher, which is built from them.
    if (args_.anonymize) {
        aliases_ = anonymizationMap(args_.records, knownNames_);
        matcher_.emplace(aliases_, knownNames_);
    }
    // Several items for one message collect under its guid in the order they were given.
    for (const DetectedSecret& item : args_.detected)
        detectedByGuid_[item.guid].push_back(&item);

    // The guids the set names, hashed: each record looks its guid up here, not in the set's tree.
    std::unordered_set<std::string_view> redactedGuids;
    redactedGuids.reserve(redactions_.byGuid().size());
    for (const auto& [guid, redactions] : redactions_.byGuid())
        redactedGuids.insert(guid);
    // Measures and filters one range of records. It changes nothing but its own buffer and the
    // vector it is given, so blocks can run at the same time.
    const auto entriesOf = [&](size_t first, size_t last, std::vector<Emit>& into) {
        // Each message's text is widened here only to be measured; the writer widens it
        // again into a buffer of its own, so no message keeps a copy in between.
        U16String text;
        for (const MessageRecord& record : args_.records.subspan(first, last - first)) {
            // ASCII text is one code unit a byte.
            const bool ascii = isAscii(record.text);
            // A text that looks like a placeholder in a message without an attachment is left
            // alone.
            const bool strip = args_.trim.dropAttachmentPlaceholders && record.hadAttachment;
            if (!ascii || strip)
                widen(text, record.text);
            // UTF-8 bytes and UTF-16 units differ outside ASCII: "é" is two bytes but one unit,
            // and an emoji such as U+1F600 is four bytes but two units. The ASCII branch must not
            // read the buffer, which may still hold an earlier message.
            const auto length = ascii ? static_cast<int64_t>(record.text.size()) : static_cast<int64_t>(text.size());
            if (strip && BodySplice::apply(text, placeholderStripSubstitutions(text)).empty())
                continue;  // nothing but placeholders: no line, no note, no count
            // A record without a guid cannot be named by the redaction set, so it is neither
            // redacted nor whole.
            const bool redacted = record.guid && redactedGuids.contains(*record.guid);
            const bool whole = redacted && BodySplice::coversWholeMessage(record.guid, length, redactions_);
            into.push_back({&record, length, strip, redacted, whole});
        }
    };
    const size_t count = args_.records.size();
    // Rounds up so a remainder gets its own block: at 100 messages a piece, 250 records give (250
    // + 99) / 100 = 3 blocks. The number of pieces asked for just decides whether to split here,
    // not into how many blocks.
    const size_t blocks = args_.pieces <= 1 ? 1 : (count + messagesPerPiece - 1) / messagesPerPiece;
    if (blocks <= 1) {
        entries_.reserve(count);
        entriesOf(0, count, entries_);
    } else {
        // Each task fills the vector of its own block, so no lock is needed.
        std::vector<std::vector<Emit>> parts(blocks);
        runTasks(blocks, args_.threads, [&](size_t block) {
            const size_t first = block * messagesPerPiece;
            const size_t last = std::min(count, first + messagesPerPiece);
            parts[block].reserve(last - first);
            entriesOf(first, last, parts[block]);
        });
        entries_.reserve(count);
        // Joining in block order, not in order of completion, gives the same sequence as the
        // single pass.
        for (std::vector<Emit>& part : parts)
            std::move(part.begin(), part.end(), std::back_inserter(entries_));
    }
    // Decides both the participants line and the group events; an anonymized group transcript has
    // neither.
    groupHeader_ = args_.group.has_value() && !args_.anonymize;
}

// Builds the leading "#" lines from the prepared entries. Messages dropped as mere placeholders
// are not counted, while wholly redacted ones are.
std::string TextPlan::header(LocalClock& clock)
{
    const bool dropReactions = args_.trim.dropReactions;
    const bool dropAttachments = args_.trim.dropAttachmentPlaceholders;
    std::string text;
    if (args_.anonymize)
        text += "# Messages transcript\n";
    else if (args_.group)
        text += "# Messages group transcript: \"" + args_.group->name + "\"\n";
    else if (args_.noteToSelf)
        text += "# Messages transcript: notes to self\n";
    else
        text += "# Messages transcript with " + args_.number + "\n";

    // With no entries there is no first or last date to read, so the line of dates and counts is
    // left out.
    if (!entries_.empty()) {
        int64_t reactions = 0;
        int64_t attachments = 0;
        for (const Emit& entry : entries_) {
            if (!dropReactions)
                reactions += static_cast<int64_t>(entry.record->reactions.size());
            if (entry.record->hadAttachment)
                ++attachments;
        }
        text += "# ";
        text += clock.day(entries_.front().record->date);
        text += " \u2192 ";
        text += clock.day(entries_.back().record->date);
        text += " \u00B7 ";
        text += comma(static_cast<int64_t>(entries_.size()));
        text += " messages";
        if (!dropReactions) {
            text += " \u00B7 ";
            text += comma(reactions);
            text += " reactions";
        }
        if (!dropAttachments) {
            text += " \u00B7 ";
            text += comma(attachments);
            text += " with attachments";
        }
        text += "\n";
    }

    if (groupHeader_) {
        text += "# Participants: Me = the account owner";
        for (const std::string& label : args_.group->participantLabels)
            text += " \u00B7 " + label;
        for (const std::string& label : args_.group->formerLabels)
            text += " \u00B7 " + label + " (left)";
        text += "\n";
    } else if (!args_.anonymize && !args_.noteToSelf) {
        text += "# Speakers: Me = the account owner, Them = " + args_.number + "\n";
    } else if (!args_.anonymize) {
        text += "# Speakers: Me = the account owner\n";
    } else {
        text += "# Speakers: ";
        // At least one person is listed even when the alias map is empty. Two aliases give "Person
        // 1 (P1), Person 2 (P2)".
        const size_t people = std::max<size_t>(aliases_.size(), 1);
        for (size_t i = 1; i <= people; ++i) {
            if (i > 1)
                text += ", ";
            const std::string n = std::to_string(i);
            text += "Person ";
            text += n;
            text += " (P";
            text += n;
            text += ")";
        }
        text += " \u2014 names anonymized.\n";
    }

    if (!dropReactions) {
        std::string example;
        // A group without current participants uses "a member", because front() must not be called
        // on an empty list.
        if (groupHeader_)
            example = args_.group->participantLabels.empty() ? "a member" : args_.group->participantLabels.front();
        else if (args_.anonymize)
            example = "PN";
        else if (args_.noteToSelf)
            example = "Me";
        else
            example = "Them";
        text += "# Reactions shown as [" + example + ": \u2764\uFE0F] after the message they target.\n";
    }

    if (!dropAttachments) {
        // Views into the records' texts, so collecting them copies no message.
        std::vector<std::string_view> bodies;
        bodies.reserve(entries_.size());
        for (const Emit& entry : entries_)
            bodies.push_back(entry.record->text);
        const auto tokens = legendTokens(std::span<const std::string_view>(bodies));
        if (!tokens.empty()) {
            text += "# Attachments shown as typed placeholders:";
            for (const std::string& token : tokens)
                text += " " + token;
            text += ".\n";
        }
    }

    text += "# Times are local";
    // An identifier such as Europe/Paris would tell the reader of an anonymized transcript roughly
    // where its owner is.
    if (!args_.anonymize) {
        icu::UnicodeString id;
        zone_.getID(id);
        std::string identifier;
        id.toUTF8String(identifier);
        text += " (";
        text += identifier;
        text += ")";
    }
    text += ", 24h. Section headers are calendar days.\n\n";
    return text;
}

// When clocks go back, an hour of local time occurs twice. A time in such an hour gets its zone
// name, so that 01:30 EDT and 01:30 EST can be told apart.
std::string PieceWriter::timeLabel(Date date)
{
    // Ranges are in time order and do not overlap: only the last that starts at or before
    // the date can hold it.
    const auto after = std::upper_bound(plan_.repeated_.begin(), plan_.repeated_.end(), date,
                                        [](Date d, const DateInterval& range) { return d < range.start; });
    // The search gives the first range starting after the date. If that is the very first range,
    // there is none before it and std::prev would step out of bounds.
    if (after != plan_.repeated_.begin() && std::prev(after)->contains(date)) {
        if (!repeatedHourFormatter_)
            repeatedHourFormatter_ = formatter("HH:mm zz", plan_.zone_);
        return format(*repeatedHourFormatter_, date);
    }
    return clock_.time(date);
}

// Writes a heading when the day differs from the open one. Events and messages both pass through
// here, so a day with nothing but events still gets its section.
void PieceWriter::openDaySection(Date date)
{
    std::string day = clock_.day(date);
    if (currentDay_ && *currentDay_ == day)
        return;
    U16String& out = builder_.text();
    out += u"\n## ";
    appendUtf8(out, day);
    out += u" (";
    appendUtf8(out, clock_.weekday(date));
    out += u")\n";
    currentDay_ = std::move(day);
}

void PieceWriter::writeEvent(const SystemEvent& event)
{
    openDaySection(event.date);
    U16String& out = builder_.text();
    appendUtf8(out, timeLabel(event.date));
    out += u" \u2014 ";
    appendUtf8(out, event.line);
    out += u'\n';
}

// Returns the alias, or the speaker as recorded if there is none. The reference shows different
// text once another speaker is asked for.
const U16String& PieceWriter::speakerText(const std::string& speaker)
{
    // Consecutive lines mostly share a speaker; keep its written form.
    if (lastSpeaker_ == nullptr || *lastSpeaker_ != speaker) {
        const auto alias = plan_.aliases_.find(speaker);
        lastSpeakerText_ = toUtf16(alias != plan_.aliases_.end() ? alias->second : speaker);
        lastSpeaker_ = &speaker;
    }
    return lastSpeakerText_;
}

// The view points into widened_ and holds until the next call, so a message must be finished
// before the next one is widened.
U16View PieceWriter::source(const Emit& entry)
{
    widen(widened_, entry.record->text);
    return widened_;
}

// Writes one line with time, speaker, body and reactions, then records where the body landed.
// Source positions refer to the record's text and output positions to this builder's text; the
// offset map links the two.
void PieceWriter::writeMessage(const Emit& entry)
{
    const MessageRecord& record = *entry.record;
    const U16View text = source(entry);
    // Without a redaction, names or a strip there is nothing to splice: the body is copied.
    std::vector<BodySplice::Substitution> subs;
    if (entry.redacted || plan_.matcher_ || entry.stripPlaceholders)
        subs = BodySplice::substitutions(text, record.guid, redactions_, plan_.matcher_ ? &*plan_.matcher_ : nullptr,
                                         entry.stripPlaceholders);
    U16String splicedText;
    if (!subs.empty())
        splicedText = BodySplice::apply(text, subs);
    const U16View spliced = subs.empty() ? text : U16View(splicedText);

    U16String& out = builder_.text();
    appendUtf8(out, timeLabel(record.date));
    out += u' ';
    out += speakerText(record.speaker);
    out += u": ";
    const auto bodyStart = static_cast<int64_t>(out.size());
    size_t from = 0;
    bool lineFeeds = false;
    // Searches the spliced text, so line feeds inside a removed passage add no indented line. For
    // "a\nb" the loop appends "a" and the continuation, sets from to 2 and leaves "b" for the
    // append below.
    for (size_t lineFeed = spliced.find(u'\n'); lineFeed != U16View::npos; lineFeed = spliced.find(u'\n', from)) {
        out.append(spliced.substr(from, lineFeed - from));
        out += continuation;
        from = lineFeed + 1;
        lineFeeds = true;
    }
    out.append(spliced.substr(from));
    // Taken before the reactions are added: the span covers the body with its indents, but not the
    // reactions or the closing line feed.
    const int64_t bodyLength = static_cast<int64_t>(out.size()) - bodyStart;
    if (!args_.trim.dropReactions && !record.reactions.empty())
        appendUtf8(out, formatReactions(record.reactions, plan_.aliases_));
    out += u'\n';

    // Spans and marks are keyed by guid. A message without one is still written, but nothing in
    // the result points to it.
    if (!record.guid)
        return;
    const std::string& guid = *record.guid;
    const auto items = plan_.detectedByGuid_.find(guid);
    if (subs.empty() && !lineFeeds && items == plan_.detectedByGuid_.end()) {
        // Copied as it is: every position maps to itself and the result keeps no map.
        builder_.addPlainSpan({guid, OutputRange{bodyStart, bodyLength}});
        return;
    }
    OffsetMap map = BodySplice::offsetMap(text, subs);
    // Aliases and stripped placeholders are substitutions too, but just the redactions get a mark.
    // Each mark pairs the token's place in the output with the range it hides in the source.
    for (const auto& sub : subs) {
        if (!sub.isRedaction)
            continue;
        builder_.addRedactedMark(
            {OutputRange{bodyStart + map.sourceToOutput(sub.range.lower),
                         static_cast<int64_t>(BodySplice::redactedToken.size())},
             Redaction{guid, sub.range}});
    }
    if (items != plan_.detectedByGuid_.end()) {
        const auto length = entry.length;
        for (const DetectedSecret* item : items->second) {
            // An item lying wholly inside a redaction is no longer visible and gets no highlight.
            // One that merely overlaps a redaction is still mapped.
            const bool hidden = std::any_of(subs.begin(), subs.end(), [&](const BodySplice::Substitution& sub) {
                return sub.isRedaction && sub.range.contains(item->range);
            });
            // A range outside the message's text has no position to map, so it is passed over.
            if (hidden || item->range.lower < 0 || item->range.upper > length)
                continue;
            const int64_t start = map.sourceToOutput(item->range.lower);
            const int64_t end = map.sourceToOutput(item->range.upper);
            // The two ends meet when the item's text has vanished from the output; an empty
            // highlight is not added.
            if (start < end)
                builder_.addHighlightMark({OutputRange{bodyStart + start, end - start}, item->category});
        }
    }
    // The map is moved away here, so this has to come after the marks that use it.
    builder_.addSpan({guid, OutputRange{bodyStart, bodyLength}}, std::move(map));
}

// Replaces neighbouring wholly redacted messages of one day by a single note: three in a row give
// "[3 messages removed]". The first entry must be whole and its day already open, because
// currentDay_ is dereferenced.
size_t PieceWriter::writeRemovedRun(size_t first, size_t last)
{
    const std::vector<Emit>& entries = plan_.entries_;
    size_t next = first + 1;
    while (next < last && entries[next].whole && clock_.day(entries[next].record->date) == *currentDay_)
        ++next;
    const size_t count = next - first;
    const std::string note =
        count == 1 ? std::string("[redacted message]") : std::string("[").append(std::to_string(count)).append(" messages removed]");
    U16String& out = builder_.text();
    const auto noteStart = static_cast<int64_t>(out.size());
    appendUtf8(out, note);
    out += u'\n';
    // The note is ASCII, so its byte count equals its length in code units. The mark names the
    // run's first message, and the missing range stands for the whole message.
    builder_.addRedactedMark({OutputRange{noteStart, static_cast<int64_t>(note.size())},
                              Redaction{*entries[first].record->guid, std::nullopt}});
    return next;
}

void PieceWriter::write(size_t first, size_t last, bool lastPiece)
{
    const std::vector<Emit>& entries = plan_.entries_;
    const std::vector<SystemEvent>& events = plan_.events_;
    size_t event = 0;
    // Restores what the preceding part would have left behind. Events dated exactly at the
    // previous message belong to that part, which matches the <= in the loop below; with a strict
    // search they would appear twice.
    if (first > 0) {
        const Date before = entries[first - 1].record->date;
        currentDay_ = clock_.day(before);
        event = static_cast<size_t>(std::upper_bound(events.begin(), events.end(), before,
                                                     [](Date d, const SystemEvent& e) { return d < e.date; }) -
                                    events.begin());
    }
    size_t index = first;
    while (index < last) {
        const Emit& entry = entries[index];
        // An event with the same date as a message goes before it.
        while (event < events.size() && events[event].date <= entry.record->date)
            writeEvent(events[event++]);
        openDaySection(entry.record->date);
        if (entry.whole) {
            index = writeRemovedRun(index, last);
        } else {
            writeMessage(entry);
            ++index;
        }
    }
    // Another part must leave later events alone, because the next part writes them before its own
    // first message.
    if (lastPiece)
        while (event < events.size())
            writeEvent(events[event++]);
}

// Just a capacity for reserve, so a wrong guess costs a reallocation and not correctness. Texts of
// 10 and 30 units give 34 + 54 = 88.
size_t TextPlan::estimate(size_t first, size_t last) const
{
    size_t units = 0;
    for (size_t i = first; i < last; ++i)
        units += static_cast<size_t>(entries_[i].length) + 24;
    return units;
}

// Returns the first entry of each part, beginning with 0. Unsorted entries stay in one part,
// because a later part finds its events from the date of the message before it.
std::vector<size_t> TextPlan::pieceStarts(LocalClock& clock) const
{
    std::vector<size_t> starts{0};
    const size_t count = entries_.size();
    const bool inOrder = std::is_sorted(entries_.begin(), entries_.end(), [](const Emit& a, const Emit& b) {
        return a.record->date < b.record->date;
    });
    if (args_.pieces <= 1 || count < 2 || !inOrder)
        return starts;
    // Each part begins a day: a run of removed messages never crosses a day, and the day
    // header of a part's first message is written whatever came before.
    for (size_t k = 1; k < args_.pieces; ++k) {
        // With 10 entries and 3 pieces the first cut aims at 3. If entries 0 to 4 share a day, it
        // moves on to 5; the next aims at 6, and if the rest is one day it reaches 10 and no part
        // is added.
        size_t at = std::max(starts.back() + 1, k * count / args_.pieces);
        if (at >= count)
            break;
        const std::string day = clock.day(entries_[at - 1].record->date);
        while (at < count && clock.day(entries_[at].record->date) == day)
            ++at;
        if (at >= count)
            break;
        starts.push_back(at);
    }
    return starts;
}

// Runs the steps in the order they depend on: tables, sorted events, repeated hours, cuts, and
// then the writing.
RenderResult TextPlan::write()
{
    prepare();
    LocalClock clock(zone_);
    RenderResultBuilder builder;

    if (groupHeader_) {
        events_.assign(args_.systemEvents.begin(), args_.systemEvents.end());
        // A stable sort keeps events with equal dates in the order they were given.
        std::stable_sort(events_.begin(), events_.end(),
                         [](const SystemEvent& a, const SystemEvent& b) { return a.date < b.date; });
    }
    std::vector<Date> bounds;
    if (!entries_.empty()) {
        bounds.push_back(entries_.front().record->date);
        bounds.push_back(entries_.back().record->date);
    }
    if (!events_.empty()) {
        bounds.push_back(events_.front().date);
        bounds.push_back(events_.back().date);
    }
    // Without messages and events there is no range to search, and the iterators from
    // minmax_element could not be dereferenced.
    if (!bounds.empty()) {
        const auto [earliest, latest] = std::minmax_element(bounds.begin(), bounds.end());
        repeated_ = repeatedHours(*earliest, *latest, zone_);
    }

    const std::vector<size_t> starts = pieceStarts(clock);
    if (starts.size() == 1) {
        builder.text().reserve(1024 + estimate(0, entries_.size()));
        appendUtf8(builder.text(), header(clock));
        PieceWriter(*this, builder).write(0, entries_.size(), true);
        return builder.finish();
    }
    // The parts and the header, which reads every message, are written at once and then
    // appended in order.
    std::vector<RenderResultBuilder> parts(starts.size());
    std::string headerText;
    // Task 0 makes the header and task n writes piece n - 1, hence one task more than there are
    // pieces.
    runTasks(starts.size() + 1, args_.threads, [&](size_t task) {
        if (task == 0) {
            headerText = header(clock);
            return;
        }
        const size_t piece = task - 1;
        const size_t first = starts[piece];
        const bool lastPiece = piece + 1 == starts.size();
        const size_t last = lastPiece ? entries_.size() : starts[piece + 1];
        parts[piece].text().reserve(estimate(first, last));
        PieceWriter(*this, parts[piece]).write(first, last, lastPiece);
        parts[piece].sortGuids();
    });
    appendUtf8(builder.text(), headerText);
    builder.append(parts, args_.threads);
    return builder.finish();
}

}  // namespace

// The temporary plan lives until write returns, so the references it keeps into the arguments are
// used just during this call.
RenderResult compactText(const TextArguments& arguments)
{
    return TextPlan(arguments).write();
}

}  // namespace ostrel::Transcript
