/*
 * Compares two versions of a styled page from both ends and describes the difference as one
 * replaced middle. change() finds the equal start and end, then widens the middle to a line start
 * and around chips. apply() carries that change out on the text and on each attribute list with
 * the same numbers, then corrects links in the kept tail.
 */
#include "app/readingcore/ReadingEdit.h"

#include "app/readingcore/TextLines.h"

#include <algorithm>
#include <cstring>

namespace ostrel::ReadingEdit {

namespace {

// The runs inside the window, moved so that the window starts at 0: with `from` 100, a run at 120
// lands at 20.
template <class Value>
Runs<Value> slice(const Runs<Value>& runs, int64_t from, int64_t length)
{
    Runs<Value> part;
    for (const Run<Value>& run : runs.within(from, length))
        part.assign(run.location - from, run.length, run.value);
    return part;
}

// The text before the change is equal in both versions, so `change.start` is a valid position in
// the old runs and in `source` alike.
template <class Value>
void splice(Runs<Value>& runs, const Runs<Value>& source, const Change& change)
{
    runs.splice(change.start, change.removed, change.inserted, slice(source, change.start, change.inserted));
}

}  // namespace

// Whole blocks are compared at once, and only the block that differs is scanned unit by unit. A
// first difference at 5000 passes the block of 4096 and is found at index 904 of the next.
int64_t commonPrefix(U16View a, U16View b, int64_t limit)
{
    if (limit <= 0)
        return limit;
    limit = std::min<int64_t>(limit, static_cast<int64_t>(std::min(a.size(), b.size())));
    int64_t done = 0;
    while (done < limit) {
        const int64_t block = std::min(blockSize, limit - done);
        const char16_t* x = a.data() + done;
        const char16_t* y = b.data() + done;
        if (std::memcmp(x, y, static_cast<size_t>(block) * sizeof(char16_t)) != 0) {
            for (int64_t i = 0; i < block; ++i)
                if (x[i] != y[i])
                    return done + i;
        }
        done += block;
    }
    return limit;
}

int64_t commonSuffix(U16View a, U16View b, int64_t limit)
{
    if (limit <= 0)
        return limit;
    limit = std::min<int64_t>(limit, static_cast<int64_t>(std::min(a.size(), b.size())));
    const auto la = static_cast<int64_t>(a.size());
    const auto lb = static_cast<int64_t>(b.size());
    int64_t done = 0;
    while (done < limit) {
        const int64_t block = std::min(blockSize, limit - done);
        const char16_t* x = a.data() + (la - done - block);
        const char16_t* y = b.data() + (lb - done - block);
        if (std::memcmp(x, y, static_cast<size_t>(block) * sizeof(char16_t)) != 0) {
            // Scanned backwards, as the difference nearest the end limits the suffix. In a block
            // of 5 whose last two units match, i stops at 2 and 5 - 1 - 2 = 2 units are added.
            for (int64_t i = block - 1; i >= 0; --i)
                if (x[i] != y[i])
                    return done + (block - 1 - i);
        }
        done += block;
    }
    return limit;
}

std::optional<Change> change(const StyledText& before, const StyledText& after)
{
    const U16View a = before.text;
    const U16View b = after.text;
    const int64_t la = before.length();
    const int64_t lb = after.length();
    const int64_t m = std::min(la, lb);
    const int64_t p = commonPrefix(a, b, m);
    if (p >= m && la == lb)
        return std::nullopt;
    int64_t start = 0;
    if (p > 0) {
        int64_t at = p - 1;
        // The line feed of a CR LF pair belongs to the line the CR ends.
        if (a[static_cast<size_t>(at)] == u'\n' && at > 0 && a[static_cast<size_t>(at - 1)] == u'\r')
            --at;
        start = TextLines::lineStart(a, at);
    }
    // The limit keeps the suffix from reaching back over `start`, so neither count below turns
    // negative. For "aa" becoming "aaa", start is 0 and the suffix 2, which leaves 0 removed and 1
    // inserted.
    int64_t s = commonSuffix(a, b, m - start);
    // A chip at either edge is pulled into the changed middle. In a text of 100 with a suffix of
    // 30, a chip over 65 to 75 cuts the suffix to 25. Both adjustments only widen the change, so
    // the counts stay valid.
    for (const StyledText* text : {&before, &after}) {
        if (start > 0)
            if (const Run<ChipStyle>* chip = text->chips.at(start - 1))
                start = std::min(start, chip->location);
        // Nothing lies at length - s when the suffix is empty.
        if (s > 0)
            if (const Run<ChipStyle>* chip = text->chips.at(text->length() - s))
                s = std::clamp<int64_t>(text->length() - chip->end(), 0, s);
    }
    return Change{start, la - start - s, lb - start - s, s};
}

std::optional<Change> apply(StyledText& storage, const StyledText& before, const StyledText& after)
{
    // Only the length is compared, so the caller must make sure that the storage really holds the
    // text of `before`.
    if (storage.length() != before.length()) {
        storage = after;
        return std::nullopt;
    }
    const std::optional<Change> found = change(before, after);
    if (!found) {
        storage = after;
        return std::nullopt;
    }
    const Change& c = *found;
    storage.text.replace(static_cast<size_t>(c.start), static_cast<size_t>(c.removed), after.text,
                         static_cast<size_t>(c.start), static_cast<size_t>(c.inserted));
    // Every list needs the same splice as the text, or its runs behind the change would sit at old
    // positions.
    splice(storage.roles, after.roles, c);
    splice(storage.chips, after.chips, c);
    splice(storage.links, after.links, c);
    splice(storage.tooltips, after.tooltips, c);
    splice(storage.highlights, after.highlights, c);
    splice(storage.struck, after.struck, c);
    splice(storage.wideKern, after.wideKern, c);
    // The kept tail still carries the old links, whose transcript positions may have moved.
    const int64_t shift = before.length() - after.length();
    for (const Run<std::string>& run : after.links.within(after.length() - c.suffix, c.suffix)) {
        const Run<std::string>* old = before.links.at(run.location + shift);
        if (old == nullptr || old->value != run.value)
            storage.links.assign(run.location, run.length, run.value);
    }
    return c;
}

}  // namespace ostrel::ReadingEdit
