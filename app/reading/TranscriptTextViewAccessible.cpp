#include "app/reading/TranscriptTextView.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ostrel {

namespace {

// The surface's text for screen readers: the shown characters, the selection and the
// caret, in shown positions.
class TranscriptAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TranscriptAccessible(TranscriptTextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        const UnitRange selected = view()->selection();
        *start = *end = 0;
        if (index == 0 && selected.length > 0) {
            *start = static_cast<int>(selected.location);
            *end = static_cast<int>(selected.end());
        }
    }
    int selectionCount() const override { return view()->selection().length > 0 ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { view()->setSelection({view()->selection().location, 0}); }
    void setSelection(int, int start, int end) override
    {
        view()->setSelection({std::min(start, end), std::abs(end - start)});
    }
    int cursorPosition() const override { return static_cast<int>(view()->caret()); }
    void setCursorPosition(int position) override { view()->setSelection({position, 0}); }
    // The widget's texts (name, description) stay the widget's; this is the text interface's.
    using QAccessibleWidget::text;
    QString text(int start, int end) const override { return view()->shownText({start, std::max(0, end - start)}); }
    // A line is the line on screen around the offset, a paragraph the message's, and a word
    // runs from a word's start to the next word's start (its spaces with it), as readers that
    // step by word expect: each is found in the view's index and the paragraph around the
    // offset, never by reading the whole transcript at every step of the caret.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!ours(boundary))
            return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
        return lineText(around(offset, boundary), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!ours(boundary))
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
        const UnitRange unit = around(offset, boundary);
        if (unit.location == 0) {
            *start = *end = -1;
            return {};
        }
        return lineText(around(static_cast<int>(unit.location) - 1, boundary), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (!ours(boundary))
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
        const UnitRange unit = around(offset, boundary);
        if (unit.end() >= characterCount()) {
            *start = *end = -1;
            return {};
        }
        return lineText(around(static_cast<int>(unit.end()), boundary), start, end);
    }
    int characterCount() const override
    {
        return view()->text() ? static_cast<int>(view()->text()->styled().length()) : 0;
    }
    QRect characterRect(int offset) const override
    {
        const std::optional<QRectF> box = view()->rectOf(offset);
        if (!box)
            return {};
        const QPoint origin = view()->viewport()->mapToGlobal(QPoint(0, 0));
        return box->toRect().translated(origin).adjusted(0, 0, 6, 0);
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = view()->viewport()->mapFromGlobal(point);
        return static_cast<int>(view()->positionAt(local).value_or(-1));
    }
    void scrollToSubstring(int start, int end) override { view()->setSelection({start, std::max(0, end - start)}); }
    // One run without attributes over the whole text: readers that read a line run by run
    // (for its language) then read all of it.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    TranscriptTextView* view() const { return static_cast<TranscriptTextView*>(widget()); }
    static bool ours(QAccessible::TextBoundaryType boundary)
    {
        return boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary ||
               boundary == QAccessible::WordBoundary;
    }
    UnitRange around(int offset, QAccessible::TextBoundaryType boundary) const
    {
        switch (boundary) {
        case QAccessible::LineBoundary: return view()->lineAround(offset);
        case QAccessible::WordBoundary: return wordAround(offset);
        default: return view()->paragraphAround(offset);
        }
    }
    // From the start of the word at or before the offset, in its paragraph, to the start of the
    // next word (or the paragraph's end, past its line break); what comes before a paragraph's
    // first word counts with that word.
    UnitRange wordAround(int offset) const
    {
        const UnitRange paragraph = view()->paragraphAround(offset);
        const QString shown = view()->shownText(paragraph);
        const int local = std::clamp(offset - static_cast<int>(paragraph.location), 0, static_cast<int>(shown.size()));
        QTextBoundaryFinder words(QTextBoundaryFinder::Word, shown);
        qsizetype from = 0;
        qsizetype to = shown.size();
        bool reached = false;  // a word begins at or before the offset
        bool firstPassed = false;
        for (qsizetype at = 0; at >= 0 && at < shown.size(); at = words.toNextBoundary()) {
            if (!words.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem))
                continue;
            if (at <= local) {
                from = at;
                reached = true;
            } else if (!reached && !firstPassed) {
                firstPassed = true;
            } else {
                to = at;
                break;
            }
        }
        return {paragraph.location + from, to - from};
    }
    QString lineText(UnitRange line, int* start, int* end) const
    {
        *start = static_cast<int>(line.location);
        *end = static_cast<int>(line.end());
        return view()->shownText(line);
    }
};

QAccessibleInterface* transcriptAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("ostrel::TranscriptTextView") && object != nullptr && object->isWidgetType())
        return new TranscriptAccessible(static_cast<TranscriptTextView*>(object));
    return nullptr;
}

}  // namespace

void TranscriptTextView::installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(transcriptAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace ostrel
