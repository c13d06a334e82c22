#pragma once

// Writes NSKeyedArchiver archives (binary property lists) as app-message payloads carry
// them: "$archiver", "$version", "$top" with its root, and "$objects" starting with
// "$null"; strings, numbers and data inline, everything else as class instances whose
// "$class" names a class description with "$classname" and "$classes".

#include "tools/sampledb/Fixture.h"

#include "ostrelkit/archives/ArchiveValue.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ostrel::sample {

class KeyedArchiveWriter {
public:
    using Uid = uint64_t;
    // A field of a class instance: a reference, or a value stored inline.
    struct Field {
        std::string key;
        std::variant<Uid, std::string, int64_t, double, bool, Blob> value;
    };

    KeyedArchiveWriter();
    KeyedArchiveWriter(const KeyedArchiveWriter&) = delete;
    KeyedArchiveWriter& operator=(const KeyedArchiveWriter&) = delete;
    ~KeyedArchiveWriter();

    static constexpr Uid null = 0;

    Uid string(std::string_view text);
    Uid integer(int64_t value);
    Uid real(double value);
    Uid boolean(bool value);
    Uid data(const Blob& bytes);
    // An NSString instance ("NS.string"), as archives write mutable strings.
    Uid stringInstance(std::string_view text, bool mutableString = true);
    Uid url(std::string_view relative, Uid base = null);
    Uid array(const std::vector<Uid>& items, bool mutableArray = false);
    Uid dictionary(const std::vector<std::pair<Uid, Uid>>& entries, bool mutableDictionary = false);
    Uid uuid(const Blob& bytes);
    Uid date(double secondsSinceReference);
    // An instance of any class: `classes` is the chain, most derived first.
    Uid instance(const std::vector<std::string>& classes, const std::vector<Field>& fields);
    // A value tree written the way the archiver lays it out.
    Uid value(const ArchiveValue& value);

    Blob finish(Uid root, bool xml = false);

    // Ready-made payloads of the kinds Messages stores.
    static Blob appPayload(const std::optional<std::string>& appName, const std::optional<std::string>& ldtext,
                           const std::optional<std::string>& caption, const std::string& url = "?ver=1");
    static Blob pollPayload(const std::string& title, const std::vector<std::pair<std::string, std::string>>& options,
                            const std::vector<std::string>& votes = {});
    // A link preview (RichLink with LPLinkMetadata, classes outside the payload allow-list).
    static Blob linkPreview(const std::string& url, const std::string& title);

private:
    Uid add(void* node);
    Uid classDescription(const std::vector<std::string>& classes);

    void* objects_;
    std::map<std::string, Uid> classes_;
};

}  // namespace ostrel::sample
