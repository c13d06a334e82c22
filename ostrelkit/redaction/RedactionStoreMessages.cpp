#include "ostrelkit/redaction/RedactionStore.h"

namespace ostrel {

RedactionStore::Messages::Messages(std::vector<MessageRecord> records) : records_(std::move(records))
{
    for (size_t position = 0; position < records_.size(); ++position)
        if (records_[position].guid)
            index_.insert_or_assign(*records_[position].guid, position);
}

const MessageRecord* RedactionStore::Messages::record(std::string_view guid) const
{
    const auto found = index_.find(guid);
    return found == index_.end() ? nullptr : &records_[found->second];
}

std::vector<MessageRecord> RedactionStore::Messages::records(const std::set<std::string>& guids) const
{
    std::vector<MessageRecord> found;
    for (const std::string& guid : guids)
        if (const MessageRecord* match = record(guid))
            found.push_back(*match);
    return found;
}

}  // namespace ostrel
