#pragma once

// A small Messages home for the export tests: a one-to-one chat with Dana over two days
// whose bodies hold what the file formats must carry safely (commas, quotes, line breaks,
// a formula, markup, emoji, the non-character U+FFFE), a reaction and a photo; and a named
// group. `exportTo` runs ostrel-kit export into a folder of its own.

#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::test {

struct ExportHome {
    TempDir dir;
    std::filesystem::path db = dir / "chat.db";
    std::filesystem::path out = dir / "out";
    static constexpr const char* dana = "chat:chat-dana";
    static constexpr const char* group = "chat:chat-group";

    ExportHome()
    {
        using sample::storedNanoseconds;
        std::filesystem::create_directory(out);
        sample::Fixture f(db);
        const int64_t d = f.addHandle({.id = "+14155550134"});
        const int64_t s = f.addHandle({.id = "sam@example.com"});
        const int64_t danaChat = f.addChat({.guid = "chat-dana", .chatIdentifier = "+14155550134"}, {d});
        const int64_t groupChat =
            f.addChat({.guid = "chat-group", .style = 43, .chatIdentifier = "chat900", .displayName = "Hikers & Co"},
                      {d, s});
        const auto at = [](int day, int hour, int minute = 0) { return storedNanoseconds(2024, 3, day, hour, minute); };
        f.addMessage({.guid = "m1", .text = "Hi, \"you\" <there> & all", .date = at(1, 9, 5), .handleId = d},
                     {danaChat});
        f.addMessage({.guid = "m2", .text = "=1+1", .date = at(1, 9, 6), .isFromMe = true}, {danaChat});
        f.addMessage({.guid = "m3", .text = "two\nlines\r\nand \U0001F600 caf\u00E9", .date = at(2, 23, 59),
                      .handleId = d},
                     {danaChat});
        f.addMessage({.guid = "m4", .text = "bell and \xEF\xBF\xBE gone", .date = at(2, 23, 59),
                      .isFromMe = true},
                     {danaChat});
        f.addMessage({.guid = "r1", .text = "Loved \u201Ctwo lines\u201D", .date = at(3, 8), .isFromMe = true,
                      .associatedMessageType = 2000, .associatedMessageGuid = "p:0/m3"},
                     {danaChat});
        const int64_t photo = f.addMessage(
            {.guid = "m5", .text = "\uFFFC", .date = at(3, 8, 30), .handleId = d, .cacheHasAttachments = true},
            {danaChat});
        f.addAttachment(photo, {.mimeType = "image/jpeg", .uti = "public.jpeg", .transferName = "IMG_1.jpg"});
        f.addMessage({.guid = "g1", .text = "trail at nine", .date = at(5, 12), .handleId = s}, {groupChat});
    }

    KitRun exportTo(const std::string& conversation, const std::string& format, std::vector<std::string> more = {}) const
    {
        std::vector<std::string> args{"export", db.string(), conversation, "--format", format, "--dir", out.string()};
        args.insert(args.end(), more.begin(), more.end());
        return runKit(args);
    }
};

}  // namespace ostrel::test
