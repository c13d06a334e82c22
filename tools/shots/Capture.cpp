#include "tools/shots/Capture.h"

#include "app/reading/ReadingDocumentStore.h"
#include "app/reading/TranscriptDetail.h"
#include "app/reading/TranscriptTextView.h"
#include "app/shell/ShellPalette.h"
#include "app/style/ColorScheme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QList>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace ostrel::shots {

namespace {

// A line edit's clear button fades in as words are typed and out as they go. Qt runs the fade
// whatever the kit's motion says, on an animation of its own that nobody else can reach: what
// the picture waits for is the end it fades to.
bool clearButtonFading(const QLineEdit& field)
{
    for (const QToolButton* button : field.findChildren<QToolButton*>()) {
        const QVariant opacity = button->property("opacity");
        if (button->defaultAction() == nullptr ||
            button->defaultAction()->objectName() != QLatin1String("_q_qlineeditclearaction") || !opacity.isValid())
            continue;
        if (opacity.toDouble() != (field.text().isEmpty() ? 0.0 : 1.0))
            return true;
    }
    return false;
}

// The scenes that show a transition part-way hold it there on their own still clock; only a
// clear button's fade runs on its own time, a page builds its reading document on another
// thread, and a transcript lays out its text there too and makes its first screen ready in
// slices before it shows it.
bool settling(const QWidget& widget)
{
    const QList<QLineEdit*> fields = widget.findChildren<QLineEdit*>();
    const QList<TranscriptTextView*> transcripts = widget.findChildren<TranscriptTextView*>();
    const QList<TranscriptDetail*> pages = widget.findChildren<TranscriptDetail*>();
    if (std::any_of(pages.begin(), pages.end(),
                    [](TranscriptDetail* page) { return page->isVisible() && page->reading().building(); }))
        return true;
    return std::any_of(fields.begin(), fields.end(),
                       [](const QLineEdit* field) {
                           return field->isVisible() && field->isClearButtonEnabled() && clearButtonFading(*field);
                       }) ||
           std::any_of(transcripts.begin(), transcripts.end(), [](const TranscriptTextView* view) {
               return view->isVisible() && (view->isIndexing() || view->isPreparing());
           });
}

void waitForRest(const QWidget& widget)
{
    // Generous: a fade lasts a fraction of a second even on a loaded machine.
    const QDeadlineTimer deadline(10'000);
    while (settling(widget)) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "ostrel-shots: a transition of %s never ended\n", qPrintable(widget.objectName()));
            return;
        }
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QApplication::processEvents();
}

}  // namespace

QPixmap capture(QWidget& widget)
{
    if (!widget.testAttribute(Qt::WA_Resized))
        widget.resize(widget.sizeHint().expandedTo(widget.minimumSizeHint()));
    widget.show();
    QApplication::processEvents();
    // The first focusable control would show a focus ring that no user asked for.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QApplication::processEvents();
    waitForRest(widget);
    return widget.grab();
}

std::optional<QPixmap> picture(const Screen& screen, ColorScheme scheme, const QDateTime& now,
                               std::optional<QSize> windowSize)
{
    // The window's scheme is its own (the theme setting), over a desktop in the other one: a
    // view that takes its colours from anything but its window shows it.
    const ColorScheme desktop = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
    setSystemColorScheme(desktop);
    QApplication::setPalette(shellPalette(desktop));
    std::optional<QPixmap> taken;
    {
        const std::unique_ptr<QWidget> widget = screen.build(ShotContext{scheme, now, windowSize});
        if (widget) {
            // The window's palette too, as the application gives each window: plain Qt controls
            // (line edits, scroll bars) draw from it.
            applyWindowScheme(widget.get(), scheme);
            taken = capture(*widget);
        }
    }
    setSystemColorScheme(std::nullopt);
    return taken;
}

std::vector<Screen>& screens()
{
    static std::vector<Screen> all;
    return all;
}

}  // namespace ostrel::shots
