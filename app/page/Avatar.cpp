/*
 * Draws a conversation's round picture with the given painter. paint chooses the layout: one tile
 * for a person, a group glyph for a group with fewer than two members, or overlapping tiles for a
 * larger one. paintTile fetches the photo at device resolution, and tileKind falls back from photo
 * to monogram to glyph. Sizes and offsets are fractions of the avatar's size, so the whole picture
 * scales with it.
 */
#include "app/page/Avatar.h"
#include "app/page/AvatarImages.h"
#include "app/page/AvatarPalette.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

double deviceRatio(const QPainter& painter)
{
    // A painter with no device counts as ratio 1.
    return painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
}

// A person: a head and rounded shoulders, filling `box` (our own drawing of the glyph).
QPainterPath personShape(const QRectF& box)
{
    QPainterPath path;
    const double w = box.width();
    const double h = box.height();
    path.addEllipse(QRectF(box.left() + w * 0.3, box.top(), w * 0.4, h * 0.45));
    QPainterPath body;
    // In a box 100 by 100 the head spans 0 to 45 down, and this ellipse 52 to 148. Its middle lies
    // at 100, the foot of the box, so only its upper half is used.
    const QRectF shoulders(box.left() + w * 0.05, box.top() + h * 0.52, w * 0.9, h * 0.96);
    body.moveTo(shoulders.left(), box.bottom());
    // Starts at the ellipse's left end and sweeps clockwise over the top to the right end.
    body.arcTo(shoulders, 180, -180);
    body.lineTo(shoulders.right(), box.bottom());
    body.closeSubpath();
    return path.united(body);
}

void paintPerson(QPainter& painter, QPointF centre, double glyph)
{
    const QRectF box(centre.x() - glyph * 0.45, centre.y() - glyph * 0.5, glyph * 0.9, glyph);
    painter.fillPath(personShape(box), Qt::white);
}

void paintGroupGlyph(QPainter& painter, QPointF centre, double glyph)
{
    // Three people, the middle one in front.
    const double small = glyph * 0.75;
    // The side figures are drawn first, smaller and partly transparent, so that the middle one
    // covers them where they overlap.
    for (const double dx : {-0.42, 0.42}) {
        const QRectF box(centre.x() + dx * glyph - small * 0.45, centre.y() - small * 0.45, small * 0.9, small);
        painter.fillPath(personShape(box), QColor(255, 255, 255, 200));
    }
    paintPerson(painter, QPointF(centre.x(), centre.y() + glyph * 0.05), glyph * 0.9);
}

}  // namespace

Avatar::TileKind Avatar::tileKind(bool photoDecodes, bool isContact, const std::string& title)
{
    if (photoDecodes)
        return TileKind::photo;
    // Being a contact is not enough: a title without a letter, such as a bare phone number, has no
    // monogram and gets the glyph.
    if (isContact && AvatarPalette::monogram(title))
        return TileKind::monogram;
    return TileKind::glyph;
}

QPointF Avatar::clusterOffset(int kept, int index)
{
    // Two members lie on a diagonal, the first at the upper left; three form a triangle with the
    // first on top. With paint's tile radius of 0.31, the largest offset of 0.17 reaches 0.48,
    // within the avatar's half size of 0.5.
    if (kept == 2)
        return index == 0 ? QPointF(-0.14, -0.14) : QPointF(0.14, 0.14);
    static const QPointF three[3] = {{0, -0.17}, {-0.17, 0.13}, {0.17, 0.13}};
    // The clamp keeps the lookup inside the table for an index out of range.
    return three[std::clamp(index, 0, 2)];
}

void Avatar::paintTile(QPainter& painter, QPointF centre, double diameter, const std::optional<ContactPhoto>& data,
                       const std::string& title, bool isContact, AvatarImages& images, ColorScheme scheme)
{
    const QRectF box(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter);
    QImage photo;
    // Asked for in device pixels: a tile of 32 on a screen of ratio 2 requests 64, which keeps the
    // photo sharp. A photo that fails to decode stays null and falls through to the next kind.
    if (data)
        photo = images.image(*data, static_cast<int>(std::ceil(diameter * deviceRatio(painter))));
    QPainterPath circle;
    circle.addEllipse(box);
    // Paired with the restore at the end, so the photo's clip does not cut what the caller draws
    // next, such as the ring around a cluster tile.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (tileKind(!photo.isNull(), isContact, title)) {
    case TileKind::photo:
        // Intersecting keeps a clip the caller has already set, where replacing it would let the
        // photo paint outside.
        painter.setClipPath(circle, Qt::IntersectClip);
        painter.drawImage(box, photo);
        break;
    case TileKind::monogram: {
        // The tint deepened in its own hue just as far as the white letters read on it.
        painter.fillPath(circle, ControlColors::underWhiteLabel(AvatarPalette::tint(title).resolved(scheme)));
        QFont font = QGuiApplication::font();
        // Qt needs a pixel size above 0, hence the floor of 1. A diameter of 32 gives 12.8,
        // rounded to 13.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(diameter * 0.4))));
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The optional holds a value here, since tileKind picks this case only after the same call
        // with the same title returned one.
        painter.drawText(box, Qt::AlignCenter, QString::fromStdString(*AvatarPalette::monogram(title)));
        break;
    }
    case TileKind::glyph:
        painter.fillPath(circle, DynamicColor(PaletteColor::avatarGrey).resolved(scheme));
        paintPerson(painter, centre, diameter * 0.5);
        break;
    }
    painter.restore();
}

void Avatar::paint(QPainter& painter, QPointF topLeft, AvatarImages& images, ColorScheme scheme) const
{
    const QPointF centre(topLeft.x() + size / 2, topLeft.y() + size / 2);
    if (!isGroup) {
        paintTile(painter, centre, size, data, title, isContact, images, scheme);
        return;
    }
    if (cluster.size() < 2) {
        const QRectF box(topLeft, QSizeF(size, size));
        QPainterPath circle;
        circle.addEllipse(box);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(circle, AvatarPalette::tint(title).resolved(scheme));
        paintGroupGlyph(painter, centre, size * 0.42);
        painter.restore();
        return;
    }
    // Members past the third are not drawn.
    const int kept = static_cast<int>(std::min<size_t>(cluster.size(), 3));
    const double tile = size * 0.62;
    // The last member first, so that the first lies on top.
    for (int index = kept - 1; index >= 0; --index) {
        const ConversationLoader::ClusterMember& member = cluster[static_cast<size_t>(index)];
        const QPointF offset = clusterOffset(kept, index);
        const QPointF at(centre.x() + offset.x() * size, centre.y() + offset.y() * size);
        // Passed as a contact, so a member without a photo gets a monogram whenever the label has
        // a letter.
        paintTile(painter, at, tile, member.photo, member.label, true, images, scheme);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Color::sidebarBackground().resolved(scheme), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring in the sidebar's colour sets overlapping tiles apart. Inset by half its 1.5
        // pen, its outer edge meets the tile's edge without going past it.
        painter.drawEllipse(QRectF(at.x() - tile / 2 + 0.75, at.y() - tile / 2 + 0.75, tile - 1.5, tile - 1.5));
        painter.restore();
    }
}

}  // namespace ostrel
