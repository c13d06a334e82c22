#include "app/paper/PaperSheets.h"

#include <QHash>

#include <algorithm>

namespace ostrel {

namespace {

// The drawings asked for once are forgotten past this many; a handful are in play at a time.
constexpr qsizetype seenAtMost = 256;

}  // namespace

PaperSheets::PaperSheets(int kilobytes) : images_(std::max(kilobytes, 1)) {}

const QImage* PaperSheets::find(const QByteArray& key)
{
    return images_.object(key);
}

bool PaperSheets::seenBefore(const QByteArray& key)
{
    const size_t hash = qHash(key);
    if (seen_.contains(hash))
        return true;
    if (seen_.size() >= seenAtMost)
        seen_.clear();
    seen_.insert(hash);
    return false;
}

void PaperSheets::keep(const QByteArray& key, const QImage& image)
{
    seen_.remove(qHash(key));
    images_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

void PaperSheets::clear()
{
    images_.clear();
    seen_.clear();
}

}  // namespace ostrel
