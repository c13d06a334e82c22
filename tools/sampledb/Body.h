#pragma once

// Where a message's words go. Every body the generator writes passes through
// `encodeBody`, so switching rows to archived (attributedBody) bodies is a change here
// and nowhere else.

#include "tools/sampledb/Fixture.h"
#include "tools/sampledb/Random.h"

#include <optional>
#include <string>

namespace ostrel::sample {

struct BodyColumns {
    std::optional<std::string> text;
    std::optional<Blob> attributedBody;
};

// The text and attributedBody columns for a body. Draws exactly one value from `rng`
// whatever it stores, so the rest of a generated file does not move when this changes.
// Until the attributed-body writer exists, every body is stored as plain text.
BodyColumns encodeBody(const std::string& text, Rng& rng);

// Fills the body columns of `message` from `text`.
void setBody(Message& message, const std::string& text, Rng& rng);

}  // namespace ostrel::sample
