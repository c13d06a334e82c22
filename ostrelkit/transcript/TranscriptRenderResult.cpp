#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include "ostrelkit/base/FreshMemory.h"
#include "ostrelkit/base/ParallelTasks.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace ostrel::Transcript {
namespace {

size_t heapBytes(const std::string& text)
{
    // Short strings live inside the object.
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

size_t mapBytes(const OffsetMap& map)
{
    return sizeof(OffsetMap) + map.segs().capacity() * sizeof(OffsetMap::Seg) +
           map.redactedSourceRanges().capacity() * sizeof(IntRange);
}

}  // namespace

RenderResult::RenderResult(U16String text, std::vector<RenderSpan> spans, std::vector<RedactedMark> redactedMarks,
                           std::vector<HighlightMark> highlightMarks, const std::map<std::string, OffsetMap>& bodyMaps)
    : text_(std::move(text)), spans_(std::move(spans)), redactedMarks_(std::move(redactedMarks)),
      highlightMarks_(std::move(highlightMarks))
{
    // One slot per guid of the spans, for the last span of that guid; a map given for a
    // guid without a span is kept aside.
    std::map<std::string_view, uint32_t> lastSpan;
    for (size_t i = 0; i < spans_.size(); ++i)
        lastSpan[spans_[i].guid] = static_cast<uint32_t>(i);
    for (const auto& [guid, span] : lastSpan) {
        const auto given = bodyMaps.find(std::string(guid));
        if (given == bodyMaps.end()) {
            slots_.push_back({span, noMap});
        } else {
            slots_.push_back({span, static_cast<int32_t>(storedMaps_.size())});
            storedMaps_.push_back(given->second);
        }
    }
    for (const auto& [guid, map] : bodyMaps)
        if (!lastSpan.contains(guid))
            unspannedMaps_.emplace(guid, map);
    index();
}

const RenderResult& RenderResult::empty()
{
    static const RenderResult result;
    return result;
}

void RenderResult::index()
{
    std::stable_sort(slots_.begin(), slots_.end(),
                     [&](const MapSlot& a, const MapSlot& b) { return spans_[a.span].guid < spans_[b.span].guid; });
}

const RenderResult::MapSlot* RenderResult::slot(std::string_view guid) const
{
    const auto found = std::lower_bound(slots_.begin(), slots_.end(), guid, [&](const MapSlot& s, std::string_view g) {
        return std::string_view(spans_[s.span].guid) < g;
    });
    if (found == slots_.end() || spans_[found->span].guid != guid)
        return nullptr;
    return &*found;
}

OffsetMap RenderResult::mapOf(const MapSlot& s) const
{
    if (s.map == plainCopy) {
        const int64_t length = spans_[s.span].outputBody.length;
        return OffsetMap(length, {}, U16View());
    }
    return storedMaps_[static_cast<size_t>(s.map)];
}

std::optional<OffsetMap> RenderResult::bodyMap(std::string_view guid) const
{
    if (const MapSlot* s = slot(guid); s != nullptr) {
        if (s->map == noMap)
            return std::nullopt;
        return mapOf(*s);
    }
    if (const auto found = unspannedMaps_.find(guid); found != unspannedMaps_.end())
        return found->second;
    return std::nullopt;
}

std::map<std::string, OffsetMap> RenderResult::bodyMaps() const
{
    std::map<std::string, OffsetMap> result(unspannedMaps_.begin(), unspannedMaps_.end());
    for (const MapSlot& s : slots_)
        if (s.map != noMap)
            result.emplace(spans_[s.span].guid, mapOf(s));
    return result;
}

std::vector<Redaction> RenderResult::redactions(OutputRange selection) const
{
    std::vector<Redaction> result;
    if (selection.length < 1)
        return result;
    const int64_t selectionStart = selection.location;
    const int64_t selectionEnd = selection.end();
    // Spans are in output order and do not overlap: start at the first that ends after
    // the selection's start.
    auto span = std::partition_point(spans_.begin(), spans_.end(),
                                     [&](const RenderSpan& s) { return s.outputBody.end() <= selectionStart; });
    for (; span != spans_.end() && span->outputBody.location < selectionEnd; ++span) {
        const int64_t bodyStart = span->outputBody.location;
        const int64_t bodyEnd = span->outputBody.end();
        const int64_t lo = std::max(bodyStart, selectionStart);
        const int64_t hi = std::min(bodyEnd, selectionEnd);
        if (lo >= hi)
            continue;
        if (selectionStart <= bodyStart && bodyEnd <= selectionEnd) {
            result.push_back({span->guid, std::nullopt});
            continue;
        }
        const auto map = bodyMap(span->guid);
        if (!map)
            continue;
        const int64_t sourceStart = map->outputToSource(lo - bodyStart);
        const int64_t sourceEnd = map->outputToSource(hi - bodyStart);
        if (sourceStart < sourceEnd)
            result.push_back({span->guid, IntRange{sourceStart, sourceEnd}});
    }
    return result;
}

size_t RenderResult::memoryBytes() const
{
    size_t bytes = sizeof(RenderResult) + text_.capacity() * sizeof(char16_t);
    bytes += spans_.capacity() * sizeof(RenderSpan);
    for (const RenderSpan& span : spans_)
        bytes += heapBytes(span.guid);
    bytes += redactedMarks_.capacity() * sizeof(RedactedMark);
    for (const RedactedMark& mark : redactedMarks_)
        bytes += heapBytes(mark.redaction.guid);
    bytes += highlightMarks_.capacity() * sizeof(HighlightMark);
    bytes += slots_.capacity() * sizeof(MapSlot);
    bytes += storedMaps_.capacity() * sizeof(OffsetMap);
    for (const OffsetMap& map : storedMaps_)
        bytes += mapBytes(map) - sizeof(OffsetMap);
    for (const auto& [guid, map] : unspannedMaps_)
        bytes += 64 + heapBytes(guid) + mapBytes(map);  // a tree node's own overhead, roughly
    return bytes;
}

bool RenderResult::operator==(const RenderResult& other) const
{
    return text_ == other.text_ && spans_ == other.spans_ && redactedMarks_ == other.redactedMarks_ &&
           highlightMarks_ == other.highlightMarks_ && bodyMaps() == other.bodyMaps();
}

// A guid's first eight bytes as a big-endian number (a short guid padded with zeros),
// which orders as the bytes do.
uint64_t RenderResultBuilder::prefixOf(const std::string& guid)
{
    uint64_t prefix = 0;
    for (size_t b = 0; b < 8; ++b)
        prefix = (prefix << 8) | (b < guid.size() ? static_cast<unsigned char>(guid[b]) : 0u);
    return prefix;
}

void RenderResultBuilder::addSpan(RenderSpan span, OffsetMap map)
{
    prefixOfSpan_.push_back(prefixOf(span.guid));
    if (map.isPlainCopy() && map.sourceLength() == span.outputBody.length) {
        mapOfSpan_.push_back(RenderResult::plainCopy);
    } else {
        mapOfSpan_.push_back(static_cast<int32_t>(result_.storedMaps_.size()));
        result_.storedMaps_.push_back(std::move(map));
    }
    result_.spans_.push_back(std::move(span));
}

void RenderResultBuilder::addPlainSpan(RenderSpan span)
{
    prefixOfSpan_.push_back(prefixOf(span.guid));
    mapOfSpan_.push_back(RenderResult::plainCopy);
    result_.spans_.push_back(std::move(span));
}

namespace {

// Guids in byte order, a guid's later spans after its earlier ones. Only equal keys compare
// the whole guids.
struct GuidOrder {
    const std::vector<RenderSpan>& spans;

    template <class Keyed>
    bool operator()(const Keyed& a, const Keyed& b) const
    {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        const int order = spans[a.span].guid.compare(spans[b.span].guid);
        return order != 0 ? order < 0 : a.span < b.span;
    }
};

}  // namespace

void RenderResultBuilder::sortGuids()
{
    const std::vector<RenderSpan>& spans = result_.spans_;
    sorted_.resize(spans.size());
    for (size_t i = 0; i < spans.size(); ++i)
        sorted_[i] = {prefixOfSpan_[i], static_cast<uint32_t>(i)};
    std::sort(sorted_.begin(), sorted_.end(), GuidOrder{spans});
    sortedEnds_.assign(1, sorted_.size());
}

void RenderResultBuilder::append(std::span<RenderResultBuilder> parts, unsigned threads)
{
    RenderResult& r = result_;
    // The parts' orders join this one's as runs while every span before them has its key.
    bool keyed = sorted_.size() == r.spans_.size();
    if (keyed && sorted_.empty())
        sortedEnds_.clear();
    size_t text = r.text_.size();
    size_t spans = r.spans_.size();
    size_t redacted = r.redactedMarks_.size();
    size_t highlighted = r.highlightMarks_.size();
    size_t maps = r.storedMaps_.size();
    for (const RenderResultBuilder& part : parts) {
        text += part.result_.text_.size();
        spans += part.result_.spans_.size();
        redacted += part.result_.redactedMarks_.size();
        highlighted += part.result_.highlightMarks_.size();
        maps += part.result_.storedMaps_.size();
    }
    // Every part's place in the text, before any is copied.
    std::vector<int64_t> shifts;
    shifts.reserve(parts.size());
    for (int64_t at = static_cast<int64_t>(r.text_.size()); const RenderResultBuilder& part : parts) {
        shifts.push_back(at);
        at += static_cast<int64_t>(part.result_.text_.size());
    }
    // The text (megabytes of memory touched for the first time) has its memory faulted in
    // on all threads, then is copied on one while the spans, maps and marks are moved on
    // another.
    r.text_.reserve(text);
    faultIn(r.text_.data() + r.text_.size(), (text - r.text_.size()) * sizeof(char16_t), threads);
    runTasks(2, threads, [&](size_t task) {
        if (task == 0) {
            for (const RenderResultBuilder& part : parts)
                r.text_.append(part.result_.text_);
            return;
        }
        r.spans_.reserve(spans);
        mapOfSpan_.reserve(spans);
        prefixOfSpan_.reserve(spans);
        r.redactedMarks_.reserve(redacted);
        r.highlightMarks_.reserve(highlighted);
        r.storedMaps_.reserve(maps);
        if (keyed)
            sorted_.reserve(spans);
        for (size_t i = 0; i < parts.size(); ++i) {
            RenderResultBuilder& part = parts[i];
            RenderResult& p = part.result_;
            const int64_t shift = shifts[i];
            const auto mapShift = static_cast<int32_t>(r.storedMaps_.size());
            keyed = keyed && part.sorted_.size() == p.spans_.size();
            if (keyed && !part.sorted_.empty()) {
                const auto spanShift = static_cast<uint32_t>(r.spans_.size());
                for (const Keyed& key : part.sorted_)
                    sorted_.push_back({key.prefix, key.span + spanShift});
                sortedEnds_.push_back(sorted_.size());
            }
            for (RenderSpan& span : p.spans_) {
                span.outputBody.location += shift;
                r.spans_.push_back(std::move(span));
            }
            for (const int32_t map : part.mapOfSpan_)
                mapOfSpan_.push_back(map >= 0 ? map + mapShift : map);
            prefixOfSpan_.insert(prefixOfSpan_.end(), part.prefixOfSpan_.begin(), part.prefixOfSpan_.end());
            for (RedactedMark& mark : p.redactedMarks_) {
                mark.outputRange.location += shift;
                r.redactedMarks_.push_back(std::move(mark));
            }
            for (HighlightMark& mark : p.highlightMarks_) {
                mark.outputRange.location += shift;
                r.highlightMarks_.push_back(mark);
            }
            std::move(p.storedMaps_.begin(), p.storedMaps_.end(), std::back_inserter(r.storedMaps_));
        }
    });
    for (RenderResultBuilder& part : parts)
        part = RenderResultBuilder();
}

RenderResult RenderResultBuilder::finish()
{
    RenderResult& r = result_;
    // One slot per guid, for its last span: sort the span indices by guid, later spans
    // after earlier ones, and keep the last of each guid.
    // Sorting a few hundred thousand guids by their text is most of the work: each is
    // keyed by its first eight bytes as a big-endian number (short guids padded with
    // zeros), which orders as the bytes do, and only equal keys compare the whole guids.
    // The keys were taken as the spans were added, while their guids were at hand.
    // Parts ordered on their own threads are merged a pair of runs at a time; the order is
    // total (equal guids go by span), so merging gives what one sort gives.
    std::vector<Keyed> keyed;
    if (sorted_.size() == r.spans_.size() && !sortedEnds_.empty()) {
        keyed = std::move(sorted_);
        std::vector<Keyed> merged(keyed.size());
        std::vector<size_t> ends = std::move(sortedEnds_);
        while (ends.size() > 1) {
            std::vector<size_t> joined;
            for (size_t i = 0; i < ends.size(); i += 2) {
                const size_t from = i == 0 ? 0 : ends[i - 1];
                if (i + 1 == ends.size()) {
                    std::copy(keyed.begin() + static_cast<ptrdiff_t>(from),
                              keyed.begin() + static_cast<ptrdiff_t>(ends[i]),
                              merged.begin() + static_cast<ptrdiff_t>(from));
                    joined.push_back(ends[i]);
                    continue;
                }
                std::merge(keyed.begin() + static_cast<ptrdiff_t>(from), keyed.begin() + static_cast<ptrdiff_t>(ends[i]),
                           keyed.begin() + static_cast<ptrdiff_t>(ends[i]),
                           keyed.begin() + static_cast<ptrdiff_t>(ends[i + 1]),
                           merged.begin() + static_cast<ptrdiff_t>(from), GuidOrder{r.spans_});
                joined.push_back(ends[i + 1]);
            }
            keyed.swap(merged);
            ends = std::move(joined);
        }
    } else {
        keyed.resize(r.spans_.size());
        for (size_t i = 0; i < keyed.size(); ++i)
            keyed[i] = {prefixOfSpan_[i], static_cast<uint32_t>(i)};
        std::sort(keyed.begin(), keyed.end(), GuidOrder{r.spans_});
    }
    r.slots_.reserve(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) {
        const uint32_t span = keyed[i].span;
        if (i + 1 < keyed.size() && keyed[i + 1].prefix == keyed[i].prefix &&
            r.spans_[keyed[i + 1].span].guid == r.spans_[span].guid)
            continue;
        r.slots_.push_back({span, mapOfSpan_[span]});
    }
    // A text written into a generous reserve keeps it: copying megabytes to give back a
    // fraction of them costs more than it saves.
    if (r.text_.capacity() - r.text_.size() > r.text_.size() / 4)
        r.text_.shrink_to_fit();
    r.spans_.shrink_to_fit();
    r.redactedMarks_.shrink_to_fit();
    r.highlightMarks_.shrink_to_fit();
    r.slots_.shrink_to_fit();
    r.storedMaps_.shrink_to_fit();
    mapOfSpan_.clear();
    prefixOfSpan_.clear();
    sorted_.clear();
    sortedEnds_.clear();
    return std::move(result_);
}

}  // namespace ostrel::Transcript
