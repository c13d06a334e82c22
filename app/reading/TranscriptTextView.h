#pragma once

// The read-only text surface of the transcript, for the reading page and the raw text: a
// virtualised view that lays out only the paragraphs near the viewport and reports every
// selection, click and key in transcript positions.

#include "app/reading/ColourGlyphCache.h"
#include "app/reading/TranscriptMode.h"
#include "app/readingcore/ParagraphIndex.h"
#include "app/readingcore/ReadingEdit.h"
#include "app/readingcore/SurfaceText.h"
#include "app/style/ColorScheme.h"

#include "ostrelkit/redaction/Redaction.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

class QAccessibleEvent;
class QMenu;
class QTimer;

namespace ostrel {

class Clipboard;
class ParagraphMeasurer;
class TranscriptSurface;

class TranscriptTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // What the view reports; every range is in transcript positions.
    struct Callbacks {
        std::function<void(UnitRange)> redactOutput;
        std::function<void(UnitRange)> selectionChanged;
        std::function<void(const Redaction&)> unredactArm;
        std::function<void()> unredact;
        std::function<void(bool)> nearEndChanged;
        // The scroll offset, and whether the reader moved it (false: the view kept its target
        // in view as its size or insets changed).
        std::function<void(double, bool)> scrolled;
        std::function<void(bool)> keyboardFocus;
        std::function<void()> consumeScrollTarget;
        // A new version of the page on screen is about to take its place, edited in place.
        std::function<void()> replacing;
    };

    // Paragraph layouts kept near the view, at most so many and so many units of text: a kept
    // layout keeps its shaped glyphs, so that drawing it again does not shape it again.
    static constexpr size_t layoutCacheSize = 1200;
    static constexpr int64_t layoutCacheUnits = 1'000'000;
    static constexpr double verticalInset = 20;
    static constexpr double minimumSideInset = 28;
    // Measured heights handed to the index in one slice of the GUI thread, and how often.
    static constexpr size_t heightsPerSlice = 1024;
    static constexpr int heightSliceInterval = 15;
    // How long after a scroll measuring ahead stays asleep, leaving the processors to the frames.
    static constexpr std::chrono::milliseconds scrollRest{250};
    // Texts up to so many units are indexed at once when given; a longer one is indexed on
    // another thread and swapped in when its index is ready.
    static constexpr int64_t indexInlineUnits = 131'072;

    TranscriptTextView(TranscriptMode mode, Clipboard* clipboard, QWidget* parent = nullptr);
    ~TranscriptTextView() override;

    TranscriptMode mode() const { return mode_; }
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    // Where the view's notices of its selection and caret go (the platform's bridge unless
    // replaced).
    void setReaderNotify(std::function<void(QAccessibleEvent&)> notify) { readerNotify_ = std::move(notify); }
    // Registers this view with the window's handle, until it goes.
    void setSurfaceHandle(TranscriptSurface* handle);

    // Installs a text. The same scroll key as before edits the page in place (keeping the
    // caret and the paragraph at the top of the view); another key starts at the top. A long
    // text is indexed away from the GUI thread first: until it is swapped in, the text before
    // it stays on screen and everything the view does (selection, copy, screen readers) acts
    // on that one, while a target or a jump to the end asked for meanwhile waits for the new one.
    void setText(std::shared_ptr<const SurfaceText> text, const QString& scrollKey);
    // The page on screen is coming back after another one (the model's selection is only
    // borrowed): the next text installed under its key opens where the reader stands now,
    // with the same paragraph at the top, instead of at the top of the page.
    void keepPlace();
    // The borrow is over: the next page installed takes the kept place if it is the kept one;
    // a place not taken then (or a page that never left the screen) is forgotten.
    void endKeepingPlace();
    // The transcript position of the text standing at the top of the view, under the top
    // inset; nothing at the top of the page or without a text.
    std::optional<int64_t> topTranscriptPosition();
    // The next text installed under `scrollKey` in this view, while it has none yet, opens
    // with the line of this transcript position at the top of the view: a page made again
    // (the reading page for the raw text, say) keeps the reader's place.
    void openAt(const QString& scrollKey, int64_t transcriptPosition);
    const QString& scrollKey() const { return scrollKey_; }
    // The text on screen.
    const std::shared_ptr<const SurfaceText>& text() const { return text_; }
    // Whether a text given is still being indexed.
    bool isIndexing() const { return pending_.has_value(); }
    // The text moves down or up by as much as the top inset changes, at the same scroll value:
    // `insetsChanged` tells those who follow what lies where on screen.
    void setInsets(int top, int bottom);
    // A transcript range to bring into view and select; consumed whether or not it could be shown.
    void setScrollTarget(std::optional<UnitRange> target);
    void scrollToEnd();

    // The selection in shown positions, and the caret: the end of the selection that moves.
    UnitRange selection() const;
    int64_t caret() const { return caret_; }
    // The paragraph holding a shown position with the line break that ends it: the line a
    // screen reader speaks as the caret reaches it.
    UnitRange paragraphAround(int64_t position) const;
    // The line on screen that holds a shown position, as its paragraph wraps at the view's
    // width, with what ends it (its spaces, the paragraph's line break): the line a screen
    // reader speaks as Up and Down take the caret to it. Consecutive lines cover the text.
    UnitRange lineAround(int64_t position);
    void setSelection(UnitRange range);
    // Invokable by name: the window's Edit menu (and its Ctrl+A and Ctrl+C, which it takes
    // before the view sees them) calls the focus widget's own selectAll and copy.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void copy();
    void redactSelection();
    // The text a copy of the selection writes; nothing when the selection is empty.
    std::optional<QString> copiedText() const;
    // The menu a right click opens.
    QMenu* makeContextMenu(QWidget* parent);
    // What a click on the link at a shown position does.
    void clickLink(int64_t position);
    // The shown text of a range, and the shown position under a viewport point.
    QString shownText(UnitRange range) const;
    std::optional<int64_t> positionAt(QPointF viewportPoint);
    // Where a shown position stands in the viewport (its line's box).
    std::optional<QRectF> rectOf(int64_t position);
    double scrollOffset() const;
    // The shown paragraphs that meet the viewport band from `top` to `bottom`, in order,
    // laid out, each with its layout's origin in the viewport; `visit` returns false to stop.
    void eachShownParagraph(double top, double bottom,
                            const std::function<bool(UnitRange range, const QTextLayout& layout, QPointF origin)>& visit);
    // The heights at the top and at the bottom of the viewport that the page's chrome covers.
    int topInset() const { return topInset_; }
    int bottomInset() const { return bottomInset_; }
    // The band at the viewport's top that the page hides under solid paper (the top fade's
    // opaque part, with the floating header over it). A scroll paints only below it: what
    // changes there cannot be seen, and painting it would paint the header over it again.
    void setCoveredTop(int height) { coveredTop_ = std::max(0, height); }
    int coveredTop() const { return coveredTop_; }
    // Lets screen readers read the surface's text (TranscriptTextViewAccessible.cpp).
    static void installAccessibility();

    // Lays out one piece of a shown text as the view draws it, on any thread, and gives
    // its height with the room above and below it. A layout to be drawn keeps its shaped
    // glyphs; without them every draw shapes the text again, and shaping a colour emoji
    // decodes its bitmap. With a colour glyph cache (one per thread), colour emoji are laid
    // out as invisible stand-ins of the same advance, and `placed` gets where to draw them.
    static std::unique_ptr<QTextLayout> layOutPiece(const StyledText& styled, const ParagraphPieces& index,
                                                    size_t piece, TranscriptMode mode, double width,
                                                    ColorScheme scheme, double& height, bool forDrawing = false,
                                                    ColourGlyphCache* colour = nullptr,
                                                    std::vector<ColourGlyphCache::Drawn>* placed = nullptr);
    // The pieces of the shown text with their heights so far.
    const ParagraphIndex& paragraphs() const { return index_; }
    // Where pieces are measured: the view's own thread unless given (tests run the tasks).
    void setMeasuringExecutor(std::function<void(std::function<void()>)> executor);
    // Where long texts are indexed: Qt's thread pool unless given (tests run the tasks), for
    // texts longer than `inlineUnits`. The finished index comes back through the event loop.
    void setIndexingExecutor(std::function<void(std::function<void()>)> executor,
                             int64_t inlineUnits = indexInlineUnits);
    // Hands at most heightsPerSlice measured heights to the index, keeping the top piece
    // where it is; the view's timer calls it while measuring goes on.
    void takeMeasuredHeights();
    // Lays out, for a few milliseconds, pieces within a viewport's height above and below
    // the view that are not laid out yet, so that a scroll finds them ready; false once the
    // whole band is laid out. A paint queues it for when the GUI thread is idle.
    bool layOutAhead();
    // Whether a piece's layout is kept.
    bool isLaidOut(size_t piece) const { return layouts_.contains(piece); }
    // Whether the first screen of a text given is still being made ready, a few milliseconds
    // at a time between the event loop's other work: its pieces laid out and their colour emoji
    // put into Qt's glyph cache. Until it is ready the view paints nothing new.
    bool isPreparing() const { return preparing_; }

signals:
    void insetsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Laid {
        std::unique_ptr<QTextLayout> layout;
        std::vector<ColourGlyphCache::Drawn> colour;  // the colour emoji drawn over its stand-ins
        std::list<size_t>::iterator age;
        bool warmed = false;  // drawn once off screen, so that its glyphs are in Qt's glyph cache
    };

    // Indexing (TranscriptTextViewIndexing.cpp). What a text's index is made from, read on
    // the GUI thread so that the making touches no font or style.
    struct RoleGuess {
        double lineHeight = 0;
        double charWidth = 1;
        double before = 0;
        double after = 0;
        double headIndent = 0;
    };
    struct IndexJob {
        std::shared_ptr<const SurfaceText> text;
        std::shared_ptr<const SurfaceText> previous;  // the text on screen, for an edit in place
        std::shared_ptr<const ParagraphPieces> previousPieces;
        bool inPlace = false;
        TranscriptMode mode = TranscriptMode::reading;
        double width = 0;
        std::vector<RoleGuess> guesses;
    };
    // A text's pieces with estimated heights and, for an edit in place, the change and the
    // piece of the text on screen each new piece stands for (new piece, old piece); a pair
    // with the same units and place in its paragraph carries its exact height over.
    struct Indexed {
        ParagraphIndex index;
        double width = 0;
        std::shared_ptr<const SurfaceText> previous;
        std::shared_ptr<const ParagraphPieces> previousPieces;
        std::optional<ReadingEdit::Change> change;
        std::vector<std::pair<size_t, size_t>> aligned;  // every pair, in order
        std::vector<std::pair<size_t, size_t>> kept;     // the pairs whose height carries over
    };
    struct Pending {
        uint64_t generation = 0;
        std::shared_ptr<const SurfaceText> text;
        QString scrollKey;
    };
    IndexJob indexJob(const std::shared_ptr<const SurfaceText>& text, bool inPlace);
    static Indexed makeIndex(const IndexJob& job);
    static std::vector<double> estimates(const StyledText& styled, const ParagraphIndex& index, double width,
                                         const std::vector<RoleGuess>& guesses);
    const std::vector<RoleGuess>& guesses();
    // Puts a finished index and its text on screen in one step.
    void install(Indexed indexed, std::shared_ptr<const SurfaceText> text, const QString& scrollKey);
    // Takes an index for the text on screen (a new width), or for a new text when the index
    // is made at once.
    void takeIndex(Indexed indexed);
    // Indexes the text on screen again at once, at the view's width now.
    void reindex();
    // Puts the view's top `within` down a piece of the text just installed, the piece laid out.
    void placeTop(size_t piece, double within);
    // The piece and the height into it that a place asked for with openAt() puts at the top
    // of the view, for the text just installed; nothing when there is none for its key.
    std::optional<std::pair<size_t, double>> openingPlace();
    // Takes a target or a jump to the end asked for while a text was being indexed.
    void landWaiting();

    // Layout (TranscriptTextViewLayout.cpp).
    double textWidth() const;
    double sideInset() const;
    QTextLayout* laidOut(size_t paragraph);
    void forgetLayouts();
    void startMeasuring();
    void queueLayOutAhead();
    // Makes the first screen ready in slices, then shows it (TranscriptTextViewPreparing.cpp).
    void startPreparing();
    void queuePrepare();
    bool prepareSlice();
    void warm(size_t piece, QPointF origin);
    void updateScrollRange();
    // Whether the view stands at the end of a page taller than itself, and keeping it there.
    bool atEnd() const;
    void keepEnd();
    double contentHeight() const;
    double paragraphTop(size_t paragraph) const;  // in content coordinates
    // Keeps the paragraph at the top of the viewport where it is while heights change.
    void holdTop(const std::function<void()>& change);
    void reportNearEnd();
    void centre(UnitRange range);
    void reveal(UnitRange range);
    void ensureVisible(int64_t position);

    // Input (TranscriptTextViewInput.cpp).
    void selectionMoved();
    // Tells screen readers where the caret went and what is selected, when either changed.
    void tellReaders();
    std::optional<int64_t> linkAt(QPointF viewportPoint, std::string* link);
    void writePrimarySelection();
    // Where Shift (with Ctrl for words and the whole text) and a movement key take the caret.
    std::optional<int64_t> movedCaret(const QKeyEvent& event);
    std::optional<int64_t> besideCaret(bool forward, bool byWord) const;
    std::optional<int64_t> wordBesideCaret(bool forward) const;
    double pageStep() const;
    void reportFocus(bool fromKeyboard);

    TranscriptMode mode_;
    Clipboard* clipboard_;
    Callbacks callbacks_;
    std::shared_ptr<const SurfaceText> text_;
    QString scrollKey_;
    ParagraphIndex index_;
    std::unordered_map<size_t, Laid> layouts_;
    // The GUI thread's emoji shapes, shared by the views there while any is open.
    std::shared_ptr<ColourGlyphCache> colourGlyphs_;
    std::list<size_t> ages_;  // most recently used first
    int64_t laidUnits_ = 0;   // the text units of the kept layouts
    bool aheadQueued_ = false;
    bool preparing_ = false;
    bool prepareQueued_ = false;
    QImage scratch_;  // what warming draws into while a first screen is prepared
    // What the screen showed when the text being prepared was given: it stays on screen until
    // the new first screen is ready, so the page never shows a blank or half-made screen.
    QPixmap shownBefore_;
    // The scroll position the top piece was last held at, and the offset it stood for.
    std::optional<std::pair<int, double>> heldOffset_;
    // The page that is coming back (keepPlace) and, once another page took its place, where
    // the reader stood on it: the start of the piece at the top of the view, how far into that
    // piece the top stood, and the caret.
    struct KeptPlace {
        QString scrollKey;
        bool left = false;  // another page took its place; the rest is filled in then
        int64_t topAt = 0;
        double within = 0;
        int64_t caret = 0;
        bool ended = false;  // the borrow is over: the next page installed settles it
    };
    std::optional<KeptPlace> keptPlace_;
    // Where the first text installed opens (openAt): its key and a transcript position.
    std::optional<std::pair<QString, int64_t>> openAt_;
    QTimer* heightPass_;
    std::unique_ptr<ParagraphMeasurer> measurer_;
    std::function<void(std::function<void()>)> indexingExecutor_;
    int64_t indexInline_ = indexInlineUnits;
    std::vector<RoleGuess> guesses_;
    // The text being indexed; a newer one supersedes it, and a task whose generation is no
    // longer the latest does nothing.
    std::optional<Pending> pending_;
    uint64_t generation_ = 0;
    std::shared_ptr<std::atomic<uint64_t>> latest_ = std::make_shared<std::atomic<uint64_t>>(0);
    std::optional<UnitRange> waitingTarget_;  // asked for while a text was being indexed
    bool waitingEnd_ = false;
    int topInset_ = 0;
    int bottomInset_ = 0;
    int coveredTop_ = 0;
    double laidWidth_ = -1;
    std::optional<bool> lastNearEnd_;
    std::optional<UnitRange> lastScrollTarget_;
    std::optional<UnitRange> hiddenTarget_;  // asked for before the view had its size
    // The shown range of the target last brought into view: it stays in view while the view
    // takes its size and its insets (a page rebuilt around it, a panel opening beside it),
    // until the reader scrolls, clicks or types.
    std::optional<UnitRange> shownTarget_;
    bool holdingTarget_ = false;  // scrolling to keep it there: not the reader's scroll
    void keepTargetInView();
    int64_t anchor_ = 0;
    int64_t caret_ = 0;
    // What screen readers were last told.
    std::function<void(QAccessibleEvent&)> readerNotify_;
    int64_t toldCaret_ = 0;
    UnitRange toldSelection_{0, 0};
    bool selecting_ = false;
    std::optional<QPointF> pressPoint_;
    std::optional<std::pair<int64_t, int64_t>> wordAnchor_;  // a double click's word
    std::optional<std::pair<ulong, QPointF>> doubleClick_;     // when and where, for a third click
    std::optional<double> goalX_;                             // Shift+Up/Down keep their column
};

}  // namespace ostrel
