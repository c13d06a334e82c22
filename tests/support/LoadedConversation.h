#pragma once

// A conversation as the loader and the conversation reader give it, and the export render
// request over it with every check on, shared by the tests and the benchmarks that render
// generated histories.

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "ostrelkit/transcript/Export.h"
#include "ostrelkit/transcript/ExportCache.h"

#include <map>
#include <string>
#include <utility>

namespace ostrel::test {

struct LoadedConversation {
    Conversation conversation;
    std::map<int64_t, std::string> labels;
    ConversationReader::Read read;
};

// Every automatic removal and every flag category, system events shown, the conversation's
// known names: the scope the heaviest export uses.
inline Export::Scope everyCheckScope(const LoadedConversation& l)
{
    Export::Scope scope;
    scope.enabledScrubbers = ScrubberCategorySet::all();
    scope.enabledDetectors = SecretCategorySet::all();
    scope.showSystemEvents = true;
    scope.knownNames = Export::knownNames(l.conversation, l.labels, {});
    return scope;
}

// The render of the whole conversation in `scope`, with detection, to text and JSON Lines
// on two threads, through `cache` when one is given.
inline Export::RecordRender loadedRender(const LoadedConversation& l, Export::Scope scope,
                                         const RedactionSet& redactions, ExportCache* cache)
{
    Export::RecordRender r;
    r.records = l.read.records;
    r.number = l.conversation.primaryIdentifier;
    r.formats = {Export::Format::txt, Export::Format::jsonl};
    r.scope = std::move(scope);
    r.redactions = &redactions;
    r.detect = true;
    r.group = Export::groupRenderInfo(l.conversation);
    r.systemEvents = l.read.events;
    r.skipped = l.read.skipped;
    r.noteToSelf = l.conversation.isNoteToSelf;
    r.cache = cache;
    r.threads = 2;
    return r;
}

}  // namespace ostrel::test
