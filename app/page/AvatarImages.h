#pragma once

// Contact photos decoded once and scaled to the size they are drawn at, kept in a cache
// bounded by bytes. A photo that does not decode, or is too large to decode safely, is
// remembered as such and draws as no photo.

#include "ostrelkit/contacts/ContactPhoto.h"

#include <QCache>
#include <QImage>

#include <cstdint>

namespace ostrel {

class AvatarImages {
public:
    // Larger pictures are refused before decoding: a contact photo never needs them.
    static constexpr int maximumSide = 4096;
    static constexpr int64_t maximumBytes = 16 * 1024 * 1024;

    explicit AvatarImages(int64_t budgetBytes = 24 * 1024 * 1024);

    // The photo filling a square of `pixels`, cropped to its centre; a null image when the
    // data does not decode.
    QImage image(const ContactPhoto& photo, int pixels);
    // Bytes held now.
    int64_t bytesHeld() const { return cache_.totalCost(); }

    static QImage decode(const std::vector<uint8_t>& bytes, int pixels);

private:
    QCache<QByteArray, QImage> cache_;
};

}  // namespace ostrel
