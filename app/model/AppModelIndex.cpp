/*
 * Reads the listed conversations into a content index on a background lane and hands the finished
 * index back to the model. buildContentIndex copies what the worker needs, and the worker posts
 * its result to installContentIndex, which keeps it only while its generation is still the current
 * one. decodeBodies stands apart and reads the message texts of a single conversation.
 */
#include "app/model/AppModel.h"

#include "ostrelkit/conversations/ConversationReader.h"

namespace ostrel {

void AppModel::buildContentIndex()
{
    if (!db_ || conversations_.empty())
        return;
    if (indexTask_)
        indexTask_->cancel();
    // Cancelling stops a worker only at its next conversation, so one past its last check still
    // posts an index. The raised number lets installContentIndex turn that one away.
    setIndexGeneration(indexGeneration_ + 1);
    const int generation = indexGeneration_;
    setIsIndexingContent(true);
    Task task;
    indexTask_ = task;
    Pools* pools = &pools_;
    pools_.run(Pools::Priority::utility, [pools, task, generation, db = db_, path = chatDB_, list = conversations_,
                                          labels = resolvedLabels_, self = QPointer<AppModel>(this)] {
        // A connection of its own keeps the build from queueing behind the page's reads.
        std::shared_ptr<ChatDatabase> own;
        try {
            own = std::make_shared<ChatDatabase>(path);
        } catch (...) {
            // Without a second connection the build goes on over the model's own.
            own = db;
        }
        auto index = std::make_shared<ContentIndex>();
        for (const Conversation& conversation : list) {
            if (task.isCancelled())
                return;
            try {
                ConversationReader::Read read = ConversationReader{*own, labels}.read(conversation, false);
                index->insert_or_assign(conversation.id, ConversationContent::ofRecords(std::move(read.records)));
            } catch (...) {
                // A conversation that cannot be read is left out; the others still count.
            }
        }
        pools->post(nullptr, [self, index, generation] {
            if (self)
                self->installContentIndex(index, generation);
        });
    });
}

void AppModel::installContentIndex(std::shared_ptr<const ContentIndex> index, int generation)
{
    // Returns before the indexing flag is cleared: a build that replaced this one still needs it
    // set.
    if (generation != indexGeneration_)
        return;
    setContentIndex(std::move(index));
    setIsIndexingContent(false);
}

std::vector<std::string> AppModel::decodeBodies(ChatDatabase& db, const Conversation& conversation,
                                                const HandleLabels& labels)
{
    std::vector<MessageRecord> records = ConversationReader{db, labels}.read(conversation, false).records;
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (MessageRecord& record : records)
        texts.push_back(std::move(record.text));
    return texts;
}

}  // namespace ostrel
