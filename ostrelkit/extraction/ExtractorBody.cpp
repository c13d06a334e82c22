/*
 * Turns a message row into the text shown for it. The body is read first, from the archive where
 * that yields text and otherwise from the row's own text or salvage, with flags telling how
 * complete it is. Rendering then swaps the object marks for attachment placeholders, adds
 * attachments no mark claimed, cleans the result and appends an app message's token and the notes
 * the flags call for. buildRecord calls renderRow from several threads at once, so nothing here
 * may keep changeable state between calls.
 */
#include "ostrelkit/extraction/Extractor.h"

#include "ostrelkit/archives/AppMessage.h"
#include "ostrelkit/base/Text.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace ostrel {
namespace {

using Flags = MessageRecord::Flags;

constexpr std::string_view objectMark = "\xEF\xBF\xBC";  // U+FFFC

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

std::optional<int64_t> integerOf(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
        // Binary property lists store signed integers in this node type too.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast wraps modulo 2^64, which restores the sign: a stored -1 is read as
        // 18446744073709551615 and becomes -1 again.
        return static_cast<int64_t>(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        // Converting a double outside int64_t's range is undefined, so NaN, infinities and values
        // from 2^63 up are turned away before the cast. What passes loses its fraction: 2.9 gives
        // 2 and -2.9 gives -2.
        if (!std::isfinite(value) || value <= -9223372036854775808.0 || value >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<int64_t>(std::trunc(value));
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value ? 1 : 0;
    }
    default:
        return std::nullopt;
    }
}

bool hasVisibleText(std::string_view text)
{
    return !trimWhitespaceAndNewlines(text).empty();
}

// The text a body falls back to: one given as valid UTF-8, or a row's text column, made
// valid UTF-8 when first asked for. Most bodies are read from the archive and never ask.
class Fallback {
public:
    explicit Fallback(std::optional<std::string> text) : text_(text ? std::move(*text) : std::string()) {}
    // Keeps only a pointer, so the column has to outlive the first call that asks for the text.
    // renderRow's row does, as it lives through the whole call.
    explicit Fallback(const std::optional<Extractor::Bytes>& column) : column_(column ? &*column : nullptr) {}

    const std::string& text()
    {
        resolve();
        return text_;
    }
    std::string take()
    {
        resolve();
        return std::move(text_);
    }
    bool empty() { return text().empty(); }

private:
    // column_ doubles as the sign that decoding is still due. Clearing it makes later calls cheap
    // and keeps them from filling the text again after take has moved it out.
    void resolve()
    {
        if (!column_)
            return;
        const std::string_view bytes(reinterpret_cast<const char*>(column_->data()), column_->size());
        // Most texts are valid already: take them as they are.
        text_ = isValidUtf8(bytes) ? std::string(bytes) : toValidUtf8(bytes);
        column_ = nullptr;
    }

    const Extractor::Bytes* column_ = nullptr;
    std::string text_;
};

// The text a damaged or missing archive leaves: the text column, or what salvage
// recovers, marked incomplete; nothing when neither has any.
std::optional<Extractor::BodyReading> recoveredText(const std::optional<Extractor::Bytes>& body, Fallback& fallback)
{
    if (hasVisibleText(fallback.text()))
        return Extractor::BodyReading{fallback.take(), {}, Flags::incomplete};
    if (body && !body->empty())
        if (const auto salvaged = AttributedBody::salvage(*body))
            return Extractor::BodyReading{toUtf8(salvaged->text), {}, Flags::incomplete};
    return std::nullopt;
}

}  // namespace

// Collects the integers listed in the dictionary's "rp" array. Input that is missing, oversized,
// malformed or of another shape gives an empty set, which readBodyOf takes to mean that nothing
// was unsent.
std::set<int64_t> Extractor::unsentParts(const std::optional<Bytes>& summaryInfo)
{
    std::set<int64_t> parts;
    // plist_from_memory takes a 32-bit length: a larger size would be cut short by the cast below.
    if (!summaryInfo || summaryInfo->size() > std::numeric_limits<uint32_t>::max())
        return parts;
    // Most rows list no unsent parts; a byte search spares them the parse.
    static constexpr uint8_t key[] = {'r', 'p'};
    if (std::search(summaryInfo->begin(), summaryInfo->end(), std::begin(key), std::end(key)) == summaryInfo->end())
        return parts;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(summaryInfo->data()), static_cast<uint32_t>(summaryInfo->size()),
                      &root);
    // Frees the whole tree on every return. The nodes fetched from it below are borrowed and must
    // not be freed on their own.
    const std::unique_ptr<void, PlistDeleter> owner(root);
    if (!root || plist_get_node_type(root) != PLIST_DICT)
        return parts;
    plist_t list = plist_dict_get_item(root, "rp");
    if (!list || plist_get_node_type(list) != PLIST_ARRAY)
        return parts;
    const uint32_t count = plist_array_get_size(list);
    for (uint32_t i = 0; i < count; ++i)
        if (const auto part = integerOf(plist_array_get_item(list, i)))
            parts.insert(*part);
    return parts;
}

namespace {

// Without unsent parts, the plain text view is tried first, then the full parse, then salvage.
// With unsent parts the full parse comes first, since the parts are removed from its result.
Extractor::BodyReading readBodyOf(const std::optional<Extractor::Bytes>& attributedBody, Fallback& fallback,
                                  const std::set<int64_t>& unsentParts)
{
    const bool hasBody = attributedBody && !attributedBody->empty();

    if (!unsentParts.empty()) {
        if (hasBody) {
            if (const auto body = AttributedBody::parse(*attributedBody)) {
                if (const auto kept = body->removingParts(unsentParts); kept && hasVisibleText(toUtf8(kept->text)))
                    return {toUtf8(kept->text), kept->objects(), Flags::partlyUnsent};
                return {std::string(), {}, Flags::unsent};
            }
        }
        // Without a readable archive nothing tells which parts remain. Rather than call
        // a message unsent and lose the text the row still has, show that text as
        // possibly incomplete; only a row with no text anywhere reads as unsent.
        if (auto recovered = recoveredText(attributedBody, fallback))
            return std::move(*recovered);
        if (hasBody)
            return {std::string(), {}, Flags::unreadable};
        return {std::string(), {}, Flags::unsent};
    }

    // An empty fallback is not flagged. If rendering adds nothing to it either, buildRecord gets
    // an empty text and skips the row.
    if (!hasBody)
        return {fallback.take(), {}, Flags()};
    // A text with attachment marks needs the full reading: it is only copied without them.
    if (const auto plain = AttributedBody::plainTextUtf8View(*attributedBody); plain && !plain->empty()) {
        if (!Extractor::hasObjectMark(*plain))
            return {std::string(*plain), {}, Flags()};
    }
    if (auto body = AttributedBody::parseUtf8(*attributedBody)) {
        if (!body->text.empty()) {
            auto objects = body->takeObjects();
            return {std::move(body->text), std::move(objects), Flags()};
        }
        // Worked out before take moves the text away. Text that stands in for an archive without
        // any is marked incomplete; when both are empty no flag is set.
        const Flags flags = fallback.empty() ? Flags() : Flags::incomplete;
        return {fallback.take(), {}, flags};
    }
    // Only salvage that reports itself complete outranks the row's text here. A partial one is
    // used when the row has no text, and with neither the body is unreadable.
    const auto salvaged = AttributedBody::salvage(*attributedBody);
    if (salvaged && salvaged->isComplete)
        return {toUtf8(salvaged->text), {}, Flags()};
    if (!fallback.empty())
        return {fallback.take(), {}, Flags::incomplete};
    if (!salvaged)
        return {std::string(), {}, Flags::unreadable};
    return {toUtf8(salvaged->text), {}, Flags::incomplete};
}

Extractor::Rendering renderTextOf(const std::optional<Extractor::Bytes>& attributedBody, Fallback&& fallback,
                                  const std::optional<std::string>& balloonBundleID,
                                  const std::vector<AttachmentInfo>& attachments,
                                  const std::optional<Extractor::Bytes>& payload, const std::set<int64_t>& unsentParts)
{
    using BodyReading = Extractor::BodyReading;
    BodyReading body = readBodyOf(attributedBody, fallback, unsentParts);
    if (body.flags.contains(Flags::unsent))
        return {"[unsent a message]", false, body.flags};

    const bool isAppMessage = balloonBundleID && !balloonBundleID->empty();
    // Attachments not yet shown, in the order given. Each mark removes the one it takes, so none
    // is shown twice and what is left over can be listed after the text.
    std::vector<const AttachmentInfo*> unclaimed;
    unclaimed.reserve(attachments.size());
    for (const AttachmentInfo& attachment : attachments)
        unclaimed.push_back(&attachment);
    bool hadAttachment = false;

    std::string text;
    if (!Extractor::hasObjectMark(body.text)) {
        text = std::move(body.text);
    } else {
        const std::string_view whole = body.text;
        text.reserve(whole.size() + 32);
        size_t pieceStart = 0;
        size_t mark = whole.find(objectMark);
        text.append(whole.substr(0, mark));
        // i counts the marks, and mark number i goes with body.objects[i]. Salvaged and fallback
        // texts come with no objects, so their marks get empty attributes and take attachments in
        // order.
        for (size_t i = 0; mark != std::string_view::npos; ++i) {
            static const AttributedBody::Attributes none;
            const AttributedBody::Attributes& attributes = i < body.objects.size() ? body.objects[i] : none;

            // The attachment this mark shows: the one its file-transfer identifier names,
            // else the next one not yet shown.
            const AttachmentInfo* claimed = nullptr;
            auto chosen = unclaimed.end();
            if (const auto id = attributes.find(AttributedBody::fileTransferGuidKey); id != attributes.end()) {
                const std::string bareID = AttachmentInfo::bare(id->second);
                chosen = std::find_if(unclaimed.begin(), unclaimed.end(), [&](const AttachmentInfo* candidate) {
                    return candidate->guid && !candidate->guid->empty() &&
                           (*candidate->guid == id->second || AttachmentInfo::bare(*candidate->guid) == bareID);
                });
            }
            // With attachments A and B, a first mark naming B takes B, and a second mark naming
            // none, or an unknown one, takes A.
            if (chosen == unclaimed.end() && !unclaimed.empty())
                chosen = unclaimed.begin();
            if (chosen != unclaimed.end()) {
                // Copied out first, since erase invalidates chosen.
                claimed = *chosen;
                unclaimed.erase(chosen);
            }

            std::optional<std::string> piece;
            // A usable transcription replaces the placeholder, yet its attachment was claimed
            // above and so does not appear again after the text. A mark with neither transcription
            // nor attachment shows "[attachment]", except in an app message, where it is dropped.
            const auto transcription = attributes.find(AttributedBody::audioTranscriptionKey);
            std::string cleaned;
            if (transcription != attributes.end())
                cleaned = Extractor::cleanTranscription(transcription->second);
            if (!cleaned.empty())
                piece = "[audio: \"" + cleaned + "\"]";
            else if (claimed)
                piece = claimed->placeholder();
            else if (!isAppMessage)
                piece = "[attachment]";
            if (piece) {
                text += ' ';
                text += *piece;
                text += ' ';
                hadAttachment = true;
            }

            // For "a", a mark and "b", mark is 1 and the mark takes three bytes, so pieceStart is
            // 4; no further mark is found and the rest, "b", is appended.
            pieceStart = mark + objectMark.size();
            mark = whole.find(objectMark, pieceStart);
            text.append(whole.substr(pieceStart, mark == std::string_view::npos ? std::string_view::npos
                                                                                  : mark - pieceStart));
        }
    }

    // A partly unsent body may have lost the marks of its attachments with the unsent
    // parts, so attachments no mark claimed are not shown for it.
    if (!body.flags.contains(Flags::partlyUnsent)) {
        std::string rest;
        for (const AttachmentInfo* attachment : unclaimed) {
            if (const auto placeholder = attachment->placeholder()) {
                if (!rest.empty())
                    rest += ' ';
                rest += *placeholder;
            }
        }
        if (!rest.empty()) {
            text += ' ';
            text += rest;
            hadAttachment = true;
        }
    }

    // Most texts need no cleaning: the byte checks below spare them the copies.
    if (Extractor::needsLineBreakNormalization(text))
        text = Extractor::normalizeLineBreaks(text);
    if (!Extractor::isNormalized(text))
        text = Extractor::normalizeWhitespace(text);

    if (isAppMessage) {
        std::optional<std::span<const uint8_t>> payloadBytes;
        if (payload)
            payloadBytes = std::span<const uint8_t>(*payload);
        if (const auto token = AppMessage::token(*balloonBundleID, payloadBytes))
            text = text.empty() ? *token : text + " " + *token;
    }

    // An unreadable body can still have text by now, from attachments or the token, and then gets
    // the milder note. buildRecord compares the text with "[message could not be read]" to skip
    // rows of unknown type, so the two strings must stay equal.
    if (body.flags.contains(Flags::unreadable))
        text = text.empty() ? std::string("[message could not be read]") : text + " [message may be incomplete]";
    else if (body.flags.contains(Flags::incomplete))
        text += " [message may be incomplete]";
    if (body.flags.contains(Flags::partlyUnsent))
        text += " [part of this message was unsent]";
    return {std::move(text), hadAttachment, body.flags};
}

}  // namespace

Extractor::BodyReading Extractor::readBody(const std::optional<Bytes>& attributedBody,
                                           std::optional<std::string> fallbackText,
                                           const std::set<int64_t>& unsentParts)
{
    Fallback fallback(std::move(fallbackText));
    return readBodyOf(attributedBody, fallback, unsentParts);
}

Extractor::Rendering Extractor::renderText(const std::optional<Bytes>& attributedBody,
                                           std::optional<std::string> fallbackText,
                                           const std::optional<std::string>& balloonBundleID,
                                           const std::vector<AttachmentInfo>& attachments,
                                           const std::optional<Bytes>& payload, const std::set<int64_t>& unsentParts)
{
    return renderTextOf(attributedBody, Fallback(std::move(fallbackText)), balloonBundleID, attachments, payload,
                        unsentParts);
}

// Chooses the Fallback built on the raw column, so a row whose archive yields its text never pays
// for decoding that column. buildRecord does not call this for retracted rows.
Extractor::Rendering Extractor::renderRow(const MessageRow& row, const std::vector<AttachmentInfo>& attachments)
{
    return renderTextOf(row.attributedBody, Fallback(row.text), row.balloonBundleID, attachments, row.payload,
                        unsentParts(row.summaryInfo));
}

}  // namespace ostrel
