/*
 * Builds one large synthetic transcript in memory, with the positions of its flagged and redacted
 * stretches, on first use and then hands out the same object. Marks are offsets in UTF-16 units
 * into the text, so they are taken from its size as it grows.
 */
#pragma once

// A payload shaped like the largest sample conversation: about 9.5 million UTF-16 units over
// 204,000 lines and 3,667 days, with emoji, a flagged item every 400 lines and a redaction
// every 900; the transcript benchmarks share it.

#include "ostrelkit/transcript/TranscriptRenderResult.h"

#include <random>
#include <string>
#include <vector>

namespace ostrel::bench {

struct ReadingPayload {
    U16String text;
    std::vector<Transcript::RedactedMark> redacted;
    std::vector<Transcript::HighlightMark> flagged;
};

inline const ReadingPayload& largestConversation()
{
    static const ReadingPayload made = [] {
        // The fixed seed gives the same text on every run; adding or reordering draws changes all
        // that follows.
        ReadingPayload p;
        std::mt19937 random(11);
        static const char16_t* const words[] = {u"ok", u"sure", u"see", u"you", u"at", u"the", u"station",
                                                u"tomorrow", u"morning", u"thanks!", u"haha", u"café", u"dinner",
                                                u"[photo]", u"running", u"late", u"😂", u"works", u"great"};
        p.text.reserve(9'700'000);
        int line = 0;
        for (int day = 0; day < 3667; ++day) {
            p.text += u"## 2015-03-28 (Sat)\n";
            for (int i = 0; i < 55; ++i, ++line) {
                p.text += (i % 2 ? u"10:4" : u"9:1");
                p.text += static_cast<char16_t>(u'0' + i % 10);
                p.text += (random() % 2 ? u" Me: " : u" Them: ");
                const auto start = static_cast<int64_t>(p.text.size());
                // About one message in ten has 40 words, the rest 3 to 11.
                const size_t count = random() % 10 == 0 ? 40 : 3 + random() % 9;
                for (size_t w = 0; w < count; ++w) {
                    if (w > 0)
                        p.text += u' ';
                    p.text += words[random() % std::size(words)];
                }
                const auto end = static_cast<int64_t>(p.text.size());
                if (line % 400 == 0)
                    p.flagged.push_back({{start, std::min<int64_t>(end - start, 12)}, SecretCategory::password});
                if (line % 900 == 0)
                    p.redacted.push_back({{start, end - start}, Redaction{"G" + std::to_string(line), std::nullopt}});
                p.text += u'\n';
            }
        }
        return p;
    }();
    return made;
}

}  // namespace ostrel::bench
