/*
 * Supplies the fixed conversations, names and number that stand in for real chats in the previews.
 * Each accessor fills a function-local static on its first call and returns from it afterwards, so
 * references it hands out stay valid until the program exits. Message and event times are offsets
 * in seconds from base(), which puts both conversations on one clock. Speaker strings tie the
 * pieces together: the ones used in the records are also the keys of the name tables, apart from
 * "Me".
 */
#include "app/shell/SettingsPreviewSample.h"

#include <QDateTime>

namespace ostrel {

namespace {

// Builds a record whose time is `after` seconds past base(), so 240 gives 18:06 for a base of
// 18:02. Fields not set here keep their defaults, and callers fill in extras on the returned
// record.
MessageRecord record(std::string guid, double after, std::string speaker, bool isTarget, std::string text)
{
    MessageRecord result;
    result.guid = std::move(guid);
    result.date = Date{PreviewSample::base().unixSeconds + after};
    result.speaker = std::move(speaker);
    result.isTarget = isTarget;
    result.service = "iMessage";
    result.text = std::move(text);
    return result;
}

}  // namespace

Date PreviewSample::base()
{
    // Evaluated once, because the fallback is the current time: asking again for each record would
    // move the base while a conversation is being built.
    static const Date value = [] {
        const QDateTime local(QDate(2026, 3, 14), QTime(18, 2), Qt::LocalTime);
        const QDateTime chosen = local.isValid() ? local : QDateTime::currentDateTime();
        return Date{static_cast<double>(chosen.toSecsSinceEpoch())};
    }();
    return value;
}

const Transcript::GroupRenderInfo& PreviewSample::group()
{
    static const Transcript::GroupRenderInfo value{"Cabin trip", {"Maya", "Alex"}, {}};
    return value;
}

const Transcript::KnownNames& PreviewSample::groupNames()
{
    static const Transcript::KnownNames value{{"Maya", {"Maya Thompson"}}, {"Alex", {"Alex Rivera"}}};
    return value;
}

const Transcript::KnownNames& PreviewSample::sensitiveNames()
{
    static const Transcript::KnownNames value{{"Them", {"Maya Thompson"}}};
    return value;
}

const std::vector<MessageRecord>& PreviewSample::groupRecords()
{
    // The target side is the other person of a one-to-one chat: no group record is on it.
    static const std::vector<MessageRecord> value = [] {
        // Reactions and the attachment mark go on records.back(), so each must follow its own
        // push_back and come before the next one.
        std::vector<MessageRecord> records;
        records.push_back(record("g1", 0, "Maya", false, "Found the cabin. Two nights in June?"));
        records.back().reactions = {Reaction{"Me", "\u2764\uFE0F"}};
        records.push_back(record("g2", 60, "Maya", false, "[photo]"));
        records.back().hadAttachment = true;
        records.push_back(record("g3", 240, "Me", false, "Yes. I can drive."));
        records.back().reactions = {Reaction{"Alex", "\U0001F44D"}};
        records.push_back(record("g4", 540, "Alex", false, "I'll bring the kayaks"));
        return records;
    }();
    return value;
}

const std::vector<Transcript::SystemEvent>& PreviewSample::events()
{
    static const std::vector<Transcript::SystemEvent> value{
        {Date{base().unixSeconds + 360}, "Maya added Alex to the conversation."}};
    return value;
}

const std::vector<MessageRecord>& PreviewSample::sensitiveRecords()
{
    // The published Luhn-valid test card, a reserved 555 number and the example domain.
    static const std::vector<MessageRecord> value = [] {
        std::vector<MessageRecord> records;
        records.push_back(record("s1", 0, "Them", true, "can you book it? my card is acting up"));
        records.push_back(record("s2", 120, "Me", false, "sure, use mine: 4242 4242 4242 4242"));
        records.push_back(record("s3", 180, "Them", true, "door code is 4821. call me at 415-555-0142"));
        records.push_back(record("s4", 300, "Me", false, "sent the receipt to maya@example.com"));
        records.push_back(record("s5", 360, "Them", true, "the gift is in the hall closet"));
        // Marks s5, the record just added, since its text alone shows nothing sensitive.
        records.back().isInvisibleInk = true;
        return records;
    }();
    return value;
}

const std::string& PreviewSample::sensitiveNumber()
{
    static const std::string value = "+1 415 555 0142";
    return value;
}

}  // namespace ostrel
