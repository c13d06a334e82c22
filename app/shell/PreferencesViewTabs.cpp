// The Transcript and Sensitive Data tabs: switches over the model's settings on the left,
// the live preview of a sample on the right.

#include "app/shell/PreferencesView.h"
#include "app/platform/QtStrings.h"

#include "app/model/AppModel.h"
#include "app/shell/SettingsPreview.h"
#include "app/shell/SettingsRules.h"
#include "app/style/KitScrollBar.h"
#include "app/style/SettingRow.h"
#include "app/style/SettingsSection.h"
#include "app/style/Switch.h"

#include "ostrelkit/detection/SecretCategoryText.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ostrel {

// Puts the controls in a scrolling column on the left and the preview on the right. The controls
// must already have their layout, since its margins are set here through controls->layout(). The
// sample travels as an int because the class's header does not declare SettingsPreview; callers
// cast the enum to int and it is cast back below.
QWidget* PreferencesView::makePreviewPane(int sample, QWidget* controls)
{
    auto* pane = new QWidget;
    auto* row = new QHBoxLayout(pane);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The keyboard moves among the controls inside, which the view scrolls into sight: the
    // view itself is no stop a screen reader would land on without a name.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    controls->setAutoFillBackground(false);
    KitScrollBar::install(*scroll);
    // A few points on the trailing side keep the cards' edges clear of the scroll bar.
    controls->layout()->setContentsMargins(24, 24, 6, 24);
    // The scroll area owns the controls from here on.
    scroll->setWidget(controls);
    // Of a page 820 wide, 384 for this column and 20 for the gap leave 416 for the right side, or
    // 392 for the preview after its trailing margin of 24.
    scroll->setFixedWidth(384);
    row->addWidget(scroll, 0);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    // No leading margin: the row's spacing already parts the preview from the controls.
    rightLayout->setContentsMargins(0, 24, 24, 24);
    rightLayout->addWidget(new SettingsPreview(model_, static_cast<SettingsPreview::Sample>(sample)));
    row->addWidget(right, 1);
    return pane;
}

// Each row hands bindSwitchRow a read and a write. The read sets the switch at once and is kept in
// bound_, so that a change signal from the model can refresh the switch without calling the write
// again. Since modelSwitch looks rows up by title and returns the first match, a title used twice
// would leave the later row out of its reach.
QWidget* PreferencesView::makeTranscriptTab()
{
    auto* controls = new QWidget;
    auto* stack = new QVBoxLayout(controls);
    stack->setSpacing(24);

    auto* include = new SettingsSection(QStringLiteral("Include"));
    // The model stores the opposite of what the row says, so both directions negate. With
    // dropAttachmentPlaceholders true the switch reads off; turning it on writes false.
    include->addRow(bindSwitchRow(
        QStringLiteral("Show photos and files"),
        QStringLiteral("As short tags like [photo], so the AI knows something was sent."), std::nullopt,
        [this] { return !model_.trim().dropAttachmentPlaceholders; },
        [this](bool on) { model_.setDropAttachmentPlaceholders(!on); }));
    // The 1 is the index of the row below the divider, counted from 0 within its section. The
    // result is an optional used without a test, so dividerInset must give a value for these
    // arguments.
    include->addRow(new RowDivider(*dividerInset(1, false)));
    include->addRow(bindSwitchRow(QStringLiteral("Keep reactions"), QStringLiteral("Reactions show the tone of a reply."),
                                  std::nullopt, [this] { return !model_.trim().dropReactions; },
                                  [this](bool on) { model_.setDropReactions(!on); }));
    stack->addWidget(include);

    auto* groups = new SettingsSection(QStringLiteral("Group chats"));
    // Unlike the two rows above, this section's switches match the model's values directly.
    groups->addRow(bindSwitchRow(QStringLiteral("Show who joined or left"),
                                 QStringLiteral("Joins, leaves, and new names, in time order."), std::nullopt,
                                 [this] { return model_.showSystemEvents(); },
                                 [this](bool on) { model_.setShowSystemEvents(on); }));
    groups->addRow(new RowDivider(*dividerInset(1, false)));
    groups->addRow(bindSwitchRow(
        QStringLiteral("Join a group chat after it changes members"),
        QStringLiteral("Ostrel guesses which chats are the same group. Turn this off to keep them apart."), std::nullopt,
        [this] { return model_.mergeChangedMembership(); },
        [this](bool on) { model_.setMergeChangedMembership(on); }));
    stack->addWidget(groups);
    // Takes the spare height, so short content stays at the top instead of spreading its sections
    // apart.
    stack->addStretch(1);
    return makePreviewPane(static_cast<int>(SettingsPreview::Sample::group), controls);
}

// The first two sections have one switch per category, on while the model's enabled set contains
// that category. A toggle changes that one category and leaves the rest of the set to the model.
QWidget* PreferencesView::makeSensitiveDataTab()
{
    auto* controls = new QWidget;
    auto* stack = new QVBoxLayout(controls);
    stack->setSpacing(24);

    auto* flag = new SettingsSection(QStringLiteral("Flag for review"),
                                     QStringLiteral("Ostrel shows them to you. It never removes them for you."));
    int index = 0;
    for (const SecretCategory category : allSecretCategories) {
        // The index goes up for each row, whether or not a divider results: the first category
        // asks with 0, the second with 1. An empty answer means no divider above that row.
        if (const auto inset = dividerInset(index++, true))
            flag->addRow(new RowDivider(*inset));
        const auto detail = settingsDetail(category);
        // The category is captured by value because both functions outlive this pass of the loop.
        // A category without a detail text gets a row with its title alone.
        flag->addRow(bindSwitchRow(
            qtString(settingsTitle(category)), detail ? std::optional<QString>(qtString(*detail)) : std::nullopt,
            qtString(reviewSymbol(category)), [this, category] { return model_.enabledDetectors().contains(category); },
            [this, category](bool on) { model_.setDetector(category, on); }));
    }
    stack->addWidget(flag);

    auto* remove = new SettingsSection(QStringLiteral("Remove automatically"),
                                       QStringLiteral("Ostrel puts [redacted] in their place. All are off at first."));
    // Counting starts again, so the first row of this section is treated as a first row and not as
    // a continuation of the one above.
    index = 0;
    for (const ScrubberCategory category : allScrubberCategories) {
        if (const auto inset = dividerInset(index++, true))
            remove->addRow(new RowDivider(*inset));
        remove->addRow(bindSwitchRow(
            qtString(scrubberTitle(category)), std::nullopt, qtString(scrubberSymbol(category)),
            [this, category] { return model_.enabledScrubbers().contains(category); },
            [this, category](bool on) { model_.setScrubber(category, on); }));
    }
    stack->addWidget(remove);

    auto* names = new SettingsSection(QStringLiteral("Names"));
    names->addRow(bindSwitchRow(QStringLiteral("Use Person 1 and Person 2"),
                                QStringLiteral("Hides names and numbers, so the AI reads both sides the same way."),
                                QStringLiteral("theatermasks"), [this] { return model_.anonymizeSpeakers(); },
                                [this](bool on) { model_.setAnonymizeSpeakers(on); }));
    stack->addWidget(names);
    stack->addStretch(1);
    return makePreviewPane(static_cast<int>(SettingsPreview::Sample::sensitive), controls);
}

}  // namespace ostrel
