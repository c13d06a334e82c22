/*
 * Shows the starter prompts as a two-column grid of painted cards that act as one group of radio
 * buttons. A click travels from the card to the detail, which works out the new choice with
 * afterClick() and reports it through the callback; no card changes its look at that point. The
 * look changes when setSelected() is called, which passes the chosen state down to each card. The
 * accessible classes read that same state back from the card, so screen readers and the painting
 * agree. Cards and choices are matched by index, so both lists must keep the same order.
 */
#include "app/setup/AskFirstDetail.h"

#include "app/setup/SetupLabel.h"
#include "app/setup/SetupStagger.h"
#include "app/setup/SetupSymbol.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/KitAccessibility.h"
#include "app/style/SurfacePainter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Declared ahead because AskCard's constructor installs it, while its body needs
// AskCardAccessible, which in turn needs the whole of AskCard.
QAccessibleInterface* askCardFactory(const QString& className, QObject* object);

// One choice: an icon tile, the title and a one-line detail on a setup card, featured
// while chosen, with a faint accent ring while hovered and not chosen.
class AskCard : public QAbstractButton {
public:
    AskCard(const AskFirstDetail::Choice& choice) : choice_(choice)
    {
        installAccessibleFactory(askCardFactory);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The title and detail are only painted and never set as the button's text, so this name
        // is what a screen reader gets, for example "Read the tone, Who leads, and the mood".
        setAccessibleName(QString::fromUtf8(choice.title) + QStringLiteral(", ") + QString::fromUtf8(choice.detail));
        setMinimumHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Returning early on an unchanged state matters because setSelected() calls this on every
    // card, and only cards that really changed should be announced. In the event, the checked bit
    // names which state changed and not its new value. Assistive tools read the value from
    // AskCardAccessible::state(), so chosen_ has to be set before the event goes out.
    void setChosen(bool chosen)
    {
        if (chosen_ == chosen)
            return;
        chosen_ = chosen;
        update();
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    bool chosen() const { return chosen_; }

    QSize sizeHint() const override { return {240, 56}; }

protected:
    // The arrow keys go round the four choices, as in any group of radio buttons; they never
    // leave the group (Tab does).
    void keyPressEvent(QKeyEvent* event) override
    {
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: step = 1; break;
        case Qt::Key_Left:
        case Qt::Key_Up: step = -1; break;
        default: return QAbstractButton::keyPressEvent(event);
        }
        // The arrows need the sibling cards, which are reached through the parent. Without an
        // AskFirstDetail as parent the list stays empty, indexOf() gives -1 and the key gets the
        // button's default handling.
        auto* detail = qobject_cast<AskFirstDetail*>(parentWidget());
        const QList<QAbstractButton*> cards = detail != nullptr ? detail->cards() : QList<QAbstractButton*>{};
        const qsizetype at = cards.indexOf(this);
        if (at < 0)
            return QAbstractButton::keyPressEvent(event);
        const qsizetype count = cards.size();
        // Adding count before the remainder makes both ends wrap: with four cards, Left on card 0
        // gives (0 - 1 + 4) % 4 = 3, and Right on card 3 gives 0. Steps follow the list and not
        // the grid, so Down on the first card goes to the one beside it. Only the focus moves; the
        // choice stays until a card is clicked.
        cards[(at + step + count) % count]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }

    void enterEvent(QEnterEvent*) override
    {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        hovered_ = false;
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the centre of a one-pixel stroke on a pixel row, so the edge
        // stays crisp and inside the widget.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        SurfacePainter::paintSetupCard(painter, card, colorSchemeOf(this), chosen_);
        // A choice is a control: an unchosen card keeps the edge a check box has, which shows
        // on the page at 3:1, where the setup cards' own hairline is barely there.
        if (chosen_)
            SurfacePainter::paintSetupCardBorder(painter, card, colorSchemeOf(this), chosen_);
        else
            SurfacePainter::paintInsideBorder(painter, QRectF(rect()), 14, ControlColors::outline().resolved(this), 1);
        if (hovered_ && !chosen_) {
            painter.setPen(QPen(Color::brandAccent().opacity(0.3).resolved(this), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        }
        if (hasFocus()) {
            // The accent deepened where it alone would not show on the page.
            painter.setPen(QPen(ControlColors::accentOutline().resolved(this), 2));
            painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 14, 14);
        }
        // The tile is centred in the height: a card 56 high puts it at y = 12, the same as its
        // left margin. The symbol inside is 32 - 2 * 9 = 14 wide, and the text starts at 12 + 32 +
        // 12 = 56.
        const QRectF tile(12, (height() - 32) / 2.0, 32, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(chosen_ ? Color::brandAccent().resolved(this) : Color::brandAccent().opacity(0.12).resolved(this));
        painter.drawRoundedRect(tile, 8, 8);
        DrawnSymbol::paintSymbol(painter, tile.adjusted(9, 9, -9, -9), QString::fromUtf8(choice_.symbol),
                                 chosen_ ? QColor(Qt::white) : Color::brandAccent().resolved(this));
        QFont title = QApplication::font();
        title.setPixelSize(13);
        title.setWeight(QFont::DemiBold);
        QFont detail = QApplication::font();
        detail.setPixelSize(12);
        const double textLeft = tile.right() + 12;
        const double textWidth = width() - textLeft - 12;
        const QFontMetricsF titleMetrics(title), detailMetrics(detail);
        // Title, a gap of 2 and detail are centred as one block, measured from the fonts so that
        // it stays centred when the application font changes.
        const double block = titleMetrics.height() + 2 + detailMetrics.height();
        double y = (height() - block) / 2;
        painter.setFont(title);
        painter.setPen(Color::textPrimary().resolved(this));
        painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(QString::fromUtf8(choice_.title), Qt::ElideRight, textWidth));
        y += titleMetrics.height() + 2;
        painter.setFont(detail);
        painter.setPen(Color::textSecondary().resolved(this));
        painter.drawText(QRectF(textLeft, y, textWidth, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(QString::fromUtf8(choice_.detail), Qt::ElideRight, textWidth));
    }

private:
    // A copy of pointers only; the characters are the string literals in choices(), which live as
    // long as the program.
    AskFirstDetail::Choice choice_;
    bool chosen_ = false;
    bool hovered_ = false;
};

// A card is one choice of the step's group: a radio button, checked while it is the chosen
// one, which screen readers speak as chosen. A press clicks the card (which may also clear
// the choice) rather than toggling a state of its own.
class AskCardAccessible : public QAccessibleWidget {
public:
    explicit AskCardAccessible(AskCard* card) : QAccessibleWidget(card, QAccessible::RadioButton), card_(card) {}

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.checkable = true;
        result.checked = card_->chosen();
        result.pressed = card_->isDown();
        return result;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Goes through click(), so it emits clicked and reaches the callback just as a mouse press
    // does. Other action names are ignored.
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            card_->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AskCard* card_;
};

// Serves both the group and its cards, told apart by class name, so the string has to change along
// with the class or its namespace. Null for anything else, including buttons that are not an
// AskCard, leaves Qt to find another interface.
QAccessibleInterface* askCardFactory(const QString& className, QObject* object)
{
    // The cards' group, named as the step asks.
    if (className == QLatin1String("ostrel::AskFirstDetail"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    // AskCard declares no class of its own to Qt: it is asked for as a QAbstractButton.
    if (className == QLatin1String("QAbstractButton"))
        if (auto* card = dynamic_cast<AskCard*>(object))
            return new AskCardAccessible(card);
    return nullptr;
}

}  // namespace

AskFirstDetail::AskFirstDetail(std::optional<std::string> selected, OnSelect onSelect, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect))
{
    installAccessibleFactory(askCardFactory);
    setAccessibleName(QStringLiteral("What do you want to ask first?"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    int position = 0;
    for (const Choice& choice : choices()) {
        auto* card = new AskCard(choice);
        const std::string id = choice.id;
        // selected_ is read at the time of the click, not when the connection is made. The owner
        // has to answer with setSelected() for the click to show.
        connect(card, &QAbstractButton::clicked, this, [this, id] {
            if (onSelect_)
                onSelect_(afterClick(selected_, id));
        });
        SetupStagger::enter(card, position + 1);
        // Fills the grid row by row: position 2 goes to row 1, column 0.
        grid->addWidget(card, position / 2, position % 2);
        cards_.append(card);
        ++position;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // This gives the cards their parent, since the grid belonged to no widget while they were
    // added. The arrow keys rely on that parent.
    column->addLayout(grid);
    auto* note = new SetupLabel(QStringLiteral("Optional. You can change it anytime."), 12, QFont::Medium,
                                Color::textSecondary());
    note->setCentered(true);
    column->addWidget(note);
    // Has to follow the loop, as it marks the cards already in cards_.
    setSelected(std::move(selected));
}

// The order here decides both the grid position and the index that chosenCard() and setSelected()
// use to pair a card with its id.
const std::vector<AskFirstDetail::Choice>& AskFirstDetail::choices()
{
    static const std::vector<Choice> all{
        {"summarize", "text.alignleft", "Summarize it", "How it started and changed"},
        {"tone", "waveform", "Read the tone", "Who leads, and the mood"},
        {"find", "magnifyingglass", "Find something", "Every mention of one topic"},
        {"draft_reply", "pencil.line", "Draft a reply", "In your own voice"},
    };
    return all;
}

// With "tone" selected, a click on "tone" gives nothing and a click on "find" gives "find". With
// nothing selected, the comparison is false and the clicked id is returned.
std::optional<std::string> AskFirstDetail::afterClick(const std::optional<std::string>& selected, const std::string& clicked)
{
    if (selected == clicked)
        return std::nullopt;
    return clicked;
}

// An empty selected_ equals no id, and neither does an unknown one, so both give null.
QAbstractButton* AskFirstDetail::chosenCard() const
{
    for (int i = 0; i < cards_.size(); ++i)
        if (selected_ == choices()[static_cast<size_t>(i)].id)
            return cards_[i];
    return nullptr;
}

// Does not call onSelect_, so an owner may call this from inside its callback without a loop. An
// unknown id is kept but leaves every card unchosen.
void AskFirstDetail::setSelected(std::optional<std::string> selected)
{
    selected_ = std::move(selected);
    for (int i = 0; i < cards_.size(); ++i)
        static_cast<AskCard*>(cards_[i])->setChosen(selected_ == choices()[static_cast<size_t>(i)].id);
}

}  // namespace ostrel
