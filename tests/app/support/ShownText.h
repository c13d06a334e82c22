#pragma once

// The text a transcript view shows for a payload, in either form, for the reading view's tests.

#include "app/reading/TranscriptMode.h"
#include "app/readingcore/ColoredTranscript.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/readingcore/SurfaceText.h"

#include <memory>
#include <string>

namespace ostrel::test {

// The payload coloured as it is (raw), or its reading page, as the detail page would give them.
inline std::shared_ptr<const SurfaceText> shownText(TranscriptMode mode, const U16String& payload)
{
    auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(payload, {}, {}), nullptr,
                                                             std::string("c1"));
    if (mode == TranscriptMode::raw)
        return colored;
    return ReadingBuilder::build(colored, static_cast<int64_t>(payload.size()), u"Ann", u"", std::nullopt, {}, 1);
}

}  // namespace ostrel::test
