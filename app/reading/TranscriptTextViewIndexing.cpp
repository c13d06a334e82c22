#include "app/reading/TranscriptTextView.h"

#include "app/reading/ParagraphMeasurer.h"
#include "app/reading/ReadingStyle.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace ostrel {

namespace {

bool sameUnits(U16View a, int64_t at, U16View b, int64_t bAt, int64_t length)
{
    return std::memcmp(a.data() + at, b.data() + bAt, static_cast<size_t>(length) * sizeof(char16_t)) == 0;
}

}  // namespace

void TranscriptTextView::setIndexingExecutor(std::function<void(std::function<void()>)> executor, int64_t inlineUnits)
{
    indexingExecutor_ = std::move(executor);
    indexInline_ = inlineUnits;
}

void TranscriptTextView::setText(std::shared_ptr<const SurfaceText> text, const QString& scrollKey)
{
    // What the view shows once the text being indexed, if any, is in.
    const std::shared_ptr<const SurfaceText>& coming = pending_ ? pending_->text : text_;
    const QString& comingKey = pending_ ? pending_->scrollKey : scrollKey_;
    // The text on screen given again stays as it is, under the key it was installed with: the
    // previous page kept on screen while another conversation is read comes back under the new
    // conversation's key, and taking that as a new page would scroll it to its top and lay it
    // out and measure it all again, only to be replaced moments later.
    if (text.get() == coming.get() && (scrollKey == comingKey || !pending_))
        return;
    // Whatever is being indexed is superseded; its task drops its work.
    pending_.reset();
    latest_->store(++generation_);
    if (text.get() == text_.get()) {
        // Back to the text on screen before the newer one came in.
        landWaiting();
        return;
    }
    const bool inPlace = scrollKey == scrollKey_ && text_ != nullptr && mode_ == TranscriptMode::reading;
    IndexJob job = indexJob(text, inPlace);
    const int64_t length = text ? text->styled().length() : 0;
    if (length <= indexInline_) {
        install(makeIndex(job), std::move(text), scrollKey);
        return;
    }
    pending_ = Pending{generation_, text, scrollKey};
    auto task = [job = std::move(job), generation = generation_, latest = latest_,
                 guard = QPointer<TranscriptTextView>(this)] {
        if (latest->load() != generation)
            return;
        auto indexed = std::make_shared<Indexed>(makeIndex(job));
        if (latest->load() != generation)
            return;
        // The guard is read only on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, generation, indexed] {
                if (!guard || !guard->pending_ || guard->pending_->generation != generation)
                    return;
                Pending pending = std::move(*guard->pending_);
                guard->install(std::move(*indexed), std::move(pending.text), pending.scrollKey);
            },
            Qt::QueuedConnection);
    };
    if (indexingExecutor_)
        indexingExecutor_(std::move(task));
    else
        QThreadPool::globalInstance()->start(std::move(task));
}

const std::vector<TranscriptTextView::RoleGuess>& TranscriptTextView::guesses()
{
    if (guesses_.empty()) {
        for (size_t role = 0; role <= static_cast<size_t>(TextRole::media); ++role) {
            const RoleStyle& style = ReadingStyle::style(static_cast<TextRole>(role));
            const QFontMetricsF metrics(style.font);
            guesses_.push_back({metrics.height() * style.lineHeight, std::max(1.0, metrics.averageCharWidth()),
                                style.before, style.after, style.headIndent});
        }
    }
    return guesses_;
}

TranscriptTextView::IndexJob TranscriptTextView::indexJob(const std::shared_ptr<const SurfaceText>& text, bool inPlace)
{
    IndexJob job;
    job.text = text;
    job.previous = text_;
    job.previousPieces = index_.pieces();
    job.inPlace = inPlace;
    job.mode = mode_;
    job.width = textWidth();
    job.guesses = guesses();
    return job;
}

std::vector<double> TranscriptTextView::estimates(const StyledText& styled, const ParagraphIndex& index, double width,
                                                  const std::vector<RoleGuess>& guesses)
{
    std::vector<double> heights(index.size(), 0.0);
    // Pieces come in text order, so one walk along the role runs finds each piece's role.
    const std::vector<Run<TextRole>>& roles = styled.roles.all();
    size_t r = 0;
    for (size_t i = 0; i < index.size(); ++i) {
        const UnitRange range = index.range(i);
        while (r < roles.size() && roles[r].end() <= range.location)
            ++r;
        const bool covered = r < roles.size() && roles[r].location <= range.location;
        const RoleGuess& guess = guesses[static_cast<size_t>(covered ? roles[r].value : TextRole::body)];
        const double perLine = std::max(1.0, std::floor((width - guess.headIndent) / guess.charWidth));
        const double lines = std::max(1.0, std::ceil(static_cast<double>(range.length) / perLine));
        const double before = index.continuesParagraph(i) ? 0 : guess.before;
        const double after = index.paragraphGoesOn(i) ? 0 : guess.after;
        heights[i] = before + after + lines * guess.lineHeight;
    }
    return heights;
}

TranscriptTextView::Indexed TranscriptTextView::makeIndex(const IndexJob& job)
{
    Indexed out;
    out.width = job.width;
    out.previous = job.previous;
    out.previousPieces = job.previousPieces;
    if (!job.text)
        return out;
    const StyledText& styled = job.text->styled();
    const ParagraphIndex::Breaks breaks =
        job.mode == TranscriptMode::reading ? ParagraphIndex::Breaks::lineFeeds : ParagraphIndex::Breaks::allTerminators;
    // The same text at another width keeps its pieces.
    out.index = job.text == job.previous && job.previousPieces ? ParagraphIndex(job.previousPieces)
                                                               : ParagraphIndex(styled.text, breaks);
    out.index.assignEstimates(estimates(styled, out.index, job.width, job.guesses));
    if (!job.inPlace || !job.previous || !job.previousPieces || job.previousPieces->size() == 0)
        return out;
    out.change = ReadingEdit::change(job.previous->styled(), styled);
    if (!out.change)
        return out;

    // Which piece of the new text each piece of the old one became. Pieces wholly before or
    // after the change stand where they stood (shifted by the change's length after it); the
    // pieces between pair up in order when the change kept their number, as a redaction does.
    // A paired piece with the same units and the same place in its paragraph keeps its height.
    const ParagraphPieces& old = *job.previousPieces;
    const U16View oldText = job.previous->styled().text;
    const U16View newText = styled.text;
    const ParagraphIndex& fresh = out.index;
    const int64_t oldTail = job.previous->styled().length() - out.change->suffix;
    const int64_t shift = out.change->inserted - out.change->removed;
    const auto pair = [&](size_t here, size_t there, bool unitsChecked) {
        out.aligned.emplace_back(here, there);
        const UnitRange a = old.range(there);
        const UnitRange b = fresh.range(here);
        if (a.length != b.length || old.continuesParagraph(there) != fresh.continuesParagraph(here) ||
            old.paragraphGoesOn(there) != fresh.paragraphGoesOn(here))
            return;
        if (unitsChecked || sameUnits(oldText, a.location, newText, b.location, a.length))
            out.kept.emplace_back(here, there);
    };
    size_t head = 0;
    while (head < old.size() && head < fresh.size() && old.range(head).end() < out.change->start)
        ++head;
    size_t tail = 0;  // pieces wholly after the change, counted from the end
    while (tail < old.size() - head && tail < fresh.size() - head &&
           old.range(old.size() - 1 - tail).location > oldTail)
        ++tail;
    out.aligned.reserve(old.size());
    out.kept.reserve(old.size());
    for (size_t i = 0; i < head; ++i)
        pair(i, i, fresh.range(i) == old.range(i));
    if (old.size() == fresh.size()) {
        for (size_t i = head; i < old.size() - tail; ++i)
            pair(i, i, false);
    }
    for (size_t k = tail; k-- > 0;) {
        const size_t there = old.size() - 1 - k;
        const size_t here = fresh.size() - 1 - k;
        pair(here, there, fresh.range(here).location == old.range(there).location + shift);
    }
    return out;
}

void TranscriptTextView::takeIndex(Indexed indexed)
{
    forgetLayouts();
    measurer_->stop();
    const bool sameWidth = std::abs(indexed.width - textWidth()) <= 0.5;
    const ParagraphIndex old = std::exchange(index_, std::move(indexed.index));
    if (!sameWidth && text_)
        index_.assignEstimates(estimates(text_->styled(), index_, textWidth(), guesses()));
    else if (!indexed.kept.empty() && old.pieces() == indexed.previousPieces)
        index_.takeExactHeights(old, indexed.kept);
    laidWidth_ = textWidth();
    updateScrollRange();
    if (std::abs(laidWidth_ - textWidth()) > 0.5 && text_) {
        // The scroll bar came or went and the column with it: estimate again at once rather
        // than at the first paint.
        index_.assignEstimates(estimates(text_->styled(), index_, textWidth(), guesses()));
        laidWidth_ = textWidth();
        updateScrollRange();
    }
    // The pieces on screen are laid out exactly by the next paint; the others are measured
    // away from the GUI thread and their heights handed over in small slices.
    startMeasuring();
}

void TranscriptTextView::reindex()
{
    takeIndex(makeIndex(indexJob(text_, false)));
}

void TranscriptTextView::keepPlace()
{
    keptPlace_.reset();
    if (text_)
        keptPlace_ = KeptPlace{scrollKey_};
}

void TranscriptTextView::endKeepingPlace()
{
    if (keptPlace_ && !keptPlace_->left)
        keptPlace_.reset();  // the page never left the screen
    else if (keptPlace_)
        keptPlace_->ended = true;
}

std::optional<int64_t> TranscriptTextView::topTranscriptPosition()
{
    if (!text_ || index_.size() == 0 || verticalScrollBar()->value() <= 0)
        return std::nullopt;
    const std::optional<int64_t> shown = positionAt(QPointF(sideInset() + 1, topInset_ + 1));
    if (!shown)
        return std::nullopt;
    const int64_t length = text_->styled().length();
    const UnitRange at{std::min(*shown, std::max<int64_t>(0, length - 1)), length > 0 ? 1 : 0};
    // Text the reading page makes up (a day heading, a name) stands for the transcript text
    // it was made from.
    if (const std::optional<UnitRange> output = text_->selectedOutput(at))
        return output->location;
    return std::nullopt;
}

void TranscriptTextView::openAt(const QString& scrollKey, int64_t transcriptPosition)
{
    openAt_ = std::make_pair(scrollKey, transcriptPosition);
}

void TranscriptTextView::install(Indexed indexed, std::shared_ptr<const SurfaceText> text, const QString& scrollKey)
{
    pending_.reset();
    // The screen as it is now stays until the new text's first screen is ready (a text still
    // being prepared keeps the screen from before it).
    if (!preparing_)
        shownBefore_ = text_ && isVisible() && index_.size() > 0 ? viewport()->grab() : QPixmap();
    const bool sameKey = scrollKey == scrollKey_ && text_ != nullptr;
    const bool inPlace = sameKey && mode_ == TranscriptMode::reading;
    if (indexed.previous != text_) {
        indexed.change.reset();
        indexed.aligned.clear();
        indexed.kept.clear();
    }
    const int kept = verticalScrollBar()->value();
    // A new version of the page read at its end (a redaction just made there) stays at its end.
    const bool keptEnd = sameKey && atEnd();
    // The piece at the top of the view and how far into it the view's top stands, in the
    // text on screen; an edit in place holds it still.
    std::optional<std::pair<size_t, double>> top;
    if (inPlace && kept > 0 && index_.size() > 0) {
        const double offset = heldOffset_ && heldOffset_->first == kept ? heldOffset_->second : kept;
        const size_t piece = index_.paragraphAtHeight(std::max(0.0, offset - verticalInset));
        top = std::make_pair(piece, offset - paragraphTop(piece));
    }
    std::optional<int64_t> topAt;  // where an unpaired top piece began in the text on screen
    if (top && text_ && top->first < index_.size())
        topAt = index_.range(top->first).location;
    const int64_t previousLength = text_ ? text_->styled().length() : 0;
    if (inPlace && callbacks_.replacing)
        callbacks_.replacing();

    // The page to come back to is leaving: where the reader stands on it now is the place.
    if (keptPlace_ && !keptPlace_->left && !sameKey && text_ && scrollKey_ == keptPlace_->scrollKey &&
        index_.size() > 0) {
        const double offset = heldOffset_ && heldOffset_->first == kept ? heldOffset_->second : kept;
        const size_t piece = index_.paragraphAtHeight(std::max(0.0, offset - verticalInset));
        keptPlace_->left = true;
        keptPlace_->topAt = index_.range(piece).location;
        keptPlace_->within = std::max(0.0, offset - paragraphTop(piece));
        keptPlace_->caret = caret_;
    }
    // It comes back once; after the borrow, the first page installed settles it either way.
    std::optional<KeptPlace> returning;
    if (keptPlace_ && keptPlace_->left && !sameKey && keptPlace_->scrollKey == scrollKey)
        returning = std::exchange(keptPlace_, std::nullopt);
    else if (keptPlace_ && keptPlace_->ended)
        keptPlace_.reset();
    const std::optional<ReadingEdit::Change> change = indexed.change;
    std::vector<std::pair<size_t, size_t>> aligned = std::move(indexed.aligned);
    if (!sameKey)
        shownTarget_.reset();  // another page: its target is not this one's
    text_ = std::move(text);
    scrollKey_ = scrollKey;
    heldOffset_.reset();
    takeIndex(std::move(indexed));

    const int64_t length = text_ ? text_->styled().length() : 0;
    if (sameKey) {
        anchor_ = caret_ = std::min(caret_, length);
        if (top && index_.size() > 0) {
            // The top piece's new place: its pair, else its old start carried through the change.
            size_t piece = 0;
            double within = top->second;
            const auto found = std::lower_bound(aligned.begin(), aligned.end(), top->first,
                                                [](const auto& entry, size_t there) { return entry.second < there; });
            if (found != aligned.end() && found->second == top->first) {
                piece = found->first;
            } else {
                int64_t at = topAt.value_or(0);
                if (change && at >= previousLength - change->suffix) {
                    at += change->inserted - change->removed;
                } else if (change && at > change->start) {
                    const double through = static_cast<double>(at - change->start) /
                                           static_cast<double>(std::max<int64_t>(1, change->removed));
                    at = change->start + static_cast<int64_t>(through * static_cast<double>(change->inserted));
                    within = 0;
                }
                piece = index_.paragraphAt(std::clamp<int64_t>(at, 0, length));
            }
            placeTop(piece, within);
        } else {
            verticalScrollBar()->setValue(std::min(kept, verticalScrollBar()->maximum()));
        }
        if (keptEnd)
            keepEnd();
    } else if (returning && index_.size() > 0) {
        // The page the reader left for a borrowed selection is back: the same place again.
        const KeptPlace& place = *returning;
        anchor_ = caret_ = std::min(place.caret, length);
        placeTop(index_.paragraphAt(std::clamp<int64_t>(place.topAt, 0, length)), place.within);
    } else if (const std::optional<std::pair<size_t, double>> place = openingPlace(); place && !sameKey) {
        anchor_ = caret_ = 0;
        placeTop(place->first, place->second);
    } else {
        anchor_ = caret_ = 0;
        verticalScrollBar()->setValue(0);
    }
    if (text_)
        openAt_.reset();
    lastNearEnd_.reset();
    QTimer::singleShot(0, this, [this] { reportNearEnd(); });
    startPreparing();
    landWaiting();
}

std::optional<std::pair<size_t, double>> TranscriptTextView::openingPlace()
{
    if (!openAt_ || openAt_->first != scrollKey_ || !text_ || index_.size() == 0)
        return std::nullopt;
    const int64_t length = text_->styled().length();
    std::optional<UnitRange> shown = text_->docRange(UnitRange{openAt_->second, 1});
    if (!shown)
        shown = text_->docRange(UnitRange{openAt_->second, 0});
    if (!shown)
        return std::nullopt;
    const int64_t position = std::clamp<int64_t>(shown->location, 0, length);
    const size_t piece = index_.paragraphAt(position);
    QTextLayout* layout = laidOut(piece);
    double within = 0;
    if (layout != nullptr && layout->lineCount() > 0) {
        const auto offset = static_cast<int>(std::clamp<int64_t>(position - index_.range(piece).location, 0,
                                                                  index_.range(piece).length));
        QTextLine line = layout->lineForTextPosition(offset);
        if (!line.isValid())
            line = layout->lineAt(layout->lineCount() - 1);
        within = line.y();
    }
    return std::make_pair(piece, within);
}

void TranscriptTextView::placeTop(size_t piece, double within)
{
    // The piece's own height, not its estimate: the reader may stand deep in a message far
    // taller than estimated, and a place cut to the estimate would drop the text by the rest.
    laidOut(piece);
    within = std::clamp(within, 0.0, index_.height(piece));
    // A range still made of estimates may stop short of the place near the end; the place
    // is held, and taken once the screen's heights are in.
    const double exact = paragraphTop(piece) + within;
    verticalScrollBar()->setValue(static_cast<int>(std::lround(exact)));
    heldOffset_ = std::make_pair(verticalScrollBar()->value(), exact);
}

void TranscriptTextView::landWaiting()
{
    if (pending_)
        return;
    if (const std::optional<UnitRange> target = std::exchange(waitingTarget_, std::nullopt)) {
        lastScrollTarget_.reset();
        setScrollTarget(target);
    }
    if (std::exchange(waitingEnd_, false))
        scrollToEnd();
}

}  // namespace ostrel
