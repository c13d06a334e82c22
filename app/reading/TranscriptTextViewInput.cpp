#include "app/reading/TranscriptTextView.h"

#include "app/platform/Clipboard.h"
#include "app/readingcore/ColoredTranscript.h"
#include "app/readingcore/TranscriptLinks.h"
#include "app/style/PopupMenu.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QToolTip>

namespace ostrel {

namespace {

const QKeySequence redactKeys(Qt::CTRL | Qt::Key_Backspace);
const QKeySequence unredactKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace);

}  // namespace

void TranscriptTextView::selectionMoved()
{
    viewport()->update();
    tellReaders();
    if (!callbacks_.selectionChanged || !text_)
        return;
    callbacks_.selectionChanged(text_->selectedOutput(selection()).value_or(UnitRange{0, 0}));
}

void TranscriptTextView::tellReaders()
{
    // Readers speak every change of a text's selection, whether or not the text has the
    // keyboard: Find moving the selection from match to match while the keyboard is in its
    // field would be read as the old match unselected and the new one selected, and every
    // letter typed there as the fragment it selects. Changes are told only while the view has
    // the keyboard (focusInEvent takes where they stand as told).
    if (!hasFocus())
        return;
    const auto notify = [this](QAccessibleEvent& event) {
        if (readerNotify_)
            readerNotify_(event);
        else
            QAccessible::updateAccessibility(&event);
    };
    // The caret first, and a selection only where one is or was, as from Qt's own text box:
    // Orca tells a step by word from one by character by the keys held as it takes the caret's
    // move in, so a notice ahead of the move (each one a few calls back into the view) lets a
    // quick hand's Ctrl go first, and Orca then reads the character at the caret, not the word.
    if (caret_ != toldCaret_) {
        toldCaret_ = caret_;
        QAccessibleTextCursorEvent event(this, static_cast<int>(caret_));
        notify(event);
    }
    const UnitRange selected = selection();
    if (selected != toldSelection_) {
        const bool any = selected.length > 0 || toldSelection_.length > 0;
        toldSelection_ = selected;
        if (any) {
            QAccessibleTextSelectionEvent event(this, static_cast<int>(selected.location),
                                                static_cast<int>(selected.end()));
            event.setCursorPosition(static_cast<int>(caret_));
            notify(event);
        }
    }
}

UnitRange TranscriptTextView::paragraphAround(int64_t position) const
{
    if (!text_ || index_.size() == 0)
        return {0, 0};
    const int64_t length = text_->styled().length();
    const UnitRange paragraph = index_.paragraphRange(index_.paragraphAt(std::clamp<int64_t>(position, 0, length)));
    return {paragraph.location, std::min(paragraph.end() + 1, length) - paragraph.location};
}

std::optional<QString> TranscriptTextView::copiedText() const
{
    const UnitRange selected = selection();
    if (!text_ || selected.length < 1)
        return std::nullopt;
    // The transcript's own text behind the page, so a chip copies as what it stands for.
    if (const std::optional<U16String> output = text_->outputText(selected))
        return QString::fromStdU16String(*output);
    return shownText(selected);
}

void TranscriptTextView::copy()
{
    if (const std::optional<QString> text = copiedText(); text && clipboard_ != nullptr)
        clipboard_->writeText(text->toStdString());
}

void TranscriptTextView::writePrimarySelection()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || !clipboard->supportsSelection())
        return;
    const std::optional<QString> text = copiedText();
    if (!text)
        return;
    // The middle-click selection carries the same text and the same marks as a copy.
    auto* mime = new QMimeData;
    mime->setText(*text);
    mime->setData(QStringLiteral("org.nspasteboard.TransientType"), QByteArray());
    mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(mime, QClipboard::Selection);
}

void TranscriptTextView::redactSelection()
{
    const UnitRange selected = selection();
    if (selected.length < 1 || !text_ || !callbacks_.redactOutput)
        return;
    if (const std::optional<UnitRange> output = text_->outputRange(selected))
        callbacks_.redactOutput(*output);
}

QMenu* TranscriptTextView::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    PopupMenu::followWindow(*menu);
    if (selection().length >= 1) {
        QAction* redact = menu->addAction(QStringLiteral("Redact Selection"), this, &TranscriptTextView::redactSelection);
        redact->setShortcut(redactKeys);
        menu->addSeparator();
    }
    QAction* copyAction = menu->addAction(tr("&Copy"), this, &TranscriptTextView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(selection().length >= 1);
    QAction* all = menu->addAction(tr("Select All"), this, &TranscriptTextView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    return menu;
}

void TranscriptTextView::clickLink(int64_t position)
{
    if (!text_)
        return;
    const Run<std::string>* link = text_->styled().links.at(position);
    if (link == nullptr)
        return;
    const int64_t payloadLength = text_->source() ? static_cast<int64_t>(text_->source()->text().size()) : 0;
    const LinkClick::Action action = LinkClick::read(link->value, payloadLength);
    if (const auto* redact = std::get_if<LinkClick::Redact>(&action)) {
        if (callbacks_.redactOutput)
            callbacks_.redactOutput(redact->output);
    } else if (const auto* arm = std::get_if<LinkClick::ArmUnredact>(&action)) {
        if (callbacks_.unredactArm)
            callbacks_.unredactArm(arm->redaction);
        setSelection({position, 0});
    }
}

std::optional<int64_t> TranscriptTextView::linkAt(QPointF point, std::string* link)
{
    const std::optional<int64_t> position = positionAt(point);
    if (!position || !text_)
        return std::nullopt;
    // The position is a boundary; the character under the pointer is on its one side.
    for (const int64_t at : {*position, *position - 1}) {
        const Run<std::string>* found = text_->styled().links.at(at);
        const std::optional<QRectF> box = rectOf(at);
        if (found == nullptr || !box)
            continue;
        if (link != nullptr)
            *link = found->value;
        return at;
    }
    return std::nullopt;
}

void TranscriptTextView::mousePressEvent(QMouseEvent* event)
{
    shownTarget_.reset();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const std::optional<int64_t> position = positionAt(event->position());
    if (!position)
        return;
    pressPoint_ = event->position();
    wordAnchor_.reset();
    goalX_.reset();
    // A third click soon after a double click, where it was, takes the whole paragraph.
    const bool third = doubleClick_ &&
                       event->timestamp() - doubleClick_->first <=
                           static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                       (event->position() - doubleClick_->second).manhattanLength() < 4;
    doubleClick_.reset();
    if (third && text_) {
        const UnitRange range = index_.paragraphRange(index_.paragraphAt(*position));
        anchor_ = range.location;
        caret_ = range.end();
        wordAnchor_ = std::make_pair(anchor_, caret_);
        pressPoint_.reset();
        selecting_ = true;
        selectionMoved();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        caret_ = *position;
    else
        anchor_ = caret_ = *position;
    selecting_ = true;
    selectionMoved();
}

void TranscriptTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!selecting_) {
        std::string link;
        viewport()->setCursor(linkAt(event->position(), &link) ? Qt::PointingHandCursor : Qt::IBeamCursor);
        return;
    }
    const std::optional<int64_t> position = positionAt(event->position());
    if (!position)
        return;
    if (wordAnchor_) {
        anchor_ = *position < wordAnchor_->first ? wordAnchor_->second : wordAnchor_->first;
    }
    caret_ = *position;
    ensureVisible(caret_);
    selectionMoved();
}

void TranscriptTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !selecting_)
        return;
    selecting_ = false;
    const bool click = pressPoint_ && (event->position() - *pressPoint_).manhattanLength() < 4 && !wordAnchor_;
    pressPoint_.reset();
    if (click) {
        std::string link;
        if (const std::optional<int64_t> at = linkAt(event->position(), &link)) {
            clickLink(*at);
            return;
        }
    }
    writePrimarySelection();
}

void TranscriptTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const std::optional<int64_t> position = positionAt(event->position());
    if (!position || !text_)
        return;
    const size_t paragraph = index_.paragraphAt(*position);
    const UnitRange range = index_.range(paragraph);
    const QString shown = shownText(range);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
    const int offset = static_cast<int>(*position - range.location);
    words.setPosition(offset);
    int from = words.isAtBoundary() && words.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem)
                   ? offset
                   : words.toPreviousBoundary();
    words.setPosition(offset);
    int to = words.toNextBoundary();
    if (from < 0)
        from = 0;
    if (to < 0)
        to = static_cast<int>(shown.size());
    anchor_ = range.location + from;
    caret_ = range.location + to;
    wordAnchor_ = std::make_pair(anchor_, caret_);
    doubleClick_ = std::make_pair(event->timestamp(), event->position());
    selecting_ = true;
    pressPoint_.reset();
    selectionMoved();
}

std::optional<int64_t> TranscriptTextView::besideCaret(bool forward, bool byWord) const
{
    if (byWord)
        return wordBesideCaret(forward);
    const size_t paragraph = index_.paragraphAt(caret_);
    const UnitRange range = index_.range(paragraph);
    // Across a paragraph's end the caret steps over its line break.
    if (!forward && caret_ <= range.location)
        return paragraph == 0 ? range.location : index_.range(paragraph - 1).end();
    if (forward && caret_ >= range.end())
        return paragraph + 1 >= index_.size() ? range.end() : index_.range(paragraph + 1).location;
    const QString shown = shownText(range);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, shown);
    finder.setPosition(static_cast<int>(caret_ - range.location));
    const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    if (next < 0)
        return forward ? range.end() : range.location;
    return range.location + next;
}

// By word the caret goes to the end of the next word going forward and to the start of the one
// before going back, over whatever lies between: punctuation, spaces and message breaks. A
// screen reader reads what a step passed over, so each step passes a word, never a separator
// alone. With no word left that way the caret goes to the text's end or start.
std::optional<int64_t> TranscriptTextView::wordBesideCaret(bool forward) const
{
    size_t paragraph = index_.paragraphAt(caret_);
    int64_t from = caret_;
    for (;;) {
        const UnitRange range = index_.range(paragraph);
        const QString shown = shownText(range);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, shown);
        finder.setPosition(static_cast<int>(std::clamp<int64_t>(from - range.location, 0, shown.size())));
        for (;;) {
            const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
            if (next < 0)
                break;
            const auto reasons = finder.boundaryReasons();
            if (forward ? reasons.testFlag(QTextBoundaryFinder::EndOfItem)
                        : reasons.testFlag(QTextBoundaryFinder::StartOfItem))
                return range.location + next;
        }
        if (forward ? paragraph + 1 >= index_.size() : paragraph == 0)
            return forward ? range.end() : range.location;
        paragraph = forward ? paragraph + 1 : paragraph - 1;
        from = forward ? index_.range(paragraph).location : index_.range(paragraph).end();
    }
}

double TranscriptTextView::pageStep() const
{
    // As far as Page Up and Page Down scroll: the part of the viewport the chrome leaves free.
    return std::max(16, verticalScrollBar()->pageStep());
}

std::optional<int64_t> TranscriptTextView::movedCaret(const QKeyEvent& event)
{
    if (!text_ || index_.size() == 0)
        return std::nullopt;
    const bool control = event.modifiers() & Qt::ControlModifier;
    // Without Shift, Left and Right first close a selection at its own end.
    const UnitRange selected = selection();
    if (!(event.modifiers() & Qt::ShiftModifier) && !control && selected.length > 0 &&
        (event.key() == Qt::Key_Left || event.key() == Qt::Key_Right))
        return event.key() == Qt::Key_Left ? selected.location : selected.end();
    const int64_t length = text_->styled().length();
    const int key = event.key();
    const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (!vertical)
        goalX_.reset();
    switch (key) {
    case Qt::Key_Left: return besideCaret(false, control);
    case Qt::Key_Right: return besideCaret(true, control);
    case Qt::Key_Home: return control ? 0 : index_.range(index_.paragraphAt(caret_)).location;
    case Qt::Key_End: return control ? length : index_.range(index_.paragraphAt(caret_)).end();
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (control)
            return std::nullopt;
        const std::optional<QRectF> box = rectOf(caret_);
        if (!box)
            return std::nullopt;
        // The caret keeps the column it started in across a run of vertical moves.
        if (!goalX_)
            goalX_ = box->x();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Half a line past the caret's line, and on past the room a paragraph keeps above
            // it (a sender's name on the reading page) until another line is met.
            const double step = key == Qt::Key_Up ? -box->height() / 2 : box->height() / 2;
            double y = (key == Qt::Key_Up ? box->top() : box->bottom()) + step;
            std::optional<int64_t> found;
            for (int tries = 0; tries < 8; ++tries, y += step) {
                found = positionAt(QPointF(*goalX_, y));
                const std::optional<QRectF> landed = found ? rectOf(*found) : std::nullopt;
                if (!landed || std::abs(landed->top() - box->top()) > 0.5 || *found <= 0 || *found >= length)
                    break;
            }
            return found;
        }
        const double step = pageStep();
        return positionAt(QPointF(*goalX_, box->center().y() + (key == Qt::Key_PageUp ? -step : step)));
    }
    default: return std::nullopt;
    }
}

void TranscriptTextView::keyPressEvent(QKeyEvent* event)
{
    shownTarget_.reset();
    const QKeySequence pressed(event->keyCombination());
    if (pressed == unredactKeys) {
        if (callbacks_.unredact)
            callbacks_.unredact();
        return;
    }
    if (pressed == redactKeys) {
        if (selection().length < 1) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        redactSelection();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (const std::optional<int64_t> moved = movedCaret(*event)) {
        // A page step moves the text with the caret, so the caret keeps its place on screen.
        if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
            const int step = static_cast<int>(std::lround(pageStep()));
            verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                          (event->key() == Qt::Key_PageUp ? -step : step));
        }
        // The caret moves through the text as a reader steps through it; Shift carries the
        // selection along with it.
        caret_ = std::clamp<int64_t>(*moved, 0, text_->styled().length());
        const bool extending = event->modifiers() & Qt::ShiftModifier;
        if (!extending)
            anchor_ = caret_;
        // Readers hear of the move before the page scrolls after it or hears of it, so that
        // they take it in while the key that made it is still down.
        tellReaders();
        // The start of the text is the top of the page, the title's room above it included,
        // and its end the bottom: the reader sees all there is before or after the caret.
        if (caret_ == 0)
            verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        else if (caret_ == text_->styled().length())
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        else
            ensureVisible(caret_);
        selectionMoved();
        if (extending)
            writePrimarySelection();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    case Qt::Key_Space:
        bar->triggerAction((event->modifiers() & Qt::ShiftModifier) ? QAbstractSlider::SliderPageStepSub
                                                                     : QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); return;
    case Qt::Key_End: scrollToEnd(); return;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TranscriptTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TranscriptTextView::reportFocus(bool fromKeyboard)
{
    // After the focus change has settled, and only while this view still exists.
    QMetaObject::invokeMethod(
        this,
        [this, fromKeyboard] {
            if (callbacks_.keyboardFocus)
                callbacks_.keyboardFocus(fromKeyboard);
        },
        Qt::QueuedConnection);
}

void TranscriptTextView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Taking the keyboard, the view is heard by its name, and a reader reads where its caret
    // and selection stand from the text itself: a notice of the selection told now would be
    // all Orca speaks, and the transcript would never be named. Later changes are told.
    toldSelection_ = selection();
    toldCaret_ = caret_;
    reportFocus(event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
}

void TranscriptTextView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    reportFocus(false);
}

bool TranscriptTextView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && text_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<int64_t> position = positionAt(help->pos());
        const Run<std::string>* tip = nullptr;
        if (position) {
            tip = text_->styled().tooltips.at(*position);
            if (tip == nullptr && *position > 0)
                tip = text_->styled().tooltips.at(*position - 1);
        }
        if (tip != nullptr)
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip->value), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace ostrel
