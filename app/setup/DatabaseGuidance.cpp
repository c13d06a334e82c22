/*
 * Builds the guidance screen used both when there is no Messages database and when it holds no
 * conversations. ICloudGuidance does all the work: it stacks the steps and the green-bubble note
 * into a detail widget, wires three buttons, and passes everything to the scaffold in one Content.
 * The two view classes at the end only choose the art and the wording. Links and folders open
 * through SetupServices when it is given, and through the desktop otherwise.
 */
#include "app/setup/DatabaseGuidance.h"
#include "app/setup/SetupString.h"

#include "app/model/AppModel.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupServices.h"
#include "app/setup/SetupStagger.h"
#include "app/setup/SetupSteps.h"
#include "app/setup/SetupSymbol.h"
#include "app/setup/SetupTexts.h"
#include "app/style/Color.h"
#include "app/style/HeroButton.h"
#include "app/style/SecondaryGlassButton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The note's button: a chevron that turns down while open, and the question.
class NoteToggle : public QAbstractButton {
public:
    NoteToggle()
    {
        setText(QStringLiteral("Not seeing your green-bubble texts?"));
        setCursor(Qt::PointingHandCursor);
        QFont font = QApplication::font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        setFont(font);
    }
    // The 16 is the chevron's 10 plus a gap of 6, and must match the left edge of the text in
    // paintEvent() or the question is cut off.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 16, fontMetrics().height() + 4}; }
    bool open = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = Color::textSecondary().resolved(this);
        const QRectF chevron(0, (height() - 10) / 2.0, 10, 10);
        // Turns the chevron about its own centre: move the origin there, rotate, move back. The
        // restore keeps the question drawn below from turning as well.
        painter.save();
        painter.translate(chevron.center());
        painter.rotate(open ? 90 : 0);
        painter.translate(-chevron.center());
        DrawnSymbol::paintSymbol(painter, chevron, QStringLiteral("chevron.right"), color);
        painter.restore();
        painter.setPen(color);
        painter.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

}  // namespace

TextForwardingNote::TextForwardingNote(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* toggle = new NoteToggle;
    toggle_ = toggle;
    column->addWidget(toggle, 0, Qt::AlignHCenter);
    auto* answer = new SetupLabel(setupString("Also turn on Text Message Forwarding for this Mac. On your iPhone, open Settings > "
                                       "Apps > Messages > Text Message Forwarding."),
                                  12, QFont::Normal, Color::textSecondary());
    answer->setCentered(true);
    answer_ = answer;
    column->addWidget(answer);
    connect(toggle_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    // Runs once both members are set, because it uses them. It hides the answer and gives the
    // toggle its first spoken description, so the starting state comes from the same code as later
    // ones.
    setExpanded(false);
}

// Keeps four things together: the flag, the chevron's direction, the spoken description and the
// answer's visibility. The cast holds because the constructor puts nothing but a NoteToggle in
// toggle_. The repaint is asked for by hand, since open is a plain field.
void TextForwardingNote::setExpanded(bool expanded)
{
    expanded_ = expanded;
    static_cast<NoteToggle*>(toggle_)->open = expanded;
    toggle_->setAccessibleDescription(expanded ? QStringLiteral("Expanded") : QStringLiteral("Collapsed"));
    toggle_->update();
    answer_->setVisible(expanded);
}

// The model is used during construction and by Check Again. services may be null; otherwise it is
// kept as a bare pointer by the button connections and has to stay alive as long as they can fire.
ICloudGuidance::ICloudGuidance(Art art, const QString& title, const QString& lead, AppModel& model,
                               SetupServices* services, QWidget* parent)
    : QWidget(parent), art_(art), scaffold_(new OnboardingScaffold)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    auto* detail = new QWidget;
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* steps = new SetupSteps(ICloudGuidance::steps());
    SetupStagger::enter(steps, 1);
    column->addWidget(steps);
    auto* note = new TextForwardingNote;
    SetupStagger::enter(note, 2);
    column->addWidget(note);

    auto* check = new SecondaryGlassButton(QStringLiteral("Check Again"));
    // The guarded pointer turns null when the model is destroyed, so a late click then does
    // nothing.
    connect(check, &QAbstractButton::clicked, this, [model = QPointer<AppModel>(&model)] {
        if (model)
            model->start();
    });
    auto* guide = new SecondaryGlassButton(QStringLiteral("Apple\u2019s Guide"));
    connect(guide, &QAbstractButton::clicked, this, [services] {
        if (services)
            services->open(appleGuideURL());
        else
            QDesktopServices::openUrl(appleGuideURL());
    });
    auto* open = new HeroButton(setupString("Open Messages"), Color::brandAccent());
    openFolder_ = open;
    // The folder is worked out once, while the view is built, and stored in the connection, so a
    // click does not touch the model. If makePrivateFolder() reports failure, nothing is opened.
    connect(open, &QAbstractButton::clicked, this, [folder = messagesFolder(model), services] {
        if (!makePrivateFolder(folder))
            return;
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
        if (services)
            services->open(url);
        else
            QDesktopServices::openUrl(url);
    });

    OnboardingScaffold::Content content;
    content.title = title;
    content.message = lead;
    // Without services the hero stays unset. The empty scene takes a second argument, so it is
    // wrapped to fit a hero that is called with a height alone. It is tested first because a
    // wrapper around an unset function would itself count as set.
    if (services) {
        if (art == Art::icloud)
            content.hero = services->scenes.icloud;
        else if (services->scenes.empty)
            content.hero = [make = services->scenes.empty](int height) { return make(height, true); };
    }
    content.detail = detail;
    content.leading = {check};
    content.trailing = {guide, open};
    // The default button must be one of those placed above; here it is the last of the trailing
    // ones.
    content.defaultButton = open;
    scaffold_->setContent(std::move(content));
}

// The double asterisks mark the lead-in of each step and are part of the text handed to
// SetupSteps.
QStringList ICloudGuidance::steps()
{
    return {setupString("**On your iPhone: **open Settings, tap your name, then iCloud, and turn on Messages."),
            setupString("**On this Mac: **open Messages, choose Messages > Settings > iMessage, and turn on Enable Messages in "
                 "iCloud."),
            setupString("**Then wait: **the first sync can take a while. Ostrel shows the count as it grows.")};
}

QUrl ICloudGuidance::appleGuideURL()
{
    static const QUrl url(QStringLiteral("https://support.apple.com/en-us/102640"));
    return url;
}

// Derived from the model's database path, so a path ending in Messages/chat.db gives the Messages
// folder, and the button follows wherever that path points.
std::filesystem::path ICloudGuidance::messagesFolder(const AppModel& model)
{
    return model.chatDB().parent_path();
}

NoDatabaseGuidanceView::NoDatabaseGuidanceView(AppModel& model, SetupServices* services, QWidget* parent)
    : ICloudGuidance(Art::icloud, setupString("Messages is not set up on this Mac yet"),
                     setupString("If you text on your iPhone, turn on Messages in iCloud."), model, services, parent)
{
}

EmptyGuidanceView::EmptyGuidanceView(AppModel& model, SetupServices* services, QWidget* parent)
    : ICloudGuidance(Art::empty, setupString("No conversations on this Mac yet"),
                     setupString("Ostrel can read Messages here, but it has no conversations."), model, services, parent)
{
}

}  // namespace ostrel
