/*
 * Indexes one conversation's records by guid and answers lookups from that index. The vector
 * constructor wraps its list in a shared pointer and delegates, so both ways in index a list that
 * no longer changes, and the keys can view its strings.
 */
#include "ostrelkit/redaction/RedactionStore.h"

namespace ostrel {

RedactionStore::Messages::Messages(std::vector<MessageRecord> records)
    : Messages(std::make_shared<const std::vector<MessageRecord>>(std::move(records)))
{
}

// A null list becomes an empty one, so `records_` can be dereferenced without a check.
RedactionStore::Messages::Messages(SharedRecords records)
    : records_(records ? std::move(records) : std::make_shared<const std::vector<MessageRecord>>())
{
    const std::vector<MessageRecord>& list = *records_;
    index_.reserve(list.size());
    // A repeated guid finds its last record.
    for (size_t position = 0; position < list.size(); ++position)
        if (list[position].guid)
            index_.insert_or_assign(std::string_view(*list[position].guid), position);
}

const MessageRecord* RedactionStore::Messages::record(std::string_view guid) const
{
    const auto found = index_.find(guid);
    return found == index_.end() ? nullptr : &(*records_)[found->second];
}

std::vector<MessageRecord> RedactionStore::Messages::records(const std::set<std::string>& guids) const
{
    std::vector<MessageRecord> found;
    // Copies come out in the set's guid order, not in conversation order.
    for (const std::string& guid : guids)
        if (const MessageRecord* match = record(guid))
            found.push_back(*match);
    return found;
}

}  // namespace ostrel
