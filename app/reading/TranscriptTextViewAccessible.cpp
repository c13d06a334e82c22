#include "app/reading/TranscriptTextView.h"

#include <QAccessibleWidget>
#include <QScrollBar>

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
    // A line is the paragraph around the offset, found in the view's index rather than by
    // reading the whole transcript for line breaks at every step of the caret.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (boundary != QAccessible::LineBoundary && boundary != QAccessible::ParagraphBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
        return lineText(view()->paragraphAround(offset), start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (boundary != QAccessible::LineBoundary && boundary != QAccessible::ParagraphBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
        const UnitRange line = view()->paragraphAround(offset);
        if (line.location == 0) {
            *start = *end = -1;
            return {};
        }
        return lineText(view()->paragraphAround(line.location - 1), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (boundary != QAccessible::LineBoundary && boundary != QAccessible::ParagraphBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
        const UnitRange line = view()->paragraphAround(offset);
        if (line.end() >= characterCount()) {
            *start = *end = -1;
            return {};
        }
        return lineText(view()->paragraphAround(line.end()), start, end);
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
