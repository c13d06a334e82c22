/*
 * Lays out the last card of the tour and plays its demonstration of Quick Copy. The constructor
 * builds the widgets and then starts a fixed timetable: script works out the beats, play hands
 * them to the scheduler, and apply turns a due beat into a change of the key caps, the miniature
 * panel or the spoken text. The miniature panel keeps what the beats set and repaints after each
 * change, reading the conversation and the target from the model as it paints. Beats still waiting
 * are cancelled with the card, while the action behind "Try It" is made to outlive it.
 */
#include "app/tour/TourQuickCopyCard.h"

#include "app/tour/TourCards.h"
#include "app/tour/TourCopy.h"

#include "app/model/AppModel.h"
#include "app/page/ConversationRow.h"
#include "app/style/ControlColors.h"
#include "app/style/DynamicColor.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/KeyCap.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"
#include "ostrelkit/conversations/ConversationLoader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace ostrel {

namespace {

constexpr int searchHeight = 38;
// Above and below the row lie 6 of space and 1 of inset. paintEvent takes the same numbers off
// again, so a change here has to be made there too.
constexpr int rowBand = 6 + 1 + ConversationRow::height + 1 + 6;
// The copy button's height and the space left under it, as paintEvent places it.
constexpr int footerHeight = 26 + 10;

std::chrono::milliseconds after(double seconds)
{
    // Rounds instead of cutting off, because the times are sums of decimal fractions: a sum that
    // comes out as 0.43999 still gives 440 ms, not 439.
    return std::chrono::milliseconds(static_cast<int64_t>(std::llround(seconds * 1000)));
}

}  // namespace

TourPanelMock::TourPanelMock(AppModel& model, QWidget* parent)
    : PaperPanel(14, parent), model_(model), row_(std::make_unique<ConversationRow>(model))
{
    // Clicks pass through to what lies beneath, so the painted field and button cannot be used.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The margins come on top of panelWidth, so the area paintEvent draws in is 340 wide whatever
    // they are. As the size is fixed, the key cap below can be placed once and for all.
    setFixedSize(panelWidth + contentsMargins().left() + contentsMargins().right(),
                 searchHeight + 1 + rowBand + footerHeight + contentsMargins().top() + contentsMargins().bottom());
    auto* esc = new KeyCap(QStringLiteral("esc"), false, std::nullopt, this);
    esc->move(contentsMargins().left() + panelWidth - 12 - esc->sizeHint().width(),
              contentsMargins().top() + (searchHeight - esc->sizeHint().height()) / 2);
    // paintEvent reads the model afresh each time, so a repaint is all that a new target or
    // selection needs.
    connect(&model_, &AppModel::targetChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &AppModel::selectedIDChanged, this, qOverload<>(&QWidget::update));
}

// Defined here, where ConversationRow is a complete type: the header only declares it, and the
// unique_ptr could not delete it there.
TourPanelMock::~TourPanelMock() = default;

void TourPanelMock::setTyped(const QString& typed)
{
    typed_ = typed;
    update();
}

void TourPanelMock::setFound(bool found)
{
    found_ = found;
    update();
}

void TourPanelMock::setCopied(bool copied)
{
    copied_ = copied;
    update();
}

QString TourPanelMock::buttonLabel() const
{
    // The copied state wins over the target, so a change of target after the copy beat leaves
    // "Copied" standing.
    return copied_ ? QStringLiteral("Copied") : QStringLiteral("Copy for ") + QString::fromStdString(model_.target().name);
}

void TourPanelMock::paintEvent(QPaintEvent* event)
{
    PaperPanel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF area = QRectF(rect()).marginsRemoved(contentsMargins());
    double x = area.left() + 12;

    // The search bar: glyph, text with its caret.
    const QRectF glyph(x, area.top() + (searchHeight - 15) / 2.0, 15, 15);
    QApplication::windowIcon().paint(&painter, glyph.toRect());
    x = glyph.right() + 8;
    const QFont field = ostrel::font(FontRole::tourMockField);
    painter.setFont(field);
    const QFontMetricsF metrics(field);
    const QString shown = typed_.isEmpty() ? QStringLiteral("Search names and messages") : typed_;
    painter.setPen(DynamicColor(typed_.isEmpty() ? PaletteColor::textSecondary : PaletteColor::textPrimary).resolved(scheme));
    // The glyph and its spaces use 12 + 15 + 8 = 35 at the left, and 80 are kept free at the
    // right, where the esc cap stands. The text therefore gets at most 340 - 35 - 80 = 225.
    const double textWidth = std::min(metrics.horizontalAdvance(shown), area.right() - 80 - x);
    const QRectF textBox(x, area.top(), textWidth, searchHeight);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     metrics.elidedText(shown, Qt::ElideNone, textWidth));
    // The caret follows the placeholder too while nothing is typed, and goes once the copy is
    // shown.
    if (!copied_)
        painter.fillRect(QRectF(textBox.right() + 1, area.top() + (searchHeight - 15) / 2.0, 1.5, 15),
                         DynamicColor(PaletteColor::accentColor).resolved(scheme));

    // The hairline under it.
    painter.fillRect(QRectF(area.left(), area.top() + searchHeight, area.width(), 0.5),
                     DynamicColor(PaletteColor::panelBorder).resolved(scheme));

    // The found row, always taking its room.
    const QRectF band(area.left() + 6, area.top() + searchHeight + 1 + 6, area.width() - 12, rowBand - 12);
    if (found_) {
        QPainterPath selection;
        selection.addRoundedRect(band, 10, 10);
        painter.fillPath(selection, DynamicColor(PaletteColor::rowSelectionFill).resolved(scheme));
        painter.setPen(QPen(DynamicColor(PaletteColor::rowSelectionBorder).resolved(scheme), 1));
        painter.drawPath(selection);
        // Without an open conversation the highlighted band stays empty. Taking 1 off at the top
        // and bottom leaves the row exactly ConversationRow::height.
        if (const std::optional<Conversation> conversation = model_.selectedConversation())
            row_->paint(painter, band.adjusted(8, 1, -8, -1), *conversation, std::nullopt, scheme);
    }

    // The copy button at the right of the footer.
    const QString label = buttonLabel();
    painter.setFont(ostrel::font(FontRole::calloutSemibold));
    const double labelWidth = QFontMetricsF(painter.font()).horizontalAdvance(label);
    const QSize cap = KeyCap::capSize(QStringLiteral("\u21A9"));
    // From left to right: edge, symbol, gap, label, gap, key cap, edge, which is 46 plus the two
    // measured widths. The button hangs from its right edge, so a longer label moves the left one.
    // The steps of bx below must follow the same numbers.
    const double buttonWidth = 10 + 14 + 6 + labelWidth + 6 + cap.width() + 10;
    const QRectF button(area.right() - 10 - buttonWidth, area.bottom() - 10 - 26, buttonWidth, 26);
    // The opacity holds for everything painted after it, so the button comes last: its symbol,
    // label and key cap are dimmed with it until the row is found.
    painter.setOpacity(found_ ? 1.0 : 0.45);
    QPainterPath capsule;
    capsule.addRoundedRect(button, 13, 13);
    // Deepened as the real button deepens its tint, so that its white words read.
    painter.fillPath(capsule, ControlColors::underWhiteLabel(
                                  DynamicColor(copied_ ? PaletteColor::success : PaletteColor::accentColor).resolved(scheme)));
    const QColor white = DynamicColor(PaletteColor::white).resolved(scheme);
    double bx = button.left() + 10;
    Symbols::paint(painter, QRectF(bx, button.center().y() - 7, 14, 14),
                   copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), white);
    bx += 14 + 6;
    painter.setPen(white);
    painter.drawText(QRectF(bx, button.top(), labelWidth + 1, button.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    bx += labelWidth + 6;
    const QRectF capRect(bx, button.center().y() - cap.height() / 2.0, cap.width(), cap.height());
    painter.setPen(QPen(DynamicColor(PaletteColor::onAccentBorder).resolved(scheme), 1));
    painter.drawRoundedRect(capRect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(DynamicColor(PaletteColor::onAccentLabel).resolved(scheme));
    painter.setFont(ostrel::font(FontRole::keyCap));
    painter.drawText(capRect, Qt::AlignCenter, QStringLiteral("\u21A9"));
}

TourQuickCopyCard::TourQuickCopyCard(bool reduceMotion, AppModel& model, TourController& tour, Scheduler& scheduler,
                                     std::function<void(const QString&)> announce, QWidget* parent)
    : GlassPanel(cornerRadius, parent), reduceMotion_(reduceMotion), model_(model), tour_(tour), scheduler_(scheduler),
      announce_(std::move(announce)), mock_(new TourPanelMock(model)), text_(new TourTextBlock)
{
    setObjectName(QStringLiteral("tourQuickCopyCard"));
    setAccessibleName(QStringLiteral("Tour"));
    // The keys and the sentence are taken when the card is made.
    const TourController::QuickCopy& quickCopy = tour_.quickCopy();
    sentence_ = TourCopy::sentence(TourStep::quickCopy, false, false, quickCopy);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(0);
    stack->addWidget(new TourProgress(TourStep::quickCopy, nullptr));

    stack->addSpacing(18);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(8);
    keys->addStretch(1);
    // caps_ keeps the order of the keys, because a press beat names its cap by index.
    for (const QString& key : quickCopy.keys) {
        auto* cap = new TourKeyCap(key);
        caps_.push_back(cap);
        keys->addWidget(cap);
    }
    keys->addStretch(1);
    stack->addLayout(keys);

    stack->addSpacing(16);
    stack->addWidget(mock_, 0, Qt::AlignHCenter);

    stack->addSpacing(18);
    auto* block = new QVBoxLayout(text_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(4);
    auto* title = new ToneLabel(QStringLiteral("Quick Copy"), PaletteColor::textPrimary);
    title->setFont(ostrel::font(FontRole::tourTitle));
    block->addWidget(title);
    auto* line = new ToneLabel(sentence_, PaletteColor::textPrimary);
    line->setObjectName(QStringLiteral("tourSentence"));
    line->setFont(ostrel::font(FontRole::body));
    line->setWordWrap(true);
    block->addWidget(line);
    text_->setSpoken(TourCopy::quickCopySpoken(sentence_));
    stack->addWidget(text_);

    stack->addSpacing(18);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* back = new SecondaryGlassButton(QStringLiteral("Back"), true);
    back->setToolTip(QStringLiteral("Back (\u2190)"));
    connect(back, &QAbstractButton::clicked, this, [this] { tour_.back(); });
    buttons->addWidget(back);
    buttons->addSpacing(8);
    buttons->addStretch(1);
    auto* tryButton = new SecondaryGlassButton(QStringLiteral("Try It"), true);
    // Where no application can have the key there is none to name.
    tryButton->setToolTip(quickCopy.keys.isEmpty()
                              ? QStringLiteral("Open Quick Copy")
                              : QStringLiteral("Open Quick Copy (") + TourCopy::shortcutText(quickCopy.keys) + QLatin1Char(')'));
    connect(tryButton, &QAbstractButton::clicked, this, [this] { tryIt(); });
    buttons->addWidget(tryButton);
    auto* done = new HeroButton(QStringLiteral("Done"), PaletteColor::accentColor, true);
    done->setObjectName(QStringLiteral("tourDone"));
    // Haptic feedback has no counterpart here.
    connect(done, &QAbstractButton::clicked, this, [this] { tour_.skip(); });
    buttons->addWidget(done);
    stack->addLayout(buttons);
    // Return and the keypad's Enter both press "Done", but only while the keyboard is on the card
    // or something inside it.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, done, &QAbstractButton::click);
    }

    // cardWidth measures the panel without its margins, so they are added here.
    setFixedWidth(cardWidth + contentsMargins().left() + contentsMargins().right());
    // Comes last, because the timetable depends on the number of caps and its beats work on the
    // caps, the miniature panel and the text block.
    play();
}

void TourQuickCopyCard::paintBackground(QPainter& painter, const QRectF& rect)
{
    GlassPanel::paintBackground(painter, rect);
    // The last card stands over the page as opaque as the others.
    paintTourCardFace(painter, rect, cornerRadius, *this);
}

// Draws the tour cards' edge in place of GlassPanel's, which is not called, whereas
// paintBackground paints over the base class's work.
void TourQuickCopyCard::paintEdge(QPainter& painter, const QRectF& rect)
{
    paintTourCardEdge(painter, rect, cornerRadius, *this);
}

bool TourQuickCopyCard::focusNextPrevChild(bool next)
{
    // The base class gets the key only when FocusRing::move returns false.
    return FocusRing::move(*this, next) || GlassPanel::focusNextPrevChild(next);
}

TourQuickCopyCard::~TourQuickCopyCard()
{
    // The callbacks hold a pointer to this card, so none may run after it is gone.
    for (const Scheduler::Handle& beat : beats_)
        beat.cancel();
}

// Picks the shown name by the kind of conversation and cuts it at spaces, skipping empty pieces: "
// Anna Berg" gives "Anna". A name of nothing but spaces gives an empty string, as does having no
// conversation open.
QString TourQuickCopyCard::firstNameWord(const AppModel& model)
{
    const std::optional<Conversation> conversation = model.selectedConversation();
    if (!conversation)
        return {};
    std::string shown;
    if (conversation->isGroup)
        shown = ConversationLoader::composedGroupName(*conversation);
    else if (conversation->isContact)
        shown = conversation->displayName;
    else
        shown = ConversationLoader::prettyNumber(conversation->displayName);
    const QStringList words = QString::fromStdString(shown).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.front();
}

std::vector<TourQuickCopyCard::Beat> TourQuickCopyCard::script(int keys, const QString& name, bool reduceMotion)
{
    using Kind = Beat::Kind;
    std::vector<Beat> beats{{0.12, Kind::speak, 0, {}}};
    // Everything happens at one moment and there are no press, release or copy beats, so the keys
    // do not light up and the button keeps its "Copy for" label.
    if (reduceMotion) {
        beats.push_back({0.12, Kind::type, 0, name});
        beats.push_back({0.12, Kind::find, 0, {}});
        return beats;
    }
    double at = 0.12 + 0.26;
    for (int key = 0; key < keys; ++key) {
        beats.push_back({at, Kind::press, key, {}});
        at += 0.06;
    }
    at += 0.24;
    beats.push_back({at, Kind::release, 0, {}});
    at += 0.16;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Each beat carries the whole text so far, so apply replaces the field's text and need not
        // know what was there.
        beats.push_back({at, Kind::type, 0, name.left(i + 1)});
        at += 0.08;
    }
    beats.push_back({at, Kind::find, 0, {}});
    at += 0.65;
    beats.push_back({at, Kind::copy, 0, {}});
    return beats;
}

// The name is read once, here: if another conversation is chosen during the demonstration, the
// painted row follows it but the typed text does not.
void TourQuickCopyCard::play()
{
    // Each callback holds its own copy of the beat, since the list from script lasts only as long
    // as the loop. The handles are kept for the destructor.
    for (const Beat& beat : script(static_cast<int>(caps_.size()), firstNameWord(model_), reduceMotion_))
        beats_.push_back(scheduler_.schedule(after(beat.at), [this, beat] { apply(beat); }));
}

void TourQuickCopyCard::apply(const Beat& beat)
{
    switch (beat.kind) {
    case Beat::Kind::speak:
        text_->speakNow(announce_);
        break;
    case Beat::Kind::press:
        // The index is in range because play gives script the number of caps, and caps_ does not
        // change after the constructor. The cap stays down until the release beat lifts them all
        // together.
        caps_.at(static_cast<size_t>(beat.index))->setPressed(true);
        break;
    case Beat::Kind::release:
        for (TourKeyCap* cap : caps_)
            cap->setPressed(false);
        break;
    case Beat::Kind::type:
        mock_->setTyped(beat.text);
        break;
    case Beat::Kind::find:
        mock_->setFound(true);
        break;
    case Beat::Kind::copy:
        // Only the picture changes here, in its symbol, colour, label and caret; nothing is
        // copied.
        mock_->setCopied(true);
        break;
    }
}

void TourQuickCopyCard::tryIt()
{
    // The card goes with the tour's end: what opens the panel afterwards is taken from it
    // first, and is bound to nothing of it.
    Scheduler& scheduler = scheduler_;
    std::function<void()> trigger = tour_.quickCopy().trigger;
    tour_.skip();
    // The handle is not put into beats_, since the destructor would then cancel the opening along
    // with the card. With an empty trigger the button just ends the tour.
    scheduler.schedule(tryDelay, [trigger = std::move(trigger)] {
        if (trigger)
            trigger();
    });
}

}  // namespace ostrel
