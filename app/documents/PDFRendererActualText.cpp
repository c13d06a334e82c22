#include "app/documents/PDFRendererActualText.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QRegularExpression>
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

std::optional<QByteArray> inflated(const QByteArray& data)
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

std::optional<QByteArray> deflated(const QByteArray& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return std::nullopt;
    out.resize(static_cast<qsizetype>(size));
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

// Where object `number` starts by the cross-reference table, or -1 when it is not there.
qsizetype objectStart(const QByteArray& pdf, const std::vector<qsizetype>& offsets, int number)
{
    if (number < 1 || static_cast<size_t>(number) >= offsets.size())
        return -1;
    const qsizetype at = offsets[static_cast<size_t>(number)];
    return pdf.mid(at).startsWith(QByteArray::number(number) + " 0 obj\n") ? at : -1;
}

}  // namespace

bool drawActualTextMark(QPainter& painter, QPointF baseline, double pixelSize, double advance)
{
    const QString& family = markFamily();
    if (family.isEmpty())
        return false;
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging);
    const QString mark = QStringLiteral(" ");
    const double own = QFontMetricsF(font, painter.device()).horizontalAdvance(mark);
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

bool carryActualTexts(QByteArray& pdf, const std::vector<QString>& texts)
{
    if (texts.empty())
        return true;
    // The cross-reference table Qt writes: one subsection from object 0, 20 bytes a line.
    const qsizetype xref = pdf.lastIndexOf("\nxref\n0 ");
    if (xref < 0)
        return false;
    const qsizetype countAt = xref + 8;
    const qsizetype countEnd = pdf.indexOf('\n', countAt);
    bool ok = false;
    const int objects = pdf.mid(countAt, countEnd - countAt).trimmed().toInt(&ok);
    if (!ok || objects < 1)
        return false;
    const qsizetype entries = countEnd + 1;
    std::vector<qsizetype> offsets(static_cast<size_t>(objects), 0);
    for (int n = 1; n < objects; ++n) {
        offsets[static_cast<size_t>(n)] = pdf.mid(entries + 20 * n, 10).toLongLong(&ok);
        if (!ok)
            return false;
    }
    const qsizetype startxref = pdf.lastIndexOf("\nstartxref\n");
    if (startxref < xref)
        return false;

    // The mark's face: its font object, and the name pages give it.
    const qsizetype face = pdf.indexOf(markBaseFont);
    if (face < 0)
        return false;
    const qsizetype faceObject = pdf.lastIndexOf(" 0 obj\n", face);
    const qsizetype faceNumberAt = pdf.lastIndexOf('\n', faceObject) + 1;
    const QByteArray faceNumber = pdf.mid(faceNumberAt, faceObject - faceNumberAt);
    const QByteArray resource = "/F" + faceNumber + " ";
    if (!pdf.contains(resource + faceNumber + " 0 R"))
        return false;

    std::vector<Edit> edits;
    size_t next = 0;
    static const QRegularExpression contents(QStringLiteral("/Contents (\\d+) 0 R"));
    for (auto match = contents.globalMatch(QString::fromLatin1(pdf)); match.hasNext();) {
        const int number = match.next().captured(1).toInt();
        const qsizetype start = objectStart(pdf, offsets, number);
        const qsizetype streamAt = start < 0 ? -1 : pdf.indexOf(">>\nstream\n", start);
        if (streamAt < 0)
            return false;
        const QByteArray dictionary = pdf.mid(start, streamAt - start);
        static const QRegularExpression lengthRef(QStringLiteral("/Length (\\d+) 0 R"));
        const auto lengthMatch = lengthRef.match(QString::fromLatin1(dictionary));
        if (!lengthMatch.hasMatch() || !dictionary.contains("/Filter /FlateDecode"))
            return false;
        const qsizetype lengthObject = objectStart(pdf, offsets, lengthMatch.captured(1).toInt());
        if (lengthObject < 0)
            return false;
        const qsizetype lengthAt = pdf.indexOf('\n', lengthObject) + 1;
        const qsizetype lengthEnd = pdf.indexOf('\n', lengthAt);
        const qsizetype length = pdf.mid(lengthAt, lengthEnd - lengthAt).trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        const qsizetype dataAt = streamAt + 10;
        const std::optional<QByteArray> content = inflated(pdf.mid(dataAt, length));
        if (!content)
            return false;
        // Each mark is the one glyph shown in the mark's face within a text object.
        QList<QByteArray> lines = content->split('\n');
        bool inMark = false;
        bool changed = false;
        for (QByteArray& line : lines) {
            if (line.contains(" Tf"))
                inMark = line.trimmed().startsWith(resource);
            else if (line.trimmed() == "ET")
                inMark = false;
            else if (inMark && line.endsWith("> Tj")) {
                const qsizetype glyph = line.lastIndexOf('<');
                if (glyph < 0 || next >= texts.size())
                    return false;
                line = line.left(glyph) + "/Span <</ActualText " + textString(texts[next++]) + ">> BDC " +
                       line.mid(glyph) + " EMC";
                changed = true;
            }
        }
        if (!changed)
            continue;
        const std::optional<QByteArray> written = deflated(lines.join('\n'));
        if (!written)
            return false;
        edits.push_back({dataAt, dataAt + length, *written});
        edits.push_back({lengthAt, lengthEnd, QByteArray::number(written->size())});
    }
    if (next != texts.size())
        return false;

    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from < b.from; });
    // Where a byte of the old file lies in the new one: moved by every edit before it.
    const auto moved = [&edits](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit& edit : edits)
            if (edit.to <= offset)
                shift += edit.with.size() - (edit.to - edit.from);
        return offset + shift;
    };
    QByteArray table = "xref\n0 " + QByteArray::number(objects) + "\n0000000000 65535 f \n";
    for (int n = 1; n < objects; ++n)
        table += QByteArray::number(moved(offsets[static_cast<size_t>(n)])).rightJustified(10, '0') + " 00000 n \n";
    const qsizetype trailer = pdf.indexOf("trailer\n", xref);
    if (trailer < 0 || trailer > startxref)
        return false;
    QByteArray result;
    qsizetype at = 0;
    for (const Edit& edit : edits) {
        result += pdf.mid(at, edit.from - at);
        result += edit.with;
        at = edit.to;
    }
    result += pdf.mid(at, xref + 1 - at);
    const qsizetype newXref = result.size();
    result += table;
    result += pdf.mid(trailer, startxref + 1 - trailer);
    result += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    pdf = result;
    return true;
}

}  // namespace ostrel::PDFRenderer
