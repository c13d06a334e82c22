#include "app/reading/TranscriptTextView.h"

#include "app/reading/ParagraphMeasurer.h"
#include "app/reading/ReadingStyle.h"
#include "app/reading/TranscriptScrollBar.h"
#include "app/reading/TranscriptSurface.h"
#include "app/style/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextLine>
#include <QTimer>

#include <cmath>
#include <utility>

namespace ostrel {

TranscriptTextView::TranscriptTextView(TranscriptMode mode, Clipboard* clipboard, QWidget* parent)
    : QAbstractScrollArea(parent),
      mode_(mode),
      clipboard_(clipboard),
      heightPass_(new QTimer(this)),
      measurer_(std::make_unique<ParagraphMeasurer>())
{
    // Widgets live on the GUI thread only, so one cache serves them all.
    static std::weak_ptr<ColourGlyphCache> shared;
    colourGlyphs_ = shared.lock();
    if (!colourGlyphs_) {
        colourGlyphs_ = std::make_shared<ColourGlyphCache>();
        shared = colourGlyphs_;
    }
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new TranscriptScrollBar(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    installAccessibility();
    setAccessibleName(mode == TranscriptMode::reading ? QStringLiteral("Transcript, reading view")
                                                      : QStringLiteral("Transcript, raw text"));
    heightPass_->setInterval(heightSliceInterval);
    connect(heightPass_, &QTimer::timeout, this, &TranscriptTextView::takeMeasuredHeights);
    // Only the reader's own moves of the scroll bar (dragging it, the wheel) trigger actions.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { shownTarget_.reset(); });
    reindex();
}

TranscriptTextView::~TranscriptTextView()
{
    // An indexing task not yet started for this view does nothing.
    latest_->store(0);
}

void TranscriptTextView::setSurfaceHandle(TranscriptSurface* handle)
{
    // The handle's guarded pointer lets go of this view by itself when it goes; the handle
    // is never touched again from here, for it may go first (a member of the window, whose
    // children go after it).
    if (handle != nullptr)
        handle->scrollView = this;
}

void TranscriptTextView::setInsets(int top, int bottom)
{
    if (top == topInset_ && bottom == bottomInset_)
        return;
    const bool atTop = verticalScrollBar()->value() <= 1;
    const bool atEnd = this->atEnd();
    topInset_ = top;
    bottomInset_ = bottom;
    updateScrollRange();
    if (atTop)
        verticalScrollBar()->setValue(0);
    else if (atEnd)
        keepEnd();
    keepTargetInView();
    viewport()->update();
    reportNearEnd();
    emit insetsChanged();
}

void TranscriptTextView::setScrollTarget(std::optional<UnitRange> target)
{
    if (!target) {
        lastScrollTarget_.reset();
        hiddenTarget_.reset();
        waitingTarget_.reset();
        return;
    }
    if (lastScrollTarget_ == target)
        return;
    if (pending_) {
        // The target is in the text being indexed: it lands once that is on screen.
        waitingTarget_ = target;
        return;
    }
    if (!isVisible()) {
        // Positions measured before the view has its width would be wrong.
        hiddenTarget_ = target;
        return;
    }
    lastScrollTarget_ = target;
    shownTarget_.reset();
    if (text_) {
        if (mode_ == TranscriptMode::reading) {
            const std::optional<UnitRange> shown = text_->docRange(*target);
            if (shown && shown->end() <= text_->styled().length()) {
                centre(*shown);
                setSelection(*shown);
                shownTarget_ = shown;
            }
        } else {
            reveal(*target);
            shownTarget_ = selection();
            keepTargetInView();
        }
    }
    QTimer::singleShot(0, this, [this] {
        if (callbacks_.consumeScrollTarget)
            callbacks_.consumeScrollTarget();
    });
}

void TranscriptTextView::scrollToEnd()
{
    // Asked for while a new text is being indexed: the end of that one, once it is on screen.
    waitingEnd_ = pending_.has_value();
    if (!text_ || text_->styled().length() < 1)
        return;
    // The end is laid out and shown at once, not the screen being made ready; no place
    // held before stands in its way.
    preparing_ = false;
    heldOffset_.reset();
    // The last paragraphs' exact heights may lengthen the page once laid out, and bring
    // more of them into view; a few passes settle it.
    for (int pass = 0; pass < 4; ++pass) {
        const int maximum = verticalScrollBar()->maximum();
        verticalScrollBar()->setValue(maximum);
        viewport()->repaint();
        if (verticalScrollBar()->maximum() == maximum)
            break;
    }
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    reportNearEnd();
}

UnitRange TranscriptTextView::selection() const
{
    return {std::min(anchor_, caret_), std::abs(caret_ - anchor_)};
}

void TranscriptTextView::setSelection(UnitRange range)
{
    const int64_t length = text_ ? text_->styled().length() : 0;
    anchor_ = std::clamp<int64_t>(range.location, 0, length);
    caret_ = std::clamp<int64_t>(range.end(), anchor_, length);
    selectionMoved();
}

void TranscriptTextView::selectAll()
{
    setSelection({0, text_ ? text_->styled().length() : 0});
    writePrimarySelection();
}

QString TranscriptTextView::shownText(UnitRange range) const
{
    if (!text_)
        return {};
    const StyledText& styled = text_->styled();
    const int64_t from = std::clamp<int64_t>(range.location, 0, styled.length());
    const int64_t to = std::clamp<int64_t>(range.end(), from, styled.length());
    return QString::fromUtf16(styled.text.data() + from, to - from);
}

void TranscriptTextView::paintEvent(QPaintEvent* event)
{
    // A screen half made ready is not shown: the one before it stays.
    if (preparing_) {
        if (!shownBefore_.isNull())
            QPainter(viewport()).drawPixmap(0, 0, shownBefore_);
        return;
    }
    shownBefore_ = QPixmap();
    if (!text_ || index_.size() == 0)
        return;
    if (std::abs(laidWidth_ - textWidth()) > 0.5)
        reindex();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const StyledText& styled = text_->styled();
    const UnitRange selected = selection();
    QColor selectionColor = DynamicColor(PaletteColor::accentColor).resolved(scheme);
    selectionColor.setAlphaF(mode_ == TranscriptMode::reading ? 0.22F : 0.3F);
    const double side = sideInset();
    const double clipTop = event->rect().top();
    const double clipBottom = event->rect().bottom();

    const double firstY = std::max(0.0, verticalScrollBar()->value() - topInset_ + clipTop - verticalInset);
    const QTransform device = painter.deviceTransform();
    const QTransform back = device.inverted();
    for (size_t paragraph = index_.paragraphAtHeight(firstY); paragraph < index_.size(); ++paragraph) {
        QTextLayout* layout = laidOut(paragraph);
        const double top = paragraphTop(paragraph) - verticalScrollBar()->value() + topInset_;
        if (top > clipBottom)
            break;
        if (top + index_.height(paragraph) < clipTop)
            continue;
        const UnitRange range = index_.range(paragraph);
        const QPointF origin(side, top);

        // Chips under their text, one rounded piece per line.
        for (const Run<ChipStyle>& chip : styled.chips.within(range.location, range.length)) {
            const double padding = ReadingStyle::chipPadding(chip.value);
            const Run<TextRole>* role = styled.roles.at(chip.location);
            const QFontMetricsF metrics(ReadingStyle::style(role ? role->value : TextRole::body).font);
            const int first = static_cast<int>(chip.location - range.location);
            const int end = static_cast<int>(chip.end() - range.location);
            const double kern = styled.wideKern.at(chip.end() - 1) != nullptr ? ReadingStyle::chipKern : 0;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineStart = line.textStart();
                const int lineEnd = lineStart + line.textLength();
                const int from = std::max(first, lineStart);
                const int to = std::min(end, lineEnd);
                if (to <= from)
                    continue;
                const double x0 = line.cursorToX(from);
                const double x1 = line.cursorToX(to) - (to == end ? kern : 0);
                const double height = metrics.ascent() + metrics.descent() + 3;
                const QRectF box(origin.x() + line.x() + x0 - line.x() - padding,
                                 origin.y() + line.y() + line.ascent() - metrics.ascent() - 1.5,
                                 x1 - x0 + 2 * padding, height);
                const double radius = std::min(height * 0.5, 5.0);
                QPainterPath path;
                path.addRoundedRect(box, radius, radius);
                painter.fillPath(path, ReadingStyle::chipFill(chip.value).resolved(scheme));
            }
        }

        // The selection over the chips and under the text, line by line.
        const int64_t selFrom = std::max(selected.location, range.location);
        // Past the piece's end only when a terminator stands there.
        const int64_t selTo = std::min(selected.end(), range.end() + (index_.paragraphGoesOn(paragraph) ? 0 : 1));
        if (selected.length > 0 && selTo > selFrom) {
            const int from = static_cast<int>(selFrom - range.location);
            const int to = static_cast<int>(selTo - range.location);
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineStart = line.textStart();
                const int lineEnd = lineStart + line.textLength();
                const int a = std::max(from, lineStart);
                const int b = std::min(to, lineEnd);
                if (b < a || (b == a && to <= lineEnd))
                    continue;
                const double x0 = line.cursorToX(a);
                // A selection that runs on past the line's end takes a little room for its break.
                const double x1 = to > lineEnd ? line.cursorToX(lineEnd) + 4 : line.cursorToX(b);
                painter.fillRect(QRectF(origin.x() + x0, origin.y() + line.y(), x1 - x0, line.height()), selectionColor);
            }
        }
        layout->draw(&painter, origin);
        for (const ColourGlyphCache::Drawn& emoji : layouts_.at(paragraph).colour) {
            painter.setPen(emoji.pen);
            painter.drawGlyphRun(origin, colourGlyphs_->onPixels(emoji, origin, device, back));
        }
    }
    queueLayOutAhead();
}

void TranscriptTextView::resizeEvent(QResizeEvent* event)
{
    // Still the range of the old size: whether the page stood at its end.
    const bool atEnd = this->atEnd();
    QAbstractScrollArea::resizeEvent(event);
    if (std::abs(laidWidth_ - textWidth()) > 0.5) {
        // Only the visible paragraphs are laid out now; the pass measures the rest later.
        holdTop([this] { reindex(); });
    }
    updateScrollRange();
    if (atEnd)
        keepEnd();
    keepTargetInView();
    reportNearEnd();
}

void TranscriptTextView::keepTargetInView()
{
    if (!shownTarget_ || !text_ || shownTarget_->end() > text_->styled().length() || selection() != *shownTarget_) {
        shownTarget_.reset();
        return;
    }
    const QScopedValueRollback holding(holdingTarget_, true);
    if (mode_ == TranscriptMode::reading) {
        centre(*shownTarget_);
        return;
    }
    // The lines on screen are laid out first, as centring does: their estimated heights
    // would leave the target short of the view.
    for (int pass = 0; pass < 4; ++pass) {
        eachShownParagraph(0, viewport()->height(), [](UnitRange, const QTextLayout&, QPointF) { return true; });
        const int before = verticalScrollBar()->value();
        ensureVisible(shownTarget_->location);
        if (verticalScrollBar()->value() == before)
            return;
    }
}

void TranscriptTextView::scrollContentsBy(int, int)
{
    measurer_->giveWayUntil(std::chrono::steady_clock::now() + scrollRest);
    QRect shown = viewport()->rect();
    shown.setTop(std::min(coveredTop_, shown.bottom()));
    viewport()->update(shown);
    reportNearEnd();
    if (callbacks_.scrolled)
        callbacks_.scrolled(verticalScrollBar()->value(), !holdingTarget_);
}

void TranscriptTextView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (!hiddenTarget_)
        return;
    QTimer::singleShot(0, this, [this] {
        const std::optional<UnitRange> target = std::exchange(hiddenTarget_, std::nullopt);
        if (target)
            setScrollTarget(target);
    });
}

void TranscriptTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The colours are resolved into the layouts' formats.
        forgetLayouts();
        viewport()->update();
    }
}

}  // namespace ostrel
