/*
 * Mirrors another scroll bar in both directions. Range, steps and value flow in from the source
 * through follow(), while the reader's actions on this bar are passed on to the source, whose
 * change then comes back the same way. The event filter on the card and the parent calls place()
 * when either moves or resizes, so the bar keeps to the column's edge.
 */
#include "app/reading/PageScrollBar.h"

#include "app/style/KitScrollBar.h"

#include <QEvent>
#include <QPaintEvent>

#include <utility>

namespace ostrel {

PageScrollBar::PageScrollBar(QScrollBar* source, QWidget* card, std::function<int()> edge, QWidget* parent)
    : TranscriptScrollBar(parent), source_(source), card_(card), edge_(std::move(edge))
{
    setObjectName(QStringLiteral("transcriptScrollBar"));
    KitScrollBar::follow(*this, ink_);
    connect(source, &QAbstractSlider::rangeChanged, this, [this] { follow(); });
    connect(source, &QAbstractSlider::valueChanged, this, [this] { follow(); });
    // The reader's moves here are the reader's moves of the text: dragging, the wheel, a
    // click beside the thumb.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (!source_)
            return;
        // A drag carries a position that the action alone would not hand on; the other actions are
        // steps the source works out from its own value.
        if (action == QAbstractSlider::SliderMove)
            source_->setSliderPosition(sliderPosition());
        else
            source_->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    });
    card->installEventFilter(this);
    if (parent != nullptr)
        parent->installEventFilter(this);
    follow();
    place();
}

// Setting the value here emits valueChanged but not actionTriggered, so a copied value is not sent
// back as a reader's move.
void PageScrollBar::follow()
{
    if (!source_)
        return;
    setSingleStep(source_->singleStep());
    setPageStep(source_->pageStep());
    // The range goes before the value, which Qt clamps to it: 300 set under an old maximum of 100
    // would stop at 100.
    setRange(source_->minimum(), source_->maximum());
    setValue(source_->value());
    setVisible(maximum() > minimum());
}

void PageScrollBar::place()
{
    if (!card_ || !edge_ || parentWidget() == nullptr)
        return;
    const QRect card(card_->mapTo(parentWidget(), QPoint(0, 0)), card_->size());
    const int side = sizeHint().width();
    // With the edge at 800 and a bar 8 wide, x is 800 - 2 - 8 = 790.
    setGeometry(edge_() - edgeGap - side, card.top(), side, card.height());
    raise();
}

void PageScrollBar::paintEvent(QPaintEvent* event)
{
    KitScrollBar::follow(*this, ink_);
    TranscriptScrollBar::paintEvent(event);
}

bool PageScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        place();
    return TranscriptScrollBar::eventFilter(watched, event);
}

}  // namespace ostrel
