#pragma once

// Draws the pieces of one paper picture for one frame: places canvas rectangles, lands
// each piece after its beat, casts its shadows, and prints marks on its face.

#include "app/paper/PaperPiece.h"
#include "app/paper/QuietStageState.h"
#include "app/style/ColorScheme.h"

#include <QPainter>

#include <optional>

namespace ostrel {

class PaperSheets;

class PaperCanvas {
public:
    struct Clock {
        double now = 0;
        // When the stage landed (seconds on the same clock); nothing before it has.
        std::optional<double> landedAt;
        bool reduceMotion = false;
        // Something on the stage moves this frame (a piece landing, the pointer's drift, the
        // scene's own values): every piece then goes onto whole device pixels.
        bool moving = false;
    };

    // `frame` is the scaled canvas's rectangle in the painter's coordinates.
    PaperCanvas(QPainter& painter, const QuietStageState& state, const QRectF& frame, ColorScheme scheme, Clock clock);

    // Where moving pieces are kept drawn, to be copied onto whole device pixels while they
    // move; without it every piece is drawn in full every frame.
    void setSheets(PaperSheets* sheets);

    QPainter& painter() { return painter_; }
    const QuietStageState& state() const { return state_; }
    double unit() const { return state_.unit; }
    ColorScheme scheme() const { return scheme_; }
    bool dark() const { return scheme_ == ColorScheme::dark; }
    bool reduceMotion() const { return clock_.reduceMotion; }
    double now() const { return clock_.now; }

    // A canvas rectangle in the painter's coordinates (inside a print: from the piece's corner).
    QRectF place(const QRectF& canvasRect) const;

    void piece(const PaperPiece& piece, const QRectF& canvasRect);
    // Inside a print: the rectangle of the piece being printed on, in the painter's coordinates.
    const QRectF& printedPiece() const { return printed_; }
    // A mark of ink: a capsule, or a rounded rectangle of `radius` points.
    void inkLine(const QRectF& canvasRect, double strength, std::optional<double> radius = std::nullopt);

    // How far the landing of a piece with this beat and spring has come (0 before, 1 at
    // rest; a spring passes 1 on the way), and its fade-in.
    double landing(double beat, const Animation& spring) const;
    double fadeIn(double beat) const;
    // The latest moment a piece drawn so far still moves.
    double settlesAt() const { return settlesAt_; }

    // The grain of the paper, soft-light blended at `opacity`, clipped to `shape`.
    void grain(const QPainterPath& shape, double opacity);

private:
    // Whether the piece's own landing or fade is still under way.
    bool landingMoves(const PaperPiece& piece) const;
    // The piece's paper copied from its sheet onto whole device pixels at `shown`; false when
    // it is to be drawn directly instead. With `ahead` the sheet is only made (for a piece
    // about to show), nothing is drawn and the frame's order of pieces is left alone.
    bool copySheet(const PaperPiece& piece, const QRectF& rect, double edgeDepth, double shown,
                   bool ahead = false);
    // A piece not showing yet whose fade-in starts within the next frames gets its sheet now,
    // when no other sheet was made this frame: the frames where pieces first show, dear with
    // their shadows to make, are spared making their paper too.
    void makeSheetAhead(const PaperPiece& piece, const QRectF& rect);
    void drawPaper(const PaperPiece& piece, const QPainterPath& shape, const QRectF& rect, double edgeDepth);

    QPainter& painter_;
    QuietStageState state_;
    QPointF base_;
    ColorScheme scheme_;
    Clock clock_;
    double settlesAt_ = 0;
    QRectF printed_;
    PaperSheets* sheets_ = nullptr;
};

}  // namespace ostrel
