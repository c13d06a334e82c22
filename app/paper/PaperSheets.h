#pragma once

// The pieces of one stage drawn once each into an image, kept while they move so that each
// frame copies them onto the stage instead of filling their paper again; keyed by what the
// drawing draws and bounded in memory.

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QSet>

namespace ostrel {

class PaperSheets {
public:
    // At most `kilobytes` of images are kept; the least recently used go first.
    explicit PaperSheets(int kilobytes = 32 * 1024);

    // The image kept for this drawing, or null.
    const QImage* find(const QByteArray& key);
    // Whether this drawing was asked for before and not kept: a drawing that changes every
    // frame is drawn directly, not kept frame after frame.
    bool seenBefore(const QByteArray& key);
    void keep(const QByteArray& key, const QImage& image);

    int count() const { return static_cast<int>(images_.count()); }
    void clear();

private:
    QCache<QByteArray, QImage> images_;
    QSet<size_t> seen_;
};

}  // namespace ostrel
