// DejaVu Sans set by QTextLayout with design metrics, so that what is measured for the
// pages is what the PDF shows at 72 dots per inch, whatever the screen.

#include "app/documents/PDFRendererText.h"

#include "app/documents/PDFRendererContent.h"
#include "app/documents/PDFRendererEmoji.h"
#include "app/documents/PDFRendererFile.h"
#include "app/style/ColourEmojiFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QChar>
#include <QGlyphRun>
#include <QHash>
#include <QStringList>
#include <QTextLayout>
#include <QTextCharFormat>
#include <QTextOption>

#include <algorithm>
#include <mutex>

namespace ostrel::PDFRenderer {
namespace {

constexpr const char* fontFolder = "/usr/share/fonts/truetype/dejavu/";

struct Faces {
    QString family;
    std::optional<std::string> problem;
};

const Faces& faces()
{
    static std::once_flag once;
    static Faces loaded;
    std::call_once(once, [] {
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(fontFolder) + QLatin1String(file));
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty()) {
                loaded.problem = std::string("The font of PDF pages, DejaVu Sans, is not installed (") + fontFolder +
                                 file + ").";
                return;
            }
            loaded.family = families.front();
        }
    });
    return loaded;
}

struct Setting {
    int size;
    bool bold;
    bool secondary;
};

Setting setting(Style style)
{
    // Semibold styles are drawn bold: DejaVu Sans has no semibold face.
    switch (style) {
    case Style::title: return {22, true, false};
    case Style::subtitle: return {11, false, true};
    case Style::dayHeading: return {14, true, false};
    case Style::meta: return {9, true, true};
    case Style::body: return {11, false, false};
    case Style::reactions: return {9, false, true};
    }
    return {11, false, false};
}

QFont makeFont(int size, bool bold)
{
    QFont font(faces().family);
    font.setPixelSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Unhinted outlines: the PDF is drawn at design size, not on a screen's pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures where a script does not need them: a ligature glyph would be copied out
    // of the PDF as one character ("ﬁ"), not as the letters that were written.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QColor grey(bool secondary)
{
    const double level = secondary ? 0.45 : 0.1;
    return QColor::fromRgbF(static_cast<float>(level), static_cast<float>(level), static_cast<float>(level));
}

QTextOption option()
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    return option;
}

// The layout's text set on one line however long, at the pages' settings.
QTextLine oneLine(QTextLayout& layout)
{
    layout.setTextOption(option());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();
    return line;
}

// Answers found once for the process, from any thread: each is worked out outside the lock,
// so that two threads asking at once may both work one out; the first kept stands, and both
// answer with it.
template <class Key, class Value>
class ProcessAnswers {
public:
    template <class Find>
    Value of(const Key& key, Find find)
    {
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = known_.constFind(key); found != known_.constEnd())
                return *found;
        }
        const Value value = find();
        const std::lock_guard lock(mutex_);
        if (const auto found = known_.constFind(key); found != known_.constEnd())
            return *found;
        known_.insert(key, value);
        return value;
    }

private:
    std::mutex mutex_;
    QHash<Key, Value> known_;
};

// The width of `text` set alone in `font` at the pages' settings, measured once for the
// process: measuring an emoji reads its colour bitmap, which the font engine keeps for no one,
// so that each emoji of a long history would be read again at every occurrence, in every
// layout of its block.
double widthOf(const QString& text, const QFont& font)
{
    static ProcessAnswers<QString, double> widths;
    // The pages' fonts differ only in family, size and weight.
    const QString key = font.family() + QChar(0x1F) + QString::number(font.pixelSize()) + QChar(0x1F) +
                        QString::number(font.weight()) + QChar(0x1F) + text;
    return widths.of(key, [&] {
        QTextLayout layout(text, font);
        const QTextLine line = oneLine(layout);
        return line.isValid() ? line.naturalTextWidth() : 0.0;
    });
}

// Whether an installed font has character `c`: the font engine draws a box of no font for one
// that none has, and then takes the characters of every script around it (a space, a bracket)
// into that box's run. Asked once for the process for each character.
bool coveredBy(char32_t c, const QFont& font)
{
    static ProcessAnswers<char32_t, bool> known;
    return known.of(c, [&] {
        QTextLayout layout(QString::fromUcs4(&c, 1), font);
        const QTextLine line = oneLine(layout);
        bool has = true;
        if (line.isValid())
            for (const QGlyphRun& run : line.glyphRuns())
                has = has && !run.rawFont().fontTable("cmap").isEmpty();
        return has;
    });
}

// What stands in a layout for a character no installed font has: a white square of the text's
// own face, where the engine would draw a box; a character outside the basic plane takes a joiner
// after it, which takes no room.
constexpr char16_t missingStandIn = u'\u25A1';

// What stands in a layout for an emoji: one character of the text's own face, given the
// emoji's width by letter spacing, then joiners that take no room and keep it one cluster that
// lines break around as around an emoji (a pictograph breaks as an ideograph does).
constexpr char16_t emojiStandIn = u'\u263A';
constexpr char16_t standInJoiner = u'\u034F';

// Lays out the block's lines until `last` (all of them when it is past the end). Each emoji
// is laid out as a stand-in as wide as the emoji, so that no colour bitmap is read to measure
// or to break lines: the picture drawn in its place is made once per render. Each character
// no installed font has is laid out as a white square of the pages' face.
class BlockLayout {
public:
    BlockLayout(const Block& block, size_t last) : layout_(QString(), font(block.style))
    {
        const QFont textFont = layout_.font();
        QString text = block.text;
        QList<QTextLayout::FormatRange> formats;
        for (const QTextLayout::FormatRange& range : ColourEmoji::withColourEmoji(block.text, {}, textFont)) {
            if (!range.format.hasProperty(ColourEmoji::textFontProperty) || range.length < 1)
                continue;
            const QFont emojiFont = range.format.font();
            const QString cluster = block.text.mid(range.start, range.length);
            emoji_.push_back({range.start, range.start + range.length, emojiFont});
            text[range.start] = QChar(emojiStandIn);
            for (int i = range.start + 1; i < range.start + range.length; ++i)
                text[i] = QChar(standInJoiner);
            QTextCharFormat spaced;
            spaced.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            spaced.setFontLetterSpacing(widthOf(cluster, emojiFont) -
                                        widthOf(QString(QChar(emojiStandIn)), textFont));
            formats.append({range.start, 1, spaced});
        }
        // Characters no font has: between emoji, in what is not plain text.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (oneGlyphEach(c) || c == emojiStandIn || c == standInJoiner)
                continue;
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : c;
            const QChar::Category category = QChar::category(code);
            if (category == QChar::Other_Format || category == QChar::Other_Control ||
                category == QChar::Separator_Space || category == QChar::Separator_Line ||
                category == QChar::Separator_Paragraph || (!pair && text[i].isSurrogate()) ||
                coveredBy(code, textFont)) {
                i += pair ? 1 : 0;
                continue;
            }
            text[i] = QChar(missingStandIn);
            if (pair)
                text[++i] = QChar(standInJoiner);
        }
        shown_ = text;
        layout_.setText(text);
        layout_.setTextOption(option());
        layout_.setFormats(formats);
        layout_.setCacheEnabled(true);
        layout_.beginLayout();
        while (static_cast<size_t>(layout_.lineCount()) <= last) {
            QTextLine line = layout_.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(columnWidth);
        }
        layout_.endLayout();
    }

    const QTextLayout& layout() const { return layout_; }
    const QString& shown() const { return shown_; }
    const std::vector<EmojiSpan>& emoji() const { return emoji_; }

private:
    QTextLayout layout_;
    QString shown_;
    std::vector<EmojiSpan> emoji_;
};

}  // namespace

std::optional<std::string> loadFaces() { return faces().problem; }

QFont font(Style style)
{
    const Setting s = setting(style);
    return makeFont(s.size, s.bold);
}

QColor ink(Style style) { return grey(setting(style).secondary); }

QFont footerFont() { return makeFont(9, false); }

QColor footerInk() { return grey(true); }

std::vector<Line> layoutLines(const Block& block)
{
    std::vector<Line> lines;
    if (block.text.isEmpty())
        return lines;
    const BlockLayout laid(block, SIZE_MAX);
    const QTextLayout& layout = laid.layout();
    lines.reserve(static_cast<size_t>(layout.lineCount()));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back({line.textStart(), line.height() + lineSpacing});
    }
    return lines;
}

SetBlock setBlock(const Block& block, LineSetting& setting)
{
    SetBlock set;
    if (block.text.isEmpty())
        return set;
    const BlockLayout laid(block, SIZE_MAX);
    const QTextLayout& layout = laid.layout();
    const QColor pen = ink(block.style);
    const QFont setIn = layout.font();
    const int count = layout.lineCount();
    set.lines.reserve(static_cast<size_t>(count));
    set.ends.reserve(static_cast<size_t>(count));
    set.operators.reserve(block.text.size() * 6 + 96);
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        set.lines.push_back({line.textStart(), line.height() + lineSpacing});
        LineContent content(set.operators, setting.glyphs, line.position(),
                            QStringView(block.text).mid(line.textStart(), line.textLength()));
        drawLine(content, layout, line, block.text, laid.shown(), laid.emoji(), pen, setIn, setting);
        set.ends.push_back(set.operators.size());
    }
    // Kept until the pages are written: without the room grown for it.
    set.operators.squeeze();
    return set;
}

QByteArray footer(size_t pageNumber, size_t pageCount, LineSetting& setting)
{
    const QString text = QStringLiteral("Page %1 of %2").arg(pageNumber).arg(std::max<size_t>(pageCount, 1));
    const QFont set = footerFont();
    const double x = (pageWidth - QFontMetricsF(set).tightBoundingRect(text).width()) / 2;
    QTextLayout layout(text, set);
    const QTextLine line = oneLine(layout);
    QByteArray out;
    if (!line.isValid())
        return out;
    // The line's top goes where its baseline falls on the footer's.
    out += "q 1 0 0 1 ";
    appendNumber(out, x);
    out += ' ';
    appendNumber(out, footerBaseline + line.ascent());
    out += " cm\n";
    LineContent content(out, setting.glyphs, line.position(), text);
    content.fill(footerInk());
    for (const QGlyphRun& run : line.glyphRuns())
        content.glyphs(run);
    content.finish();
    out += "Q\n";
    return out;
}

}  // namespace ostrel::PDFRenderer
