#pragma once

// The objects of a PDF file, numbered as they are asked for and put together at the end into
// the file: the header, every object in number order, the cross-reference table that finds
// them and the trailer that names the catalog. No document information is written.

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace ostrel::PDFRenderer {

class FileObjects {
public:
    // A number for an object whose body is given later.
    int reserve();
    // The body of object `number`: anything a PDF object may be ("<< … >>", "[ … ]").
    void set(int number, QByteArray body);
    // A stream object: `entries` are its dictionary's own entries (the length is added), its
    // data compressed unless told otherwise.
    void setStream(int number, QByteArrayView entries, QByteArrayView data, bool compress = true);
    // The same with data already compressed with zlib.
    void setCompressedStream(int number, QByteArrayView entries, QByteArray compressed);
    int add(QByteArray body);

    // The whole file, with `catalog` as its root. Every reserved number must have its body.
    QByteArray file(int catalog) const;

private:
    std::vector<QByteArray> bodies_;
};

// `data` compressed with zlib at `level` (1 fastest to 9 smallest); throws std::bad_alloc when
// zlib finds no memory.
QByteArray deflated(QByteArrayView data, int level);

// Appends `value` with at most three decimals and no trailing zeros, the way content streams
// carry coordinates.
void appendNumber(QByteArray& out, double value);

}  // namespace ostrel::PDFRenderer
