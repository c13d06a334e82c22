/*
 * Builds a scrolling column of four titled sections and keeps its controls in step with AppModel.
 * The constructor makes the widgets first, then connects the model's change signals to
 * refreshEnabled, refreshPrompt and refreshInclude, and calls those three once for the first
 * state. Control runs in a loop: a click or keystroke calls a setter on the model, and the model's
 * signal brings the new state back through a refresh. The refreshes write to the widgets without
 * this counting as user input, which keeps the loop from feeding itself. A change of prompt while
 * the column is visible can fade the topic field and the preview; other changes apply at once.
 */
#include "app/page/PageInspector.h"

#include "app/page/PageInspectorRules.h"
#include "app/page/RangeFacts.h"
#include "app/page/ReviewList.h"
#include "app/platform/QtStrings.h"
#include "app/prompts/PromptPicker.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/CopperLinkButton.h"
#include "app/style/FontTable.h"
#include "app/style/GlassMenuButton.h"
#include "app/style/KitField.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/PopupMenu.h"
#include "app/style/SectionLabel.h"
#include "app/style/Switch.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include "app/model/AppModel.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace Rules = PageInspectorRules;

namespace {

// Wrapped text that takes the height it needs up to a number of lines; the last line shown
// ends in "…" when more would follow. A new text can cross-fade with the one it replaces.
class ClampedText final : public QWidget {
public:
    ClampedText(int maxLines, FontRole role, DynamicColor color, QWidget* parent)
        : QWidget(parent), maxLines_(maxLines), font_(ostrel::font(role)), color_(std::move(color)),
          crossing_(new MotionValue(1.0, this))
    {
        // The height depends on the width the text wraps at, so the policy says so, and Minimum
        // keeps a layout from treating the hinted height as one it may shrink.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The replaced text is dropped once the new one is fully in, so later paints lay out a
        // single text.
        connect(crossing_, &MotionValue::changed, this, [this] {
            if (crossing() >= 1)
                before_.clear();
            update();
        });
    }
    // The same text returns early, so a refresh that changes nothing leaves a running fade alone.
    // A change in mid-fade makes the text now fading in the old one and starts again from 0; the
    // text before it is dropped.
    void setText(QString text, std::optional<Animation> animation = std::nullopt)
    {
        if (text == text_)
            return;
        // Taken before text_ is overwritten. Without an animation it stays empty, and paintEvent
        // then draws the new text alone.
        before_ = animation ? text_ : QString();
        text_ = std::move(text);
        setAccessibleName(text_);
        crossing_->jumpTo(animation ? 0.0 : 1.0);
        if (animation)
            crossing_->moveTo(1.0, animation);
        // The new text may wrap to another number of lines, so the layout has to ask for the
        // height again; it takes the new height at once, even while the texts cross.
        updateGeometry();
        update();
    }
    QString text() const { return text_; }
    double crossing() const { return std::clamp(crossing_->value().toDouble(), 0.0, 1.0); }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up so that a fractional line height doesn't cut the last line: three lines of 14.4
    // make 43.2, which gives 44.
    int heightForWidth(int width) const override { return static_cast<int>(std::ceil(lines(text_, width).height)); }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // Measured at the width the widget has now, since wrapping at a narrower one would ask for
    // more lines than are painted. Before a layout has given it a width, 40 stands in.
    QSize minimumSizeHint() const override { return {40, heightForWidth(std::max(width(), 40))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(color_.resolved(this));
        painter.setFont(font_);
        const double crossed = crossing();
        // The two opacities add up to 1: at a crossing of 0.25 the old text is drawn at 0.75 and
        // the new one at 0.25.
        if (!before_.isEmpty() && crossed < 1) {
            // The old text fades out in the room the new one takes.
            painter.setOpacity(1 - crossed);
            paintLines(painter, lines(before_, width()));
        }
        painter.setOpacity(crossed);
        paintLines(painter, lines(text_, width()));
    }

private:
    // The result of one wrapping pass. Measuring and painting both take it from lines(), so the
    // height asked for matches what is drawn.
    struct Laid {
        std::vector<QString> texts;
        double height = 0;
    };
    void paintLines(QPainter& painter, const Laid& laid) const
    {
        const QFontMetricsF metrics(font_);
        double y = 0;
        for (const QString& line : laid.texts) {
            // drawText places the baseline at the given point, so the ascent is added to bring the
            // top of the first line to y = 0.
            painter.drawText(QPointF(0, y + metrics.ascent()), line);
            y += metrics.lineSpacing();
        }
    }
    // Wraps the text at the width and stops at maxLines_. With a limit of 3, the first two lines
    // are taken as laid out, and the third gets everything from its start onwards, elided to the
    // width.
    Laid lines(const QString& shown, int width) const
    {
        Laid laid;
        // Empty text gives no lines and a height of 0, so an empty preview takes no room of its
        // own.
        if (shown.isEmpty() || width <= 0)
            return laid;
        const QFontMetricsF metrics(font_);
        QTextLayout layout(shown, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (static_cast<int>(laid.texts.size()) == maxLines_ - 1) {
                // The last line allowed takes the rest, cut short with an ellipsis.
                const QString rest = shown.mid(line.textStart()).simplified();
                laid.texts.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
                break;
            }
            laid.texts.push_back(shown.mid(line.textStart(), line.textLength()).trimmed());
        }
        // Reached after the break as well, so the layout is closed whether or not the text was
        // cut.
        layout.endLayout();
        laid.height = static_cast<double>(laid.texts.size()) * metrics.lineSpacing();
        return laid;
    }

    int maxLines_;
    QFont font_;
    DynamicColor color_;
    QString text_;
    QString before_;  // the text being replaced, fading out
    MotionValue* crossing_;
};

// A symbol beside wrapped text, as a label with an icon.
class SymbolNote final : public QWidget {
public:
    // The colour is copied into color_ before the body moves the parameter into the label; the
    // symbol and the text both need it.
    SymbolNote(const QString& symbol, const QString& text, DynamicColor color, QWidget* parent)
        : QWidget(parent), symbol_(symbol), color_(color)
    {
        auto* layout = new QHBoxLayout(this);
        // The 18 on the left hold the symbol, 12 wide, and a gap of 6.
        layout->setContentsMargins(18, 0, 0, 0);
        // A limit of 100 lines is there because ClampedText needs one; a short note is shown
        // whole.
        auto* label = new ClampedText(100, FontRole::caption, std::move(color), this);
        label->setText(text);
        layout->addWidget(label, 1);
        setAccessibleName(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn from the top rather than centred, so the symbol stays beside the first line when
        // the text wraps.
        Symbols::paint(painter, QRectF(0, 1, 12, 12), symbol_, color_.resolved(this));
    }

private:
    QString symbol_;
    DynamicColor color_;
};

// The thin rule between sections, inset at both ends.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The inset of 16 matches the side margins in section(), so the rule lines up with the
        // content: 300 wide, it runs from 16 for 268.
        painter.fillRect(QRect(16, 0, width() - 32, 1), Color::panelBorder().resolved(this));
    }
};

}  // namespace

PageInspector::PageInspector(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("pageInspector"));
    setAccessibleName(QStringLiteral("Inspector"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The scroll area takes focus to scroll by keys: a screen reader names it as the column.
    scroll->setAccessibleName(QStringLiteral("Inspector"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The column lies on the window's own background.
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    // Has no parent until setWidget hands it to the scroll area, which then owns it. It must exist
    // before the first section() call, which parents its frame to it.
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(column_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(section(QStringLiteral("Review"), new ReviewList(model_)));
    stack->addWidget(new Divider(column_));
    stack->addWidget(section(QStringLiteral("Prompt"), promptSection()));
    stack->addWidget(new Divider(column_));
    stack->addWidget(section(QStringLiteral("Include"), includeSection()));
    stack->addWidget(new Divider(column_));
    stack->addWidget(section(QStringLiteral("In this range"), new RangeFacts(model_)));
    stack->addStretch(1);
    scroll->setWidget(column_);
    // The scroll area fills what it holds by default; the column lies on the window's own
    // background.
    column_->setAutoFillBackground(false);

    connect(&model_, &AppModel::fullRecordsChanged, this, &PageInspector::refreshEnabled);
    // The check of the prompt follows every change of the text about to be appended and of
    // the categories looked for.
    for (auto signal : {&AppModel::selectedPromptChanged, &AppModel::fillInTopicChanged,
                        &AppModel::selectedIsGroupChanged, &AppModel::enabledDetectorsChanged})
        connect(&model_, signal, this, &PageInspector::refreshPrompt);
    // selectedIsGroupChanged is in both loops, because the kind of conversation alters the preview
    // as well as the group events row.
    for (auto signal : {&AppModel::trimChanged, &AppModel::showSystemEventsChanged, &AppModel::selectedIsGroupChanged})
        connect(&model_, signal, this, &PageInspector::refreshInclude);
    // The signals tell of changes only, so the starting state is read here. The refreshes use
    // widgets that promptSection and includeSection make, and so must come after them.
    refreshEnabled();
    refreshPrompt();
    refreshInclude();
}

QSize PageInspector::sizeHint() const
{
    // The width is fixed as a hint, whatever the sections would ask for; the height is still the
    // layout's.
    return {idealWidth, QWidget::sizeHint().height()};
}

QString PageInspector::previewText() const
{
    // promptSection makes preview_ as a ClampedText, which the cast relies on here, in
    // previewCrossing and in refreshPrompt. Another kind of widget there would break all three.
    return static_cast<ClampedText*>(preview_)->text();
}

bool PageInspector::showsSecretWarning() const
{
    // isHidden reads the note's own flag, so the answer holds even while the inspector itself is
    // not on screen; isVisible would then say false.
    return !warning_->isHidden();
}

// Takes over content, which arrives without a parent: the frame becomes its owner and is itself
// owned by column_.
QWidget* PageInspector::section(const QString& title, QWidget* content)
{
    auto* frame = new QWidget(column_);
    frame->setObjectName(QStringLiteral("inspectorSection"));
    frame->setAccessibleName(title);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(new SectionLabel(title, frame));
    content->setParent(frame);
    layout->addWidget(content);
    return frame;
}

// Makes the prompt controls and wires them to the model. The picker's title, the preview and the
// second link start empty and are filled by refreshPrompt.
QWidget* PageInspector::promptSection()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    pickerMenu_ = new QMenu(content);
    picker_ = new GlassMenuButton(QString(), pickerMenu_, content);
    picker_->setObjectName(QStringLiteral("inspectorPromptPicker"));
    picker_->setAccessibleName(QStringLiteral("Prompt"));
    PopupMenu::followWindow(*pickerMenu_);
    // Built anew each time it opens, so the entries and the check mark follow the model at that
    // moment. Without the clear, entries would pile up.
    connect(pickerMenu_, &QMenu::aboutToShow, this, [this] {
        pickerMenu_->clear();
        PromptPicker::addTo(*pickerMenu_, model_, [this](const std::optional<Prompt>& prompt) { model_.setPrompt(prompt); });
    });
    layout->addWidget(picker_, 0, Qt::AlignLeft);

    topic_ = new QLineEdit(content);
    topic_->setObjectName(QStringLiteral("inspectorTopic"));
    topic_->setPlaceholderText(QString::fromUtf8(Rules::topicPlaceholder.data(), Rules::topicPlaceholder.size()));
    topic_->setAccessibleName(QStringLiteral("Topic"));
    KitField::follow(*topic_);
    // textEdited comes from the user's typing and not from setText, so refreshPrompt can write the
    // model's topic into the field without sending it back.
    connect(topic_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setFillInTopic(text.toStdString()); });
    layout->addWidget(topic_);
    topicFade_ = new QGraphicsOpacityEffect(topic_);
    // The effect is on only below full opacity; at rest the field paints directly.
    topicFade_->setEnabled(false);
    topic_->setGraphicsEffect(topicFade_);
    topicShown_ = new MotionValue(1.0, this);
    // The field is hidden only when both the value and the target are at 0. Testing the value
    // alone would hide it at the first step of a fade in, which starts at 0 with a target of 1.
    connect(topicShown_, &MotionValue::changed, this, [this] {
        const double shown = std::clamp(topicShown_->value().toDouble(), 0.0, 1.0);
        topicFade_->setOpacity(shown);
        topicFade_->setEnabled(shown < 1);
        // Faded out, the field leaves the stack.
        if (shown <= 0 && topicShown_->target().toDouble() <= 0)
            topic_->hide();
    });

    preview_ = new ClampedText(Rules::previewLines, FontRole::caption, Color::textSecondary(), content);
    preview_->setObjectName(QStringLiteral("inspectorPromptPreview"));
    layout->addWidget(preview_);

    warning_ = new SymbolNote(QStringLiteral("exclamationmark.shield.fill"),
                              QString::fromUtf8(Rules::secretWarning.data(), Rules::secretWarning.size()),
                              ControlColors::overInk(), content);
    warning_->setObjectName(QStringLiteral("inspectorPromptWarning"));
    layout->addWidget(warning_);

    auto* links = new QHBoxLayout;
    links->setSpacing(14);
    auto* write = new CopperLinkButton(QStringLiteral("Write a prompt"), content);
    secondLink_ = new CopperLinkButton(QString(), content);
    for (CopperLinkButton* link : {write, secondLink_}) {
        link->setFont(ostrel::font(FontRole::caption));
        links->addWidget(link);
    }
    links->addStretch(1);
    layout->addLayout(links);
    connect(write, &QAbstractButton::clicked, this, [this] { model_.writePrompt(); });
    // The rule is asked again at the click, the same one refreshPrompt takes the link's title
    // from, so the action agrees with the words shown.
    connect(secondLink_, &QAbstractButton::clicked, this, [this] {
        if (Rules::promptLink(model_.selectedPrompt()) == Rules::PromptLink::saveToMyPrompts)
            model_.saveOneOffPrompt();
        else
            model_.setSettingsRequest(SettingsTab::prompts);
    });
    return content;
}

// Returns the row for the caller's layout and hands the switch back through `made`, so the member
// passed in is set before the signals are connected to it.
QWidget* PageInspector::toggle(const QString& title, Switch*& made)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new ToneLabel(title, Color::textPrimary(), row);
    label->setFont(ostrel::font(FontRole::callout));
    layout->addWidget(label, 1);
    made = new Switch(title, row);
    label->setBuddy(made);
    layout->addWidget(made);
    return row;
}

QWidget* PageInspector::includeSection()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(toggle(QStringLiteral("Media tags"), mediaTags_));
    layout->addWidget(toggle(QStringLiteral("Reactions"), reactions_));
    // The row is kept besides its switch, so that refreshInclude can hide label and switch
    // together.
    groupEventsRow_ = toggle(QStringLiteral("Group events"), groupEvents_);
    groupEventsRow_->setToolTip(QStringLiteral("The group's own events, such as who joined or left"));
    layout->addWidget(groupEventsRow_);
    auto* more = new CopperLinkButton(QStringLiteral("More in Settings"), content);
    more->setFont(ostrel::font(FontRole::caption));
    layout->addWidget(more, 0, Qt::AlignLeft);
    // The model stores each change and renders again; the switches only read it back. A
    // screen reader's toggle flips a switch without a click, so the flip itself is the request.
    connect(mediaTags_, &QAbstractButton::toggled, this, [this](bool on) { model_.setDropAttachmentPlaceholders(!on); });
    // The model stores what to drop while the switch says what to include, so on becomes false
    // here and for media tags. Group events are stored the way they are shown.
    connect(reactions_, &QAbstractButton::toggled, this, [this](bool on) { model_.setDropReactions(!on); });
    connect(groupEvents_, &QAbstractButton::toggled, this, [this](bool on) { model_.setShowSystemEvents(on); });
    connect(more, &QAbstractButton::clicked, this, [this] { model_.setSettingsRequest(SettingsTab::transcript); });
    return content;
}

void PageInspector::refreshEnabled()
{
    // Disabling the column disables the controls inside it; the scroll area around it stays
    // enabled, so the column can still be scrolled.
    column_->setEnabled(!model_.fullRecords().empty());
}

void PageInspector::refreshPrompt()
{
    const std::optional<Prompt>& prompt = model_.selectedPrompt();
    // Stays "No prompt" when no entry is checked. Headings are skipped, as they are not choices.
    QString choice = QStringLiteral("No prompt");
    for (const PromptPicker::Entry& entry : PromptPicker::entries(model_))
        if (!entry.heading && entry.checked)
            choice = entry.title;
    picker_->setText(choice);
    picker_->updateGeometry();

    // Another prompt moves the stack; a keystroke in the topic, the categories or the kind of
    // conversation only change what it says.
    std::optional<std::string> promptID = prompt ? std::optional<std::string>(prompt->id) : std::nullopt;
    // Compared before the stored ID is replaced. Without drawn_, the first refresh with a prompt
    // already chosen would count as a change, since no ID has been stored yet.
    const bool promptChanged = drawn_ && promptID != shownPromptID_;
    shownPromptID_ = std::move(promptID);
    drawn_ = true;
    // Stays empty for an unchanged prompt or a column not on screen, and then the topic and the
    // preview switch at once.
    const std::optional<Animation> animation =
        promptChanged && isVisible() ? Motion::forChange(Motion::settle()) : std::nullopt;

    showTopic(Rules::showsTopicField(prompt), animation.has_value());
    // Typing comes back here through fillInTopicChanged with the text already in the field.
    // Setting it again would move the cursor to the end in the middle of an edit.
    const QString topic = qtString(model_.fillInTopic());
    if (topic_->text() != topic)
        topic_->setText(topic);
    static_cast<ClampedText*>(preview_)->setText(
        qtString(Rules::preview(prompt, model_.selectedIsGroup(), model_.fillInTopic())), animation);
    // Checks the rendered body rather than the preview, which is cut at a number of lines, so a
    // match further down still brings up the warning.
    warning_->setVisible(Rules::promptLooksSecret(model_.renderedPromptBody(), model_.enabledDetectors()));
    secondLink_->setText(qtString(std::string(Rules::title(Rules::promptLink(prompt)))));
    secondLink_->updateGeometry();
}

// Nothing is done when the target is unchanged, except for a field still fading out. A refresh
// without animation at that point, such as one from a change of detectors, ends the fade and hides
// the field at once.
void PageInspector::showTopic(bool shown, bool animated)
{
    const double target = shown ? 1.0 : 0.0;
    if (topicShown_->target().toDouble() == target && (shown || topic_->isHidden()))
        return;
    // Shown before the fade starts, or there would be nothing to see of it. Going the other way,
    // the handler in promptSection hides the field when the fade has ended.
    if (shown)
        topic_->show();
    if (!animated) {
        topicShown_->jumpTo(target);
        topic_->setVisible(shown);
        return;
    }
    topicShown_->moveTo(target, Motion::forChange(Motion::settle()));
}

double PageInspector::topicOpacity() const
{
    // A hidden field counts as 0 whatever the motion value holds.
    return topic_->isHidden() ? 0.0 : std::clamp(topicShown_->value().toDouble(), 0.0, 1.0);
}

double PageInspector::previewCrossing() const
{
    return static_cast<ClampedText*>(preview_)->crossing();
}

void PageInspector::refreshInclude()
{
    const Rules::IncludeSwitches switches =
        Rules::includeSwitches(model_.trim(), model_.showSystemEvents(), model_.selectedIsGroup());
    // Reading the model back is no request of the user's.
    const QSignalBlocker media(mediaTags_);
    const QSignalBlocker reactions(reactions_);
    const QSignalBlocker events(groupEvents_);
    mediaTags_->setChecked(switches.mediaTags);
    reactions_->setChecked(switches.reactions);
    // No value and false both turn the switch off, but they differ in the row: no value hides it,
    // while false leaves it there to be switched on.
    groupEvents_->setChecked(switches.groupEvents.value_or(false));
    groupEventsRow_->setVisible(switches.groupEvents.has_value());
}

}  // namespace ostrel
