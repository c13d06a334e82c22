#pragma once

// Writes attributedBody blobs the way Messages archives them: an NSAttributedString
// (or its mutable subclass) holding an NSString text, then one entry per attribute run:
// the run's attribute index and UTF-16 length and, the first time an index appears, its
// NSDictionary of attributes (NSString keys, NSNumber or NSString values). Keys, classes
// and type strings are written once and referred to afterwards, as NSArchiver does.

#include "tools/sampledb/Fixture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel::sample {

class TypedStreamWriter {
public:
    struct Attribute {
        std::string key;
        std::variant<int64_t, std::string> value;
    };

    struct Run {
        int64_t length = 0;  // UTF-16 code units
        std::vector<Attribute> attributes;
    };

    static constexpr const char* partKey = "__kIMMessagePartAttributeName";
    static constexpr const char* fileTransferKey = "__kIMFileTransferGUIDAttributeName";
    static constexpr const char* transcriptionKey = "IMAudioTranscription";

    // Runs with the same attributes (in the same order) share one attribute index.
    static Blob attributedBody(std::string_view text, const std::vector<Run>& runs, bool mutableString = true);

    // The common body: one run over the whole text in message part 0.
    static Blob plainBody(std::string_view text, bool mutableString = true);

    // A body of text pieces and attachments: each attachment is a U+FFFC with its
    // file-transfer identifier ("at_<part>_<guid>"), each piece and mark its own part.
    struct Piece {
        std::string text;            // a text piece when `transferGuid` is empty
        std::string transferGuid;    // an attachment mark otherwise
        std::string transcription;   // the audio transcription of a voice message mark
    };
    static Blob partsBody(const std::vector<Piece>& pieces);

    // The number of UTF-16 code units of a UTF-8 text.
    static int64_t utf16Length(std::string_view text);
};

}  // namespace ostrel::sample
