// The choice of format and the confirmation of the Export All sheet.

#include "app/shell/ExportAllScreens.h"
#include "app/platform/QtStrings.h"

#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SetupCard.h"
#include "app/style/SettingRow.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// A symbol beside a note, in one colour.
class NoteSymbol : public QWidget {
public:
    // The size never changes, so a layout cannot stretch the symbol, and the colour is resolved at
    // paint time against this widget rather than once here.
    NoteSymbol(QString name, DynamicColor color) : name_(std::move(name)), color_(std::move(color))
    {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), name_, color_.resolved(this));
    }

private:
    QString name_;
    DynamicColor color_;
};

// A symbol beside a wrapping line, aligned on the first line.
QWidget* note(const QString& symbol, const DynamicColor& symbolColor, QWidget* body)
{
    // The row is built without a parent: the caller must put it in a layout, which then owns it.
    // The body is adopted by the row as soon as it is added below.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new NoteSymbol(symbol, symbolColor), 0, Qt::AlignTop);
    // The body alone has a stretch factor, so it takes all the width the 16-wide symbol and the 8
    // of spacing leave, and its text wraps within that.
    layout->addWidget(body, 1);
    return row;
}

ToneLabel* wrapping(const QString& value, const DynamicColor& color, FontRole role = FontRole::detail)
{
    auto* label = new ToneLabel(value, color);
    label->setFont(font(role));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The size is measured once, here, from the caption font as it stands now. A later change of font
// would not resize the tag.
AIOptimizedTag::AIOptimizedTag(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("AI Optimized"));
    setFixedSize(sizeHint());
}

QSize AIOptimizedTag::sizeHint() const
{
    const QFontMetrics metrics(ostrel::font(FontRole::caption));
    QFont bold = ostrel::font(FontRole::caption);
    bold.setWeight(QFont::DemiBold);
    // Measured in the DemiBold weight because paintEvent() draws in it: the regular caption is
    // narrower and would leave too little room for the words.
    const int label = QFontMetrics(bold).horizontalAdvance(QStringLiteral("AI Optimized"));
    (void)metrics;
    // Inset 8, mark 11, gap 4, words, inset 8: words 70 wide give a tag of 101 by 20. paintEvent()
    // places its parts by the same numbers, so the two must change together.
    return {8 + 11 + 4 + label + 8, 20};
}

void AIOptimizedTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = Color::brandAccent().resolved(this);
    QColor fill = accent;
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    // The mark and the words in the accent deepened for words: the accent itself is too light
    // on its own wash.
    const QColor ink = ControlColors::accentInk().resolved(this);
    Symbols::paint(painter, QRectF(8, 4.5, 11, 11), QString::fromLatin1(Symbols::sparkles), ink);
    QFont bold = ostrel::font(FontRole::caption);
    bold.setWeight(QFont::DemiBold);
    painter.setFont(bold);
    painter.setPen(ink);
    // The words start at 23, after the inset, mark and gap, and their rectangle runs to the right
    // edge. It is therefore 8 wider than the words, which is the right inset.
    painter.drawText(QRectF(8 + 11 + 4, 0, width() - 23, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("AI Optimized"));
}

// The hover starts at 0 and the entrance at 1, so a row on which appear() is never called paints
// fully shown. Both values belong to the row and repaint it on each change.
FormatRow::FormatRow(const ExportAllTexts::FormatRowInfo& info, QWidget* parent)
    : QAbstractButton(parent), info_(info), hover_(new MotionValue(0.0, this)), appear_(new MotionValue(1.0, this))
{
    setAccessibleName(qtString(ExportAllTexts::formatRowSpoken(info_)));
    // Nothing draws this text by itself: paintEvent() draws it, and the tag's position below is
    // measured from it.
    setText(qtString(info_.title));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    connect(hover_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
    connect(appear_, &MotionValue::changed, this, qOverload<>(&QWidget::update));
    if (info_.aiOptimized) {
        auto* tag = new AIOptimizedTag(this);
        const int titleWidth = QFontMetrics(ostrel::font(FontRole::body)).horizontalAdvance(text());
        // The title is painted from 12 + 24 + 8 = 44, so the tag follows its end by 8: a title 90
        // wide puts it at 142. A top of 10 centres the 20-high tag in the 40-high row.
        tag->move(12 + 24 + 8 + titleWidth + 8, 10);
    }
}

QSize FormatRow::sizeHint() const
{
    return {480, 40};
}

void FormatRow::setHovered(bool hovered)
{
    // The view passes every change of hover to all of its rows. Stopping here keeps the rows whose
    // state is the same from starting an animation.
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    hover_->moveTo(hovered ? 1.0 : 0.0, Motion::forChange(Motion::snap()));
}

// Called once the row is made, with its place in the list. The row is hidden by a value of 0 and
// comes back as appear_ moves to 1.
void FormatRow::appear(int index)
{
    const auto animation = Motion::forChange(Motion::scene());
    // With no animation to run, the row goes straight to its final state and is never left
    // transparent.
    if (!animation) {
        appear_->jumpTo(1.0);
        return;
    }
    // paintEvent() applies the upward movement only when this is set. Under reduced motion the row
    // fades in where it stands, and all rows start together, without the delays below.
    rises_ = !Motion::reduceMotion();
    appear_->jumpTo(0.0);
    if (Motion::reduceMotion()) {
        appear_->moveTo(1.0, animation);
        return;
    }
    // Rows start 40 ms apart, up to 200 ms: index 3 waits 120 ms, index 5 and those after it 200
    // ms. Passing the row as context drops the call if the row is destroyed while waiting.
    QTimer::singleShot(std::min(index, 5) * 40, this, [this, animation] { appear_->moveTo(1.0, animation); });
}

void FormatRow::enterEvent(QEnterEvent* event)
{
    // The row only reports the pointer and does not light itself. The view decides which format is
    // hovered and answers through setHovered(), so two rows are not lit at once.
    emit pointerEntered(info_.format);
    QAbstractButton::enterEvent(event);
}

void FormatRow::leaveEvent(QEvent* event)
{
    emit pointerLeft(info_.format);
    QAbstractButton::leaveEvent(event);
}

namespace {

bool isReturn(const QKeyEvent& event)
{
    // Enter on the keypad carries KeypadModifier, which is masked out so that it counts as a plain
    // Return. With Shift, Ctrl or another modifier the key is left to the base class.
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

// As Space does: the row goes down as the key goes down and is chosen as it comes up, so that
// the folder panel the choice opens takes no key still held.
void FormatRow::keyPressEvent(QKeyEvent* event)
{
    if (isReturn(*event)) {
        // Repeats of a held key are swallowed: they neither press the row again nor travel on to
        // the parent.
        if (!event->isAutoRepeat())
            setDown(true);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FormatRow::keyReleaseEvent(QKeyEvent* event)
{
    // Some platforms send releases marked as repeats while the key is still held. Those must not
    // choose the row, so only the real release counts.
    if (isReturn(*event) && !event->isAutoRepeat()) {
        // A release whose press went to another widget finds the row up and chooses nothing.
        if (isDown()) {
            setDown(false);
            // Comes last, because the choice it sets off may end the whole flow. Nothing after it
            // touches the row.
            click();
        }
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void FormatRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity and offset come from one clamped value: at 0.25 the row is a quarter opaque and 8 *
    // 0.75 = 6 below its place, at 1 it is solid and in place.
    const double shown = std::clamp(appear_->value().toDouble(), 0.0, 1.0);
    painter.setOpacity(shown);
    if (rises_)
        painter.translate(0, 8 * (1 - shown));
    const double hover = std::clamp(hover_->value().toDouble(), 0.0, 1.0);
    const QColor accent = Color::brandAccent().resolved(this);
    if (hover > 0) {
        QColor fill = accent;
        // The wash grows with the hover to at most 8 percent of the accent, so it fades in and out
        // with the animation.
        fill.setAlphaF(0.08 * hover);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 10, 10);
        painter.fillPath(path, fill);
    }
    // The 16-wide symbol is centred in a 24-wide column that begins at 12, which is why the title
    // can start at 44 whatever the symbol.
    Symbols::paint(painter, QRectF(12 + 4, 12, 16, 16), qtString(info_.symbol), accent);
    painter.setFont(ostrel::font(FontRole::body));
    painter.setPen(Color::textPrimary().resolved(this));
    painter.drawText(QRectF(12 + 24 + 8, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    const QColor chevron = blended(Color::textSecondary().resolved(this), accent, hover);
    // The chevron moves up to 2 to the right under the pointer. With reduced motion it stays put,
    // and only its colour follows the hover.
    const qreal shift = Motion::reduceMotion() ? 0 : 2 * hover;
    Symbols::paint(painter, QRectF(width() - 12 - 12 + shift, 14, 12, 12), QStringLiteral("chevron.right"), chevron);
}

// The list of formats and the busy bar are both built here, but only one shows at a time:
// setScanning() swaps them. The heading is kept as a member because its line changes at that
// moment.
PickFormatView::PickFormatView(BulkExportDriver& driver, QWidget* parent)
    : ExportAllScreen(parent), driver_(driver),
      heading_(new SheetHeading(QStringLiteral("Export All"), qtString(ExportAllTexts::pickFormatLine(false)))),
      list_(new SetupCard(false)), bar_(new SetupCard(false))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading_);
    layout->addSpacing(20);

    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    int index = 0;
    for (const auto& info : ExportAllTexts::formats()) {
        if (index > 0)
            rows->addWidget(new RowDivider(48));
        auto* row = new FormatRow(info);
        connect(row, &FormatRow::pointerEntered, this, [this](ExportFormat format) { setHovered(format); });
        connect(row, &FormatRow::pointerLeft, this, [this](ExportFormat format) {
            // Entering the next row may come before leaving this one: keep the newer hover.
            if (hovered_ == format)
                setHovered(std::nullopt);
        });
        // The format is captured by value, since info is only a reference into the loop.
        connect(row, &QAbstractButton::clicked, this, [this, format = info.format] { choose(format); });
        row->appear(index);
        // The layout's widget owns the row. This list only lets setHovered() reach all rows, in
        // the order of formats().
        rows_.push_back(row);
        rows->addWidget(row);
        ++index;
    }
    layout->addWidget(list_);

    auto* barLayout = new QVBoxLayout(bar_);
    barLayout->setContentsMargins(16, 16, 16, 16);
    auto* progress = new QProgressBar;
    // A range of 0 to 0 makes Qt show a busy bar, as there is no known amount of checking to
    // measure against.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    progress->setAccessibleName(QStringLiteral("Checking"));
    barLayout->addWidget(progress);
    // A hidden widget takes no room in the layout, so the bar leaves no gap under the list until
    // it replaces it.
    bar_->hide();
    layout->addWidget(bar_);

    layout->addSpacing(16);
    auto* foot = new QHBoxLayout;
    foot->setSpacing(16);
    foot->addWidget(note(QStringLiteral("info.circle"), Color::textSecondary(),
                         wrapping(QStringLiteral("Each file keeps the redactions you saved in that conversation and your "
                                                 "Remove automatically settings. To share one conversation, export it "
                                                 "on its own."),
                                  Color::textSecondary())),
                    1);
    auto* cancel = new SecondaryGlassButton(QStringLiteral("Cancel"));
    connect(cancel, &QAbstractButton::clicked, this, &PickFormatView::escape);
    foot->addWidget(cancel, 0, Qt::AlignTop);
    layout->addLayout(foot);
}

void PickFormatView::setHovered(std::optional<ExportFormat> format)
{
    hovered_ = format;
    // An empty optional equals no format, so passing nullopt clears the hover of every row.
    for (FormatRow* row : rows_)
        row->setHovered(format == row->format());
}

void PickFormatView::choose(ExportFormat format)
{
    // One choice per view: the flag is never cleared, so a second click or key press cannot call
    // the driver again.
    if (scanning_)
        return;
    // Must come before the driver is called, so that the scanning line is already set and further
    // choices are refused while the driver works. After the call no member is touched, since the
    // view may be gone by then.
    setScanning();
    // The driver may end the flow from inside the call (a cancelled folder panel).
    driver_.chooseDestination(format);
}

void PickFormatView::setScanning()
{
    // Never set back: the line and the bar stay until the phase changes.
    scanning_ = true;
    heading_->setTexts(QStringLiteral("Export All"), qtString(ExportAllTexts::pickFormatLine(true)));
    list_->hide();
    bar_->show();
    // Swapping the list for the thin bar changes the height, so the sheet must fit itself again.
    // Under any other parent the cast gives null and this step is skipped.
    if (auto* sheet = qobject_cast<BulkExportSheet*>(parentWidget()))
        sheet->fitContent();
}

void PickFormatView::escape()
{
    driver_.dismiss();
}

// The heading and the flagged title start empty. setConfirm() fills them, both at the end of this
// constructor and whenever the figures change later.
ConfirmView::ConfirmView(BulkExportDriver& driver, BulkExportDriver::Confirm confirm, QWidget* parent)
    : ExportAllScreen(parent), driver_(driver), heading_(new SheetHeading({}, {})), flagged_(new SetupCard(false)),
      flaggedTitle_(nullptr), export_(new HeroButton(QStringLiteral("Export Anyway"), Color::brandAccent()))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading_);

    auto* card = new QVBoxLayout(flagged_);
    card->setContentsMargins(16, 14, 16, 14);
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(4);
    flaggedTitle_ = wrapping({}, Color::textPrimary(), FontRole::headline);
    bodyLayout->addWidget(flaggedTitle_);
    bodyLayout->addWidget(wrapping(
        QStringLiteral("Each file keeps your saved redactions and your Remove automatically settings. Export All does "
                       "not stop to review flagged items one by one. To share one conversation, export it on its own."),
        Color::textSecondary()));
    card->addWidget(note(QStringLiteral("exclamationmark.triangle.fill"), Color::meterOver(), body));
    // The 20 above the card go with it: without flagged items the buttons follow the heading.
    flaggedBlock_ = new QWidget;
    auto* block = new QVBoxLayout(flaggedBlock_);
    block->setContentsMargins(0, 20, 0, 0);
    block->addWidget(flagged_);
    layout->addWidget(flaggedBlock_);

    layout->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new SecondaryGlassButton(QStringLiteral("Cancel"));
    connect(cancel, &QAbstractButton::clicked, this, &ConfirmView::escape);
    buttons->addWidget(cancel);
    connect(export_, &QAbstractButton::clicked, this, &ConfirmView::accept);
    buttons->addWidget(export_);
    layout->addLayout(buttons);
    // Has to be last: it writes to the heading, the flagged title and the block around the card,
    // which must all exist.
    setConfirm(confirm);
}

void ConfirmView::setConfirm(const BulkExportDriver::Confirm& confirm)
{
    heading_->setTexts(qtString(ExportAllTexts::confirmTitle(confirm)), qtString(ExportAllTexts::confirmLine(confirm)));
    flaggedTitle_->setText(qtString(ExportAllTexts::flaggedTitle(confirm.secretCount)));
    // With a count of 0 the whole block goes, its margin of 20 included. From 1 on it shows, with
    // the title set just above.
    flaggedBlock_->setVisible(confirm.secretCount >= 1);
    // Folders on Linux are never synced by iCloud, so its note never shows.
}

QString ConfirmView::spoken() const
{
    const QString said = ExportAllScreen::spoken();
    // Asks isHidden() and not isVisible(): a widget counts as not visible until its window is
    // shown, so a text requested before that would lose the flagged items.
    return flaggedBlock_->isHidden() ? said : said + QLatin1Char(' ') + flaggedTitle_->text() + QLatin1Char('.');
}

void ConfirmView::setRechecking(bool rechecking)
{
    // This also holds back accept(), which reads the button's state, so no separate flag is
    // needed.
    export_->setEnabled(!rechecking);
}

void ConfirmView::escape()
{
    driver_.dismiss();
}

void ConfirmView::accept()
{
    // A disabled button sends no click, but accept() can also be called directly. The check keeps
    // that way closed while a recheck runs.
    if (export_->isEnabled())
        driver_.proceed();
}

}  // namespace ostrel
