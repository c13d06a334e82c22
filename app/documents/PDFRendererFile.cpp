/*
 * Keeps the numbered objects of a PDF in memory and joins them into one file with its
 * cross-reference table. An object's number is its place in `bodies_` plus one, so a number can be
 * reserved, named in other objects and given its body later. Streams go through the same store,
 * deflated or as they are. The file is put together last, from the bodies set by then.
 */
#include "app/documents/PDFRendererFile.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

namespace ostrel::PDFRenderer {

int FileObjects::reserve()
{
    bodies_.emplace_back();
    return static_cast<int>(bodies_.size());
}

// `number` must have come from `reserve()`, since the index is not checked; a second call replaces
// the body.
void FileObjects::set(int number, QByteArray body) { bodies_[static_cast<size_t>(number - 1)] = std::move(body); }

namespace {

// A stream object's body: its dictionary's entries, its filter when any, its length and data.
QByteArray streamObject(QByteArrayView entries, QByteArrayView filter, QByteArrayView data)
{
    QByteArray body;
    body.reserve(entries.size() + filter.size() + data.size() + 64);
    body += "<<";
    body += entries;
    body += filter;
    // The length counts the data alone, not the line break before `endstream`.
    body += " /Length " + QByteArray::number(data.size()) + " >>\nstream\n";
    body += data;
    body += "\nendstream";
    return body;
}

}  // namespace

void FileObjects::setStream(int number, QByteArrayView entries, QByteArrayView data, bool compress)
{
    if (compress)
        setCompressedStream(number, entries, deflated(data, Z_DEFAULT_COMPRESSION));
    else
        set(number, streamObject(entries, {}, data));
}

void FileObjects::setCompressedStream(int number, QByteArrayView entries, QByteArray compressed)
{
    set(number, streamObject(entries, " /Filter /FlateDecode", compressed));
}

int FileObjects::add(QByteArray body)
{
    const int number = reserve();
    set(number, std::move(body));
    return number;
}

QByteArray FileObjects::file(int catalog) const
{
    qsizetype size = 64;
    // 48 covers the 15 bytes around a body, its 20-byte table entry and up to 13 digits of its
    // number.
    for (const QByteArray& body : bodies_)
        size += body.size() + 48;
    QByteArray out;
    out.reserve(size);
    // The comment of bytes above 127 tells readers the file holds binary data.
    out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qsizetype> offsets;
    offsets.reserve(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) {
        // Taken before the number is written: the table must point at the header's first digit.
        offsets.push_back(out.size());
        out += QByteArray::number(static_cast<qsizetype>(i + 1));
        out += " 0 obj\n";
        out += bodies_[i];
        out += "\nendobj\n";
    }
    const qsizetype table = out.size();
    out += "xref\n0 " + QByteArray::number(static_cast<qsizetype>(bodies_.size() + 1)) + "\n";
    out += "0000000000 65535 f \n";
    char entry[24];
    for (const qsizetype offset : offsets) {
        // Readers find an entry by multiplication, so each must be exactly 20 bytes, the space
        // before the line break included.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        out += entry;
    }
    out += "trailer\n<< /Size " + QByteArray::number(static_cast<qsizetype>(bodies_.size() + 1)) + " /Root " +
           QByteArray::number(catalog) + " 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return out;
}

QByteArray deflated(QByteArrayView data, int level)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                                 reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), level);
    if (status != Z_OK)
        throw std::bad_alloc();
    out.resize(static_cast<qsizetype>(size));
    // Kept until the file is put together: without the room compressBound asked for.
    out.squeeze();
    return out;
}

void appendNumber(QByteArray& out, double value)
{
    // -0.0004 rounds to negative zero, which is swapped for 0.0 so that no minus sign is written.
    const double rounded = std::round(value * 1000) / 1000;
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded,
                                      std::chars_format::fixed, 3);
    // A number too long for the buffer, such as 1e30, is written as 0.
    if (error != std::errc()) {
        out += '0';
        return;
    }
    char* last = end;
    // 1.500 becomes 1.5 and 100.000 becomes 100: the point stops the loop before the whole part's
    // zeros.
    while (last > text && last[-1] == '0')
        --last;
    if (last > text && last[-1] == '.')
        --last;
    out.append(text, last - text);
}

}  // namespace ostrel::PDFRenderer
