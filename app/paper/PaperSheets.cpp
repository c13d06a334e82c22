/*
 * A cost-bounded image cache plus a record of which key each draw position had last. beginFrame()
 * rewinds the position and each worthKeeping() call advances it, so pieces must ask once each, in
 * drawing order.
 */
#include "app/paper/PaperSheets.h"

#include <QHash>

#include <algorithm>

namespace ostrel {

PaperSheets::PaperSheets(int kilobytes) : images_(std::max(kilobytes, 1)) {}

const QImage* PaperSheets::find(const QByteArray& key)
{
    return images_.object(key);
}

bool PaperSheets::worthKeeping(const QByteArray& key)
{
    const size_t hash = qHash(key);
    const size_t slot = slot_++;
    // A scene of more pieces than this is not one to keep drawn.
    if (slot >= 256)
        return false;
    if (slot >= lastDrawn_.size()) {
        lastDrawn_.resize(slot + 1, 0);
        lastDrawn_[slot] = hash;
        return true;
    }
    // The new hash is stored even on a mismatch, so a piece that stops changing is accepted from
    // its second identical frame on.
    const bool same = lastDrawn_[slot] == hash;
    lastDrawn_[slot] = hash;
    return same;
}

void PaperSheets::keep(const QByteArray& key, const QImage& image)
{
    images_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    madeInFrame_ = true;
}

bool PaperSheets::fits(QSize pixels) const
{
    const qint64 kilobytes = static_cast<qint64>(pixels.width()) * pixels.height() * 4 / 1024;
    return pixels.width() > 0 && pixels.height() > 0 && kilobytes <= images_.maxCost() / 4;
}

void PaperSheets::clear()
{
    images_.clear();
    lastDrawn_.clear();
}

}  // namespace ostrel
