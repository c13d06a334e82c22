/*
 * Lays out the find controls and carries input between the field, the session and the scan. Typing
 * writes the query to session_, whose queryChanged signal makes scan_ search again and the bar
 * update its field. When scan_ emits changed, refresh rebuilds the counter and button states from
 * it. Return, Shift-Return and the chevrons all go through scan_->step. The bar stores no matches
 * of its own, and its first show event starts the scan's opening work.
 */
#include "app/page/FindBar.h"

#include "app/model/AppModel.h"
#include "app/page/FindSession.h"
#include "app/page/SearchTextField.h"
#include "app/page/SymbolButton.h"
#include "app/page/SymbolMark.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/GlassPanel.h"
#include "app/style/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace ostrel {

namespace {

// The field's rounded box: the panel colour with a hairline border inside its edge.
class FieldGroup final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // A 1-wide pen is centred on its path, so the half-pixel inset puts the whole line inside
        // the widget instead of clipping its outer half.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter.fillPath(box, Color::panelBackground().resolved(this));
        painter.setPen(QPen(Color::panelBorder().resolved(this), 1));
        painter.drawPath(box);
    }
};


// A small bordered button showing one chevron in an 18-point frame.
class StepperButton final : public QAbstractButton {
public:
    StepperButton(QString symbol, QWidget* parent) : QAbstractButton(parent), symbol_(std::move(symbol))
    {
        setFixedSize(24, 22);
        setCursor(Qt::PointingHandCursor);
        // Focus by Tab only: clicking a chevron leaves the keyboard in the search field, so the
        // user can go on typing.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Dims the border and the chevron when disabled; the fill reacts to being pressed instead.
        const double opacity = isEnabled() ? 1.0 : 0.4;
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(box, Color::panelBackground().opacity(isDown() ? 0.6 : 1.0).resolved(this));
        painter.setPen(QPen(Color::panelBorder().opacity(opacity).resolved(this), 1));
        painter.drawPath(box);
        // In the fixed 24 by 22 button this frame starts at (3, 2). Taking 5 off each side leaves
        // the chevron an 8 by 8 box.
        const QRectF frame((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18);
        Symbols::paint(painter, frame.adjusted(5, 5, -5, -5), symbol_,
                           Color::textPrimary().opacity(opacity).resolved(this));
        if (hasFocus()) {
            painter.setPen(QPen(Color::brandAccent().opacity(0.6).resolved(this), 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
        }
    }

private:
    QString symbol_;
};

QLabel* counterLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(font(FontRole::detail));
    // Keeps the chevrons from shifting as the text changes, as long as it is narrower than this
    // minimum.
    label->setMinimumWidth(FindBar::counterMinimum);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

}  // namespace

// scan_ is created in the initializer list, so its own queryChanged connection is made before the
// bar's and runs first. field_ and clear_ start without a parent and get one below, once their
// group exists.
FindBar::FindBar(AppModel& model, FindSession& session, FindScan::Services services, std::function<void()> onClose,
                 QWidget* parent)
    : QWidget(parent), model_(model), session_(session), onClose_(std::move(onClose)),
      scan_(new FindScan(model, session, std::move(services), this)), panel_(new GlassPanel(100, this)),
      field_(new SearchTextField(QStringLiteral("Find in transcript"), fontSpec(FontRole::detail).pixelSize)),
      clear_(new SymbolButton(QStringLiteral("xmark.circle.fill"), 16, 12)), counter_(counterLabel(this)),
      previous_(new StepperButton(QStringLiteral("chevron.left"), this)),
      next_(new StepperButton(QStringLiteral("chevron.right"), this))
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(QStringLiteral("Find"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The capsule takes its ideal size, centred in the row.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    outer->addWidget(panel_);
    outer->addStretch(1);

    auto* row = new QHBoxLayout(panel_);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);

    // The find controls.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    auto* group = new FieldGroup(panel_);
    auto* inGroup = new QHBoxLayout(group);
    inGroup->setContentsMargins(8, 4, 8, 4);
    inGroup->setSpacing(6);
    inGroup->addWidget(new SymbolMark(QStringLiteral("magnifyingglass"), 13, Color::textSecondary(), group));
    field_->setParent(group);
    field_->setObjectName(QStringLiteral("findField"));
    field_->setMinimumWidth(fieldMinimum);
    field_->setMaximumWidth(fieldMaximum);
    field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The query goes into the field once the field has the keyboard (focusField).
    field_->installEventFilter(this);
    inGroup->addWidget(field_, 1);
    clear_->setParent(group);
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setAccessibleName(QStringLiteral("Clear search"));
    inGroup->addWidget(clear_);
    controls->addWidget(group);
    controls->addWidget(counter_);
    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(2);
    previous_->setToolTip(QStringLiteral("Previous"));
    previous_->setAccessibleName(QStringLiteral("Previous match"));
    next_->setToolTip(QStringLiteral("Next"));
    next_->setAccessibleName(QStringLiteral("Next match"));
    stepper->addWidget(previous_);
    stepper->addWidget(next_);
    controls->addLayout(stepper);
    row->addLayout(controls);

    // Shortcuts into Settings.
    auto* links = new QHBoxLayout;
    links->setSpacing(12);
    const auto link = [this, links](const char* symbol, SettingsTab tab, const char* help) {
        auto* button = new SymbolButton(QString::fromLatin1(symbol), 18, 14, panel_);
        button->setColor(Color::brandAccent());
        button->setToolTip(QString::fromUtf8(help));
        button->setAccessibleName(QString::fromUtf8(help));
        // tab is captured by value, since the helper's parameter no longer exists when a click
        // arrives.
        connect(button, &QAbstractButton::clicked, this, [this, tab] { model_.setSettingsRequest(tab); });
        links->addWidget(button);
    };
    link("text.bubble", SettingsTab::transcript, "Transcript settings. Choose what's included.");
    link("lock.shield", SettingsTab::sensitiveData, "Sensitive-data settings. Choose what's flagged or auto-removed.");
    row->addLayout(links);

    auto* close = new SymbolButton(QStringLiteral("xmark"), 24, 11, panel_);
    close->setObjectName(QStringLiteral("findClose"));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    close->setAccessibleName(QStringLiteral("Close find bar"));
    row->addWidget(close);

    field_->setActions({.onSubmit = [this] { scan_->step(true); }});
    // textEdited reports the user's edits but not setText, so the text focusField puts in is not
    // written back to the session.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { session_.setQuery(text.toStdString()); });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        session_.setQuery({});
        // The keyboard returns to the field, as refresh hides this button once the query is empty.
        focusField();
    });
    connect(previous_, &QAbstractButton::clicked, this, [this] { scan_->step(false); });
    connect(next_, &QAbstractButton::clicked, this, [this] { scan_->step(true); });
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a bar made without a callback ignores the
        // click.
        if (onClose_)
            onClose_();
    });
    // The session can also change the query from elsewhere, such as a pending find applied by the
    // scan, and the field has to follow.
    connect(&session_, &FindSession::queryChanged, this, [this] {
        field_->setBoundText(QString::fromStdString(session_.query()));
        refresh();
    });
    connect(scan_, &FindScan::changed, this, &FindBar::refresh);
    connect(scan_, &FindScan::focusRequested, this, &FindBar::focusField);
    refresh();
}

// Derives everything shown from the session and the scan, so it can be repeated freely. With 12
// matches and index 2 the counter reads "3 of 12"; with an empty query both the counter and the
// clear button are hidden. After an edit to another non-empty query, the scan holds its earlier
// matches until the new search finishes, so the chevrons keep their state during the pause.
void FindBar::refresh()
{
    clear_->setVisible(!session_.query().empty());
    const std::string counter = scan_->matchCounter();
    counter_->setText(QString::fromStdString(counter));
    QPalette colors = counter_->palette();
    colors.setColor(QPalette::WindowText, Color::textSecondary().resolved(this));
    // This sets the palette of the child label only, so it does not send the bar another
    // PaletteChange and changeEvent cannot loop through here.
    counter_->setPalette(colors);
    counter_->setVisible(!counter.empty());
    const bool any = !scan_->matches().empty();
    previous_->setEnabled(any);
    next_->setEnabled(any);
}

// The timer uses field_ as its context object, so the queued call is dropped if the field is
// destroyed first.
void FindBar::focusField()
{
    // On the next turn of the event loop, once the bar is on screen, so that typing replaces
    // the whole query. The keyboard moves in before the field's text is touched: a line edit
    // tells its caret's place the first time its text is set, and again when it selects the
    // text a shortcut gave it focus for, and a screen reader that hears of the caret before
    // the focus takes the field for the one it is on already and never says its name.
    QTimer::singleShot(0, field_, [this] {
        field_->setFocus(Qt::OtherFocusReason);
        // Read when the timer fires, not when focus was asked for: FindScan::shown requests focus
        // before it applies a pending find, and this late read picks up that new query.
        const QString query = QString::fromStdString(session_.query());
        // setText clears the undo history and moves the caret, so it is skipped when the text
        // already matches.
        if (field_->text() != query)
            field_->setText(query);
        if (!query.isEmpty())
            field_->selectAll();
    });
}

void FindBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the bar is hidden and shown, and repeating the opening work
    // would scan again and could pull the keyboard back into the field.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    scan_->shown();
}

void FindBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();  // the counter's colour follows the scheme
}

// The filter sees a key before the field does. Other keys, and plain Return, pass through, and the
// field's onSubmit steps forward.
bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    // Shift-Return steps back; it does nothing while there are no matches.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Enter is the keypad's key, Key_Return the main one.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ShiftModifier)) {
            if (!scan_->matches().empty())
                scan_->step(false);
            // Consumed even without matches; otherwise the field would get the key too and could
            // treat it as a submit, stepping forward again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ostrel
