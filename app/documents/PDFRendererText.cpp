// DejaVu Sans set by QTextLayout with design metrics, so that what is measured for the
// pages is what the PDF shows at 72 dots per inch, whatever the screen.

#include "app/documents/PDFRendererText.h"

#include "app/documents/PDFRendererEmoji.h"
#include "app/style/ColourEmojiFont.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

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

// Lays out the block's lines until `last` (all of them when it is past the end).
class BlockLayout {
public:
    BlockLayout(const Block& block, size_t last) : layout_(block.text, font(block.style))
    {
        layout_.setTextOption(option());
        // Emoji are set in the colour emoji font, shaped, so that a sequence is one picture
        // one picture wide: DejaVu Sans has outline faces of some, and the text is not shaped.
        layout_.setFormats(ColourEmoji::withColourEmoji(block.text, {}, layout_.font()));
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

private:
    QTextLayout layout_;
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

void drawLines(QPainter& painter, const Block& block, size_t first, size_t count, QPointF topLeft,
               EmojiPictures& pictures)
{
    if (count == 0 || block.text.isEmpty())
        return;
    const BlockLayout laid(block, first + count - 1);
    const QTextLayout& layout = laid.layout();
    const QColor pen = ink(block.style);
    painter.setPen(pen);
    const QFont set = font(block.style);
    double y = topLeft.y();
    for (size_t i = first; i < first + count && i < static_cast<size_t>(layout.lineCount()); ++i) {
        const QTextLine line = layout.lineAt(static_cast<int>(i));
        // A line's own position is where the layout put it; draw it where the page wants it.
        drawLine(painter, line, block.text, QPointF(topLeft.x(), y) - line.position(), pen, set, pictures);
        y += line.height() + lineSpacing;
    }
}

}  // namespace ostrel::PDFRenderer
