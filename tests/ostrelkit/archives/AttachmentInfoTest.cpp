/*
 * Checks the short text shown in place of an attachment and the shortening of attachment
 * identifiers. Each test is a table walked by one loop: records built by file() go through
 * placeholder(), and plain strings go through the static bare(). Rows share no state and need no
 * order, so a new case is just a new row.
 */
#include "ostrelkit/archives/AttachmentInfo.h"

#include <gtest/gtest.h>

using ostrel::AttachmentInfo;

namespace {

// Gives a row its type and name; a case that needs the sticker flag or an emoji description sets
// it afterwards on a named record.
AttachmentInfo file(std::optional<std::string> mime, std::optional<std::string> uti,
                    std::optional<std::string> name = std::nullopt)
{
    return AttachmentInfo{std::move(mime), std::move(uti), std::move(name), false, std::nullopt, std::nullopt};
}

}  // namespace

TEST(AttachmentInfo, PlaceholderFollowsTypeNameAndFlags)
{
    AttachmentInfo sticker = file("image/png", "public.png");
    sticker.isSticker = true;
    // Copied after isSticker is set, so the flag stays on and the row shows that a description
    // outranks it.
    AttachmentInfo genmoji = sticker;
    genmoji.emojiDescription = "  happy\n\ncat  ";
    AttachmentInfo blankGenmoji = sticker;
    // Whitespace collapses to nothing here, so the record falls back to its sticker flag.
    blankGenmoji.emojiDescription = " \n ";

    const struct {
        const char* name;
        AttachmentInfo info;
        std::optional<std::string> placeholder;
    } cases[] = {
        {"payload file", file("image/png", "public.png", "x.pluginPayloadAttachment"), std::nullopt},
        {"payload suffix in other case", file(std::nullopt, std::nullopt, "x.PLUGINPAYLOADATTACHMENT"), "[attachment]"},
        {"genmoji over sticker", genmoji, "[genmoji: happy cat]"},
        {"blank genmoji", blankGenmoji, "[sticker]"},
        {"gif in capitals", file("IMAGE/GIF", std::nullopt), "[gif]"},
        {"gif by type", file(std::nullopt, "com.compuserve.gif"), "[gif]"},
        {"heic", file(std::nullopt, "public.heic"), "[photo]"},
        {"jpeg mime", file("image/jpeg", std::nullopt), "[photo]"},
        {"audio mime", file("audio/x-m4a", "com.apple.m4a-audio"), "[audio]"},
        {"video mime", file("video/mp4", std::nullopt), "[video]"},
        {"quicktime", file(std::nullopt, "com.apple.quicktime-movie"), "[video]"},
        {"mpeg-4 audio", file(std::nullopt, "public.mpeg-4-audio"), "[audio]"},
        {"pdf", file("application/pdf", std::nullopt), "[pdf]"},
        {"pdf type", file(std::nullopt, "com.adobe.pdf"), "[pdf]"},
        {"location type", file(std::nullopt, "public.vlocation"), "[location]"},
        {"location file", file("text/vcard", "public.vcard", "Shared.loc.vcf"), "[location]"},
        {"contact", file("text/vcard", std::nullopt), "[contact]"},
        {"contact file", file(std::nullopt, std::nullopt, "Ann.VCF"), "[contact]"},
        {"unknown", file("application/zip", "public.zip-archive"), "[attachment]"},
        {"nothing known", file(std::nullopt, std::nullopt), "[attachment]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.info.placeholder(), c.placeholder) << c.name;
}

TEST(AttachmentInfo, BareDropsOnlyTheAttachmentPrefix)
{
    // The prefix is "at_", a whole number and "_"; only then is it cut, and later underscores
    // stay, so "at_12_A_B" gives "A_B". A sign is accepted. A missing, non-numeric or too large
    // number (twenty nines exceed 64 bits) leaves the string whole.
    const struct {
        const char* identifier;
        const char* bare;
    } cases[] = {
        {"at_0_F0668F79-20C2", "F0668F79-20C2"},
        {"at_12_A_B", "A_B"},
        {"at_-3_X", "X"},
        {"at_+3_X", "X"},
        {"at__X", "at__X"},
        {"at_x1_X", "at_x1_X"},
        {"on_1_X", "on_1_X"},
        {"at_1", "at_1"},
        {"at_99999999999999999999_X", "at_99999999999999999999_X"},
        {"F0668F79", "F0668F79"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttachmentInfo::bare(c.identifier), c.bare) << c.identifier;
}
