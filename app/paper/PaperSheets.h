#pragma once

// The pieces of one stage drawn once each into an image, kept while they move so that each
// frame copies them onto the stage instead of filling their paper again; keyed by what the
// drawing draws and bounded in memory.

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QSize>

#include <vector>

namespace ostrel {

class PaperSheets {
public:
    // At most `kilobytes` of images are kept; the least recently used go first.
    explicit PaperSheets(int kilobytes = 32 * 1024);

    // A new frame: its pieces are asked for in the order they are drawn.
    void beginFrame()
    {
        slot_ = 0;
        madeInFrame_ = false;
    }
    // The image kept for this drawing, or null.
    const QImage* find(const QByteArray& key);
    // Whether the next piece of the frame is worth keeping drawn: not when the piece drawn in
    // its place in the last frame drew something else, for a piece that changes every frame
    // (a flap landing on its page) would be drawn into a new image frame after frame.
    bool worthKeeping(const QByteArray& key);
    void keep(const QByteArray& key, const QImage& image);
    // Whether an image was kept since the frame began.
    bool madeInFrame() const { return madeInFrame_; }
    // Whether an image of this many pixels is small enough to keep beside a few others.
    bool fits(QSize pixels) const;

    int count() const { return static_cast<int>(images_.count()); }
    void clear();

private:
    QCache<QByteArray, QImage> images_;
    // What each place in the frame's order drew last.
    std::vector<size_t> lastDrawn_;
    size_t slot_ = 0;
    bool madeInFrame_ = false;
};

}  // namespace ostrel
