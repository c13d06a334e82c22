/*
 * Builds the detail views of the prompt settings: an editor for a saved prompt, a fixed view of a
 * built-in one with a button to edit a copy, and an invitation when nothing is selected. The
 * editor keeps only the prompt's id and looks the prompt up in the bank whenever it needs it.
 * Edits go to the shared settings state, whose promptsChanged signal runs refresh() to bring the
 * widgets back in line with what was stored. Leaving the name field, pressing Return in it or
 * ending the text field's editing tells the state that editing is finished.
 */
#include "app/prompts/PromptEditor.h"

#include "app/prompts/PromptCount.h"
#include "app/prompts/PromptField.h"
#include "app/prompts/PromptsSection.h"
#include "app/prompts/PromptsTone.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/KitCheckBox.h"
#include "app/style/SecondaryGlassButton.h"

#include "ostrelkit/prompts/PromptBank.h"
#include "ostrelkit/prompts/PromptNaming.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {
namespace {

constexpr int columnSpacing = 20;
constexpr int rowPaddingX = 16;
constexpr int rowPaddingY = 8;
constexpr int editorFieldHeight = 112;
constexpr int fieldPadding = 12;
constexpr int kindPaddingY = 12;
constexpr int detailSpacing = 8;
constexpr int emptySpacing = 14;

// Gives the widget a vertical layout without margins; callers that want padding set it afterwards.
QVBoxLayout* column(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel* toneLabel(const QString& text, FontRole role, DynamicColor color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font(role));
    keepTone(label, std::move(color));
    return label;
}

// Adds the optional placement preview at the end of the layout. Without a factory, or when the
// factory makes no widget, the layout stays as it was. The result goes into the caller's
// `preview`, so that a caller whose text can change keeps the setText callback.
void addPreview(QVBoxLayout* layout, PromptsSettingsView::PlacementPreview& preview,
                const PromptsSettingsView::PlacementPreviewFactory& factory, QWidget* parent, const QString& text)
{
    if (!factory)
        return;
    preview = factory(parent);
    if (!preview.widget)
        return;
    layout->addWidget(preview.widget);
    // The callback is optional: a preview without one is still shown, but does not follow the
    // text.
    if (preview.setText)
        preview.setText(text);
}

}  // namespace

// ---- The editor of a saved prompt

PromptEditor::PromptEditor(PromptsSettingsState& state, const Uuid& id,
                           const PromptsSettingsView::PlacementPreviewFactory& placementPreview, QWidget* parent)
    : QWidget(parent), state_(state), id_(id), count_(new PromptCount(SavedPrompt::textLimit)),
      name_(new QLineEdit), text_(new PromptField(QStringLiteral("What do you want to ask about a conversation?"))),
      kindSection_(new PromptsSection(QStringLiteral("What does this prompt need?"))), kinds_(new QButtonGroup(this))
{
    QVBoxLayout* layout = column(this, columnSpacing);

    auto* promptSection = new PromptsSection(QStringLiteral("Prompt"), count_, this);
    auto* nameRow = new QWidget(promptSection);
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(rowPaddingX, rowPaddingY, rowPaddingX, rowPaddingY);
    QLabel* nameLabel = toneLabel(QStringLiteral("Name"), FontRole::body, Color::textPrimary(), nameRow);
    nameLabel->setBuddy(name_);
    // name_, text_ and kindSection_ are made without a parent in the initialiser list. Each gets
    // one while its row is built, and with it an owner that deletes it.
    name_->setParent(nameRow);
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setFont(ostrel::font(FontRole::body));
    nameLayout->addWidget(nameLabel);
    nameLayout->addWidget(name_, 1);
    promptSection->content()->addWidget(nameRow);
    promptSection->content()->addWidget(promptsRowDivider(promptSection));
    auto* fieldRow = new QWidget(promptSection);
    auto* fieldLayout = new QVBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(fieldPadding, fieldPadding, fieldPadding, fieldPadding);
    text_->setParent(fieldRow);
    text_->setFixedHeight(editorFieldHeight);
    // Only the prompt the state has picked out for focus takes the keyboard when it appears; other
    // prompts open without moving it.
    text_->setFocusOnAppear(state_.focusText() == id_);
    fieldLayout->addWidget(text_);
    promptSection->content()->addWidget(fieldRow);
    layout->addWidget(promptSection);

    auto* kindRow = new QWidget(kindSection_);
    auto* kindLayout = new QHBoxLayout(kindRow);
    kindLayout->setContentsMargins(rowPaddingX, kindPaddingY, rowPaddingX, kindPaddingY);
    kindRow->setAccessibleName(QStringLiteral("What does this prompt need?"));
    for (const PromptKind kind : {PromptKind::holistic, PromptKind::needle}) {
        auto* choice = new QRadioButton(QString::fromUtf8(editorLabel(kind)), kindRow);
        choice->setFont(ostrel::font(FontRole::body));
        KitCheckBox::follow(*choice);
        // The kind itself serves as the button's id. The toggle handler casts the id back and
        // refresh() finds the button by it, so each kind needs its own non-negative value:
        // QButtonGroup reserves -1.
        kinds_->addButton(choice, static_cast<int>(kind));
        kindLayout->addWidget(choice);
    }
    kindLayout->addStretch(1);
    kindSection_->setParent(this);
    kindSection_->content()->addWidget(kindRow);
    layout->addWidget(kindSection_);

    const SavedPrompt* saved = state_.model().promptBank().prompt(id_);
    // The id may no longer be in the bank, in which case the preview starts empty.
    addPreview(layout, preview_, placementPreview, this, saved ? QString::fromStdString(saved->text) : QString());
    layout->addStretch(1);

    // textEdited fires for typing but not for setText(), so refresh() does not send the name back
    // to the state.
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& name) { state_.setName(id_, name.toStdString()); });
    connect(name_, &QLineEdit::returnPressed, this, [this] { state_.finishEditing(); });
    // Lets eventFilter() see the name field lose the focus without a QLineEdit subclass.
    name_->installEventFilter(this);
    text_->onTextEdited = [this](const QString& text) { state_.setText(id_, text.toStdString()); };
    text_->onEndEditing = [this] { state_.finishEditing(); };
    // Checked by any means (a click, the keyboard, a screen reader's action), not clicked only;
    // refresh() checking the stored kind changes nothing.
    connect(kinds_, &QButtonGroup::idToggled, this, [this](int kind, bool checked) {
        const SavedPrompt* current = state_.model().promptBank().prompt(id_);
        // Choosing one button of the group toggles two: the old one reports unchecked and is
        // ignored, the new one reports checked. The lookup can fail if the prompt has been
        // removed.
        if (checked && current != nullptr && current->kind != static_cast<PromptKind>(kind))
            state_.setKind(*current, static_cast<PromptKind>(kind));
    });
    connect(&state_, &PromptsSettingsState::promptsChanged, this, &PromptEditor::refresh);
    // The first fill takes the same path as every later change.
    refresh();
}

// Explains the consequence of the chosen kind under the radio buttons. Every kind other than
// needle gets the second text, so a new kind would need its own case.
QString PromptEditor::footer(PromptKind kind)
{
    return kind == PromptKind::needle
               ? QStringLiteral("Best for finding facts. When a conversation is too long to paste, a file upload "
                                "still works.")
               : QStringLiteral("Best for summaries and tone. When a conversation is too long to paste, pick a "
                                "shorter date range.");
}

// Brings the widgets in line with the stored prompt. It also runs after the editor's own edits,
// when the field may still have the focus, so the name is written only if it differs and the caret
// is kept.
void PromptEditor::refresh()
{
    const SavedPrompt* saved = state_.model().promptBank().prompt(id_);
    // The prompt can be gone while its editor still exists; the widgets then keep their last
    // contents.
    if (saved == nullptr)
        return;
    const QString name = QString::fromStdString(saved->name);
    if (name_->text() != name) {
        const int caret = name_->cursorPosition();
        name_->setText(name);
        // The stored name may be shorter than the one typed, so the old caret is held to its
        // length: caret 9 in a name of 6 becomes 6.
        name_->setCursorPosition(std::min(caret, static_cast<int>(name.size())));
    }
    // Seen only while the name is empty: the first words of the text stand in for it, or "New
    // Prompt" when the text yields none.
    name_->setPlaceholderText(QString::fromStdString(
        PromptNaming::firstWords(saved->text, PromptNaming::nameLimit).value_or("New Prompt")));
    const QString text = QString::fromStdString(saved->text);
    text_->setText(text);
    // Taken from the field after setText(), so that the count matches the text now in it.
    count_->setCharacters(text_->characters());
    // Checking a button makes the group uncheck the other and runs the toggle handler at once. The
    // handler finds the stored kind equal to the checked one and writes nothing.
    if (QAbstractButton* chosen = kinds_->button(static_cast<int>(saved->kind)); chosen && !chosen->isChecked())
        chosen->setChecked(true);
    kindSection_->setFooter(footer(saved->kind));
    if (preview_.setText)
        preview_.setText(text);
}

bool PromptEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Finishes the edit when the focus goes elsewhere, as Return does. The event is passed on
    // below, because the line edit still has to handle losing the focus itself.
    if (watched == name_ && event->type() == QEvent::FocusOut)
        state_.finishEditing();
    return QWidget::eventFilter(watched, event);
}

// ---- A built-in prompt

OstrelPromptDetail::OstrelPromptDetail(PromptsSettingsState& state, const Prompt& prompt,
                                       const PromptsSettingsView::PlacementPreviewFactory& placementPreview,
                                       QWidget* parent)
    : QWidget(parent)
{
    QVBoxLayout* layout = column(this, columnSpacing);
    // No count is passed, since this text cannot be edited.
    auto* section = new PromptsSection(QStringLiteral("Ostrel prompt"), nullptr, this);
    section->setFooter(QStringLiteral("Ostrel prompts stay as they are. Edit a copy to make it yours."));
    auto* content = new QWidget(section);
    QVBoxLayout* lines = column(content, detailSpacing);
    // Replaces the zero margins that column() sets.
    lines->setContentsMargins(rowPaddingX, rowPaddingX, rowPaddingX, rowPaddingX);

    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(12);
    QLabel* title = toneLabel(QString::fromStdString(prompt.title), FontRole::headline, Color::textPrimary(), content);
    titleLine->addWidget(title, 1);
    auto* copy = new SecondaryGlassButton(QStringLiteral("Edit a Copy"), true, content);
    titleLine->addWidget(copy, 0, Qt::AlignTop);
    lines->addLayout(titleLine);
    // The click comes after the constructor has returned, when the `prompt` reference may no
    // longer be valid, so the handler holds a copy. `state` is captured by reference and must
    // outlive this widget.
    const Prompt chosen = prompt;
    connect(copy, &QAbstractButton::clicked, this, [&state, chosen] { state.editCopy(chosen); });

    QLabel* body = toneLabel(QString::fromStdString(prompt.body), FontRole::body, Color::textSecondary(), content);
    body->setWordWrap(true);
    // The text is read-only, but can still be selected and copied with the mouse or the keyboard.
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    lines->addWidget(body);
    lines->addWidget(toneLabel(prompt.kind == PromptKind::needle ? QStringLiteral("Needs specific facts.")
                                                                 : QStringLiteral("Needs the whole conversation."),
                               FontRole::caption, Color::textSecondary(), content));
    section->content()->addWidget(content);
    layout->addWidget(section);

    // Local, unlike the editor's preview_: the text shown here is set once, so the callback is not
    // needed again.
    PromptsSettingsView::PlacementPreview preview;
    addPreview(layout, preview, placementPreview, this, QString::fromStdString(prompt.body));
    layout->addStretch(1);
}

// ---- Nothing selected

PromptsEmptyState::PromptsEmptyState(PromptsSettingsState& state, QWidget* parent) : QWidget(parent)
{
    QVBoxLayout* layout = column(this, emptySpacing);
    // This stretch and the equal one at the end keep the invitation and its button in the middle
    // of the height.
    layout->addStretch(1);
    QLabel* invitation = toneLabel(QStringLiteral("Save the prompts you use often. Pick one when you copy."),
                                   FontRole::body, Color::textSecondary(), this);
    invitation->setWordWrap(true);
    invitation->setAlignment(Qt::AlignCenter);
    layout->addWidget(invitation);
    auto* add = new HeroButton(QStringLiteral("New Prompt"), Color::brandAccent(), false, this);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // `state` is held by reference and has to outlive this widget; the connection ends with the
    // widget.
    connect(add, &QAbstractButton::clicked, this, [&state] { state.addPrompt(); });
}

}  // namespace ostrel
