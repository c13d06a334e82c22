#pragma once

// The round picture at the start of a conversation row: a photo, a tinted monogram or a
// grey person glyph for one person; a cluster of up to three member tiles, or a tinted
// group glyph, for a group.

#include "ostrelkit/contacts/ContactPhoto.h"
#include "ostrelkit/conversations/ConversationLoader.h"

#include "app/style/ColorScheme.h"

#include <QPointF>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace ostrel {

class AvatarImages;

struct Avatar {
    std::optional<ContactPhoto> data;
    std::string title;
    bool isContact = false;
    bool isGroup = false;
    std::vector<ConversationLoader::ClusterMember> cluster;
    double size = 32;

    // Draws the avatar into the square of `size` at `topLeft`.
    void paint(QPainter& painter, QPointF topLeft, AvatarImages& images, ColorScheme scheme) const;

    // What a single tile shows.
    enum class TileKind { photo, monogram, glyph };
    static TileKind tileKind(bool photoDecodes, bool isContact, const std::string& title);
    // A cluster member's offset, as fractions of the size, for `kept` members (at most 3).
    static QPointF clusterOffset(int kept, int index);

    static void paintTile(QPainter& painter, QPointF centre, double diameter, const std::optional<ContactPhoto>& data,
                          const std::string& title, bool isContact, AvatarImages& images, ColorScheme scheme);
};

}  // namespace ostrel
