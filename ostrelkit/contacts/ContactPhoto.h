#pragma once

// A contact's image, as the contacts map hands it out.

#include <cstdint>
#include <memory>
#include <vector>

namespace ostrel {

// A contact's image data. Immutable, so copies share one buffer: a card's photo is keyed
// under each of its numbers and addresses without being copied for each.
class ContactPhoto {
public:
    ContactPhoto() = default;
    explicit ContactPhoto(std::vector<uint8_t> bytes)
        : bytes_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)))
    {
    }

    const std::vector<uint8_t>& bytes() const
    {
        static const std::vector<uint8_t> empty;
        return bytes_ ? *bytes_ : empty;
    }

    bool operator==(const ContactPhoto& other) const { return bytes() == other.bytes(); }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

}  // namespace ostrel
