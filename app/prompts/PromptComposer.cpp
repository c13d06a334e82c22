/*
 * Builds the composer panel and keeps it in step with the model's draft. Each control copies the
 * draft, changes its own part and hands the whole back; the model's change signal then runs
 * showDraft(), which writes the draft into the widgets. The widgets therefore hold no state of
 * their own, and showDraft() has to avoid setting off the edit handlers again. Escape and Cancel
 * both end in cancel(), while the button, Return in the name field and the shortcuts go to the
 * model.
 */
#include "app/prompts/PromptComposer.h"

#include "app/model/AppModel.h"
#include "app/prompts/PromptCount.h"
#include "app/prompts/PromptField.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/DynamicColor.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/KeyCap.h"
#include "app/style/KitCheckBox.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/PressScaleEffect.h"
#include "app/style/SecondaryGlassButton.h"

#include "ostrelkit/base/Text.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace ostrel {
namespace {

constexpr int padding = 16;
constexpr int rowSpacing = 12;
constexpr int fieldHeight = 128;
constexpr int buttonSpacing = 8;
constexpr int capGap = 6;
constexpr double disabledOpacity = 0.45;

// Shared by the shortcut, the key cap and the accessible description, so the three agree.
const QKeySequence useKeys(Qt::CTRL | Qt::Key_Return);

// "Use Prompt" with the key cap of its shortcut beside the label, faded while disabled.
class UsePromptButton final : public HeroButton {
public:
    explicit UsePromptButton(QWidget* parent)
        : HeroButton(QStringLiteral("Use Prompt"), Color::brandAccent(), true, parent),
          cap_(new KeyCap(useKeys.toString(QKeySequence::NativeText), true, std::nullopt, this)),
          fade_(new QGraphicsOpacityEffect(this))
    {
        // An enabled effect renders the button through an offscreen pixmap, so it is on only while
        // the button is disabled.
        fade_->setEnabled(false);
        setGraphicsEffect(fade_);
        // Clicks on the key cap fall through to the button beneath it.
        cap_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // The room the key cap and its gap take beside the label. paintEvent() centres with the same
    // figure, so the two must change together.
    int accessoryWidth() const override { return capGap + cap_->sizeHint().width(); }

    void changeEvent(QEvent* event) override
    {
        HeroButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange) {
            fade_->setOpacity(disabledOpacity);
            fade_->setEnabled(!isEnabled());
        }
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF capsule = capsuleRect();
        pressScale().apply(painter, capsule);
        const ColorScheme scheme = colorSchemeOf(this);
        paintBackground(painter, capsule, tint().resolved(scheme), isDown(), scheme);
        const QFont label = labelFont();
        const double textWidth = QFontMetricsF(label).horizontalAdvance(text());
        // Label and key cap are centred as one group. With the centre at 100, a label 80 wide and
        // an accessory width of 30, the label starts at 45 and the cap at 45 + 80 + 6 = 131,
        // ending at 155.
        const double left = capsule.center().x() - (textWidth + accessoryWidth()) / 2;
        painter.setFont(label);
        painter.setPen(DynamicColor(PaletteColor::white).resolved(scheme));
        painter.drawText(QRectF(left, capsule.top(), textWidth, capsule.height()), Qt::AlignCenter, text());
        const QSize capSize = cap_->sizeHint();
        // The cap is a child widget that paints itself, so it is only placed here, where the
        // label's position is known. Setting an unchanged geometry does nothing, so this does not
        // keep causing repaints.
        cap_->setGeometry(QRect(QPoint(static_cast<int>(left + textWidth + capGap),
                                       static_cast<int>(capsule.center().y() - capSize.height() / 2.0)),
                                capSize));
    }

private:
    KeyCap* cap_;
    QGraphicsOpacityEffect* fade_;
};

// Text of nothing but spaces and line breaks counts as blank, which keeps "Use Prompt" disabled.
bool isBlank(const std::string& text)
{
    return trimWhitespaceAndNewlines(text).empty();
}

}  // namespace

// nameRow_ is declared before name_ in the class and so is initialised first; name_ needs it as
// its parent.
PromptComposer::PromptComposer(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model),
      field_(new PromptField(QStringLiteral("What do you want to ask about this conversation?"), this)),
      save_(new QCheckBox(QStringLiteral("Save to My Prompts"), this)), count_(new PromptCount(4000, this)),
      nameRow_(new QWidget(this)), name_(new QLineEdit(nameRow_)), use_(new UsePromptButton(this))
{
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(rowSpacing);

    field_->setFixedHeight(fieldHeight);
    field_->onCancel = [this] { cancel(); };
    field_->onTextEdited = [this](const QString& text) {
        // Starts from the current draft so that the name and the save choice survive a change of
        // text.
        PromptDraft draft = model_.composerDraft();
        draft.text = text.toStdString();
        model_.setComposerDraft(std::move(draft));
    };
    column->addWidget(field_);

    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(8);
    save_->setFont(ostrel::font(FontRole::body));
    KitCheckBox::follow(*save_);
    saveRow->addWidget(save_);
    saveRow->addStretch(1);
    saveRow->addWidget(count_);
    column->addLayout(saveRow);
    connect(save_, &QCheckBox::toggled, this, [this](bool on) {
        PromptDraft draft = model_.composerDraft();
        draft.save = on;
        model_.setComposerDraft(std::move(draft));
    });

    auto* nameLayout = new QHBoxLayout(nameRow_);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    auto* nameLabel = new QLabel(QStringLiteral("Name"), nameRow_);
    nameLabel->setFont(ostrel::font(FontRole::body));
    nameLabel->setBuddy(name_);
    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setFont(ostrel::font(FontRole::body));
    nameLayout->addWidget(nameLabel);
    nameLayout->addWidget(name_, 1);
    column->addWidget(nameRow_);
    // The Name row fades in and out with the checkbox.
    auto* nameFade = new QGraphicsOpacityEffect(nameRow_);
    nameFade->setEnabled(false);
    nameRow_->setGraphicsEffect(nameFade);
    // The row and the animation start in the state the draft already has, so opening the composer
    // plays no fade. isVisibleTo() is asked because isVisible() is false until the composer itself
    // is shown.
    nameRow_->setVisible(model_.composerDraft().save);
    nameShown_ = new MotionValue(nameRow_->isVisibleTo(this) ? 1.0 : 0.0, this);
    connect(nameShown_, &MotionValue::changed, this, [this, nameFade] {
        const double value = nameShown_->value().toDouble();
        // At full opacity the effect is switched off and the row paints directly.
        nameFade->setEnabled(value < 1.0);
        nameFade->setOpacity(value);
    });
    connect(nameShown_, &MotionValue::settled, this, [this] {
        // The draft is checked again because the box may have been ticked once more by the time a
        // fade-out settles. The row leaves the layout only after it has faded completely.
        if (nameShown_->value().toDouble() <= 0.0 && !model_.composerDraft().save)
            nameRow_->hide();
    });
    // textEdited reports typing only, so the setText() calls here and in showDraft() do not come
    // back through this handler.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        PromptDraft draft = model_.composerDraft();
        draft.setName(text.toStdString());
        // A name cut to its limit may leave the draft as it was, which tells nobody.
        const QString kept = QString::fromStdString(draft.name());
        // The kept name is read above because the draft is moved from here.
        model_.setComposerDraft(std::move(draft));
        // When the name is already at its limit and one more letter is typed, the cut name equals
        // the stored one. No change signal follows, so the extra letter must be removed here.
        if (name_->text() != kept)
            name_->setText(kept);
    });
    connect(name_, &QLineEdit::returnPressed, &model_, &AppModel::useComposedPrompt);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    buttons->addStretch(1);
    auto* cancelButton = new SecondaryGlassButton(QStringLiteral("Cancel"), true, this);
    buttons->addWidget(cancelButton);
    buttons->addWidget(use_);
    column->addLayout(buttons);
    // Tab meets the two buttons as they stand, Cancel first.
    QWidget::setTabOrder(cancelButton, use_);
    connect(cancelButton, &QAbstractButton::clicked, this, &PromptComposer::cancel);
    connect(use_, &QAbstractButton::clicked, &model_, &AppModel::useComposedPrompt);
    use_->setAccessibleDescription(useKeys.toString(QKeySequence::NativeText));

    auto* useShortcut = new QShortcut(useKeys, this, &model_, &AppModel::useComposedPrompt);
    // The shortcut works only while the focus is in the composer or one of its children.
    useShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Qt has separate key codes for Return and the keypad's Enter, hence a second shortcut.
    auto* useEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this, &model_, &AppModel::useComposedPrompt);
    useEnter->setContext(Qt::WidgetWithChildrenShortcut);

    connect(&model_, &AppModel::composerDraftChanged, this, &PromptComposer::showDraft);
    // The first fill comes last, when the widgets and nameShown_ that showDraft() uses exist.
    showDraft();
    const PromptDraft& draft = model_.composerDraft();
    // A draft that is being saved and came from a one-off prompt starts in the name field instead;
    // showEvent() moves the focus there.
    field_->setFocusOnAppear(!(draft.save && draft.fromOneOff));
}

void PromptComposer::cancel()
{
    // Closing alone keeps the draft, so without this line the cancelled text would be back at the
    // next opening.
    model_.setComposerDraft(PromptDraft{});
    model_.setComposerShown(false);
}

void PromptComposer::showDraft()
{
    const PromptDraft& draft = model_.composerDraft();
    const QString text = QString::fromStdString(draft.text);
    field_->setText(text);
    // Read after setText(), so that the count belongs to the text just shown.
    count_->setCharacters(field_->characters());
    {
        // setChecked() would otherwise emit toggled, and its handler would write to the model
        // while the draft is being shown.
        const QSignalBlocker quiet(save_);
        save_->setChecked(draft.save);
    }
    // Compares with the animation's target, not its current value. If the fade-in has only reached
    // 0.3 when a letter is typed, the target is already 1.0 and the fade is not started again.
    if (draft.save != (nameShown_->target().toDouble() > 0.5)) {
        // The row has to be visible before the fade-in; for the fade-out, the settled handler
        // hides it at the end.
        if (draft.save)
            nameRow_->show();
        nameShown_->moveTo(draft.save ? 1.0 : 0.0, Motion::forChange(Motion::fade()));
    }
    const QString name = QString::fromStdString(draft.name());
    // setText() moves the caret to the end, so an equal name is left alone. Otherwise the caret
    // goes back where it was, within the new length: caret 12 in a name cut to 8 becomes 8.
    if (name_->text() != name) {
        const int caret = name_->cursorPosition();
        name_->setText(name);
        name_->setCursorPosition(std::min(caret, static_cast<int>(name.size())));
    }
    use_->setEnabled(!isBlank(draft.text));
}

bool PromptComposer::event(QEvent* event)
{
    // Escape is the composer's own. Its popover's controls count as the page's for the page's
    // shortcuts, so a shortcut of ours would share the key with the page's Escape, and a key
    // two shortcuts claim goes to neither: the composer would stay open with the keyboard.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but Escape with Shift, Ctrl or another modifier is left to
        // others.
        if (key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // matching shortcuts; keyPressEvent() then cancels if no control has used it.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PromptComposer::keyPressEvent(QKeyEvent* event)
{
    // What its controls leave of Escape (all but the prompt field, which cancels itself).
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & ~Qt::KeypadModifier)) {
        cancel();
        // The event stays accepted, so Escape does not travel on to the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

void PromptComposer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const PromptDraft& draft = model_.composerDraft();
    // Deferred to the next turn of the event loop, after the showing is done. With name_ as the
    // context object, the call is dropped if the field is destroyed first.
    if (draft.save && draft.fromOneOff)
        QTimer::singleShot(0, name_, [name = name_] { name->setFocus(Qt::OtherFocusReason); });
}

}  // namespace ostrel
