#include "app/prompts/PromptFieldLayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <vector>

namespace ostrel {
namespace {

// A line whose first word is longer than this many UTF-16 units is laid out breaking
// anywhere first. A shorter word is laid out at words straight away: looking to its end
// costs no more than the word.
constexpr qsizetype longWord = 64;
// How far past the end of a line broken anywhere the next place to break must lie for the
// line to stay as it is. Breaking anywhere counts the overhang of the last glyph that fits;
// wrapping at words does not for the first word of a line, so a word that ends within a
// glyph's overhang of the line's end is laid out at words to settle it.
constexpr qsizetype overhangSlack = 16;

// The places where wrapping at words may end the word a line is in: before white space and
// at every line-break opportunity of the paragraph's text. They are only worked out when the
// text has a stretch without white space longer than `longWord`; otherwise no line can start
// with a long word.
class BreakPlaces {
public:
    explicit BreakPlaces(const QString& text) : size_(text.size())
    {
        qsizetype stretch = 0;
        for (const QChar c : text) {
            stretch = c.isSpace() ? 0 : stretch + 1;
            if (stretch > longWord) {
                collect(text);
                return;
            }
        }
    }

    // Whether a line starting at `start` starts with a word longer than `longWord`.
    bool longWordAt(qsizetype start) const { return collected_ && next(start) - start > longWord; }

    // The first place after `start` where a word may end; the end of the text when none.
    qsizetype next(qsizetype start) const
    {
        const auto place = std::upper_bound(places_.begin(), places_.end(), start);
        return place == places_.end() ? size_ : *place;
    }

private:
    void collect(const QString& text)
    {
        collected_ = true;
        // White space counts even where Qt does not break at it (a no-break space): a place
        // too many only means laying a line out at words, which is always right.
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
        qsizetype opportunity = lines.toNextBoundary();
        for (qsizetype at = 1; at < size_; ++at) {
            while (opportunity >= 0 && opportunity < at)
                opportunity = lines.toNextBoundary();
            if (opportunity == at || text.at(at).isSpace())
                places_.push_back(at);
        }
    }

    qsizetype size_;
    bool collected_ = false;
    std::vector<qsizetype> places_;
};

// The clusters a paragraph's layout stands in for, kept with the paragraph.
class StandIns : public QTextBlockUserData {
public:
    std::vector<PromptFieldEmoji::Cluster> clusters;
    qsizetype ranges = 0;  // of the layout's formats that stand in for them
};

bool isStandIn(const QTextLayout::FormatRange& range)
{
    return range.format.hasProperty(PromptFieldEmoji::standInProperty);
}

}  // namespace

PromptFieldLayout::PromptFieldLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document), blockCount_(document->blockCount())
{
    // Fields live on the GUI thread, so they share one set of shapes.
    static std::weak_ptr<PromptFieldEmoji> shared;
    emoji_ = shared.lock();
    if (!emoji_) {
        emoji_ = std::make_shared<PromptFieldEmoji>();
        shared = emoji_;
    }
    // A new text width (the field resized) drops every paragraph's layout and asks for a
    // repaint; the paragraphs are laid out again here before anything else asks for them.
    connect(this, &QAbstractTextDocumentLayout::update, this, &PromptFieldLayout::layOutDropped);
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &PromptFieldLayout::fontsChanged);
}

QRectF PromptFieldLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (block.isValid() && block.layout()->lineCount() == 0)
        const_cast<PromptFieldLayout*>(this)->layOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void PromptFieldLayout::documentChanged(int from, int /*charsRemoved*/, int charsAdded)
{
    QTextDocument* doc = document();
    const int linesBefore = doc->lineCount();
    const bool blocksChanged = doc->blockCount() != blockCount_;
    blockCount_ = doc->blockCount();

    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(from + qMax(charsAdded - 1, 0));
    const bool single = first.isValid() && first == last && !blocksChanged;
    const qreal heightBefore = single && first.layout()->lineCount() > 0 ? blockBoundingRect(first).height() : -1;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        layOut(block);
        if (block == last)
            break;
    }
    if (blocksChanged) {
        // New paragraphs around the change have no layout yet.
        for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next())
            if (block.layout()->lineCount() == 0)
                layOut(block);
    }

    if (blocksChanged || doc->lineCount() != linesBefore)
        emit documentSizeChanged(documentSize());
    if (single && blockBoundingRect(first).height() == heightBefore)
        emit updateBlock(first);
    else
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
}

void PromptFieldLayout::layOutDropped()
{
    QTextDocument* doc = document();
    const int linesBefore = doc->lineCount();
    bool laidOut = false;
    for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
        if (block.layout()->lineCount() == 0) {
            layOut(block);
            laidOut = true;
        }
    }
    if (laidOut && doc->lineCount() != linesBefore)
        emit documentSizeChanged(documentSize());
}

void PromptFieldLayout::fontsChanged()
{
    // A font added or taken away empties Qt's font cache. A font without fallback, as the
    // stand-ins' is, is then resolved again by the first text that asks for it, and for every
    // script at once: asked first for ideographs that no installed font draws, it settles on
    // some other font, with other metrics, for the stand-ins of words too. The stand-ins are
    // made and checked again, and no paragraph keeps a layout from before.
    emoji_->forget();
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        block.layout()->clearLayout();
    layOutDropped();
    emit update(QRectF(0., -document()->documentMargin(), 1000000000., 1000000000.));
}

void PromptFieldLayout::layOut(const QTextBlock& block)
{
    const QTextDocument* doc = document();
    QTextLayout* layout = block.layout();
    const QTextOption option = doc->defaultTextOption();
    const qreal margin = doc->documentMargin();

    qreal extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    // The text width the field gave the layout; none (zero) lays every paragraph out on one line.
    qreal available = frameBoundingRect(nullptr).width();
    if (available <= 0)
        available = qreal(INT_MAX);
    available -= 2 * margin + extraMargin;

    // The text Qt lays out: the paragraph with an input method's composition inside it.
    QString text = block.text();
    if (!layout->preeditAreaText().isEmpty())
        text.insert(layout->preeditAreaPosition(), layout->preeditAreaText());
    standIn(block, text);
    const bool atWordsOrAnywhere =
        option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere &&
        !(option.flags() & (QTextOption::ShowLineAndParagraphSeparators | QTextOption::ShowDocumentTerminator));
    const BreakPlaces places(atWordsOrAnywhere ? text : QString());
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);

    layout->setTextOption(option);
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        const qsizetype start = line.textStart();
        if (places.longWordAt(start)) {
            // Wrapping at words breaks a word longer than the line anywhere; whether this
            // line's first word is one shows in the line broken anywhere.
            layout->setTextOption(anywhere);
            line.setLineWidth(available);
            layout->setTextOption(option);
            const qsizetype end = start + line.textLength();
            if (end < text.size() && places.next(start) <= end + overhangSlack)
                line.setLineWidth(available);
        } else {
            line.setLineWidth(available);
        }
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += qCeil(line.leading());
    }
    layout->endLayout();
    const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
}

void PromptFieldLayout::standIn(const QTextBlock& block, const QString& text)
{
    QTextLayout* layout = block.layout();
    const QList<QTextLayout::FormatRange> before = layout->formats();
    // An input method's formats stay; a cluster under one of them is left to Qt.
    QList<QTextLayout::FormatRange> formats = before;
    formats.removeIf(isStandIn);
    std::vector<PromptFieldEmoji::Cluster> clusters = emoji_->clusters(text, document()->defaultFont());
    std::erase_if(clusters, [&](const PromptFieldEmoji::Cluster& cluster) {
        return std::any_of(formats.begin(), formats.end(), [&](const QTextLayout::FormatRange& range) {
            return range.start < cluster.start + cluster.length && cluster.start < range.start + range.length;
        });
    });
    // A run of the same emoji is one range: Qt resolves each range's format on every layout.
    qsizetype ranges = 0;
    const PromptFieldEmoji::Shape* last = nullptr;
    for (const PromptFieldEmoji::Cluster& cluster : clusters) {
        if (cluster.shape.get() == last && formats.back().start + formats.back().length == cluster.start) {
            formats.back().length += cluster.length;
            continue;
        }
        formats.append({cluster.start, cluster.length, cluster.shape->standIn});
        last = cluster.shape.get();
        ++ranges;
    }
    if (formats != before)
        layout->setFormats(formats);
    auto* kept = dynamic_cast<StandIns*>(block.userData());
    if (clusters.empty()) {
        if (kept != nullptr)
            kept->clusters.clear();
        return;
    }
    if (kept == nullptr) {
        kept = new StandIns;
        const_cast<QTextBlock&>(block).setUserData(kept);
    }
    kept->clusters = std::move(clusters);
    kept->ranges = ranges;
}

const std::vector<PromptFieldEmoji::Cluster>* PromptFieldLayout::standIns(const QTextBlock& block)
{
    const auto* kept = dynamic_cast<const StandIns*>(block.userData());
    if (kept == nullptr || kept->clusters.empty())
        return nullptr;
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    if (std::count_if(formats.begin(), formats.end(), isStandIn) != kept->ranges)
        return nullptr;
    return &kept->clusters;
}

}  // namespace ostrel
