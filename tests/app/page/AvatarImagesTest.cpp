/*
 * Checks how contact photos become square avatar tiles and how a cache of them keeps to its byte
 * budget. The first two tests take real input from a generated contacts file, read back through
 * the vCard parser; the last builds its own unusable bytes. Decoding is tested directly, while the
 * cache is judged by image identity and the bytes it reports.
 */
#include "app/page/AvatarImages.h"

#include "app/support/AppTestSupport.h"
#include "ostrelkit/contacts/VCard.h"

#include <QBuffer>
#include <QImage>

#include <fstream>
#include <iterator>

namespace {

using namespace ostrel;

std::vector<std::vector<uint8_t>> generatedPhotos()
{
    test::ModelHome home;
    home.generate(2000, true);
    std::ifstream file(home.contactsFile(), std::ios::binary);
    // Stream-buffer iterators take the bytes raw; formatted reading would skip whitespace and
    // damage the data.
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::vector<uint8_t>> photos;
    for (const VCard& card : VCard::parse(data))
        if (card.photo)
            photos.push_back(*card.photo);
    return photos;
}

std::vector<uint8_t> encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return {bytes.begin(), bytes.end()};
}

TEST(AvatarImages, EveryGeneratedContactPhotoDecodesToAFullTile)
{
    const auto photos = generatedPhotos();
    // Without this, an empty list would pass the loop below with nothing checked.
    ASSERT_FALSE(photos.empty());
    for (const auto& photo : photos) {
        const QImage tile = AvatarImages::decode(photo, 56);
        ASSERT_FALSE(tile.isNull()) << "a generated photo of " << photo.size() << " bytes does not decode";
        EXPECT_EQ(tile.size(), QSize(56, 56));
        // A picture, not one flat colour: the corner is the backdrop, the middle the figure.
        EXPECT_NE(tile.pixel(2, 2), tile.pixel(28, 22));
    }
}

TEST(AvatarImages, APhotoIsDecodedOnceAndHeldWithinTheBudget)
{
    const auto photos = generatedPhotos();
    ASSERT_GE(photos.size(), 2u);
    // 56 * 56 pixels at 4 bytes each is 12544 bytes, so the budget has room for exactly one tile.
    const int64_t oneTile = 56 * 56 * 4;
    AvatarImages images(oneTile);
    const ContactPhoto first(photos[0]);
    const QImage drawn = images.image(first, 56);
    ASSERT_FALSE(drawn.isNull());
    // Copies of a QImage that share pixels share a cacheKey, so an equal key means the held tile
    // came back.
    EXPECT_EQ(images.image(first, 56).cacheKey(), drawn.cacheKey()) << "decoded again";
    EXPECT_EQ(images.bytesHeld(), oneTile);
    // A second photo takes the whole budget: the first is let go, and decoded again when asked.
    EXPECT_FALSE(images.image(ContactPhoto(photos[1]), 56).isNull());
    EXPECT_EQ(images.bytesHeld(), oneTile);
    EXPECT_NE(images.image(first, 56).cacheKey(), drawn.cacheKey());
}

TEST(AvatarImages, DataThatIsNoUsablePictureDrawsNoPhoto)
{
    std::vector<uint8_t> jfifFiller = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01};
    // The 12 bytes above grow to 300 with filler, and the closing pair makes 302.
    jfifFiller.resize(300, 0x5A);
    jfifFiller.insert(jfifFiller.end(), {0xFF, 0xD9});
    // One pixel over the limit and otherwise a valid PNG, so only its width can rule it out.
    QImage tooWide(AvatarImages::maximumSide + 1, 8, QImage::Format_RGB32);
    tooWide.fill(Qt::gray);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"a JPEG header over filler", jfifFiller},
        {"a picture wider than any photo needs", encoded(tooWide, "PNG")},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(AvatarImages::decode(c.bytes, 56).isNull()) << c.what;
}

}  // namespace
