#pragma once

// The largest one-to-one conversation and the largest group of a generated home, read
// through the loader and the conversation reader: the inputs of tests that compare two
// ways of rendering the same history.

#include "support/LoadedConversation.h"
#include "support/TestSupport.h"
#include "support/TranscriptTestSupport.h"

#include "ostrelkit/conversations/ConversationLoader.h"
#include "ostrelkit/conversations/ConversationReader.h"
#include "tools/sampledb/Generator.h"

#include <map>
#include <string>
#include <vector>

namespace ostrel::test {

// Generates a home into `folder` and reads its largest one-to-one conversation and its
// largest group (when there is one), events included for groups, or for all when
// `eventsOfEveryConversation` holds.
inline std::vector<LoadedConversation> largestConversations(const TempDir& folder,
                                                            const sample::GeneratorOptions& options,
                                                            bool eventsOfEveryConversation)
{
    const auto db = folder / "chat.db";
    const auto vcf = folder / "contacts.vcf";
    sample::generate(db, options, vcf);
    ConversationLoader::Source source;
    source.database = db;
    source.contactsFile = vcf;
    const ConversationLoader::Result result = ConversationLoader::load(GroupStitch::fuzzy, source);
    std::vector<const Conversation*> chosen{nullptr, nullptr};
    for (const Conversation& conversation : result.conversations) {
        const Conversation*& slot = chosen[conversation.isGroup ? 1 : 0];
        if (slot == nullptr || conversation.messageCount > slot->messageCount)
            slot = &conversation;
    }
    std::vector<LoadedConversation> loaded;
    for (const Conversation* conversation : chosen)
        if (conversation != nullptr)
            loaded.push_back({*conversation, result.resolvedLabels,
                              ConversationReader{*result.db, result.resolvedLabels}.read(
                                  *conversation, eventsOfEveryConversation || conversation->isGroup)});
    return loaded;
}

// A suite over the largest conversations of one home generated for the whole suite, with
// New York as the default time zone of each test. `Sample` gives the generator options
// (`static sample::GeneratorOptions options()`) and whether every conversation is read with
// its events (`static constexpr bool eventsOfEveryConversation`).
template <class Sample>
class SampleConversations : public DefaultZone {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TempDir();
        loaded_ = new std::vector<LoadedConversation>(
            largestConversations(*folder_, Sample::options(), Sample::eventsOfEveryConversation));
    }
    static void TearDownTestSuite()
    {
        delete loaded_;
        loaded_ = nullptr;
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        DefaultZone::SetUp();
        useZone("America/New_York");
    }

    static inline TempDir* folder_ = nullptr;
    static inline std::vector<LoadedConversation>* loaded_ = nullptr;
};

}  // namespace ostrel::test
