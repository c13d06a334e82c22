#include "app/page/RangeFacts.h"

#include "app/page/RangeFactsRows.h"
#include "app/page/SymbolMark.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/PaperSheet.h"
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
          hint_(toned({}, FontRole::caption, Color::textSecondary(), this))
    {
        setObjectName(QStringLiteral("dragOutFile"));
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

    void refresh()
    {
        ready_ = DragOutFile::ready(model_);
        fileName_ = QString::fromStdString(DragOutFile::fileName(model_));
        const QString hint = QString::fromStdString(DragOutFile::hint(model_));
        name_->setText(QFontMetricsF(name_->font()).elidedText(fileName_, Qt::ElideMiddle, std::max(40, name_->width())));
        hint_->setText(hint);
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
    void resizeEvent(QResizeEvent* event) override
    {
        PaperSheet::resizeEvent(event);
        refresh();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        pressedAt_ = event->position().toPoint();
        PaperSheet::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !ready_ ||
            (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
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
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(written.string()))});
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction);
    }

private:
    AppModel& model_;
    SymbolMark* mark_;
    QLabel* name_;
    QLabel* hint_;
    QString fileName_;
    bool ready_ = false;
    QPoint pressedAt_;
    QGraphicsOpacityEffect* opacity_ = new QGraphicsOpacityEffect(this);
};

// One fact: the label at the leading edge, the value at the trailing edge; read as one.
class FactRow final : public QWidget {
public:
    FactRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("fact"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(toned(label, FontRole::callout, Color::textSecondary(), this), 0, Qt::AlignBaseline);
        layout->addSpacing(8);
        layout->addStretch(1);
        layout->addWidget(toned(value, FontRole::callout, Color::textPrimary(), this), 0, Qt::AlignBaseline);
        setAccessibleName(label + QStringLiteral(", ") + value);
    }
};

}  // namespace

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
    tileRow->setContentsMargins(-static_cast<int>(std::ceil(shadow.left())), 6 - static_cast<int>(std::ceil(shadow.top())),
                                -static_cast<int>(std::ceil(shadow.right())), 0);
    tileRow->addWidget(tile);
    layout->addLayout(tileRow);

    for (auto signal : {&AppModel::statsChanged, &AppModel::skippedInRangeChanged})
        connect(&model_, signal, this, &RangeFacts::refresh);
    for (auto signal : {&AppModel::renderedResultChanged, &AppModel::isRenderingTranscriptChanged,
                        &AppModel::fillInTopicChanged, &AppModel::pageTitleChanged, &AppModel::renderedTranscriptChanged,
                        &AppModel::selectedPromptChanged, &AppModel::anonymizeSpeakersChanged})
        connect(&model_, signal, tile, [tile] { tile->refresh(); });
    refresh();
    tile->refresh();
}

QWidget* RangeFacts::fact(const QString& label, const QString& value)
{
    return new FactRow(label, value, facts_);
}

void RangeFacts::refresh()
{
    while (QLayoutItem* old = factsLayout_->takeAt(0)) {
        if (QWidget* widget = old->widget())
            widget->deleteLater();
        delete old;
    }
    const std::vector<RangeFactsRules::Fact> rows = RangeFactsRules::facts(model_.stats(), model_.scheduler().currentDate());
    for (const RangeFactsRules::Fact& row : rows)
        factsLayout_->addWidget(fact(QString::fromStdString(row.label), QString::fromStdString(row.value)));
    facts_->setVisible(!rows.empty());
    const std::optional<std::string> note = AppModel::skippedNote(model_.skippedInRange());
    skippedText_->setText(note ? QString::fromStdString(*note) : QString());
    skipped_->setVisible(note.has_value());
}

}  // namespace ostrel
