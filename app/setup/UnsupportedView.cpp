/*
 * Shows why a database cannot be read, with the diagnostics in a small read-only text and two
 * buttons handed to an OnboardingScaffold. The displayed and the copied text both come from
 * diagnostics(), which builds them from the stored problems. "Try Again" restarts the model, while
 * "Copy Details" goes through the services if there are any and changes its label after the first
 * success.
 */
#include "app/setup/UnsupportedView.h"

#include "app/model/AppModel.h"
#include "app/setup/OnboardingScaffold.h"
#include "app/setup/SetupLabel.h"
#include "app/setup/SetupServices.h"
#include "app/setup/SetupTexts.h"
#include "app/style/Color.h"
#include "app/style/HeroButton.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/SetupCard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// The diagnostics, in the primary text colour of the scheme the window is drawn in when they
// are drawn: the screen is made before it joins its window.
class DiagnosticsText final : public QPlainTextEdit {
public:
    explicit DiagnosticsText(const QString& text) : QPlainTextEdit(text) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Setting a palette asks for another paint, so it is done only when the colour differs;
        // without the test each paint would cause the next.
        const QColor ink = Color::textPrimary().resolved(this);
        if (palette().color(QPalette::Text) != ink) {
            QPalette shown = palette();
            shown.setColor(QPalette::Text, ink);
            setPalette(shown);
        }
        QPlainTextEdit::paintEvent(event);
    }
};

}  // namespace

// The problems are moved into the member before the body runs, so diagnostics() already works
// while the text is built. services may be null.
UnsupportedView::UnsupportedView(std::vector<SchemaProblem> problems, AppModel& model, SetupServices* services,
                                 QWidget* parent)
    : QWidget(parent), problems_(std::move(problems)), services_(services), scaffold_(new OnboardingScaffold)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);

    auto* detail = new QWidget;
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SetupLabel(QStringLiteral("Send these details to support, and Ostrel can add your version."), 12,
                                     QFont::Medium, Color::textSecondary()));
    auto* box = new SetupCard(false);
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(12, 12, 12, 12);
    auto* text = new DiagnosticsText(diagnostics());
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    text->setFont(mono);
    // Both the transparent base and the viewport's disabled fill are needed for the card to show
    // through the text.
    QPalette clear = text->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    text->setPalette(clear);
    text->viewport()->setAutoFillBackground(false);
    // The diagnostics end without a line feed, so two line feeds mean three lines. With a line
    // spacing of 13, three lines give 49 pixels; seven would give 101 and are held at 96, where
    // the text scrolls.
    const int lines = static_cast<int>(diagnostics().count(QLatin1Char('\n'))) + 1;
    text->setFixedHeight(std::min(96, QFontMetrics(mono).lineSpacing() * lines + 10));
    text->setAccessibleName(QStringLiteral("Diagnostics"));
    inside->addWidget(text);
    column->addWidget(box);

    copy_ = new SecondaryGlassButton(QStringLiteral("Copy Details"));
    connect(copy_, &QAbstractButton::clicked, this, &UnsupportedView::copyDetails);
    auto* retry = new HeroButton(QStringLiteral("Try Again"), Color::brandAccent());
    tryAgain_ = retry;
    // The guarded pointer turns the click into nothing if the model is destroyed before this
    // screen.
    connect(retry, &QAbstractButton::clicked, this, [model = QPointer<AppModel>(&model)] {
        if (model)
            model->start();
    });

    OnboardingScaffold::Content content;
    content.title = QStringLiteral("This Messages version is not supported yet");
    content.message = QStringLiteral("Ostrel stops rather than show you a wrong or partial transcript.");
    // The scene maker is copied into the lambda, so drawing the hero does not depend on services
    // later.
    if (services && services->scenes.empty)
        content.hero = [make = services->scenes.empty](int height) { return make(height, true); };
    content.detail = detail;
    content.leading = {copy_};
    content.trailing = {retry};
    content.defaultButton = retry;
    scaffold_->setContent(std::move(content));
}

QString UnsupportedView::diagnostics() const
{
    return QString::fromStdString(unsupportedDiagnostics(problems_, systemLine()));
}

void UnsupportedView::copyDetails()
{
    // Each press copies again, but the label changes only once, as copied_ is never reset. A
    // failed copy leaves "Copy Details" in place for another attempt.
    const QString text = diagnostics();
    const bool held = services_ ? services_->copy(text) : copyPlainText(text);
    if (!held || copied_)
        return;
    copied_ = true;
    // A new button in the same place: the capsule sizes itself to its label.
    copy_->setText(QStringLiteral("Copied"));
    copy_->updateGeometry();
}

// Defined here because the header only declares SecondaryGlassButton, and converting it to its
// base needs the full type.
QAbstractButton* UnsupportedView::copyButton() const
{
    return copy_;
}

}  // namespace ostrel
