/*
 * Walks a transcript payload line by line and hands the visitor a tagged range for each day
 * header, header comment, message time and speaker it finds. Empty lines and lines that fit none
 * of these give no run. runs() is forEachRun() with a visitor that collects, so the two cannot
 * drift apart.
 */
#include "app/readingcore/TranscriptSyntax.h"

#include "app/readingcore/LineHeads.h"
#include "app/readingcore/TextLines.h"

namespace ostrel::TranscriptSyntax {

namespace {

bool startsWith(U16View text, UnitRange line, U16View prefix)
{
    // Testing the length first keeps the prefix from matching past the line's end.
    return line.length >= static_cast<int64_t>(prefix.size()) &&
           text.substr(static_cast<size_t>(line.location), prefix.size()) == prefix;
}

}  // namespace

void forEachRun(U16View text, const std::function<void(const Run&)>& visit)
{
    TextLines::forEach(text, 0, static_cast<int64_t>(text.size()), [&](UnitRange line) {
        if (line.length == 0)
            return true;
        if (startsWith(text, line, u"## ")) {
            visit({line, Tag::dayHeader()});
            return true;
        }
        if (startsWith(text, line, u"# ")) {
            visit({line, Tag::comment()});
            return true;
        }
        // Looser than the reading page's message head: any white space after the time.
        const std::optional<LineHeads::Head> head = LineHeads::looseMessage(text, line.location, line.end());
        if (!head)
            return true;
        const IntRange time = head->time;
        const IntRange speaker = head->speaker;
        const U16View label = text.substr(static_cast<size_t>(speaker.lower), static_cast<size_t>(speaker.length()));
        visit({{time.lower, time.length()}, Tag::time()});
        // Trimming serves the comparison only: the run covers the label as written, and "Me "
        // would count as me while "me" does not.
        visit({{speaker.lower, speaker.length()}, Tag::speaker(trimSpacesAndTabs(label) == u"Me")});
        return true;
    });
}

std::vector<Run> runs(U16View text)
{
    std::vector<Run> found;
    forEachRun(text, [&](const Run& run) { found.push_back(run); });
    return found;
}

}  // namespace ostrel::TranscriptSyntax
