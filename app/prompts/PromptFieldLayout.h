#pragma once

// The prompt field's document layout: Qt's plain-text layout with lines broken in linear time.

#include "app/prompts/PromptFieldEmoji.h"

#include <QPlainTextDocumentLayout>

#include <memory>
#include <vector>

namespace ostrel {

// Lays out the prompt field's paragraphs line for line as Qt's plain-text layout does, with
// the document's text option, but without Qt's cost for a word longer than a line. Wrapping
// at words, or anywhere inside a word longer than the line, Qt first lays every line out to
// the end of the word it ends in, finds it too wide and lays it out again breaking anywhere:
// a paragraph holding a long unbreakable run costs the square of the run's length, on every
// keystroke. Here a line that starts with a word longer than a line is first laid out
// breaking anywhere; only when a place to break turns up within that line is it laid out
// again at words. Both give the lines Qt's wrapping gives. Colour emoji are stood in for
// (`PromptFieldEmoji`): the field draws their kept glyphs over the stand-ins.
class PromptFieldLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit PromptFieldLayout(QTextDocument* document);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The clusters of `block` stood in for in its layout as it stands; none when there are none
    // or the layout's formats were replaced since.
    static const std::vector<PromptFieldEmoji::Cluster>* standIns(const QTextBlock& block);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lays `block` out again, line by line.
    void layOut(const QTextBlock& block);
    // Lays out every paragraph whose layout was dropped (as a new text width does) and
    // reports a changed number of lines.
    void layOutDropped();
    // Makes the stand-ins again and lays every paragraph out again once the fonts changed.
    void fontsChanged();

    // Keeps `block`'s colour emoji stood in for among the formats of its layout, laid out from `text`.
    void standIn(const QTextBlock& block, const QString& text);

    int blockCount_ = 1;
    std::shared_ptr<PromptFieldEmoji> emoji_;
};

}  // namespace ostrel
