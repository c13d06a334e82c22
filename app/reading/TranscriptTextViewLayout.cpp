#include "app/reading/TranscriptTextView.h"

#include "app/reading/ParagraphMeasurer.h"
#include "app/reading/ReadingStyle.h"
#include "app/readingcore/ReadingEdit.h"
#include "app/style/ColourEmojiFont.h"
#include "app/style/Palette.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextLine>
#include <QTimer>

#include <cmath>

namespace ostrel {

double TranscriptTextView::sideInset() const
{
    const double column = ReadingStyle::measureFor(
        mode_ == TranscriptMode::reading ? ReadingStyle::readingColumn : ReadingStyle::rawColumn, viewport()->width());
    return std::max(std::round((viewport()->width() - column) * 0.5), minimumSideInset);
}

double TranscriptTextView::textWidth() const
{
    return std::max(40.0, viewport()->width() - 2 * sideInset());
}

double TranscriptTextView::contentHeight() const
{
    return 2 * verticalInset + index_.totalHeight();
}

double TranscriptTextView::paragraphTop(size_t paragraph) const
{
    return verticalInset + index_.top(paragraph);
}

double TranscriptTextView::scrollOffset() const
{
    return verticalScrollBar()->value();
}

namespace {

// An emoji set in the colour emoji font, with the ascent and descent of the text around it.
struct TextAround {
    int from;
    int to;
    double ascent;
    double descent;
};

std::vector<TextAround> textAroundEmoji(const QList<QTextLayout::FormatRange>& formats)
{
    std::vector<TextAround> around;
    for (const QTextLayout::FormatRange& range : formats) {
        const QVariant font = range.format.property(ColourEmoji::textFontProperty);
        if (!font.isValid())
            continue;
        const QFontMetricsF metrics(font.value<QFont>());
        around.push_back({range.start, range.start + range.length, metrics.ascent(), metrics.descent()});
    }
    return around;
}

}  // namespace

std::unique_ptr<QTextLayout> TranscriptTextView::layOutPiece(const StyledText& styled, const ParagraphPieces& index,
                                                             size_t piece, TranscriptMode mode, double width,
                                                             ColorScheme scheme, double& height, bool forDrawing,
                                                             ColourGlyphCache* colour,
                                                             std::vector<ColourGlyphCache::Drawn>* placed)
{
    const UnitRange range = index.range(piece);
    const bool opens = !index.continuesParagraph(piece);
    const bool closes = !index.paragraphGoesOn(piece);
    const QString shown = QString::fromUtf16(styled.text.data() + range.location, range.length);
    // A piece that carries a paragraph on takes the paragraph's style, not its own first run's.
    const int64_t styleAt = opens ? range.location : index.paragraphRange(piece).location;
    const Run<TextRole>* first = styled.roles.at(styleAt);
    const RoleStyle& paragraphStyle = ReadingStyle::style(first ? first->value : TextRole::body);

    // Emoji are set in the colour emoji font: the text fonts draw some in outline and break
    // sequences apart.
    const QList<QTextLayout::FormatRange> formats =
        ColourEmoji::withColourEmoji(shown, ReadingStyle::formats(styled, range, scheme), paragraphStyle.font);
    // Colour emoji are laid out as ordinary stand-ins of their advance and drawn from the
    // glyphs kept for them.
    const std::optional<ColourGlyphCache::StoodIn> stood = colour ? colour->standIn(shown, formats) : std::nullopt;
    auto layout = std::make_unique<QTextLayout>(stood ? stood->text : shown, paragraphStyle.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (mode == TranscriptMode::reading)
        option.setTabs({QTextOption::Tab(ReadingStyle::tabStop, QTextOption::LeftTab)});
    option.setTabStopDistance(ReadingStyle::tabStop);
    layout->setTextOption(option);

    layout->setFormats(stood ? stood->formats : formats);
    layout->setCacheEnabled(forDrawing);

    const double after = closes ? paragraphStyle.after : 0;
    double y = opens ? paragraphStyle.before : 0;
    const std::vector<TextAround> around = textAroundEmoji(layout->formats());
    double lastShift = 0;  // how far the last line was lowered, and its height
    double lastHeight = 0;
    layout->beginLayout();
    bool firstLine = opens;
    while (true) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        const double indent = firstLine ? paragraphStyle.firstIndent : paragraphStyle.headIndent;
        line.setLineWidth(std::max(1.0, width - indent));
        // A line of emoji alone is as tall as a line of the text they are in, with its
        // baseline as far down.
        double ascent = line.ascent();
        double descent = line.descent();
        for (const TextAround& text : around)
            if (text.from < line.textStart() + line.textLength() && text.to > line.textStart()) {
                ascent = std::max(ascent, text.ascent);
                descent = std::max(descent, text.descent);
            }
        const bool raised = ascent > line.ascent() || descent > line.descent();
        const double lineHeight = raised ? std::ceil(ascent + descent) : line.height();
        const double extra = lineHeight * (paragraphStyle.lineHeight - 1.0);
        lastShift = ascent - line.ascent();
        lastHeight = lineHeight;
        line.setPosition(QPointF(indent, y + extra + lastShift));
        y += lineHeight + extra;
        firstLine = false;
    }
    layout->endLayout();
    if (layout->lineCount() > 0) {
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        height = last.y() - lastShift + lastHeight + after;
    } else {
        height = y + QFontMetricsF(paragraphStyle.font).height() + after;
    }
    if (placed != nullptr)
        *placed = stood ? colour->place(*stood, *layout) : std::vector<ColourGlyphCache::Drawn>{};
    return layout;
}

QTextLayout* TranscriptTextView::laidOut(size_t paragraph)
{
    if (const auto found = layouts_.find(paragraph); found != layouts_.end()) {
        ages_.splice(ages_.begin(), ages_, found->second.age);
        return found->second.layout.get();
    }
    double height = 0;
    std::vector<ColourGlyphCache::Drawn> placed;
    std::unique_ptr<QTextLayout> layout = layOutPiece(text_->styled(), *index_.pieces(), paragraph, mode_, textWidth(),
                                                      colorSchemeOf(this), height, true, colourGlyphs_.get(), &placed);
    if (!index_.isExact(paragraph) || index_.height(paragraph) != height)
        holdTop([&] { index_.setHeight(paragraph, height, true); });
    ages_.push_front(paragraph);
    QTextLayout* shown = layout.get();
    layouts_[paragraph] = Laid{std::move(layout), std::move(placed), ages_.begin()};
    laidUnits_ += index_.range(paragraph).length;
    while (layouts_.size() > 1 && (layouts_.size() > layoutCacheSize || laidUnits_ > layoutCacheUnits)) {
        laidUnits_ -= index_.range(ages_.back()).length;
        layouts_.erase(ages_.back());
        ages_.pop_back();
    }
    return shown;
}

void TranscriptTextView::queueLayOutAhead()
{
    if (aheadQueued_)
        return;
    aheadQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        aheadQueued_ = false;
        if (layOutAhead())
            queueLayOutAhead();
    });
}

bool TranscriptTextView::layOutAhead()
{
    if (!text_ || index_.size() == 0 || !isVisible())
        return false;
    // Each turn is kept short, so that input waiting behind it is not held up: laying out a
    // piece dense with colour emoji decodes every one of their bitmaps.
    constexpr qint64 turnNs = 4'000'000;
    QElapsedTimer turn;
    turn.start();
    const double height = viewport()->height();
    const double top = std::max(0.0, scrollOffset() - topInset_ - verticalInset);
    const size_t first = index_.paragraphAtHeight(top);
    const size_t last = index_.paragraphAtHeight(top + height);
    // Below the view first, the way a reader goes, then above it.
    for (size_t piece = last + 1; piece < index_.size() && index_.top(piece) < top + 2 * height; ++piece) {
        if (isLaidOut(piece))
            continue;
        if (turn.nsecsElapsed() > turnNs)
            return true;
        laidOut(piece);
    }
    // A piece above laid out moves the scroll position with it (the top piece is held), so
    // the view's top is read again for each.
    const auto viewTop = [this] { return std::max(0.0, scrollOffset() - topInset_ - verticalInset); };
    for (size_t piece = first; piece-- > 0 && index_.top(piece) + index_.height(piece) > viewTop() - height;) {
        if (isLaidOut(piece))
            continue;
        if (turn.nsecsElapsed() > turnNs)
            return true;
        laidOut(piece);
    }
    return false;
}

void TranscriptTextView::forgetLayouts()
{
    layouts_.clear();
    ages_.clear();
    laidUnits_ = 0;
}

void TranscriptTextView::holdTop(const std::function<void()>& change)
{
    if (index_.size() == 0) {
        change();
        return;
    }
    // While the position is still the one this set last, the offset it stood for before
    // rounding is taken, so that many small changes in a row do not add up their roundings.
    const int value = verticalScrollBar()->value();
    // A page at its end stays at its end: the newest message never slips under the bottom
    // inset (the action bar) as the last paragraphs take their exact heights. A place being
    // held (the reader's, put back after a borrow) is not the end, though a range still made
    // of estimates may stop it there.
    const bool holdsPlace = heldOffset_ && heldOffset_->first == value;
    const bool atEnd = this->atEnd() && !holdsPlace;
    const double offset = holdsPlace ? heldOffset_->second : value;
    const size_t top = index_.paragraphAtHeight(std::max(0.0, offset - verticalInset));
    const double within = offset - paragraphTop(top);
    change();
    updateScrollRange();
    if (atEnd) {
        keepEnd();
        return;
    }
    if (value > 0) {
        const double exact = paragraphTop(top) + within;
        const QSignalBlocker quiet(verticalScrollBar());
        verticalScrollBar()->setValue(static_cast<int>(std::lround(exact)));
        heldOffset_ = std::make_pair(verticalScrollBar()->value(), exact);
    }
}

bool TranscriptTextView::atEnd() const
{
    const QScrollBar* bar = verticalScrollBar();
    return bar->maximum() > 0 && bar->value() >= bar->maximum();
}

void TranscriptTextView::keepEnd()
{
    QScrollBar* bar = verticalScrollBar();
    heldOffset_.reset();
    if (bar->value() == bar->maximum())
        return;
    // Not the reader's scrolling: the page tells its header where it now stands, as it does
    // for a target it holds in view.
    const QScopedValueRollback holding(holdingTarget_, true);
    bar->setValue(bar->maximum());
    viewport()->update();
}

void TranscriptTextView::updateScrollRange()
{
    const double visible = viewport()->height();
    const double maximum = contentHeight() + topInset_ + bottomInset_ - visible;
    verticalScrollBar()->setPageStep(static_cast<int>(visible));
    verticalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(maximum))));
}

void TranscriptTextView::setMeasuringExecutor(std::function<void(std::function<void()>)> executor)
{
    measurer_ = std::make_unique<ParagraphMeasurer>(std::move(executor));
    startMeasuring();
}

void TranscriptTextView::startMeasuring()
{
    heightPass_->stop();
    measurer_->stop();
    if (!text_ || index_.size() == 0)
        return;
    // The pieces from the top of the view down first, then the ones above it.
    const size_t top = index_.paragraphAtHeight(std::max(0.0, scrollOffset() - verticalInset));
    ParagraphMeasurer::Job job;
    job.order.reserve(index_.size());
    for (size_t i = top; i < index_.size(); ++i)
        if (!index_.isExact(i))
            job.order.push_back(i);
    for (size_t i = 0; i < top; ++i)
        if (!index_.isExact(i))
            job.order.push_back(i);
    if (job.order.empty())
        return;
    job.text = text_;
    job.pieces = index_.pieces();
    job.mode = mode_;
    job.width = textWidth();
    job.scheme = colorSchemeOf(this);
    measurer_->start(std::move(job));
    heightPass_->start();
}

void TranscriptTextView::takeMeasuredHeights()
{
    // Heights wait while a first screen is made ready: they would move what is being prepared
    // and take the GUI thread's turns from it.
    if (preparing_)
        return;
    const std::vector<std::pair<size_t, double>> measured = measurer_->take(heightsPerSlice);
    if (!measured.empty()) {
        holdTop([&] {
            for (const auto& [piece, height] : measured) {
                // A piece laid out for the screen meanwhile already has its exact height.
                if (piece < index_.size() && !index_.isExact(piece))
                    index_.setHeight(piece, height, true);
            }
        });
        reportNearEnd();
    }
    if (!measurer_->busy())
        heightPass_->stop();
}

void TranscriptTextView::reportNearEnd()
{
    const double clipBottom = verticalScrollBar()->value() - topInset_ + viewport()->height();
    const bool near = clipBottom >= contentHeight() - 24;
    if (lastNearEnd_ == near)
        return;
    lastNearEnd_ = near;
    if (callbacks_.nearEndChanged)
        callbacks_.nearEndChanged(near);
}

void TranscriptTextView::centre(UnitRange range)
{
    // Laying out near the target can move it; a few passes settle it. Each pass lays out the
    // paragraphs on screen first: their exact heights, not the estimates, place the target
    // where the next paint draws it.
    const auto layOutShown = [](UnitRange, const QTextLayout&, QPointF) { return true; };
    for (int pass = 0; pass < 6; ++pass) {
        eachShownParagraph(0, viewport()->height(), layOutShown);
        const std::optional<QRectF> start = rectOf(range.location);
        const std::optional<QRectF> end = rectOf(std::max(range.location, range.end() - 1));
        if (!start || !end)
            return;
        const double visible = viewport()->height() - topInset_ - bottomInset_;
        const double mid = (start->top() + end->bottom()) * 0.5 + verticalScrollBar()->value();
        const double wanted = mid - topInset_ - visible * 0.5;
        const int target = std::clamp(static_cast<int>(std::lround(wanted)), 0, verticalScrollBar()->maximum());
        if (std::abs(target - verticalScrollBar()->value()) < 1)
            return;
        verticalScrollBar()->setValue(target);
    }
}

void TranscriptTextView::ensureVisible(int64_t position)
{
    const std::optional<QRectF> box = rectOf(position);
    if (!box)
        return;
    const double top = topInset_;
    const double bottom = viewport()->height() - bottomInset_;
    QScrollBar* bar = verticalScrollBar();
    if (box->top() < top)
        bar->setValue(bar->value() - static_cast<int>(std::ceil(top - box->top())));
    else if (box->bottom() > bottom)
        bar->setValue(bar->value() + static_cast<int>(std::ceil(box->bottom() - bottom)));
}

void TranscriptTextView::reveal(UnitRange range)
{
    const int64_t length = text_ ? text_->styled().length() : 0;
    if (range.location < 0 || range.location >= length)
        return;
    const UnitRange shown{range.location, std::min(range.length, length - range.location)};
    ensureVisible(shown.location);
    setSelection(shown);
}

std::optional<QRectF> TranscriptTextView::rectOf(int64_t position)
{
    if (!text_ || index_.size() == 0)
        return std::nullopt;
    const size_t paragraph = index_.paragraphAt(position);
    QTextLayout* layout = laidOut(paragraph);
    const int offset = static_cast<int>(std::clamp<int64_t>(position - index_.range(paragraph).location, 0,
                                                             index_.range(paragraph).length));
    const double top = paragraphTop(paragraph) - verticalScrollBar()->value() + topInset_;
    if (layout->lineCount() == 0)
        return QRectF(sideInset(), top, 1, index_.height(paragraph));
    QTextLine line = layout->lineForTextPosition(offset);
    if (!line.isValid())
        line = layout->lineAt(layout->lineCount() - 1);
    const double x = sideInset() + line.cursorToX(offset);
    return QRectF(x, top + line.y(), 1, line.height());
}

UnitRange TranscriptTextView::lineAround(int64_t position)
{
    if (!text_ || index_.size() == 0)
        return {0, 0};
    const int64_t length = text_->styled().length();
    const int64_t at = std::clamp<int64_t>(position, 0, length);
    const size_t piece = index_.paragraphAt(at);
    const UnitRange range = index_.range(piece);
    // A piece's last line runs on to where the next piece starts, over the line break between
    // two paragraphs.
    const int64_t pieceEnd = piece + 1 < index_.size() ? index_.range(piece + 1).location : length;
    QTextLayout* layout = laidOut(piece);
    if (layout->lineCount() == 0)
        return {range.location, pieceEnd - range.location};
    const int offset = static_cast<int>(std::clamp<int64_t>(at - range.location, 0, range.length));
    QTextLine line = layout->lineForTextPosition(offset);
    if (!line.isValid())
        line = layout->lineAt(layout->lineCount() - 1);
    const int64_t start = range.location + line.textStart();
    const int64_t end = line.lineNumber() + 1 == layout->lineCount()
                            ? pieceEnd
                            : range.location + layout->lineAt(line.lineNumber() + 1).textStart();
    return {start, std::max<int64_t>(0, end - start)};
}

std::optional<int64_t> TranscriptTextView::positionAt(QPointF point)
{
    if (!text_ || index_.size() == 0)
        return std::nullopt;
    const double contentY = point.y() + verticalScrollBar()->value() - topInset_;
    if (contentY < verticalInset)
        return 0;
    if (contentY >= contentHeight() - verticalInset)
        return text_->styled().length();
    const size_t paragraph = index_.paragraphAtHeight(contentY - verticalInset);
    QTextLayout* layout = laidOut(paragraph);
    const UnitRange range = index_.range(paragraph);
    const double localY = contentY - paragraphTop(paragraph);
    if (layout->lineCount() == 0)
        return range.location;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (localY < line.y() + line.height() || i + 1 == layout->lineCount())
            return range.location + line.xToCursor(point.x() - sideInset());
    }
    return range.end();
}

void TranscriptTextView::eachShownParagraph(
    double top, double bottom, const std::function<bool(UnitRange, const QTextLayout&, QPointF)>& visit)
{
    if (!text_ || index_.size() == 0)
        return;
    const double scroll = verticalScrollBar()->value();
    const double firstY = std::max(0.0, scroll - topInset_ + top - verticalInset);
    for (size_t paragraph = index_.paragraphAtHeight(firstY); paragraph < index_.size(); ++paragraph) {
        const double y = paragraphTop(paragraph) - scroll + topInset_;
        if (y > bottom)
            return;
        if (y + index_.height(paragraph) < top)
            continue;
        QTextLayout* layout = laidOut(paragraph);
        if (layout == nullptr || !visit(index_.range(paragraph), *layout, QPointF(sideInset(), y)))
            return;
    }
}

}  // namespace ostrel
