#pragma once

// Where a message's words go. Every body the generator writes passes through
// `encodeBody`: rows from before archived bodies keep only their text column, most newer
// rows only their attributedBody archive, and some newer rows both.

#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/Random.h"

#include <optional>
#include <string>
#include <vector>

namespace ostrel::sample {

// The character (U+FFFC) that stands where an attachment sits in a message's text.
inline const std::string objectMark = "\xEF\xBF\xBC";

// One stretch of a body: text, or the mark (U+FFFC) where an attachment sits.
struct BodyPart {
    std::string text;          // a text part when `transferGuid` is empty
    std::string transferGuid;  // the attachment row's guid, for a mark
    bool voice = false;        // a voice message's mark, which may carry its transcription
};

// Whether archived bodies existed when the row was written.
enum class BodyEra : uint8_t { textOnly, archived };

struct BodyColumns {
    std::optional<std::string> text;
    std::optional<Blob> attributedBody;
};

// The text column form of a body: its text parts, and U+FFFC for each mark.
std::string bodyText(const std::vector<BodyPart>& parts);

// The text and attributedBody columns for a body. Draws exactly one value from `rng`
// whatever it stores (the archive's own choices come from that value), so the rest of a
// generated file does not move when the storage mix changes.
BodyColumns encodeBody(const std::vector<BodyPart>& parts, BodyEra era, Rng& rng);

// Fills the body columns of `message`; the text form is a single part.
void setBody(Message& message, const std::vector<BodyPart>& parts, BodyEra era, Rng& rng);
void setBody(Message& message, const std::string& text, BodyEra era, Rng& rng);

}  // namespace ostrel::sample
