#pragma once

// A message's attachment rows, as the typed placeholders of a transcript need them.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// One attachment row of a message, shown in a transcript as a typed placeholder.
struct AttachmentInfo {
    std::optional<std::string> mimeType;
    std::optional<std::string> uti;
    std::optional<std::string> transferName;
    bool isSticker = false;
    std::optional<std::string> emojiDescription;  // a generated emoji image's short description
    std::optional<std::string> guid;

    // "[photo]", "[video]", "[genmoji: …]" and so on; nothing for an attachment that is
    // not shown (an app message's payload file).
    std::optional<std::string> placeholder() const;

    // The identifier without the "at_<number>_" prefix that message bodies put before a
    // file-transfer identifier; any other identifier whole.
    static std::string bare(std::string_view identifier);

    bool operator==(const AttachmentInfo&) const = default;
};

}  // namespace ostrel
