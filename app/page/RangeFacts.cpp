/*
 * Builds a column of fact rows, a note about skipped messages and a draggable file tile, and keeps
 * them in step with the model. Two separate groups of model signals drive it: statistics and
 * skipped messages refresh the rows and the note, while changes to the render, title, topic,
 * prompt or anonymizing refresh the tile. Rows are reused while their labels stay the same, so
 * that values can roll, and are rebuilt otherwise. A drag fetches its payload only once the
 * pointer has moved far enough, and writes the file at that moment.
 */
#include "app/page/RangeFacts.h"

#include "app/page/RangeFactsRows.h"
#include "app/page/SymbolMark.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/PaperSheet.h"
#include "app/style/RollingNumber.h"
#include "app/style/SurfacePainter.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include "app/model/AppModel.h"
#include "app/model/DragOutFile.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <exception>

namespace ostrel {

namespace {

// Returns a plain QLabel, so a label that is recoloured later, like the tile's hint, is made as a
// ToneLabel directly instead.
QLabel* toned(const QString& text, FontRole role, const DynamicColor& color, QWidget* parent)
{
    auto* label = new ToneLabel(text, color, parent);
    label->setFont(ostrel::font(role));
    return label;
}


// The transcript as a plain-text file on a small paper card: dragged out, the receiving
// application gets the file. Only a ready tile can be dragged.
class DragOutTile final : public PaperSheet {
public:
    DragOutTile(AppModel& model, QWidget* parent)
        : PaperSheet(10, parent), model_(model), mark_(new SymbolMark(QStringLiteral("doc.plaintext"), 18,
                                                                       Color::textSecondary(), this)),
          name_(toned({}, FontRole::pageLineSmall, Color::textPrimary(), this)),
          hint_(new ToneLabel({}, Color::textSecondary(), this))
    {
        setObjectName(QStringLiteral("dragOutFile"));
        hint_->setFont(ostrel::font(FontRole::caption));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(10);
        layout->addWidget(mark_, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(name_);
        hint_->setWordWrap(true);
        texts->addWidget(hint_);
        layout->addLayout(texts, 1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        opacity_->setOpacity(1.0);
        setGraphicsEffect(opacity_);
    }

    // Takes the whole state from the model each time, so it can run on any signal or resize
    // without knowing what changed. It leaves `ready_` behind for mouseMoveEvent, which starts no
    // drag without it.
    void refresh()
    {
        ready_ = DragOutFile::ready(model_);
        fileName_ = QString::fromStdString(DragOutFile::fileName(model_));
        const QString hint = QString::fromStdString(DragOutFile::hint(model_));
        // Middle elision keeps both ends of the name, so a file extension stays readable. The
        // floor of 40 still leaves some text while the label is very narrow.
        name_->setText(QFontMetricsF(name_->font()).elidedText(fileName_, Qt::ElideMiddle, std::max(40, name_->width())));
        hint_->setText(hint);
        // The tile dims as a whole while it waits; the line that says why is written in the
        // primary ink then, so that dimmed it still reads at 4.5:1.
        hint_->setColor(ready_ ? Color::textSecondary() : Color::textPrimary());
        mark_->setColor(ready_ ? Color::brandAccent() : Color::textSecondary());
        setToolTip(QString::fromStdString(DragOutFile::tooltip(model_)));
        setAccessibleName(QString::fromStdString(DragOutFile::accessibleLabel(model_)));
        setAccessibleDescription(hint);
        setCursor(ready_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
        // An unready tile is dimmed as a whole, its texts with it.
        opacity_->setOpacity(ready_ ? 1.0 : 0.7);
        update();
    }

protected:
    // The elided name depends on the label's width, so a new size needs the text cut again.
    void resizeEvent(QResizeEvent* event) override
    {
        PaperSheet::resizeEvent(event);
        refresh();
    }
    // Only the position is stored; whether this press becomes a drag is decided in mouseMoveEvent.
    void mousePressEvent(QMouseEvent* event) override
    {
        pressedAt_ = event->position().toPoint();
        PaperSheet::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The Manhattan length adds both axes: with a start distance of 10, a move of 6 right and
        // 4 down is enough (6 + 4 is not below 10), while 6 and 3 is not.
        if (!(event->buttons() & Qt::LeftButton) || !ready_ ||
            (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        // `ready_` dates from the last refresh, so the payload may still be absent now; then
        // nothing is dragged, and the next move with the button held tries again.
        const std::optional<TranscriptFile> payload = DragOutFile::payload(model_);
        if (!payload)
            return;
        std::filesystem::path written;
        try {
            written = payload->write(model_.scheduler());
        } catch (const std::exception&) {
            // The receiver gets no file; the tile has nothing to say about it.
            return;
        }
        // The drag takes over the mime data and Qt disposes of the QDrag after use, so neither is
        // deleted here.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(written.string()))});
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // Only a copy is offered, so the receiver isn't invited to move the written file away.
        drag->exec(Qt::CopyAction);
    }

private:
    AppModel& model_;
    SymbolMark* mark_;
    QLabel* name_;
    ToneLabel* hint_;
    QString fileName_;
    bool ready_ = false;
    QPoint pressedAt_;
    // Made by the member initializer, so it exists before the constructor body sets its opacity
    // and installs it.
    QGraphicsOpacityEffect* opacity_ = new QGraphicsOpacityEffect(this);
};

}  // namespace

// One fact: the label at the leading edge, the value at the trailing edge; read as one. A
// new value rolls up to its place, whichever way the number went.
class RangeFacts::FactRow final : public QWidget {
public:
    FactRow(const QString& label, const QString& value, QWidget* parent)
        : QWidget(parent), label_(label), value_(new RollingNumber(Color::textPrimary(), this))
    {
        setObjectName(QStringLiteral("fact"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(toned(label, FontRole::callout, Color::textSecondary(), this), 0, Qt::AlignBaseline);
        layout->addSpacing(8);
        layout->addStretch(1);
        value_->setFont(ostrel::font(FontRole::callout));
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value_->setObjectName(QStringLiteral("factValue"));
        layout->addWidget(value_, 0, Qt::AlignBaseline);
        // Going through setValue gives the first value its spoken name as well.
        setValue(value);
    }

    const QString& label() const { return label_; }
    RollingNumber* value() const { return value_; }
    void setValue(const QString& value)
    {
        value_->roll(value);
        setAccessibleName(label_ + QStringLiteral(", ") + value);
    }

private:
    // Kept because RangeFacts compares it, both to find a row and to decide whether the rows can
    // stay.
    QString label_;
    RollingNumber* value_;
};

// `factsLayout_` and `skippedText_` are built on `facts_` and `skipped_`, so each container must
// stay declared before its content in the header: members are initialized in that order.
RangeFacts::RangeFacts(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), facts_(new QWidget(this)), factsLayout_(new QVBoxLayout(facts_)),
      skipped_(new QWidget(this)), skippedText_(toned({}, FontRole::caption, Color::textSecondary(), skipped_))
{
    setObjectName(QStringLiteral("rangeFacts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    factsLayout_->setContentsMargins(0, 0, 0, 0);
    factsLayout_->setSpacing(6);
    layout->addWidget(facts_);

    auto* skippedLayout = new QHBoxLayout(skipped_);
    skippedLayout->setContentsMargins(0, 4, 0, 0);
    skippedLayout->setSpacing(6);
    skippedLayout->addWidget(new SymbolMark(QStringLiteral("info.circle"), 12, Color::textSecondary(), skipped_), 0,
                             Qt::AlignTop);
    skippedText_->setWordWrap(true);
    skippedText_->setObjectName(QStringLiteral("skippedNote"));
    skippedLayout->addWidget(skippedText_, 1);
    layout->addWidget(skipped_);

    auto* tile = new DragOutTile(model_, this);
    auto* tileRow = new QVBoxLayout;
    // The card itself lines up with the facts; its shadow reaches past them.
    const QMarginsF shadow = SurfacePainter::paperSheetShadowMargins();
    // The negative side margins push the tile out by its shadow: a left shadow of 7.2 gives a
    // margin of -8. At the top, the wanted gap of 6 less a shadow of 4 leaves a margin of 2.
    tileRow->setContentsMargins(-static_cast<int>(std::ceil(shadow.left())), 6 - static_cast<int>(std::ceil(shadow.top())),
                                -static_cast<int>(std::ceil(shadow.right())), 0);
    tileRow->addWidget(tile);
    layout->addLayout(tileRow);

    for (auto signal : {&AppModel::statsChanged, &AppModel::skippedInRangeChanged})
        connect(&model_, signal, this, &RangeFacts::refresh);
    // The tile is the context object, so Qt drops these connections with it and the captured
    // pointer is not used afterwards.
    for (auto signal : {&AppModel::renderedResultChanged, &AppModel::isRenderingTranscriptChanged,
                        &AppModel::fillInTopicChanged, &AppModel::pageTitleChanged, &AppModel::renderedTranscriptChanged,
                        &AppModel::selectedPromptChanged, &AppModel::anonymizeSpeakersChanged})
        connect(&model_, signal, tile, [tile] { tile->refresh(); });
    // Signals report only later changes, so both parts are filled once by hand.
    refresh();
    tile->refresh();
}

// The returned pointer belongs to a row and holds only until a refresh with other labels replaces
// the rows.
RollingNumber* RangeFacts::value(const QString& label) const
{
    for (const FactRow* row : rows_)
        if (row->label() == label)
            return row->value();
    return nullptr;
}

void RangeFacts::refresh()
{
    const std::vector<RangeFactsRules::Fact> rows = RangeFactsRules::facts(model_.stats(), model_.scheduler().currentDate());
    // Rows stay only if their count and the order of their labels agree. When a range gains its
    // dates, four labels become five and all rows are rebuilt; when only the message count
    // changes, the same widgets stay.
    bool sameRows = rows.size() == rows_.size();
    for (size_t i = 0; sameRows && i < rows.size(); ++i)
        sameRows = rows_[i]->label() == QString::fromStdString(rows[i].label);
    if (sameRows) {
        // The same facts with new values: the numbers roll.
        for (size_t i = 0; i < rows.size(); ++i)
            rows_[i]->setValue(QString::fromStdString(rows[i].value));
    } else {
        // Deletion waits for the event loop, but `rows_` is cleared at once, so value() can't hand
        // out a row that is about to go.
        for (FactRow* row : rows_)
            row->deleteLater();
        rows_.clear();
        for (const RangeFactsRules::Fact& row : rows) {
            rows_.push_back(new FactRow(QString::fromStdString(row.label), QString::fromStdString(row.value), facts_));
            factsLayout_->addWidget(rows_.back());
        }
    }
    // Hiding the empty container also removes the layout's spacing for it.
    facts_->setVisible(!rows.empty());
    const std::optional<std::string> note = AppModel::skippedNote(model_.skippedInRange());
    skippedText_->setText(note ? QString::fromStdString(*note) : QString());
    skipped_->setVisible(note.has_value());
}

}  // namespace ostrel
