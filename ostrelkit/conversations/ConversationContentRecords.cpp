#include "ostrelkit/conversations/ConversationContent.h"

#include "ostrelkit/extraction/MessageRecord.h"

namespace ostrel {

ConversationContent ConversationContent::ofRecords(std::vector<MessageRecord>&& records)
{
    // The index keeps every message of every conversation, so its size is what counts:
    // exact capacities keep it near twice the text (the copies and the haystack).
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (MessageRecord& record : records) {
        record.text.shrink_to_fit();
        texts.push_back(std::move(record.text));
    }
    return ConversationContent(std::move(texts));
}

}  // namespace ostrel
