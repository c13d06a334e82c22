#include "app/documents/PDFRendererActualText.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QByteArrayView>
#include <QPainter>
#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace ostrel::PDFRenderer {
namespace {

constexpr const char* markFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
// The face's name as Qt writes it into the file's font dictionary.
constexpr const char* markBaseFont = "/Subtype /Type0\n/BaseFont /DejaVuSerif\n";

const QString& markFamily()
{
    static std::once_flag once;
    static QString family;
    std::call_once(once, [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(markFile));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            family = families.front();
    });
    return family;
}

std::optional<QByteArray> inflated(QByteArrayView data)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    QByteArray out;
    char chunk[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// Compressed again fast: the page was compressed once already by the writer, and most of a long
// document's pages carry a mark, so that a slower level would cost more than the drawing.
std::optional<QByteArray> deflated(QByteArrayView data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), Z_BEST_SPEED) != Z_OK)
        return std::nullopt;
    // Kept until the file is put together: without the room compressBound asked for, several
    // times the compressed size.
    out.resize(static_cast<qsizetype>(size));
    out.squeeze();
    return out;
}

// "<FEFF…>": the text as a PDF text string in UTF-16, big-endian, with its byte order mark.
QByteArray textString(const QString& text)
{
    QByteArray hex = "<FEFF";
    for (const QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + ">";
}

struct Edit {
    qsizetype from;
    qsizetype to;
    QByteArray with;
};

// The file as the rewrite reads it: every look at it counts the bytes it goes over, and none
// copies it.
class Reader {
public:
    Reader(QByteArrayView bytes, size_t& touched) : bytes_(bytes), touched_(touched) {}

    qsizetype size() const { return bytes_.size(); }

    // The first `needle` at or after `from`, or -1.
    qsizetype find(QByteArrayView needle, qsizetype from) const
    {
        if (from < 0 || from > bytes_.size())
            return -1;
        const qsizetype at = bytes_.indexOf(needle, from);
        touched_ += static_cast<size_t>((at < 0 ? bytes_.size() : at + needle.size()) - from);
        return at;
    }

    // The last `needle` that starts before `before`, or -1.
    qsizetype findBack(QByteArrayView needle, qsizetype before) const
    {
        const qsizetype from = std::min(before, bytes_.size()) - needle.size();
        if (from < 0)
            return -1;
        const qsizetype at = bytes_.lastIndexOf(needle, from);
        touched_ += static_cast<size_t>(before - std::max<qsizetype>(at, 0));
        return at;
    }

    QByteArrayView slice(qsizetype from, qsizetype length) const
    {
        if (from < 0 || length < 0 || from + length > bytes_.size())
            return {};
        touched_ += static_cast<size_t>(length);
        return bytes_.sliced(from, length);
    }

    bool startsWithAt(qsizetype at, QByteArrayView text) const
    {
        return at >= 0 && at + text.size() <= bytes_.size() && slice(at, text.size()) == text;
    }

    // The decimal number at `at` up to the end of its line, or -1.
    qint64 numberAt(qsizetype at) const
    {
        const qsizetype end = find("\n", at);
        if (end < 0)
            return -1;
        bool ok = false;
        const qint64 value = slice(at, end - at).trimmed().toLongLong(&ok);
        return ok ? value : -1;
    }

private:
    QByteArrayView bytes_;
    size_t& touched_;
};

// Where object `number` starts by the cross-reference table, or -1 when it is not there.
qsizetype objectStart(const Reader& pdf, const std::vector<qsizetype>& offsets, qint64 number)
{
    if (number < 1 || static_cast<size_t>(number) >= offsets.size())
        return -1;
    const qsizetype at = offsets[static_cast<size_t>(number)];
    return pdf.startsWithAt(at, QByteArray::number(number) + " 0 obj\n") ? at : -1;
}

bool isLine(QByteArrayView line, QByteArrayView text) { return line.trimmed() == text; }

// The content stream `content` with the marks it holds given their texts from `marks`, starting
// at `next`; nothing when it holds no mark, or when a mark is met with no text left for it.
// `pending` carries the spans a mark opened into the glyph runs after it, which stay on its page.
struct Spans {
    QString text;
    int left = 0;
    bool first = true;
};

std::optional<QByteArray> markedContent(QByteArrayView content, QByteArrayView resource,
                                        const std::vector<TextMark>& marks, size_t& next, Spans& pending,
                                        size_t& touched, bool& failed)
{
    QByteArray out;
    out.reserve(content.size() + content.size() / 8);
    bool inMark = false;
    bool inSpan = false;
    bool changed = false;
    for (qsizetype at = 0; at < content.size();) {
        qsizetype end = content.indexOf('\n', at);
        end = end < 0 ? content.size() : end + 1;
        const QByteArrayView whole = content.sliced(at, end - at);
        const QByteArrayView line = whole.endsWith('\n') ? whole.chopped(1) : whole;
        at = end;
        if (line.contains(" Tf")) {
            inMark = line.trimmed().startsWith(resource);
        } else if (isLine(line, "BT")) {
            inMark = false;
            if (pending.left > 0) {
                out += whole;
                out += "/Span <</ActualText " + textString(pending.first ? pending.text : QString()) + ">> BDC\n";
                pending.first = false;
                --pending.left;
                inSpan = true;
                changed = true;
                continue;
            }
        } else if (isLine(line, "ET")) {
            inMark = false;
            if (inSpan) {
                out += "EMC\n";
                inSpan = false;
            }
        } else if (inMark && line.endsWith("> Tj")) {
            const qsizetype glyph = line.lastIndexOf('<');
            if (glyph < 0 || next >= marks.size() || pending.left > 0) {
                failed = true;
                return std::nullopt;
            }
            const TextMark& mark = marks[next++];
            changed = true;
            if (mark.runs > 0) {
                // The mark only says where the runs begin: it leaves no glyph of its own.
                pending = {mark.text, mark.runs, true};
                continue;
            }
            out += line.first(glyph);
            out += "/Span <</ActualText " + textString(mark.text) + ">> BDC ";
            out += line.sliced(glyph);
            out += " EMC\n";
            continue;
        }
        out += whole;
    }
    touched += static_cast<size_t>(content.size() + out.size());
    if (inSpan) {
        failed = true;
        return std::nullopt;
    }
    if (!changed)
        return std::nullopt;
    return out;
}

}  // namespace

bool drawActualTextMark(QPainter& painter, QPointF baseline, double pixelSize, double advance)
{
    const QString& family = markFamily();
    if (family.isEmpty())
        return false;
    QFont font(family);
    const int size = std::max(1, static_cast<int>(pixelSize));
    font.setPixelSize(size);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QString mark = QStringLiteral(" ");
    // A long document draws tens of thousands of marks in a few sizes: the width of each size's
    // space is measured once for the thread.
    thread_local QHash<QString, double> spaceWidths;
    const QString key = QString::number(size) + QChar(0x1F) + QString::number(painter.device()->logicalDpiX());
    auto width = spaceWidths.constFind(key);
    if (width == spaceWidths.constEnd())
        width = spaceWidths.insert(key, QFontMetricsF(font, painter.device()).horizontalAdvance(mark));
    const double own = *width;
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 0));
    painter.translate(baseline);
    if (own > 0 && advance > 0)
        painter.scale(advance / own, 1);
    painter.drawText(QPointF(0, 0), mark);
    painter.restore();
    return true;
}

bool carryActualTexts(QByteArray& file, const std::vector<TextMark>& marks, size_t* touchedOut)
{
    size_t ignored = 0;
    size_t& touched = touchedOut != nullptr ? *touchedOut : ignored;
    touched = 0;
    if (marks.empty())
        return true;
    const Reader pdf(file, touched);
    // The cross-reference table Qt writes: one subsection from object 0, 20 bytes a line.
    const qsizetype xref = pdf.findBack("\nxref\n0 ", pdf.size());
    if (xref < 0)
        return false;
    const qint64 objects = pdf.numberAt(xref + 8);
    if (objects < 1)
        return false;
    const qsizetype entries = pdf.find("\n", xref + 8) + 1;
    std::vector<qsizetype> offsets(static_cast<size_t>(objects), 0);
    for (qint64 n = 1; n < objects; ++n) {
        bool ok = false;
        offsets[static_cast<size_t>(n)] = pdf.slice(entries + 20 * n, 10).toLongLong(&ok);
        if (!ok)
            return false;
    }
    const qsizetype startxref = pdf.findBack("\nstartxref\n", pdf.size());
    if (startxref < xref)
        return false;

    // The mark's face: its font object, and the name pages give it.
    const qsizetype face = pdf.find(markBaseFont, 0);
    if (face < 0)
        return false;
    const qsizetype faceObject = pdf.findBack(" 0 obj\n", face);
    const qsizetype faceNumberAt = pdf.findBack("\n", faceObject) + 1;
    if (faceObject < 0 || faceNumberAt <= 0)
        return false;
    const QByteArray faceNumber = pdf.slice(faceNumberAt, faceObject - faceNumberAt).toByteArray();
    const QByteArray resource = "/F" + faceNumber + " ";
    if (pdf.find(resource + faceNumber + " 0 R", 0) < 0)
        return false;

    std::vector<Edit> edits;
    size_t next = 0;
    Spans pending;
    static const QByteArray contents = QByteArrayLiteral("/Contents ");
    for (qsizetype at = pdf.find(contents, 0); at >= 0; at = pdf.find(contents, at + contents.size())) {
        const qsizetype numberEnd = pdf.find(" 0 R", at + contents.size());
        if (numberEnd < 0)
            return false;
        bool ok = false;
        const qint64 number = pdf.slice(at + contents.size(), numberEnd - at - contents.size()).toLongLong(&ok);
        const qsizetype start = ok ? objectStart(pdf, offsets, number) : -1;
        const qsizetype streamAt = start < 0 ? -1 : pdf.find(">>\nstream\n", start);
        if (streamAt < 0)
            return false;
        const QByteArrayView dictionary = pdf.slice(start, streamAt - start);
        const qsizetype lengthKey = dictionary.indexOf("/Length ");
        const qsizetype lengthRefEnd = lengthKey < 0 ? -1 : dictionary.indexOf(" 0 R", lengthKey);
        if (lengthRefEnd < 0 || !dictionary.contains("/Filter /FlateDecode"))
            return false;
        const qint64 lengthNumber = dictionary.sliced(lengthKey + 8, lengthRefEnd - lengthKey - 8).toLongLong(&ok);
        const qsizetype lengthObject = ok ? objectStart(pdf, offsets, lengthNumber) : -1;
        if (lengthObject < 0)
            return false;
        const qsizetype lengthAt = pdf.find("\n", lengthObject) + 1;
        const qsizetype lengthEnd = pdf.find("\n", lengthAt);
        const qint64 length = pdf.numberAt(lengthAt);
        if (length < 0 || lengthEnd < 0)
            return false;
        const qsizetype dataAt = streamAt + 10;
        const std::optional<QByteArray> content = inflated(pdf.slice(dataAt, length));
        if (!content)
            return false;
        bool failed = false;
        const std::optional<QByteArray> marked = markedContent(*content, resource, marks, next, pending, touched, failed);
        if (failed)
            return false;
        if (!marked)
            continue;
        const std::optional<QByteArray> written = deflated(*marked);
        if (!written)
            return false;
        touched += static_cast<size_t>(written->size());
        edits.push_back({dataAt, dataAt + length, *written});
        edits.push_back({lengthAt, lengthEnd, QByteArray::number(written->size())});
    }
    if (next != marks.size() || pending.left > 0)
        return false;

    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    // Where a byte of the old file lies in the new one: moved by every edit that ends at or
    // before it, found among the edits' running shifts by a binary search.
    std::vector<qsizetype> ends;
    std::vector<qsizetype> shifts;
    ends.reserve(edits.size());
    shifts.reserve(edits.size());
    qsizetype shift = 0;
    for (const Edit& edit : edits) {
        shift += edit.with.size() - (edit.to - edit.from);
        ends.push_back(edit.to);
        shifts.push_back(shift);
    }
    const auto moved = [&](qsizetype offset) {
        const auto after = std::upper_bound(ends.begin(), ends.end(), offset);
        return after == ends.begin() ? offset : offset + shifts[static_cast<size_t>(after - ends.begin() - 1)];
    };
    const qsizetype trailer = pdf.find("trailer\n", xref);
    if (trailer < 0 || trailer > startxref)
        return false;
    QByteArray result;
    result.reserve(file.size() + shift + 20 * objects + 64);
    qsizetype at = 0;
    for (const Edit& edit : edits) {
        result += pdf.slice(at, edit.from - at);
        result += edit.with;
        at = edit.to;
    }
    result += pdf.slice(at, xref + 1 - at);
    const qsizetype newXref = result.size();
    result += "xref\n0 " + QByteArray::number(objects) + "\n0000000000 65535 f \n";
    for (qint64 n = 1; n < objects; ++n)
        result += QByteArray::number(moved(offsets[static_cast<size_t>(n)])).rightJustified(10, '0') + " 00000 n \n";
    result += pdf.slice(trailer, startxref + 1 - trailer);
    result += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    touched += static_cast<size_t>(result.size());
    file = std::move(result);
    return true;
}

}  // namespace ostrel::PDFRenderer
