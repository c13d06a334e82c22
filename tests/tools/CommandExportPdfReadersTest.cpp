// ostrel-kit export --format pdf read back by the PDF libraries that other programs read
// uploaded files with (pypdf, pdfminer.six, PyMuPDF) and by poppler: every word of the plain
// text export that holds an emoji, Devanagari, CJK or Tamil (a script no installed font has),
// and the word after each Tamil word, comes back in order; the faces are embedded as named
// subsets of their own outlines; the export prints none of Qt's font matching warnings.

#include "support/MissingTool.h"
#include "support/PdfReaders.h"
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using ostrel::test::KitRun;
using ostrel::test::runKit;
using ostrel::test::runProgram;
using ostrel::test::TempDir;

namespace {

// A chat whose bodies hold emoji, Devanagari (conjuncts, vowel signs drawn before their
// consonant), Chinese, Japanese and Korean, and Tamil followed by marks of the Latin text.
struct ScriptsHome {
    TempDir dir;
    std::filesystem::path db = dir / "chat.db";

    ScriptsHome()
    {
        using ostrel::sample::storedNanoseconds;
        ostrel::sample::Fixture f(db);
        const int64_t handle = f.addHandle({.id = "+14155550134"});
        const int64_t chat = f.addChat({.guid = "chat-scripts", .chatIdentifier = "+14155550134"}, {handle});
        const std::vector<std::string> bodies{
            "Meet at the market tonight? \U0001F648",
            "Done \u2705 and \U0001F44D\U0001F3FD too, \U0001F1FA\U0001F1F8 flag",
            "\U0001F469\u200D\u2764\uFE0F\u200D\U0001F468 \U0001F600\U0001F600 ok",
            "\u0928\u092E\u0938\u094D\u0924\u0947, \u0915\u0932 \u092E\u093F\u0932\u0924\u0947 \u0939\u0948\u0902\u0964",
            "\u0915\u094D\u0937\u092E\u093E \u0915\u0940\u091C\u093F\u090F, Bye \u0928\u092E\u0938\u094D\u0924\u0947 "
            "\U0001F64F see you",
            "\u660E\u65E5\u306E\u4F1A\u8B70\u306F10\u6642\u304B\u3089\u3067\u3059\u3002",
            "\u4F60\u597D\uFF0C\u670B\u53CB \uC548\uB155\uD558\uC138\uC694!",
            "\u0BB5\u0BA3\u0B95\u0BCD\u0B95\u0BAE\u0BCD [photo]",
            "\u0BA8\u0BA9\u0BCD\u0BB1\u0BBF (p) \u0B9A\u0BB0\u0BBF \u201Cq\u201D \u0BAA\u0BBE\u0BB0\u0BCD [z]",
        };
        for (size_t i = 0; i < bodies.size(); ++i)
            f.addMessage({.text = bodies[i],
                          .date = storedNanoseconds(2024, 3, 1, 9, static_cast<int>(i)),
                          .isFromMe = i % 2 == 1,
                          .handleId = i % 2 ? 0 : handle},
                         {chat});
    }

    std::filesystem::path exported(const std::string& format, const std::string& folder, KitRun* run = nullptr) const
    {
        const auto out = dir / folder;
        std::filesystem::create_directories(out);
        const KitRun done =
            runKit({"export", db.string(), "chat:chat-scripts", "--format", format, "--dir", out.string()});
        EXPECT_EQ(done.exitCode, 0) << done.err;
        if (run != nullptr)
            *run = done;
        std::string path = done.out;
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        return path;
    }
};

std::u32string decoded(const std::string& word)
{
    std::u32string out;
    for (size_t i = 0; i < word.size();) {
        const auto byte = static_cast<unsigned char>(word[i]);
        const size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? byte : byte & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < word.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(word[i + k]) & 0x3F);
        out += c;
        i += length;
    }
    return out;
}

// The text's words, split at white space.
std::vector<std::u32string> words(const std::string& text)
{
    std::vector<std::u32string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(decoded(word));
    return out;
}

bool isEmoji(char32_t c) { return c >= 0x1F000 || (c >= 0x2600 && c < 0x27C0); }
bool isTamil(char32_t c) { return c >= 0x0B80 && c < 0x0C00; }
bool isTarget(char32_t c)
{
    return isEmoji(c) || isTamil(c) || (c >= 0x0900 && c < 0x0980) || (c >= 0x3000 && c < 0xA000) ||
           (c >= 0xAC00 && c < 0xD7B0) || (c >= 0xFF00 && c < 0xFFF0);
}

// The words of the text export that hold an emoji, Devanagari, CJK or Tamil, and each word
// after a Tamil one.
std::vector<std::u32string> targets(const std::vector<std::u32string>& all)
{
    std::vector<std::u32string> out;
    bool afterTamil = false;
    for (const std::u32string& word : all) {
        const bool tamil = std::any_of(word.begin(), word.end(), isTamil);
        if (afterTamil || std::any_of(word.begin(), word.end(), isTarget))
            out.push_back(word);
        afterTamil = tamil;
    }
    return out;
}

std::string utf8(const std::u32string& word)
{
    std::string out;
    for (const char32_t c : word) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

TEST(KitExportPdfReaders, EveryReaderGivesBackEveryWordOfEveryScriptInOrder)
{
    const KitRun fonts = runProgram("/usr/bin/fc-list", {"--format", "%{family}\n"});
    for (const char* family : {"Noto Color Emoji", "Lohit Devanagari", "WenQuanYi Micro Hei"})
        OSTREL_SKIP_WITHOUT(fonts.out.find(family) != std::string::npos, family);
    const ScriptsHome home;
    const auto text = ostrel::test::readFile(home.exported("txt", "txt"));
    // The messages, without the header's lines.
    std::string messages;
    std::istringstream lines(std::string(text.begin(), text.end()));
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with('#'))
            messages += line + '\n';
    const std::vector<std::u32string> wanted = targets(words(messages));
    ASSERT_EQ(wanted.size(), 25u);
    KitRun pdfRun;
    const auto pdf = home.exported("pdf", "pdf", &pdfRun);
    // Setting Devanagari and CJK in the pages' face makes Qt try that face for those scripts first.
    EXPECT_EQ(pdfRun.err.find("OpenType support missing"), std::string::npos) << pdfRun.err;

    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [name, script] : ostrel::test::pdfReaders) {
        const KitRun read = runProgram("/usr/bin/python3", {"-c", script, pdf.string()});
        ASSERT_EQ(read.exitCode, 0) << name << ": " << read.err;
        texts.emplace_back(name, read.out);
    }
    const KitRun poppler = runProgram("/usr/bin/pdftotext", {pdf.string(), "-"});
    ASSERT_EQ(poppler.exitCode, 0) << poppler.err;
    texts.emplace_back("pdftotext", poppler.out);

    for (const auto& [name, read] : texts) {
        SCOPED_TRACE(name);
        const std::vector<std::u32string> got = words(read);
        size_t at = 0;
        for (const std::u32string& word : wanted) {
            const auto found = std::find(got.begin() + static_cast<std::ptrdiff_t>(at), got.end(), word);
            EXPECT_NE(found, got.end()) << "\"" << utf8(word) << "\" missing after word " << at << " of:\n" << read;
            if (found == got.end())
                break;
            at = static_cast<size_t>(found - got.begin()) + 1;
        }
    }
}

// pdffonts lists each face by its name behind a subset tag, embedded and subset, a CID font of
// TrueType or CFF outlines; only the emoji are Type 3 glyphs.
TEST(KitExportPdfReaders, FacesAreEmbeddedAsNamedSubsetsOfTheirOutlines)
{
    const KitRun fonts = runProgram("/usr/bin/fc-list", {"--format", "%{family}\n"});
    for (const char* family : {"Noto Color Emoji", "Lohit Devanagari", "WenQuanYi Micro Hei"})
        OSTREL_SKIP_WITHOUT(fonts.out.find(family) != std::string::npos, family);
    const ScriptsHome home;
    const auto pdf = home.exported("pdf", "pdf");
    const KitRun listed = runProgram("/usr/bin/pdffonts", {pdf.string()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::istringstream lines(listed.out);
    std::vector<std::string> names;
    int type3 = 0;
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (line.find("Type 3") != std::string::npos) {
            ++type3;
            continue;
        }
        // A face of TrueType outlines, or of CFF ones.
        EXPECT_TRUE(line.find(" CID TrueType ") != std::string::npos || line.find(" CID Type 0C ") != std::string::npos)
            << line;
        // name, type words, encoding, then "emb sub uni": yes yes yes.
        EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << line;
        ASSERT_GT(name.size(), 7u) << line;
        EXPECT_EQ(name[6], '+') << line;
        for (size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(name[i] >= 'A' && name[i] <= 'Z') << line;
        names.push_back(name.substr(7));
    }
    for (const char* face : {"DejaVuSans", "DejaVuSans-Bold", "Lohit-Devanagari", "WenQuanYiMicroHei"})
        EXPECT_NE(std::find(names.begin(), names.end(), face), names.end()) << face << " in:\n" << listed.out;
    EXPECT_GE(type3, 1) << listed.out;
}

// Exported twice, by two runs of the kit (each with its own hash seeds and addresses), the
// conversation's PDF is the same file byte for byte.
TEST(KitExportPdfReaders, TwoRunsOfTheSameExportWriteTheSameBytes)
{
    const ScriptsHome home;
    const auto first = ostrel::test::readFile(home.exported("pdf", "first"));
    const auto second = ostrel::test::readFile(home.exported("pdf", "second"));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << first.size() << " bytes, then " << second.size();
}

}  // namespace
