#include "app/page/DownloadConfirmation.h"

#include "app/page/DownloadConfirmationText.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/ColorScheme.h"
#include "app/style/FontTable.h"
#include "app/style/HeroButton.h"
#include "app/style/PopupScheme.h"
#include "app/style/SecondaryGlassButton.h"
#include "app/style/Symbols.h"
#include "app/style/ToneLabel.h"

#include "ostrelkit/platform/PlatformTexts.h"

#include <QColor>
#include <QEvent>
#include <QIcon>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QMimeType>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <utility>

namespace ostrel {

namespace {

// Every colour on the panel is resolved when it is drawn: the panel is built inside its
// window and only then becomes a popup of its own, and a scheme chosen while it is up
// shows at once.
QLabel* textLabel(const QString& text, FontRole role, const DynamicColor& color, QWidget* parent)
{
    auto* label = new ToneLabel(text, color, parent);
    label->setFont(ostrel::font(role));
    return label;
}

// A mark without words, drawn by `draw` at each paint.
class Mark : public QWidget {
public:
    Mark(std::function<void(QPainter&, const QWidget&)> draw, QWidget* parent) : QWidget(parent), draw_(std::move(draw))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_(painter, *this);
    }

private:
    std::function<void(QPainter&, const QWidget&)> draw_;
};

// One numbered instruction: the number and the text share their first baseline, and a
// screen reader reads them as one.
QWidget* step(int number, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* digit = textLabel(QString::number(number) + QLatin1Char('.'), FontRole::callout, Color::textSecondary(), row);
    // Numbers of one width, so the steps' texts start in one column.
    digit->setFixedWidth(digit->fontMetrics().horizontalAdvance(QStringLiteral("0.")) + 1);
    digit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel* words = textLabel(text, FontRole::callout, Color::textPrimary(), row);
    words->setWordWrap(true);
    words->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(digit, 0, Qt::AlignTop);
    layout->addWidget(words, 1);
    row->setAccessibleName(digit->text() + QLatin1Char(' ') + text);
    digit->setAccessibleName(row->accessibleName());
    words->setAccessibleName(QString());
    return row;
}

// The desktop theme's icon for the saved file's kind, its generic kind's, a plain document's,
// or the kit's own document drawing: the panel always shows one.
QIcon fileIcon(const std::filesystem::path& file)
{
    // The kit's symbols set up the icon theme where the desktop gave none.
    const QIcon drawn = Symbols::icon(QStringLiteral("doc.text"));
    const QMimeType kind = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()),
                                                           QMimeDatabase::MatchExtension);
    for (const QString& name : {kind.iconName(), kind.genericIconName(), QStringLiteral("text-x-generic")}) {
        const QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull() && !themed.pixmap(34, 34).isNull())
            return themed;
    }
    return drawn;
}

QString platform(const char* text)
{
    return QString::fromUtf8(platformText(text).data(), static_cast<qsizetype>(platformText(text).size()));
}

}  // namespace

DownloadConfirmation::DownloadConfirmation(const AppModel::DownloadResult& result, Hooks hooks, QWidget* parent)
    : QFrame(parent), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("downloadConfirmation"));
    // Made a popup, the panel is a window of its own: it takes the scheme and palette of the
    // window it opens from, as the desktop's scheme when that window follows the desktop.
    PopupScheme::followOpener(*this);
    setFixedWidth(panelWidth);
    setFocusPolicy(Qt::StrongFocus);
    const QString name = QString::fromStdString(result.url.filename().string());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(fileIcon(result.url).pixmap(34, 34));
    icon->setFixedSize(34, 34);
    icon->setAccessibleName(QString());
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* savedRow = new QHBoxLayout;
    savedRow->setSpacing(5);
    auto* check = new Mark(
        [](QPainter& painter, const QWidget& mark) {
            Symbols::paint(painter, QRectF(0, 0, 16, 16), QStringLiteral("checkmark.circle.fill"),
                           Color::success().resolved(&mark));
        },
        this);
    check->setFixedSize(16, 16);
    savedRow->addWidget(check);
    savedRow->addWidget(textLabel(QString::fromLatin1(DownloadConfirmationText::saved), FontRole::headline, ControlColors::successInk(), this));
    savedRow->addStretch(1);
    titles->addLayout(savedRow);
    fileName_ = textLabel(QString(), FontRole::caption, Color::textSecondary(), this);
    fileName_->setObjectName(QStringLiteral("fileName"));
    fileName_->setText(fileName_->fontMetrics().elidedText(name, Qt::ElideMiddle, panelWidth - 2 * 16 - 34 - 10));
    fileName_->setToolTip(name);
    titles->addWidget(fileName_);
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto* steps = new QVBoxLayout;
    steps->setSpacing(6);
    steps->addWidget(step(1, QString::fromStdString(DownloadConfirmationText::uploadStep(name.toStdString(), result.targetName)), this));
    steps->addWidget(step(2, QString::fromStdString(DownloadConfirmationText::secondStep(result.promptCopied.has_value())), this));
    layout->addLayout(steps);

    auto* divider = new Mark(
        [](QPainter& painter, const QWidget& line) { painter.fillRect(line.rect(), Color::panelBorder().resolved(&line)); },
        this);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    preview_ = new SecondaryGlassButton(platform(DownloadConfirmationText::preview), true, this);
    preview_->setObjectName(QStringLiteral("preview"));
    // The tip, and with it the button's description to screen readers, says what it does
    // beside its key: the key alone would be read as all there is to know.
    preview_->setToolTip(QStringLiteral("Opens the saved file (%1)")
                             .arg(QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)));
    reveal_ = new SecondaryGlassButton(platform(DownloadConfirmationText::reveal), true, this);
    reveal_->setObjectName(QStringLiteral("reveal"));
    done_ = new HeroButton(QString::fromLatin1(DownloadConfirmationText::done), Color::brandAccent(), true, this);
    done_->setObjectName(QStringLiteral("done"));
    buttons->addWidget(preview_);
    buttons->addWidget(reveal_);
    buttons->addSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(done_);
    layout->addLayout(buttons);

    connect(preview_, &QAbstractButton::clicked, this, [this] {
        if (hooks_.preview)
            hooks_.preview();
    });
    connect(reveal_, &QAbstractButton::clicked, this, [this] {
        if (hooks_.reveal)
            hooks_.reveal();
    });
    connect(done_, &QAbstractButton::clicked, this, [this] {
        if (hooks_.done)
            hooks_.done();
    });
}

namespace {

bool plainEscape(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Escape && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

bool DownloadConfirmation::event(QEvent* event)
{
    // A popup counts as part of the widget it was opened from, so a shortcut of the page
    // around it would take Escape first and leave the panel up.
    if (event->type() == QEvent::ShortcutOverride && plainEscape(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QFrame::event(event);
}

void DownloadConfirmation::keyPressEvent(QKeyEvent* event)
{
    if (plainEscape(*event)) {
        done_->click();
        return;
    }
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Space: preview_->click(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: done_->click(); return;
        default: break;
        }
    }
    QFrame::keyPressEvent(event);
}

void DownloadConfirmation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Color::panelBorder().resolved(this));
    painter.setBrush(Color::panelBackground().resolved(this));
    painter.drawRoundedRect(shape, 12, 12);
}

}  // namespace ostrel
