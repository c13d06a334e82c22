/*
 * Fills a new Messages database with a made-up home of people, chats and messages, and on request
 * writes a matching contacts file. generate() checks the options, drops the secondary indexes,
 * lets a Writer load the rows in one transaction and then rebuilds the indexes. The Writer plans
 * first (chats, group events, counts, time slots, kinds) and then writes the slots in time order,
 * so reactions and quotes point at messages already written. Each ChatPlan holds its chat's plan
 * and also its running state. The rows come from seeded generators, so adding, removing or moving
 * a draw changes what later draws from that generator give.
 */
#include "tools/sampledb/Generator.h"

#include "tools/sampledb/Body.h"
#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/KeyedArchiveWriter.h"
#include "tools/sampledb/People.h"
#include "tools/sampledb/Random.h"
#include "tools/sampledb/SampleText.h"
#include "tools/sampledb/SummaryInfo.h"
#include "tools/sampledb/VCard.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace ostrel::sample {
namespace {

constexpr int64_t daySeconds = 86400;
constexpr int64_t nanosPerSecond = 1'000'000'000;

// What one planned message becomes. Ordinary messages also vary by chance (tapbacks,
// photos, links); the rarer kinds are placed on purpose so that even a small file has a
// few of each.
enum class Kind : uint8_t {
    // The value each slot starts with. planKinds() reads it as "still free" and run() as "may take
    // a waiting kind", so it must not appear in the quotas.
    Ordinary,
    TapbackRemoval,
    CustomTapback,
    StickerTapback,
    Sticker,
    Retracted,
    Failed,
    Scheduled,
    ScheduledSent,
    Edited,
    InvisibleInk,
    PartlyUnsent,
    AppBalloon,
    Heic,
    Video,
    Voice,
    Pdf,
    ContactFile,
    InlineSticker,
    Genmoji,
    OtherFile,
    TwoAttachments,
    QuoteReaction,
    SystemRow,
    // writeSlot() gives a text to the kinds from UndatedZero to UndatedNull by comparing enum
    // values, so these four must stay next to each other.
    UndatedZero,
    UndatedNegative,
    UndatedBetweenUnits,
    UndatedNull,
    // The first of sensitiveKindCount consecutive values that have no names here. The distance
    // from this one is cast to Sensitive when the text is made.
    SensitiveFirst,
    // One past the last sensitive kind. It sizes the array of waiting kinds in run(), and the
    // whole range has to fit in a uint8_t.
    Count = SensitiveFirst + sensitiveKindCount,
};

// The number of slots a kind gets is the larger of `minimum` and slots * perMillion / 1,000,000.
// With 4000 per million and a minimum of 3, 1,000 slots give 4 and 500 slots give 3, because the
// rate alone would give 2.
struct Quota {
    Kind kind;
    uint32_t perMillion;
    int minimum;
};

// Placed from first to last, so when a tiny file runs out of free slots the later entries go
// short. The undated kinds have a rate of 0 and therefore stay at two rows however large the file
// is.
constexpr Quota quotas[] = {
    {Kind::TapbackRemoval, 4000, 3}, {Kind::CustomTapback, 3000, 3}, {Kind::StickerTapback, 500, 2},
    {Kind::Sticker, 1500, 2},        {Kind::Retracted, 2000, 3},     {Kind::Failed, 2000, 3},
    {Kind::Scheduled, 200, 2},       {Kind::ScheduledSent, 200, 2},  {Kind::Edited, 3000, 3},
    {Kind::InvisibleInk, 1000, 2},   {Kind::PartlyUnsent, 500, 2},   {Kind::AppBalloon, 2000, 3},
    {Kind::Heic, 8000, 3},           {Kind::Video, 4000, 3},         {Kind::Voice, 4000, 3},
    {Kind::Pdf, 1000, 2},            {Kind::ContactFile, 500, 2},    {Kind::InlineSticker, 1000, 2},
    {Kind::Genmoji, 500, 2},         {Kind::OtherFile, 300, 1},      {Kind::TwoAttachments, 3000, 3},
    {Kind::QuoteReaction, 1500, 3},  {Kind::SystemRow, 500, 2},      {Kind::UndatedZero, 0, 2},
    {Kind::UndatedNegative, 0, 2},   {Kind::UndatedBetweenUnits, 0, 2}, {Kind::UndatedNull, 0, 2},
};
// Applies to each sensitive kind by itself, not to all of them together: a million messages hold
// 300 of each.
constexpr uint32_t sensitivePerMillion = 300;
constexpr int sensitiveMinimum = 2;

enum class ChatKind { OneToOne, Group, NoteToSelf };

// A group event, written just before the group's message number `at`.
struct GroupEvent {
    // Planned in thousandths of the group's message count; planCounts() then turns it into a
    // message number. The event is written once ChatPlan::written has reached it.
    int64_t at = 0;
    int itemType = 0;
    int action = 0;
    // Has two uses: with item type 2 the group loses its name, and with item type 1 and action 0
    // it marks a member's changed number instead of a new member.
    bool clearsName = false;
};

// A message that reactions and quotes may point at.
struct Target {
    std::string guid;
    std::string text;
    bool fromMe = false;
    int64_t handle = 0;
    // True for any row with a balloon bundle identifier, link previews included. References to
    // such a message take the "bp:" form, which has no part number.
    bool balloon = false;
    // The number of body parts. It must be at least 1, because writeReaction() draws a part index
    // below it.
    int parts = 1;
};

// What a later removal needs to name the same reaction again. A chat keeps just its latest one,
// until a removal uses it up or a newer tapback replaces it.
struct LastTapback {
    // The complete associated guid with its "p:" or "bp:" prefix, copied unchanged into the
    // removal row.
    std::string reference;
    int type = 0;
    bool fromMe = false;
    int64_t handle = 0;
    std::optional<std::string> emoji;
    std::string quoted;
};

struct ChatPlan {
    ChatKind kind = ChatKind::OneToOne;
    int64_t rowid = 0;
    std::string service = "iMessage";
    // For notes to self this is the owner's own handle; for groups it stays 0.
    int64_t partner = 0;                 // the other handle of a one-to-one chat
    // The owner is not listed here, which is why an empty list makes the owner the sender.
    std::vector<int64_t> members;        // a group's current members
    std::vector<int64_t> candidates;     // people who may join a group later
    std::string ownerAddress;
    std::optional<std::string> displayName;
    int64_t start = 0;
    int64_t end = 0;
    // Only its ratio to the sum of all weights matters, since planCounts() divides by that sum.
    double weight = 0;
    // Counts planned slots, not rows: group events, poll votes and the received copies of notes to
    // self come on top.
    int64_t count = 0;
    std::vector<GroupEvent> events;
    bool twin = false;                   // one of two chats of the same group (twins, or before and after)

    // While writing.
    size_t nextEvent = 0;
    // Slots written so far in this chat, reactions included and group events not. It is compared
    // with GroupEvent::at.
    int64_t written = 0;
    // A ring of the last eight messages that may be reacted to or quoted; remember() fills it.
    std::vector<Target> recent;
    // Stays 0 while `recent` grows. Once the ring is full it is the index of the oldest entry, the
    // next to be overwritten.
    size_t recentNext = 0;
    std::optional<LastTapback> lastTapback;
};

// One planned message. `chat` is an index into chats_, not a row id, and `nanos` reaches the file
// only where dates are stored in nanoseconds.
struct Slot {
    int64_t seconds;
    uint32_t nanos;
    uint32_t chat;
};

// `mime` may be null, which leaves the column NULL. A prefix that ends in an underscore gets a
// random number behind it, and the byte limits bound the drawn size.
struct AttachmentKind {
    const char* mime;
    const char* uti;
    const char* namePrefix;
    const char* nameSuffix;
    int64_t minBytes;
    int64_t maxBytes;
};

// writeSlot() tells these kinds apart by address when it decides about captions and voice parts.
// Pass pointers to these objects; a copy with equal fields would not be recognised.
constexpr AttachmentKind jpegKind{"image/jpeg", "public.jpeg", "IMG_", ".jpeg", 80'000, 4'000'000};
constexpr AttachmentKind heicKind{"image/heic", "public.heic", "IMG_", ".HEIC", 600'000, 3'000'000};
constexpr AttachmentKind videoKind{"video/quicktime", "com.apple.quicktime-movie", "IMG_", ".MOV", 2'000'000,
                                   90'000'000};
constexpr AttachmentKind voiceKind{"audio/x-m4a", "com.apple.coreaudio-format", "Audio Message", ".caf", 20'000,
                                   900'000};
constexpr AttachmentKind pdfKind{"application/pdf", "com.adobe.pdf", "Lease_Agreement_", ".pdf", 50'000,
                                 2'000'000};
constexpr AttachmentKind vcardKind{"text/vcard", "public.vcard", "Contact ", ".vcf", 300, 40'000};
constexpr AttachmentKind stickerKind{"image/heic", "public.heic", "Sticker_", ".heic", 20'000, 200'000};
constexpr AttachmentKind genmojiKind{"image/heic", "public.heic", "Genmoji_", ".heic", 20'000, 120'000};
constexpr AttachmentKind otherKind{nullptr, "com.apple.iwork.pages.sffpages", "Budget ", ".pages", 40'000,
                                   500'000};

constexpr std::string_view genmojiDescriptions[] = {"cat wearing a party hat", "avocado surfing a wave",
                                                    "happy pancake with syrup", "tired sloth holding coffee"};

// Indexed by tapback type minus 2000, as is removalNouns, so both must keep the same order: type
// 2003 reads "Laughed at" when set and "a laugh" when removed.
constexpr std::string_view tapbackVerbs[] = {"Loved", "Liked", "Disliked", "Laughed at", "Emphasized", "Questioned"};
constexpr std::string_view removalNouns[] = {"a heart", "a like", "a dislike", "a laugh", "an exclamation",
                                             "a question mark"};

// App messages: the balloon's bundle identifier and what its payload holds.
enum class App : uint8_t { Handwriting, DigitalTouch, ApplePay, Photos, Poll, Game, CheckIn, Music };
struct AppBalloon {
    App app;
    std::string_view bundle;
};
// The first app messages of a file walk through this list in order, so the order here decides
// which apps a small file holds.
constexpr AppBalloon appBalloons[] = {
    {App::Handwriting, "com.apple.Handwriting.HandwritingProvider"},
    {App::DigitalTouch, "com.apple.DigitalTouchBalloonProvider"},
    {App::ApplePay,
     "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:com.apple.PassbookUIService.PeerPaymentMessagesExtension"},
    {App::Photos, "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:com.apple.mobileslideshow.PhotosMessagesApp"},
    {App::Poll, "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:com.apple.messages.Polls"},
    {App::Game, "com.apple.messages.MSMessageExtensionBalloonPlugin:EWFNLB79LQ:com.gamerdelights.gamepigeon.ext"},
    {App::CheckIn, "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:com.apple.SafetyMonitorApp.SafetyMonitorMessages"},
    {App::Music, "com.apple.messages.MSMessageExtensionBalloonPlugin:0000000000:com.apple.Music.MessagesExtension"},
};
// Stored as the associated message type of a vote row, whose associated guid then names the poll.
constexpr int pollVoteType = 4000;

// `options` must not be empty, because writePollVote() draws one of them.
struct PollPlan {
    std::string_view title;  // empty for an untitled poll
    std::vector<std::string_view> options;
};
const PollPlan pollPlans[] = {
    {"Dinner Friday?", {"Pizza", "Tacos", "Sushi"}},
    {"Which weekend works?", {"12\u201313", "19\u201320", "26\u201327"}},
    {"", {"Beach \U0001F3D6\uFE0F", "Mountains \u26F0\uFE0F"}},
    {"Movie night \U0001F37F", {"Comedy", "Horror", "Something animated", "Documentary"}},
};
constexpr std::string_view games[] = {"8 Ball", "Cup Pong", "Dots & Boxes", "Word Hunt", "Sea Battle"};
constexpr std::string_view songs[] = {"Golden Hour \u00B7 The Harbour Lights", "Slow Summer \u00B7 Mira Vale",
                                      "Paper Planes Again \u00B7 North & Pine"};
constexpr std::string_view photoAlbums[] = {"Home", "Lisbon 2022", "Favourites", "Wedding"};
constexpr std::string_view checkInStates[] = {"Started", "Arrived", "Ended"};
constexpr std::string_view urlBalloon = "com.apple.messages.URLBalloonProvider";
constexpr std::string_view invisibleInk = "com.apple.MobileSMS.expressivesend.invisibleink";
constexpr std::string_view otherEffects[] = {"com.apple.MobileSMS.expressivesend.impact",
                                             "com.apple.MobileSMS.expressivesend.gentle",
                                             "com.apple.messages.effect.CKConfettiEffect",
                                             "com.apple.messages.effect.CKHappyBirthdayEffect"};

// Quoted text for a reaction or a quote: long texts are cut at a space and end in "…".
std::string quoteOf(const std::string& text)
{
    // Sizes are bytes, not characters. The cut falls on the last space at or before byte 48: a
    // 70-byte text with that space at 44 keeps 44 bytes and gets the ellipsis. Cutting at a space
    // cannot split a UTF-8 character.
    if (text.size() <= 60)
        return text;
    size_t cut = text.rfind(' ', 48);
    // With no space between bytes 12 and 48 the text is returned whole, however long, rather than
    // cut inside a word or down to a stub.
    if (cut == std::string::npos || cut < 12)
        return text;
    return text.substr(0, cut) + "\xE2\x80\xA6";
}

bool isPlain(const std::string& text)
{
    // False for an empty text and for one that holds an attachment's or app's mark. Such a message
    // has no words to quote, so reactions to it say "an image".
    return !text.empty() && text.find(objectMark) == std::string::npos;
}

// A link preview's title, made from the link's last path segment: "best-pasta-recipes"
// reads "Best pasta recipes".
std::string linkTitle(std::string_view url)
{
    // The query goes first, because a slash inside it would otherwise be taken for the start of
    // the last segment. Without a '?' find() returns npos and the whole url is kept.
    url = url.substr(0, url.find('?'));
    // Without a slash rfind() returns npos, and npos + 1 wraps to 0, so the whole text becomes the
    // title.
    std::string title(url.substr(url.rfind('/') + 1));
    std::replace_if(title.begin(), title.end(), [](char c) { return c == '-' || c == '+' || c == '_'; }, ' ');
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
        title[0] = static_cast<char>(title[0] - 'a' + 'A');
    return title;
}

// Handwriting and Digital Touch keep their drawings in a binary of their own that no
// reader looks into.
Blob drawingPayload(Rng& rng)
{
    // The size is at least 120, so bytes[0] exists when it is overwritten below.
    Blob bytes(static_cast<size_t>(rng.between(120, 900)));
    for (auto& byte : bytes)
        byte = static_cast<uint8_t>(rng.next());
    bytes[0] = 0x08;  // never the start of a property list
    return bytes;
}

// Makes the payload for each app but Poll, which yields an empty blob here; writeSlot() builds
// that one through Poll::payload(). The caller passes extrasRng_, so the differing number of draws
// per app leaves the main sequence alone.
Blob appPayload(App app, Rng& rng)
{
    const auto pick = [&rng](const auto& items) { return std::string(rng.pick(items)); };
    switch (app) {
    case App::Handwriting:
    case App::DigitalTouch:
        return drawingPayload(rng);
    case App::ApplePay: {
        const std::string amount = "$" + std::to_string(rng.between(5, 250));
        const char* verb = rng.chance(700'000) ? "Sent " : "Requested ";
        return KeyedArchiveWriter::appPayload("Apple\u00a0Pay", verb + amount + " with Apple\u00a0Pay.", std::nullopt);
    }
    case App::Photos:
        return KeyedArchiveWriter::appPayload("Photos", std::nullopt,
                                              pick(photoAlbums) + "\n" + std::to_string(rng.between(2, 80)) + " Photos");
    case App::Game:
        return KeyedArchiveWriter::appPayload("GamePigeon", pick(games), "Your move.");
    case App::CheckIn:
        return KeyedArchiveWriter::appPayload("Check\u00a0In", "Check\u00a0In: " + pick(checkInStates), std::nullopt);
    case App::Music:
        return KeyedArchiveWriter::appPayload("Music", pick(songs), std::nullopt, "https://music.example.com/song?ver=1");
    case App::Poll:
        break;  // written with its options, which its votes need too
    }
    return {};
}

// A poll as written: its plan and the identifiers of its options.
struct Poll {
    // Points into the static pollPlans table, so it stays valid for as long as the program runs.
    const PollPlan* plan = nullptr;
    // Pairs of option identifier and option text. The identifiers are drawn once per poll and
    // shared with its votes, so that a vote names an option the poll really has.
    std::vector<std::pair<std::string, std::string>> options;

    // With no votes this is the question as asked. With option identifiers it is the payload of a
    // vote row, which repeats the title and all the options.
    Blob payload(const std::vector<std::string>& votes = {}) const
    {
        return KeyedArchiveWriter::pollPayload(std::string(plan->title), options, votes);
    }
};

class Writer {
public:
    // Members are initialised in the order they are declared, not in the order of this list, so
    // rng_ must stay declared before the two generators forked from it. extrasRng_ starts from the
    // seed itself, changed by a constant, and takes nothing from rng_. The fixture is held by
    // reference and must outlive the Writer.
    Writer(Fixture& fixture, const GeneratorOptions& options)
        : fixture_(fixture), options_(options), rng_(options.seed), textRng_(rng_.fork()), bodyRng_(rng_.fork()),
          extrasRng_(options.seed ^ 0xA7C41B0D5E3F2968ull)
    {
    }

    void run();
    const std::vector<Person>& people() const { return people_; }
    // Uses the planned slot counts, so group events, poll votes and received copies of notes are
    // not in the number. Returns 0 when there are no chats.
    int64_t largestChat() const
    {
        int64_t largest = 0;
        for (const auto& chat : chats_)
            largest = std::max(largest, chat.count);
        return largest;
    }

private:
    void makeHandlesAndChats();
    void planGroupEvents();
    void planCounts();
    std::vector<Slot> planSlots();
    std::vector<Kind> planKinds(size_t slotCount);
    bool feasible(Kind kind, const ChatPlan& chat) const;
    void writeSlot(ChatPlan& chat, Kind kind, const Slot& slot);
    void writeGroupEvent(ChatPlan& chat, const GroupEvent& event, int64_t date);
    void writeReaction(ChatPlan& chat, Kind kind, int64_t date, BodyEra era);
    void writePollVote(const ChatPlan& chat, const Message& poll, const Poll& plan);
    // An attachment row drawn before its message is written, so that the body can name it.
    Attachment planAttachment(const AttachmentKind& kind, int64_t seconds, bool outgoing, bool sticker = false,
                              std::optional<std::string> description = std::nullopt);
    // Takes plain seconds, not a stored date, which may be in either unit. Without archivedBodies
    // every row is textOnly.
    BodyEra eraAt(int64_t seconds) const
    {
        return options_.archivedBodies && seconds >= archiveEraStart_ ? BodyEra::archived : BodyEra::textOnly;
    }
    void remember(ChatPlan& chat, const Message& message, const std::string& text, int parts);
    int64_t stored(int64_t seconds, uint32_t nanos) const;
    int64_t pickSender(ChatPlan& chat, bool& fromMe);
    // Draws from rng_, so each extra call shifts the rest of the main sequence. writePollVote()
    // calls uuid() with extrasRng_ for that reason.
    std::string newGuid() { return uuid(rng_); }

    Fixture& fixture_;
    GeneratorOptions options_;
    Rng rng_;
    Rng textRng_;
    Rng bodyRng_;
    // Payloads, poll votes and the second part of partly unsent messages draw from their
    // own generator, so that they move nothing else in a seeded file.
    Rng extrasRng_;
    std::vector<Person> people_;
    std::vector<ChatPlan> chats_;
    int64_t ownerHandle_ = 0;
    // Made once at the start of run() and copied into each partly unsent message.
    Blob unsentParts_;

    int64_t timelineStart_ = storedSeconds(2015, 1, 1);
    int64_t timelineEnd_ = storedSeconds(2024, 12, 31, 22);
    // Rows before this moment store seconds and later ones nanoseconds, so one file holds both
    // units. The archive boundary below has the same value but is a separate setting and can move
    // by itself.
    int64_t secondsEraEnd_ = storedSeconds(2017, 9, 1);
    int64_t archiveEraStart_ = storedSeconds(2017, 9, 1);  // rows before it keep their text column only
    // Counts app messages over all chats; it is the position in appBalloons until each app has
    // come once.
    size_t appMessages_ = 0;

    // Row ids of one person's handles, with 0 for a handle the person does not have. preferred()
    // is the iMessage phone handle, or else the e-mail handle; the SMS handle is not considered.
    struct PersonHandles {
        int64_t phone = 0;
        int64_t sms = 0;
        int64_t email = 0;
        int64_t preferred() const { return phone ? phone : email; }
    };
    std::vector<PersonHandles> handles_;
};

int64_t Writer::stored(int64_t seconds, uint32_t nanos) const
{
    // Older files counted whole seconds; newer ones count nanoseconds.
    if (seconds < secondsEraEnd_)
        return seconds;
    return seconds * nanosPerSecond + nanos;
}

void Writer::makeHandlesAndChats()
{
    people_ = makePeople(options_.people, rng_);
    // Person::index is used as the index into this vector, so it is sized before the first handle
    // is stored.
    handles_.resize(people_.size());

    ownerHandle_ = fixture_.addHandle({std::string(ownerPhone), "iMessage", std::nullopt, std::nullopt});
    const int64_t span = timelineEnd_ - timelineStart_;

    for (const auto& person : people_) {
        auto& h = handles_[static_cast<size_t>(person.index)];
        if (person.phone)
            h.phone = fixture_.addHandle({*person.phone, "iMessage", person.personCentricId, person.phoneUncanonicalized});
        // A number used on both services gets two handle rows, and the SMS row carries no
        // person-centric id. This reads *person.phone, so phoneOnSms relies on the person having a
        // phone.
        if (person.phoneOnSms)
            h.sms = fixture_.addHandle({*person.phone, "SMS", std::nullopt, person.phoneUncanonicalized});
        if (person.email)
            h.email = fixture_.addHandle({*person.email, "iMessage", person.personCentricId, std::nullopt});
    }

    // The owner's correspondents, the busiest first.
    double zipfTotal = 0;
    // Starts at 1 because person 0 has a fixed weight, and because an index of 0 would divide by
    // zero.
    for (size_t i = 1; i < people_.size(); ++i)
        zipfTotal += 1.0 / std::pow(static_cast<double>(i), 0.9);
    for (const auto& person : people_) {
        const auto& h = handles_[static_cast<size_t>(person.index)];
        const bool heavy = person.index == 0;
        // Person 0 gets 0.15, and dividing by zipfTotal makes the others share 0.62 between them.
        // With four people the total is 1 + 0.536 + 0.372 = 1.908, so person 1 gets about 0.325.
        // Groups add 0.22 and notes to self 0.01.
        double weight = heavy ? 0.15 : 0.62 / zipfTotal / std::pow(static_cast<double>(person.index), 0.9);
        int64_t start = heavy ? storedSeconds(2015, 2, 1) : timelineStart_ + static_cast<int64_t>(rng_.below(static_cast<uint64_t>(span * 7 / 10)));
        int64_t end = timelineEnd_;
        // Some conversations fade out: they end after three to nine tenths of the time that was
        // left from their start. The others last to the end of the timeline.
        if (!heavy && rng_.chance(200'000))
            end = start + (timelineEnd_ - start) * rng_.between(3, 9) / 10;

        auto addOneToOne = [&](int64_t handle, const std::string& service, const std::string& identifier,
                               double share, int64_t from, int64_t to, std::string ownerAddress) {
            ChatPlan chat;
            chat.kind = ChatKind::OneToOne;
            chat.service = service;
            chat.partner = handle;
            chat.weight = share;
            chat.start = from;
            // A chat lasts at least one day, even when the dates passed in are closer together or
            // reversed.
            chat.end = std::max(to, from + daySeconds);
            chat.ownerAddress = std::move(ownerAddress);
            Chat row;
            row.guid = service + ";-;" + identifier;
            row.style = 45;
            row.chatIdentifier = identifier;
            row.serviceName = service;
            chat.rowid = fixture_.addChat(row, {handle});
            chats_.push_back(std::move(chat));
        };

        // Every fourth person, at index 3, 7, 11 and so on, writes to the owner's e-mail address
        // instead of the phone number.
        const std::string phoneOwner = person.index % 4 == 3 ? std::string(ownerEmail) : std::string(ownerPhone);
        if (h.sms) {
            // Texted over SMS first, then moved to iMessage.
            const int64_t smsEnd = heavy ? storedSeconds(2016, 6, 1) : start + (end - start) * 3 / 10;
            addOneToOne(h.sms, "SMS", *person.phone, weight * 0.2, std::max(timelineStart_, start - 200 * daySeconds),
                        smsEnd, std::string(ownerPhone));
            // For most people the SMS chat takes its 0.2 out of the person's weight and leaves
            // 0.8. For person 0 it comes on top, as 0.03 beside the full 0.15.
            if (!heavy)
                weight *= 0.8;
        }
        // The e-mail chat starts a fifth of the way into the relationship and takes 15 percent of
        // the weight; the phone chat keeps 85.
        if (h.phone && h.email) {
            addOneToOne(h.email, "iMessage", *person.email, weight * 0.15, start + (end - start) / 5, end,
                        std::string(ownerEmail));
            weight *= 0.85;
        }
        // The other branch reads *person.email, so a person without a phone must have an e-mail
        // address.
        if (h.phone)
            addOneToOne(h.phone, "iMessage", *person.phone, weight, start, end, phoneOwner);
        else
            addOneToOne(h.email, "iMessage", *person.email, weight, start, end, std::string(ownerEmail));
    }

    // Notes to self: the owner's own number as the partner.
    {
        ChatPlan chat;
        chat.kind = ChatKind::NoteToSelf;
        chat.partner = ownerHandle_;
        chat.weight = 0.01;
        chat.start = storedSeconds(2019, 1, 1);
        chat.end = timelineEnd_;
        chat.ownerAddress = std::string(ownerPhone);
        Chat row;
        row.guid = "iMessage;-;" + std::string(ownerPhone);
        row.chatIdentifier = std::string(ownerPhone);
        chat.rowid = fixture_.addChat(row, {ownerHandle_});
        chats_.push_back(std::move(chat));
    }

    // Group chats. The first has a twin chat with the same group id, the second a twin
    // with the same members only, and the third a successor with one member more.
    double groupTotal = 0;
    for (int g = 0; g < options_.groups; ++g)
        groupTotal += 1.0 / std::pow(g + 1.0, 0.8);
    for (int g = 0; g < options_.groups; ++g) {
        // Never more than people - 1, so the drawing loop below can always finish and at least one
        // person stays outside the group as a possible joiner.
        const int memberCount = static_cast<int>(std::min<int64_t>(rng_.between(3, 6), options_.people - 1));
        std::vector<int> chosen;
        while (static_cast<int>(chosen.size()) < memberCount) {
            const int candidate = static_cast<int>(rng_.below(static_cast<uint64_t>(options_.people)));
            // A person drawn twice is skipped and drawn again, so the members are distinct.
            if (std::find(chosen.begin(), chosen.end(), candidate) == chosen.end())
                chosen.push_back(candidate);
        }
        std::vector<int64_t> members;
        for (int index : chosen)
            members.push_back(handles_[static_cast<size_t>(index)].preferred());
        std::vector<int64_t> outsiders;
        for (int index = 0; index < options_.people; ++index)
            if (std::find(chosen.begin(), chosen.end(), index) == chosen.end())
                outsiders.push_back(handles_[static_cast<size_t>(index)].preferred());

        std::optional<std::string> name;
        // By index, groups 3, 11 and 19 have no name, 7 and 15 have an empty one, and 0 to 2 and 4
        // to 6 are named.
        if (g % 4 != 3)
            name = groupName(textRng_);
        else if (g % 8 == 7)
            name = std::string();  // some files keep an empty name instead of NULL
        const double weight = 0.22 / groupTotal / std::pow(g + 1.0, 0.8);
        const std::string groupId = uuid(rng_);
        int64_t start = timelineStart_ + static_cast<int64_t>(rng_.below(static_cast<uint64_t>(span * 6 / 10)));

        auto addGroup = [&](const std::vector<int64_t>& who, const std::optional<std::string>& displayName,
                            const std::string& id, double share, int64_t from, int64_t to, bool twin = false) {
            ChatPlan chat;
            chat.kind = ChatKind::Group;
            chat.twin = twin;
            chat.members = who;
            // `outsiders` already leaves out the original members. The test matters for the
            // successor group, whose extra member comes from the outsiders and must not be able to
            // join a second time.
            for (int64_t handle : outsiders)
                if (std::find(who.begin(), who.end(), handle) == who.end())
                    chat.candidates.push_back(handle);
            chat.displayName = displayName;
            chat.weight = share;
            chat.start = from;
            chat.end = to;
            chat.ownerAddress = rng_.chance(300'000) ? std::string(ownerEmail) : std::string(ownerPhone);
            std::string identifier = "chat";
            for (int i = 0; i < 18; ++i)
                identifier += static_cast<char>('0' + rng_.below(10));
            Chat row;
            row.guid = "iMessage;+;" + identifier;
            row.style = 43;
            row.chatIdentifier = identifier;
            row.displayName = displayName;
            row.groupId = id;
            chat.rowid = fixture_.addChat(row, who);
            // Each group chat can be looked up by its own identifier and by its group id. The two
            // chats of the first group share the second key.
            fixture_.addChatLookup(chat.rowid, identifier, "id");
            fixture_.addChatLookup(chat.rowid, id, "group");
            chats_.push_back(std::move(chat));
        };

        // Both chats get the same group id, name and members. The second starts a third of the way
        // into the first and then runs beside it.
        if (g == 0) {
            addGroup(members, name, groupId, weight * 0.7, start, timelineEnd_, true);
            addGroup(members, name, groupId, weight * 0.3, start + (timelineEnd_ - start) / 3, timelineEnd_, true);
        } else if (g == 1) {
            // The twin has its own group id and no name, so the members are all that ties the two
            // chats together.
            addGroup(members, name, groupId, weight * 0.7, start, timelineEnd_, true);
            addGroup(members, std::nullopt, uuid(rng_), weight * 0.3, start + (timelineEnd_ - start) / 2,
                     timelineEnd_, true);
        } else if (g == 2 && !outsiders.empty()) {
            // The old chat ends at the split and the new one starts two days later, so their
            // planned lifetimes do not overlap.
            const int64_t split = start + (timelineEnd_ - start) / 2;
            addGroup(members, name, groupId, weight * 0.5, start, split, true);
            std::vector<int64_t> grown = members;
            grown.push_back(outsiders[static_cast<size_t>(rng_.below(outsiders.size()))]);
            addGroup(grown, name, uuid(rng_), weight * 0.5, split + 2 * daySeconds, timelineEnd_, true);
        } else {
            addGroup(members, name, groupId, weight, start, timelineEnd_);
        }
    }
}

void Writer::planGroupEvents()
{
    // Holds pointers into chats_, so no chat may be added while they are in use.
    std::vector<ChatPlan*> groups;
    // Twins and successors keep their members and name, so that they still look like one group.
    for (auto& chat : chats_)
        if (chat.kind == ChatKind::Group && !chat.twin)
            groups.push_back(&chat);
    // With one to three groups all of them are twins or successors, and the events then have to
    // land there after all.
    if (groups.empty())
        for (auto& chat : chats_)
            if (chat.kind == ChatKind::Group)
                groups.push_back(&chat);
    if (groups.empty())
        return;
    // Every kind of event lands in some group, spread over the groups in turn.
    struct Planned {
        int itemType;
        int action;
        bool clearsName;
    };
    constexpr Planned kinds[] = {
        {2, 0, false},  // renamed
        {1, 0, false},  // member added
        {3, 1, false},  // photo changed
        {1, 1, false},  // member removed
        {3, 0, false},  // member left
        {3, 4, false},  // background changed
        {1, 0, true},   // number changed (marked by clearsName reuse below)
        {3, 2, false},  // photo removed
        {3, 6, false},  // background removed
        {2, 0, true},   // name cleared
        {3, 3, false},  // an action the reader ignores
        {2, 0, false},  // renamed again
    };
    // The event number modulo the group count spreads the events in turn. The fractions run from
    // 0.144 to 0.855 of a group's life: the first event is planned at 144 thousandths, which in a
    // group of 500 messages becomes message 72.
    for (size_t e = 0; e < std::size(kinds); ++e) {
        ChatPlan& chat = *groups[e % groups.size()];
        const double fraction = 0.08 + 0.84 * static_cast<double>(e + 1) / (std::size(kinds) + 1);
        chat.events.push_back({static_cast<int64_t>(fraction * 1000), kinds[e].itemType, kinds[e].action,
                               kinds[e].clearsName});
    }
    // writeSlot() walks the events with an index that only moves forward, so they must stand in
    // order of position.
    for (auto* chat : groups)
        std::stable_sort(chat->events.begin(), chat->events.end(),
                         [](const GroupEvent& a, const GroupEvent& b) { return a.at < b.at; });
}

void Writer::planCounts()
{
    const int64_t total = options_.messages;
    double weights = 0;
    for (const auto& chat : chats_)
        weights += chat.weight;
    int64_t assigned = 0;
    for (auto& chat : chats_) {
        // Rounding down keeps the sum at or below the total, so the remainder handed out below is
        // never negative and is less than one message per chat.
        chat.count = static_cast<int64_t>(std::floor(chat.weight / weights * static_cast<double>(total)));
        assigned += chat.count;
    }
    // The busiest one-to-one chat takes what rounding left over.
    for (auto& chat : chats_) {
        // Picks the first iMessage one-to-one chat in the order the chats were made. After this
        // the counts add up to exactly options_.messages.
        if (chat.kind == ChatKind::OneToOne && chat.service == "iMessage") {
            chat.count += total - assigned;
            break;
        }
    }
    // Event positions were planned per thousand messages.
    for (auto& chat : chats_)
        for (auto& event : chat.events)
            event.at = event.at * chat.count / 1000;
}

std::vector<Slot> Writer::planSlots()
{
    std::vector<Slot> slots;
    slots.reserve(static_cast<size_t>(options_.messages));
    for (size_t c = 0; c < chats_.size(); ++c) {
        const ChatPlan& chat = chats_[c];
        // At least one day, so that the draw below never has an empty range.
        const int64_t span = std::max<int64_t>(chat.end - chat.start, daySeconds);
        int64_t t = chat.start;
        for (int64_t i = 0; i < chat.count; ++i) {
            // The first message starts an exchange, later ones do so by chance, and a time past
            // the chat's end forces one. An exchange may land on any day, earlier ones included,
            // so a chat's slots are unordered until the sort.
            if (i == 0 || rng_.chance(160'000) || t > chat.end) {
                // A new exchange: some day in the chat's life, in waking hours.
                const int64_t day = (chat.start + static_cast<int64_t>(rng_.below(static_cast<uint64_t>(span)))) /
                                    daySeconds * daySeconds;
                // `day` is rounded down to midnight UTC, so the result can lie some hours before
                // chat.start or after chat.end.
                const int64_t hour = rng_.between(7, 22);
                t = day + hour * 3600 + rng_.between(0, 3599);
            } else {
                const uint64_t roll = rng_.below(100);
                // Within an exchange 70 percent of the gaps are at most about two minutes, 25
                // percent reach up to half an hour and 5 percent up to three hours.
                t += roll < 70 ? rng_.between(4, 120) : roll < 95 ? rng_.between(120, 1800) : rng_.between(1800, 10800);
            }
            slots.push_back({t, static_cast<uint32_t>(rng_.below(nanosPerSecond)), static_cast<uint32_t>(c)});
        }
    }
    // Merges all chats into one timeline. Slots equal in all three fields are identical, so the
    // unstable sort still gives the same order for the same seed.
    std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) {
        if (a.seconds != b.seconds)
            return a.seconds < b.seconds;
        if (a.nanos != b.nanos)
            return a.nanos < b.nanos;
        return a.chat < b.chat;
    });
    return slots;
}

std::vector<Kind> Writer::planKinds(size_t slotCount)
{
    std::vector<Kind> kinds(slotCount, Kind::Ordinary);
    if (slotCount == 0)
        return kinds;
    // Counts the slots that are still Ordinary. The search in place() stops only at such a slot,
    // so the loop must end when this reaches 0.
    size_t free = slotCount;
    auto place = [&](Kind kind, uint32_t perMillion, int minimum) {
        const int64_t wanted = std::max<int64_t>(minimum, static_cast<int64_t>(slotCount) * perMillion / 1'000'000);
        for (int64_t i = 0; i < wanted && free > 0; ++i) {
            // If the drawn slot is taken, the kind moves on to the next free one and wraps around
            // at the end.
            size_t at = static_cast<size_t>(rng_.below(slotCount));
            while (kinds[at] != Kind::Ordinary)
                at = (at + 1) % slotCount;
            kinds[at] = kind;
            --free;
        }
    };
    for (const auto& quota : quotas)
        place(quota.kind, quota.perMillion, quota.minimum);
    for (int s = 0; s < sensitiveKindCount; ++s)
        place(static_cast<Kind>(static_cast<int>(Kind::SensitiveFirst) + s), sensitivePerMillion, sensitiveMinimum);
    return kinds;
}

// Tells whether the chat already holds what writeSlot() will use without checking: the last
// tapback for a removal, a recent message for a reaction, a plain text for a quote. run() asks
// this before each rare kind, and a new kind that depends on earlier messages needs a case here
// too.
bool Writer::feasible(Kind kind, const ChatPlan& chat) const
{
    switch (kind) {
    case Kind::TapbackRemoval:
        return chat.lastTapback.has_value();
    case Kind::CustomTapback:
    case Kind::StickerTapback:
    case Kind::Sticker:
        return !chat.recent.empty();
    case Kind::QuoteReaction:
        return std::any_of(chat.recent.begin(), chat.recent.end(), [](const Target& t) { return isPlain(t.text); });
    case Kind::SystemRow:
        return chat.kind == ChatKind::OneToOne;
    default:
        return true;
    }
}

// Returns the handle to store and sets `fromMe`. The owner's own group messages get handle 0,
// while in one-to-one chats the partner is named for both directions.
int64_t Writer::pickSender(ChatPlan& chat, bool& fromMe)
{
    switch (chat.kind) {
    case ChatKind::NoteToSelf:
        fromMe = true;
        return chat.partner;
    case ChatKind::OneToOne:
        fromMe = rng_.chance(450'000);
        return chat.partner;  // the owner's messages in a one-to-one chat name the partner too
    case ChatKind::Group:
        // An empty group makes the owner the sender without a draw, which also keeps the member
        // lookup on the next line from running on an empty list.
        fromMe = chat.members.empty() || rng_.chance(300'000);
        return fromMe ? 0 : chat.members[static_cast<size_t>(rng_.below(chat.members.size()))];
    }
    return 0;
}

void Writer::remember(ChatPlan& chat, const Message& message, const std::string& text, int parts)
{
    // writeReaction() finds the newest entry with the literal numbers 8 and 7, so this size cannot
    // change alone.
    constexpr size_t keep = 8;
    Target target{message.guid, text, message.isFromMe, message.handleId, message.balloonBundleId.has_value(), parts};
    if (chat.recent.size() < keep) {
        chat.recent.push_back(std::move(target));
    } else {
        chat.recent[chat.recentNext] = std::move(target);
        chat.recentNext = (chat.recentNext + 1) % keep;
    }
}

// Builds the row without inserting it. The guid is fixed here so that the body can name the
// attachment before the message exists; the caller adds the row once it has the message id.
Attachment Writer::planAttachment(const AttachmentKind& kind, int64_t seconds, bool outgoing, bool sticker,
                                  std::optional<std::string> description)
{
    Attachment a;
    a.guid = newGuid();
    if (kind.mime)
        a.mimeType = kind.mime;
    a.uti = kind.uti;
    std::string name = kind.namePrefix;
    // "IMG_" becomes a name like IMG_4821.jpeg, while a prefix without the underscore gives the
    // same name each time, as in "Audio Message.caf".
    if (name == "IMG_" || name.back() == '_')
        name += std::to_string(rng_.between(1000, 9999));
    a.transferName = name + kind.nameSuffix;
    a.isSticker = sticker;
    a.emojiDescription = std::move(description);
    a.totalBytes = rng_.between(kind.minBytes, kind.maxBytes);
    // Always whole seconds, even where the message's own date is in nanoseconds.
    a.createdDate = seconds;
    a.isOutgoing = outgoing;
    return a;
}

// Writes one group event row and keeps chat.members, chat.candidates and the join table in step
// with it. An event that the group's members do not allow returns before anything is changed and
// leaves no row.
void Writer::writeGroupEvent(ChatPlan& chat, const GroupEvent& event, int64_t date)
{
    Message m;
    m.guid = newGuid();
    m.date = date;
    m.itemType = event.itemType;
    m.groupActionType = event.action;
    m.service = chat.service;
    m.destinationCallerId = chat.ownerAddress;
    // The chance is drawn before the test for an empty group, so the draw happens either way.
    const bool byMe = rng_.chance(400'000) || chat.members.empty();
    m.isFromMe = byMe;
    m.handleId = byMe ? 0 : chat.members[static_cast<size_t>(rng_.below(chat.members.size()))];

    if (event.itemType == 2) {
        if (event.clearsName) {
            m.groupTitle = std::nullopt;
            chat.displayName = std::nullopt;
        } else {
            std::string title = groupName(textRng_);
            // If the new name equals the current one it gets a suffix, so the rename is a real
            // change.
            if (chat.displayName && title == *chat.displayName)
                title += " 2.0";
            m.groupTitle = title;
            chat.displayName = title;
        }
    } else if (event.itemType == 1 && event.action == 0 && event.clearsName) {
        // A member changed their number: the other handle is their own.
        if (chat.members.empty())
            return;
        m.isFromMe = false;
        m.handleId = chat.members[static_cast<size_t>(rng_.below(chat.members.size()))];
        // The same handle on both sides is what sets a changed number apart from a member adding
        // someone else.
        m.otherHandle = m.handleId;
    } else if (event.itemType == 1 && event.action == 0) {
        if (chat.candidates.empty())
            return;
        const int64_t joiner = chat.candidates[static_cast<size_t>(rng_.below(chat.candidates.size()))];
        chat.candidates.erase(std::find(chat.candidates.begin(), chat.candidates.end(), joiner));
        m.otherHandle = joiner;
        chat.members.push_back(joiner);
        fixture_.addChatHandle(chat.rowid, joiner);
    } else if (event.itemType == 1 && event.action == 1) {
        // The member who acts is not a candidate for removal. When the owner acts, handleId is 0
        // and matches nobody, so every member can be chosen.
        std::vector<int64_t> removable;
        for (int64_t member : chat.members)
            if (member != m.handleId)
                removable.push_back(member);
        // Needs three members, so that at least two remain afterwards.
        if (chat.members.size() < 3 || removable.empty())
            return;
        const int64_t leaving = removable[static_cast<size_t>(rng_.below(removable.size()))];
        m.otherHandle = leaving;
        chat.members.erase(std::find(chat.members.begin(), chat.members.end(), leaving));
        fixture_.exec("DELETE FROM chat_handle_join WHERE chat_id = " + std::to_string(chat.rowid) +
                      " AND handle_id = " + std::to_string(leaving));
    } else if (event.itemType == 3 && event.action == 0) {
        if (chat.members.size() < 3)
            return;
        // The one who leaves is the row's sender, which replaces the sender drawn above.
        m.isFromMe = false;
        m.handleId = chat.members[static_cast<size_t>(rng_.below(chat.members.size()))];
        chat.members.erase(std::find(chat.members.begin(), chat.members.end(), m.handleId));
        fixture_.exec("DELETE FROM chat_handle_join WHERE chat_id = " + std::to_string(chat.rowid) +
                      " AND handle_id = " + std::to_string(m.handleId));
    }
    // Event rows are not passed to remember(), so no reaction or quote points at one. Item type 3
    // with any action but 0 comes straight here and changes no members.
    fixture_.addMessage(m, {chat.rowid});
}

void Writer::writeReaction(ChatPlan& chat, Kind kind, int64_t date, BodyEra era)
{
    Message m;
    m.guid = newGuid();
    m.date = date;
    m.service = chat.service;
    m.destinationCallerId = chat.ownerAddress;

    if (kind == Kind::TapbackRemoval) {
        // A copy, because the reset on the next line destroys the stored one. The reset also keeps
        // the same tapback from being removed twice.
        const LastTapback last = *chat.lastTapback;
        chat.lastTapback.reset();
        m.isFromMe = last.fromMe;
        m.handleId = last.handle;
        // A removal has the type of its tapback plus 1000: 2001 becomes 3001.
        m.associatedMessageType = last.type + 1000;
        m.associatedMessageGuid = last.reference;
        m.associatedMessageEmoji = last.emoji;
        std::string text;
        if (last.type >= 2000 && last.type <= 2005)
            text = "Removed " + std::string(removalNouns[last.type - 2000]) + " from \xE2\x80\x9C" + last.quoted +
                   "\xE2\x80\x9D";
        else if (last.emoji)
            text = "Removed " + *last.emoji + " from \xE2\x80\x9C" + last.quoted + "\xE2\x80\x9D";
        else
            text = "Removed a sticker from \xE2\x80\x9C" + last.quoted + "\xE2\x80\x9D";
        setBody(m, text, era, bodyRng_);
        fixture_.addMessage(m, {chat.rowid});
        return;
    }

    // The target: one of the last few messages, most often the very last.
    const size_t newest = chat.recent.size() < 8 ? chat.recent.size() - 1 : (chat.recentNext + 7) % 8;
    // While the ring fills, the newest entry is the last one. When it is full, it is the one
    // before recentNext: with recentNext 2 that is (2 + 7) % 8 = 1.
    const size_t back = static_cast<size_t>(rng_.below(std::min<size_t>(3, chat.recent.size())));
    // Adding the size before subtracting keeps the unsigned index from going below zero: newest 0
    // and back 2 in a full ring give (0 + 8 - 2) % 8 = 6.
    const Target& target = chat.recent[(newest + chat.recent.size() - back) % chat.recent.size()];

    // Mostly someone other than the author reacts.
    if (chat.kind == ChatKind::NoteToSelf) {
        m.isFromMe = true;
        m.handleId = chat.partner;
    } else if (chat.kind == ChatKind::OneToOne) {
        m.isFromMe = !target.fromMe;
        m.handleId = chat.partner;
    } else {
        // The owner reacts in a group only to somebody else's message, apart from the case below
        // where no other member is left to do it.
        m.isFromMe = !target.fromMe && rng_.chance(600'000);
        if (!m.isFromMe) {
            std::vector<int64_t> others;
            for (int64_t member : chat.members)
                if (member != target.handle)
                    others.push_back(member);
            if (others.empty()) {
                m.isFromMe = true;
            } else {
                m.handleId = others[static_cast<size_t>(rng_.below(others.size()))];
            }
        }
    }

    std::string reference;
    // A balloon is referred to as a whole. Other messages are referred to by part, counted from 0,
    // so a photo with a caption can get "p:0/" or "p:1/" before its guid.
    if (target.balloon)
        reference = "bp:" + target.guid;
    else
        reference = "p:" + std::to_string(rng_.below(static_cast<uint64_t>(target.parts))) + "/" + target.guid;
    m.associatedMessageGuid = reference;
    // The attachment needs seconds. A billion seconds after 2001 is past the year 2032 and beyond
    // this timeline, so a date at or above that must be in nanoseconds.
    const int64_t stickerSeconds = date >= nanosPerSecond ? date / nanosPerSecond : date;
    const std::string quoted = isPlain(target.text) ? quoteOf(target.text) : std::string("an image");
    // Gives texts such as: Loved “See you at six”, or Loved an image when the target has no plain
    // text.
    const auto quotedForm = [&](std::string_view verb) {
        return isPlain(target.text) ? std::string(verb) + " \xE2\x80\x9C" + quoted + "\xE2\x80\x9D"
                                    : std::string(verb) + " an image";
    };

    int type = 0;
    std::string text;
    switch (kind) {
    case Kind::CustomTapback: {
        type = 2006;
        m.associatedMessageEmoji = customTapbackEmoji(textRng_);
        text = quotedForm("Reacted " + *m.associatedMessageEmoji + " to");
        break;
    }
    case Kind::StickerTapback:
        type = 2007;  // the body is the sticker's mark
        break;
    case Kind::Sticker:
        // A sticker placed on a message is not a tapback: it returns below without setting
        // lastTapback, so no removal can refer to it.
        m.associatedMessageType = 1000;
        m.cacheHasAttachments = true;
        {
            const Attachment sticker = planAttachment(stickerKind, stickerSeconds, m.isFromMe, true);
            setBody(m, {BodyPart{{}, sticker.guid, false}}, era, bodyRng_);
            const int64_t id = fixture_.addMessage(m, {chat.rowid});
            fixture_.addAttachment(id, sticker);
        }
        return;
    // Ordinary slots that writeSlot() turned into tapbacks arrive here and get one of the six
    // types 2000 to 2005.
    default:
        type = 2000 + static_cast<int>(rng_.below(6));
        text = quotedForm(tapbackVerbs[type - 2000]);
        break;
    }
    m.associatedMessageType = type;
    m.isSent = m.isFromMe ? 1 : 0;
    m.cacheHasAttachments = type == 2007;
    std::optional<Attachment> sticker;
    if (type == 2007) {
        sticker = planAttachment(stickerKind, stickerSeconds, m.isFromMe, true);
        setBody(m, {BodyPart{{}, sticker->guid, false}}, era, bodyRng_);
    } else {
        setBody(m, text, era, bodyRng_);
    }
    // The message goes in first, because the attachment is added under the row id that this
    // returns.
    const int64_t id = fixture_.addMessage(m, {chat.rowid});
    if (sticker)
        fixture_.addAttachment(id, *sticker);
    // Replaces any earlier tapback, so a removal always undoes the chat's latest one.
    chat.lastTapback = LastTapback{reference, type, m.isFromMe, m.handleId, m.associatedMessageEmoji, quoted};
}

// Takes every draw from extrasRng_. Needs a poll with a date, which writeSlot() checks before the
// call. The row is inserted at once though dated up to about an hour later, so row ids do not
// strictly follow dates.
void Writer::writePollVote(const ChatPlan& chat, const Message& poll, const Poll& plan)
{
    // Someone other than the asker votes a little later; the vote row carries the whole
    // poll with the chosen option.
    Message vote;
    vote.guid = uuid(extrasRng_);
    vote.service = poll.service;
    vote.destinationCallerId = poll.destinationCallerId;
    vote.associatedMessageType = pollVoteType;
    vote.associatedMessageGuid = "bp:" + poll.guid;
    vote.balloonBundleId = poll.balloonBundleId;
    // Seconds on this timeline are below a billion and nanosecond dates are above 10^17, so the
    // limit of 10^13 separates them clearly. writeSlot() uses the same test, and added times must
    // be scaled by this unit.
    const int64_t unit = *poll.date >= nanosPerSecond * 10'000 ? nanosPerSecond : 1;
    vote.date = *poll.date + extrasRng_.between(20, 3600) * unit;
    if (chat.kind == ChatKind::Group && !chat.members.empty()) {
        const int64_t voter = chat.members[static_cast<size_t>(extrasRng_.below(chat.members.size()))];
        // If the draw hits the member who asked, the owner votes instead, so the asker never
        // answers their own poll.
        vote.isFromMe = voter == poll.handleId && !poll.isFromMe;
        vote.handleId = vote.isFromMe ? 0 : voter;
    } else {
        vote.isFromMe = chat.kind == ChatKind::NoteToSelf || !poll.isFromMe;
        vote.handleId = chat.partner;
    }
    vote.isSent = vote.isFromMe ? 1 : 0;
    const auto& chosen = plan.options[static_cast<size_t>(extrasRng_.below(plan.options.size()))];
    vote.payloadData = plan.payload({chosen.first});
    fixture_.addMessage(vote, {chat.rowid});
}

void Writer::writeSlot(ChatPlan& chat, Kind kind, const Slot& slot)
{
    // A copy, because a scheduled message moves it. Attachment dates and the body's era follow
    // this value, not the stored date.
    int64_t seconds = slot.seconds;
    std::optional<int64_t> date = stored(seconds, slot.nanos);

    // A loop, because in a small group several events can fall on the same message number. An
    // event counts as done even when writeGroupEvent() leaves it out.
    while (chat.nextEvent < chat.events.size() && chat.events[chat.nextEvent].at <= chat.written) {
        // One second before the message, in the unit of its date.
        const int64_t eventDate = *date >= nanosPerSecond * 10'000 ? *date - nanosPerSecond : *date - 1;
        writeGroupEvent(chat, chat.events[chat.nextEvent++], eventDate);
    }
    ++chat.written;

    // Chance-driven variety of ordinary messages.
    bool tapback = false;
    const AttachmentKind* photo = nullptr;
    bool link = false;
    if (kind == Kind::Ordinary) {
        // In thousandths: 0 to 54 is a tapback if the chat has a message to react to, 100 to 149 a
        // photo and 150 to 159 a link. The rest, including a tapback without a target, is plain
        // text.
        const uint64_t roll = rng_.below(1000);
        if (roll < 55 && !chat.recent.empty())
            tapback = true;
        else if (roll >= 100 && roll < 150)
            photo = &jpegKind;
        else if (roll >= 150 && roll < 160)
            link = true;
    }
    if (tapback || kind == Kind::TapbackRemoval || kind == Kind::CustomTapback || kind == Kind::StickerTapback ||
        kind == Kind::Sticker) {
        writeReaction(chat, kind, *date, eraAt(seconds));
        return;
    }

    Message m;
    m.guid = newGuid();
    m.service = chat.service;
    m.destinationCallerId = chat.ownerAddress;
    bool fromMe = false;
    m.handleId = pickSender(chat, fromMe);
    m.isFromMe = fromMe;

    std::string text;
    std::vector<const AttachmentKind*> files;
    std::optional<std::string> genmoji;
    bool sticker = false;
    std::string unsentPart;
    std::optional<Poll> poll;

    switch (kind) {
    case Kind::Retracted:
        // 45 seconds after sending, in the unit of the date itself. The text stays empty, and
        // below the row gets no body either.
        m.dateRetracted = *date + (*date >= nanosPerSecond * 10'000 ? 45 * nanosPerSecond : 45);
        break;
    case Kind::Failed:
        m.isFromMe = true;
        // Any error other than 0 also keeps isSent and dateDelivered at 0 further down.
        m.error = rng_.chance(500'000) ? 4 : 22;
        text = messageText(textRng_);
        break;
    case Kind::Scheduled:
        m.isFromMe = true;
        m.scheduleType = 2;
        m.isSent = 0;
        // At least a day past the end of the timeline, so the message still lies ahead of the
        // history. Dates this late are always in nanoseconds.
        seconds = timelineEnd_ + rng_.between(1, 20) * daySeconds;
        date = seconds * nanosPerSecond;
        text = "Happy birthday!! Hope you have the best day \xF0\x9F\x8E\x82";
        break;
    case Kind::ScheduledSent:
        m.isFromMe = true;
        m.scheduleType = 2;
        m.isSent = 1;
        text = "Reminder: " + messageText(textRng_);
        break;
    case Kind::Edited:
        m.dateEdited = *date + (*date >= nanosPerSecond * 10'000 ? 90 * nanosPerSecond : 90);
        text = messageText(textRng_);
        break;
    case Kind::InvisibleInk:
        m.expressiveSendStyleId = std::string(invisibleInk);
        text = rng_.chance(500'000) ? "Guess who's pregnant \xF0\x9F\xA4\xAB" : messageText(textRng_);
        break;
    case Kind::PartlyUnsent:
        m.isFromMe = true;
        text = messageText(textRng_);
        // The summary was made for part index 1. The body must therefore be exactly the text as
        // part 0 followed by unsentPart as part 1.
        m.messageSummaryInfo = unsentParts_;
        unsentPart = "\n" + shortReply(extrasRng_);  // the second part, which the summary marks unsent
        break;
    case Kind::AppBalloon: {
        // Every kind of app comes first once, so that even a small file has each.
        const size_t drawn = static_cast<size_t>(rng_.below(std::size(appBalloons)));
        // `drawn` is taken even while the list is still being walked through, so each app message
        // moves rng_ by the same draw.
        const AppBalloon& app = appBalloons[appMessages_ < std::size(appBalloons) ? appMessages_ : drawn];
        ++appMessages_;
        m.balloonBundleId = std::string(app.bundle);
        if (app.app == App::Poll) {
            poll = Poll{&extrasRng_.pick(pollPlans), {}};
            for (const auto& option : poll->plan->options)
                poll->options.emplace_back(uuid(extrasRng_), std::string(option));
            m.payloadData = poll->payload();
        } else {
            m.payloadData = appPayload(app.app, extrasRng_);
        }
        // The mark alone is not plain text, so an app message is never quoted word for word.
        text = objectMark;
        break;
    }
    case Kind::Heic:
        files = {&heicKind};
        break;
    case Kind::Video:
        files = {&videoKind};
        break;
    case Kind::Voice:
        files = {&voiceKind};
        m.isAudioMessage = true;
        break;
    case Kind::Pdf:
        files = {&pdfKind};
        break;
    case Kind::ContactFile:
        files = {&vcardKind};
        break;
    case Kind::InlineSticker:
        files = {&stickerKind};
        sticker = true;
        break;
    case Kind::Genmoji:
        files = {&genmojiKind};
        genmoji = std::string(genmojiDescriptions[static_cast<size_t>(rng_.below(std::size(genmojiDescriptions)))]);
        break;
    case Kind::OtherFile:
        files = {&otherKind};
        break;
    case Kind::TwoAttachments:
        files = {&jpegKind, rng_.chance(500'000) ? &jpegKind : &heicKind};
        break;
    case Kind::QuoteReaction: {
        // Phones that cannot send tapbacks send them as text quoting the message.
        std::vector<const Target*> plain;
        for (const auto& t : chat.recent)
            if (isPlain(t.text))
                plain.push_back(&t);
        // `plain` is not empty here, because feasible() demands a plain text before this kind is
        // written.
        const Target& target = *plain[static_cast<size_t>(rng_.below(plain.size()))];
        text = std::string(tapbackVerbs[static_cast<size_t>(rng_.below(std::size(tapbackVerbs)))]) +
               " \xE2\x80\x9C" + quoteOf(target.text) + "\xE2\x80\x9D";
        if (chat.kind == ChatKind::OneToOne)
            m.isFromMe = !target.fromMe;
        break;
    }
    case Kind::SystemRow:
        m.itemType = 6;  // a call in the chat: not a message
        break;
    case Kind::UndatedZero:
        // The undated kinds change only the stored date. `seconds` keeps the slot's time, so the
        // body still follows the era of its neighbours.
        date = 0;
        break;
    case Kind::UndatedNegative:
        date = -static_cast<int64_t>(rng_.between(1, 86400));
        break;
    case Kind::UndatedBetweenUnits:
        // As seconds this would be more than 15,000 years and as nanoseconds just 500 seconds
        // after 2001, so it fits neither unit. It is below the limit of 10^13, so the additions
        // below treat it as seconds.
        date = 500'000'000'000;
        break;
    case Kind::UndatedNull:
        date = std::nullopt;
        break;
    default:
        if (kind >= Kind::SensitiveFirst && kind < Kind::Count) {
            text = sensitiveText(static_cast<Sensitive>(static_cast<int>(kind) - static_cast<int>(Kind::SensitiveFirst)),
                                 textRng_);
        } else if (photo) {
            files = {photo};
        } else if (link) {
            text = linkUrl(textRng_);
            m.balloonBundleId = std::string(urlBalloon);
            m.payloadData = KeyedArchiveWriter::linkPreview(text, linkTitle(text));
        } else {
            text = messageText(textRng_);
            if (rng_.chance(2000))
                m.expressiveSendStyleId = std::string(otherEffects[static_cast<size_t>(rng_.below(std::size(otherEffects)))]);
        }
        break;
    }
    if (kind >= Kind::UndatedZero && kind <= Kind::UndatedNull)
        text = messageText(textRng_);

    std::string captionText;
    if (!files.empty()) {
        // Only the first file is tested, which is enough for two attachments because the first of
        // them is always a JPEG. Voice, PDF, contact and sticker messages get no caption.
        if (files[0] == &jpegKind || files[0] == &heicKind || files[0] == &videoKind)
            if (rng_.chance(300'000))
                captionText = caption(textRng_);
        m.cacheHasAttachments = true;
    }

    m.date = date;
    // A scheduled message keeps the 0 set above although it is from the owner; this formula would
    // make it 1.
    if (kind != Kind::Scheduled)
        m.isSent = m.isFromMe && m.error == 0 ? 1 : 0;
    // Rows with a date that is NULL, zero or negative get no delivery or read date, as there is no
    // moment to count from.
    if (date && *date > 0) {
        const int64_t unit = *date >= nanosPerSecond * 10'000 ? nanosPerSecond : 1;
        if (m.isFromMe && m.error == 0)
            m.dateDelivered = *date + 2 * unit;
        else if (!m.isFromMe)
            m.dateRead = *date + rng_.between(5, 3600) * unit;
    }
    // The attachments are drawn before the body, which names each at its mark.
    std::vector<Attachment> attachments;
    std::vector<BodyPart> body;
    for (const AttachmentKind* file : files) {
        attachments.push_back(planAttachment(*file, seconds, m.isFromMe, sticker, genmoji));
        // The part carries the same guid as the attachment row, which links the mark in the body
        // to its file.
        body.push_back(BodyPart{{}, attachments.back().guid, file == &voiceKind});
    }
    // Without files the text is added even when it is empty, so `body` always has at least one
    // part, as Target::parts requires.
    if (!captionText.empty() || files.empty())
        body.push_back(BodyPart{files.empty() ? text : captionText, {}, false});
    if (!unsentPart.empty())
        body.push_back(BodyPart{unsentPart, {}, false});
    if (kind != Kind::Retracted && kind != Kind::SystemRow)
        setBody(m, body, eraAt(seconds), bodyRng_);

    const int64_t id = fixture_.addMessage(m, {chat.rowid});
    for (const Attachment& attachment : attachments)
        fixture_.addAttachment(id, attachment);
    // Retracted, system and NULL-dated rows are not remembered, so nothing reacts to them or
    // quotes them.
    if (kind != Kind::Retracted && kind != Kind::SystemRow && m.date)
        remember(chat, m, bodyText(body), static_cast<int>(body.size()));
    if (poll && date && *date > 0)
        writePollVote(chat, m, *poll);

    // Notes to self often come back as a received copy a few seconds later.
    if (chat.kind == ChatKind::NoteToSelf && date && *date > 0 && files.empty() && rng_.chance(600'000)) {
        // Copies the text, body and payload but takes a new guid. Messages with files are excluded
        // above, because the copy would have no attachment rows of its own. The copy is neither
        // remembered nor counted in chat.written.
        Message echo = m;
        echo.guid = newGuid();
        echo.isFromMe = false;
        echo.isSent = 0;
        echo.date = *date + rng_.between(1, 5) * (*date >= nanosPerSecond * 10'000 ? nanosPerSecond : 1);
        echo.dateDelivered = 0;
        echo.dateRead = *echo.date;
        fixture_.addMessage(echo, {chat.rowid});
    }
}

void Writer::run()
{
    // The steps depend on each other: events need the chats, the counts turn event positions into
    // message numbers, slots need the counts and kinds the number of slots. Most of them also draw
    // from rng_, so a new order would change the whole file.
    unsentParts_ = unsentPartsSummaryInfo({1});
    makeHandlesAndChats();
    planGroupEvents();
    planCounts();
    const std::vector<Slot> slots = planSlots();
    const std::vector<Kind> kinds = planKinds(slots.size());

    std::array<int, static_cast<size_t>(Kind::Count)> pending{};
    int pendingTotal = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        ChatPlan& chat = chats_[slots[i].chat];
        Kind kind = kinds[i];
        // The kind is put on the waiting list and its slot becomes an ordinary message, so the
        // number of slots stays as planned.
        if (kind != Kind::Ordinary && !feasible(kind, chat)) {
            ++pending[static_cast<size_t>(kind)];
            ++pendingTotal;
            kind = Kind::Ordinary;
        } else if (kind == Kind::Ordinary && pendingTotal > 0) {
            // A kind that did not fit where it was planned takes the next place that suits it.
            for (size_t k = 0; k < pending.size(); ++k) {
                // The lowest waiting kind that suits this chat wins. For example, a tapback
                // removal planned for a chat's very first message waits for an ordinary slot in a
                // chat that has a tapback. Whatever still waits after the last slot is dropped.
                if (pending[k] > 0 && feasible(static_cast<Kind>(k), chat)) {
                    kind = static_cast<Kind>(k);
                    --pending[k];
                    --pendingTotal;
                    break;
                }
            }
        }
        writeSlot(chat, kind, slots[i]);
    }

    // Group names end as their last rename left them.
    sqlite3_stmt* rename = nullptr;
    // While writing, renames change only ChatPlan::displayName. The chat rows still hold the names
    // they were created with until this update.
    sqlite3_prepare_v2(fixture_.db(), "UPDATE chat SET display_name = ? WHERE ROWID = ?", -1, &rename, nullptr);
    for (const auto& chat : chats_) {
        if (chat.kind != ChatKind::Group)
            continue;
        // An empty name is bound as empty text and a missing one as NULL; the sample keeps these
        // two apart.
        if (chat.displayName)
            sqlite3_bind_text(rename, 1, chat.displayName->data(), static_cast<int>(chat.displayName->size()),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(rename, 1);
        sqlite3_bind_int64(rename, 2, chat.rowid);
        const int rc = sqlite3_step(rename);
        // A statement must be reset before it can be bound for the next group, so the result of
        // the step is kept in `rc` first.
        sqlite3_reset(rename);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(rename);
            throw std::runtime_error(std::string("cannot name a group: ") + sqlite3_errmsg(fixture_.db()));
        }
    }
    sqlite3_finalize(rename);
}

// Collects the first column of each row. The query must not return NULL there, since a std::string
// cannot be made from a null pointer; the callers' "sql IS NOT NULL" sees to that.
std::vector<std::string> textColumn(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    // When preparing fails SQLite leaves the statement null, so there is nothing to finalize
    // before the throw.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("schema: ") + sqlite3_errmsg(db));
    std::vector<std::string> values;
    while (sqlite3_step(statement) == SQLITE_ROW)
        values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return values;
}

int64_t countRows(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("count: ") + sqlite3_errmsg(db));
    int64_t value = 0;
    if (sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

}  // namespace

void validate(const GeneratorOptions& options)
{
    // Four people are enough for a group of three with one person left outside.
    if (options.people < 4 || options.people > 1000)
        throw std::invalid_argument("--people must be between 4 and 1000");
    if (options.groups < 0 || options.groups > 1000)
        throw std::invalid_argument("--groups must be between 0 and 1000");
    // Zero is allowed and gives a database with handles and chats but no message rows, since group
    // events too are written only along with a message slot.
    if (options.messages < 0 || options.messages > 20'000'000)
        throw std::invalid_argument("--messages must be between 0 and 20000000");
}

GeneratorSummary generate(const std::filesystem::path& db, const GeneratorOptions& options,
                          const std::optional<std::filesystem::path>& contactsVcf)
{
    validate(options);
    // With an error code the filesystem calls below report failure without throwing. In the catch
    // block this keeps a failed removal from hiding the real exception.
    std::error_code error;
    if (std::filesystem::exists(db, error))
        throw std::runtime_error("refusing to overwrite " + db.string());
    if (contactsVcf && std::filesystem::exists(*contactsVcf, error))
        throw std::runtime_error("refusing to overwrite " + contactsVcf->string());
    if (contactsVcf && std::filesystem::absolute(*contactsVcf) == std::filesystem::absolute(db))
        throw std::runtime_error("the database and the contacts file must be different files");

    GeneratorSummary summary;
    // Becomes true only after the Fixture was built. If its constructor throws, perhaps because a
    // file appeared at the path in the meantime, that file is not ours and must not be removed.
    bool created = false;
    try {
        // Lives inside the try block, so its destructor has run before the catch block removes the
        // file.
        Fixture fixture(db);
        created = true;
        // One transaction without a journal while loading; the finished file is an
        // ordinary database with a rollback journal.
        fixture.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-131072");
        // The secondary indexes are built once after the load, which is faster than
        // keeping them up to date row by row.
        const auto indexNames = textColumn(fixture.db(), "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
        // Read before the drop, which also deletes these definitions. Indexes without SQL are the
        // ones SQLite makes for UNIQUE and PRIMARY KEY, and those cannot be dropped. Both lists
        // are saved before the transaction begins.
        const auto indexSql = textColumn(fixture.db(), "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
        fixture.begin();
        for (const auto& name : indexNames)
            fixture.exec("DROP INDEX \"" + name + "\"");
        Writer writer(fixture, options);
        writer.run();
        for (const auto& sql : indexSql)
            fixture.exec(sql);
        fixture.commit();
        // Comes after the commit, because SQLite does not change the journal mode inside a
        // transaction.
        fixture.exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");

        // Counted from the tables, so group events, poll votes and received copies of notes are
        // included, unlike in largestChatMessages.
        summary.handles = countRows(fixture.db(), "SELECT COUNT(*) FROM handle");
        summary.chats = countRows(fixture.db(), "SELECT COUNT(*) FROM chat");
        summary.messages = countRows(fixture.db(), "SELECT COUNT(*) FROM message");
        summary.attachments = countRows(fixture.db(), "SELECT COUNT(*) FROM attachment");
        summary.largestChatMessages = writer.largestChat();
        fixture.close();

        if (contactsVcf) {
            // A generator of its own, so asking for a contacts file does not change the database
            // made from the same seed.
            Rng cardRng(options.seed ^ 0xC0117AC7ull);
            const auto cards = contactCards(writer.people(), cardRng);
            // If this throws, the finished database is removed as well, so a failed run does not
            // leave a database without its contacts.
            writeNewFile(*contactsVcf, vcardText(cards));
            summary.contacts = static_cast<int64_t>(cards.size());
        }
    } catch (...) {
        if (created)
            std::filesystem::remove(db, error);
        throw;
    }
    return summary;
}

std::string describe(const GeneratorSummary& summary)
{
    std::string text = std::to_string(summary.handles) + " handles, " + std::to_string(summary.chats) + " chats, " +
                       std::to_string(summary.messages) + " messages, " + std::to_string(summary.attachments) +
                       " attachments";
    // Contacts are named only when there are some; without a contacts file the number stays out of
    // the line.
    if (summary.contacts > 0)
        text += ", " + std::to_string(summary.contacts) + " contacts";
    return text;
}

}  // namespace ostrel::sample
