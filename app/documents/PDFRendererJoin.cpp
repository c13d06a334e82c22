#include "app/documents/PDFRendererJoin.h"

#include <QByteArrayView>

#include <algorithm>
#include <vector>

namespace ostrel::PDFRenderer {
namespace {

// A file's cross-reference table and trailer, as Qt writes them: one subsection from object 0.
struct Layout {
    std::vector<qsizetype> offsets;  // by object number; 0 for object 0
    qsizetype xref = 0;
    qsizetype trailer = 0;
    qsizetype startxref = 0;
    qint64 root = 0;   // the page tree's root object
    qint64 count = 0;  // its page count
    QByteArrayView kids;  // the lines of its /Kids, each "N 0 R\n"
};

qint64 numberAt(QByteArrayView bytes, qsizetype at, qsizetype* end = nullptr)
{
    qsizetype stop = at;
    while (stop < bytes.size() && bytes[stop] >= '0' && bytes[stop] <= '9')
        ++stop;
    if (end != nullptr)
        *end = stop;
    bool ok = false;
    const qint64 value = stop > at ? bytes.sliced(at, stop - at).toLongLong(&ok) : -1;
    return ok ? value : -1;
}

// Where object `number` starts, checked against its header, or -1.
qsizetype objectAt(QByteArrayView pdf, const Layout& layout, qint64 number)
{
    if (number < 1 || static_cast<size_t>(number) >= layout.offsets.size())
        return -1;
    const qsizetype at = layout.offsets[static_cast<size_t>(number)];
    const QByteArray header = QByteArray::number(number) + " 0 obj\n";
    return at >= 0 && at + header.size() <= pdf.size() && pdf.sliced(at, header.size()) == header ? at : -1;
}

// The number after `key` in the object at `at` (up to its "endobj"), or -1.
qint64 valueIn(QByteArrayView pdf, qsizetype at, QByteArrayView key)
{
    const qsizetype end = pdf.indexOf("endobj", at);
    const qsizetype found = pdf.indexOf(key, at);
    if (end < 0 || found < 0 || found > end)
        return -1;
    return numberAt(pdf, found + key.size());
}

std::optional<Layout> layoutOf(QByteArrayView pdf)
{
    Layout layout;
    layout.xref = pdf.lastIndexOf("\nxref\n0 ");
    layout.startxref = pdf.lastIndexOf("\nstartxref\n");
    layout.trailer = pdf.lastIndexOf("\ntrailer\n");
    if (layout.xref < 0 || layout.trailer < layout.xref || layout.startxref < layout.trailer)
        return std::nullopt;
    layout.xref += 1;
    layout.trailer += 1;
    qsizetype countEnd = 0;
    const qint64 objects = numberAt(pdf, layout.xref + 7, &countEnd);
    if (objects < 2 || countEnd >= pdf.size())
        return std::nullopt;
    const qsizetype entries = pdf.indexOf('\n', countEnd) + 1;
    if (entries <= 0 || entries + 20 * objects > layout.trailer)
        return std::nullopt;
    layout.offsets.assign(static_cast<size_t>(objects), 0);
    for (qint64 n = 1; n < objects; ++n) {
        const qint64 offset = numberAt(pdf, entries + 20 * n);
        if (offset < 0)
            return std::nullopt;
        layout.offsets[static_cast<size_t>(n)] = offset;
    }
    const qint64 catalog = valueIn(pdf, layout.trailer, "/Root ");
    const qsizetype catalogAt = objectAt(pdf, layout, catalog);
    layout.root = catalogAt < 0 ? -1 : valueIn(pdf, catalogAt, "/Pages ");
    const qsizetype rootAt = objectAt(pdf, layout, layout.root);
    if (rootAt < 0)
        return std::nullopt;
    layout.count = valueIn(pdf, rootAt, "/Count ");
    const qsizetype open = pdf.indexOf("/Kids \n[\n", rootAt);
    const qsizetype close = open < 0 ? -1 : pdf.indexOf("]\n/Count ", open);
    if (layout.count < 1 || close < 0 || close > pdf.indexOf("endobj", rootAt))
        return std::nullopt;
    layout.kids = pdf.sliced(open + 9, close - open - 9);
    return layout;
}

// `text` with every reference "N 0 R" to an object of the second file made one to its number
// in the joined file.
template <typename Renumber>
bool appendRenumbered(QByteArray& out, QByteArrayView text, const Renumber& renumber)
{
    qsizetype at = 0;
    for (qsizetype ref = text.indexOf(" 0 R"); ref >= 0; ref = text.indexOf(" 0 R", ref + 4)) {
        qsizetype start = ref;
        while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
            --start;
        if (start == ref)
            continue;
        const qint64 number = renumber(numberAt(text, start));
        if (number < 0)
            return false;
        out += text.sliced(at, start - at);
        out += QByteArray::number(number);
        at = ref;
    }
    out += text.sliced(at);
    return true;
}

}  // namespace

std::optional<QByteArray> joined(const QByteArray& first, const QByteArray& second)
{
    const std::optional<Layout> a = layoutOf(first);
    const std::optional<Layout> b = layoutOf(second);
    if (!a || !b)
        return std::nullopt;
    const auto aObjects = static_cast<qint64>(a->offsets.size());
    const auto bObjects = static_cast<qint64>(b->offsets.size());
    // The second file's objects follow the first's; its page tree's root becomes the first's.
    const auto renumber = [&](qint64 number) -> qint64 {
        if (number < 1 || number >= bObjects)
            return -1;
        return number == b->root ? a->root : aObjects + number - 1;
    };

    QByteArray out;
    out.reserve(first.size() + second.size() + 64 * (aObjects + bObjects));
    std::vector<qsizetype> offsets(a->offsets);
    offsets.resize(static_cast<size_t>(aObjects + bObjects - 1), 0);
    // The first file's objects stay where they are, but for its page tree's root, written again
    // below with the pages of both: its old text is blanked out.
    const qsizetype rootAt = a->offsets[static_cast<size_t>(a->root)];
    const qsizetype rootEnd = first.indexOf("endobj\n", rootAt) + 7;
    if (rootEnd < 7)
        return std::nullopt;
    out += QByteArrayView(first).first(rootAt);
    out += QByteArray(rootEnd - rootAt, ' ');
    out += QByteArrayView(first).sliced(rootEnd, a->xref - rootEnd);

    // The second file's objects in the order they lie in it.
    std::vector<qint64> order;
    for (qint64 n = 1; n < bObjects; ++n)
        order.push_back(n);
    std::sort(order.begin(), order.end(),
              [&](qint64 x, qint64 y) { return b->offsets[static_cast<size_t>(x)] < b->offsets[static_cast<size_t>(y)]; });
    const QByteArrayView bytes(second);
    for (const qint64 n : order) {
        const qsizetype at = objectAt(bytes, *b, n);
        if (at < 0)
            return std::nullopt;
        const qsizetype body = bytes.indexOf('\n', at) + 1;
        qsizetype end = 0;
        const qint64 own = aObjects + n - 1;
        offsets[static_cast<size_t>(own)] = out.size();
        out += QByteArray::number(own) + " 0 obj\n";
        if (n == b->root) {
            // Its pages are the first's root's now; its number stays taken by nothing.
            out += "null\nendobj\n";
            continue;
        }
        const qsizetype plainEnd = bytes.indexOf("endobj\n", body);
        if (plainEnd < 0)
            return std::nullopt;
        const qsizetype marker = bytes.sliced(body, plainEnd - body).indexOf(">>\nstream\n");
        const qsizetype stream = marker < 0 ? -1 : body + marker;
        if (stream >= 0) {
            // A stream's data is copied as it is: only its dictionary names objects.
            const qsizetype dataAt = stream + 10;
            const qsizetype lengthKey = bytes.indexOf("/Length ", body);
            qsizetype afterNumber = 0;
            const qint64 direct = lengthKey < 0 || lengthKey > stream ? -1 : numberAt(bytes, lengthKey + 8, &afterNumber);
            qint64 length = direct;
            if (direct >= 0 && bytes.sliced(afterNumber).startsWith(" 0 R")) {
                const qsizetype lengthAt = objectAt(bytes, *b, direct);
                length = lengthAt < 0 ? -1 : numberAt(bytes, bytes.indexOf('\n', lengthAt) + 1);
            }
            if (length < 0 || dataAt + length > bytes.size())
                return std::nullopt;
            if (!appendRenumbered(out, bytes.sliced(body, dataAt - body), renumber))
                return std::nullopt;
            end = bytes.indexOf("endobj\n", dataAt + length);
            if (end < 0)
                return std::nullopt;
            end += 7;
            out += bytes.sliced(dataAt, end - dataAt);
        } else {
            end = plainEnd + 7;
            if (!appendRenumbered(out, bytes.sliced(body, end - body), renumber))
                return std::nullopt;
        }
    }

    // The page tree's root with the pages of both files, under its own number.
    const QByteArrayView root = QByteArrayView(first).sliced(rootAt, rootEnd - rootAt);
    const qsizetype kidsEnd = root.indexOf("]\n/Count ");
    qsizetype countEnd = 0;
    numberAt(root, kidsEnd + 9, &countEnd);
    offsets[static_cast<size_t>(a->root)] = out.size();
    out += root.first(kidsEnd);
    if (!appendRenumbered(out, b->kids, renumber))
        return std::nullopt;
    out += "]\n/Count " + QByteArray::number(a->count + b->count);
    out += root.sliced(countEnd);

    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(static_cast<qint64>(offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t n = 1; n < offsets.size(); ++n)
        out += QByteArray::number(offsets[n]).rightJustified(10, '0') + " 00000 n \n";
    // The first file's trailer, with the new size.
    const QByteArrayView trailer = QByteArrayView(first).sliced(a->trailer, a->startxref + 1 - a->trailer);
    const qsizetype size = trailer.indexOf("/Size ");
    if (size < 0)
        return std::nullopt;
    qsizetype sizeEnd = 0;
    numberAt(trailer, size + 6, &sizeEnd);
    out += trailer.first(size + 6);
    out += QByteArray::number(static_cast<qint64>(offsets.size()));
    out += trailer.sliced(sizeEnd);
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace ostrel::PDFRenderer
