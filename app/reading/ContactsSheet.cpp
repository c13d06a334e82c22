/*
 * Lays out a fixed-width dialog panel whose buttons and keys only pass requests to the model; the
 * sheet neither closes itself nor opens a file. Answers come back through two model signals that
 * both lead to one slot, which reads the problem text and the reading state afresh. The
 * constructor runs that slot once at its end, since the slot needs the problem label and the
 * choose button to exist.
 */
#include "app/reading/ContactsSheet.h"

#include "app/model/AppModel.h"
#include "app/style/Color.h"
#include "app/style/DynamicColor.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Palette.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SurfacePainter.h"
#include "app/style/ToneLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

}  // namespace

ContactsSheet::ContactsSheet(AppModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("contactsSheet"));
    setAccessibleName(text(AppModel::contactsSheetTitle));
    markAsDialog(this);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    // Of the fixed 500, the side margins leave 500 - 2 × 32 = 436 for the wrapped labels.
    column->setContentsMargins(32, 32, 32, 28);
    column->setSpacing(12);

    auto* title = new QLabel(text(AppModel::contactsSheetTitle));
    title->setFont(ostrel::font(FontRole::sheetTitle));
    title->setWordWrap(true);
    markAsHeading(title);
    column->addWidget(title);
    auto* sources = new QLabel(text(AppModel::contactsSheetSources));
    sources->setFont(ostrel::font(FontRole::body));
    sources->setWordWrap(true);
    column->addWidget(sources);
    // The detail is read from the model here only; a later change of it does not reach an existing
    // sheet.
    auto* detail = new ToneLabel(QString::fromStdString(model_.contactsSheetDetail()), Color::textSecondary());
    detail->setObjectName(QStringLiteral("contactsSheetDetail"));
    detail->setFont(ostrel::font(FontRole::detail));
    detail->setWordWrap(true);
    column->addWidget(detail);
    problem_ = new ToneLabel(QString(), Color::meterOver());
    problem_->setObjectName(QStringLiteral("contactsSheetProblem"));
    problem_->setFont(ostrel::font(FontRole::detail));
    problem_->setWordWrap(true);
    column->addWidget(problem_);
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    auto* notNow = new SecondaryGlassButton(QStringLiteral("Not Now"));
    notNow->setObjectName(QStringLiteral("contactsSheetNotNow"));
    auto* choose = new HeroButton(QStringLiteral("Choose a Contacts File\u2026"), Color::brandAccent());
    choose->setObjectName(QStringLiteral("contactsSheetChoose"));
    notNow_ = notNow;
    choose_ = choose;
    buttons->addWidget(notNow);
    buttons->addWidget(choose);
    column->addLayout(buttons);
    connect(notNow, &QAbstractButton::clicked, this, [this] { model_.dismissContactsSheet(); });
    // The panel runs its own loop: the model goes on once this click has returned.
    connect(choose, &QAbstractButton::clicked, this,
            [this] { QMetaObject::invokeMethod(this, [this] { model_.chooseContactsFile(); }, Qt::QueuedConnection); });
    connect(&model_, &AppModel::contactsFileProblemChanged, this, &ContactsSheet::follow);
    connect(&model_, &AppModel::isReadingContactsFileChanged, this, &ContactsSheet::follow);
    // Lets the sheet itself hold the focus, so that its keys still work after a click on its
    // background.
    setFocusPolicy(Qt::StrongFocus);
    follow();
}

void ContactsSheet::follow()
{
    const std::optional<std::string>& problem = model_.contactsFileProblem();
    problem_->setText(problem ? QString::fromStdString(*problem) : QString());
    // A hidden label takes no room in the column, so the sheet has no blank line without a
    // problem.
    problem_->setVisible(problem.has_value());
    // Disabled during a read, the button starts no second choice, by click or by Return.
    choose_->setEnabled(!model_.isReadingContactsFile());
}

// Keys arrive here when the sheet has the focus or a focused child ignores them. Those handled
// return before the base class, which would ignore them and let them travel on to the parent.
void ContactsSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        model_.dismissContactsSheet();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && choose_->isEnabled()) {
        // Clicking the button takes Return through the same queued call as the mouse.
        choose_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ContactsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs at each showing; a disabled button takes no focus, so during a read it stays where it
    // was.
    choose_->setFocus(Qt::OtherFocusReason);
}

void ContactsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::windowBackground().resolved(this));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    // The sheet's paper is the window's: its edge shows it against the dimmed window.
    SurfacePainter::paintInsideBorder(painter, QRectF(rect()), 12, DynamicColor(PaletteColor::cardEdge).resolved(this), 1);
}

}  // namespace ostrel
