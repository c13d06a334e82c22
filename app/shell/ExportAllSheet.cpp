#include "app/shell/ExportAllSheet.h"

#include "app/style/KitAccessibility.h"

#include "app/shell/ExportAllScreens.h"
#include "app/style/SheetRoom.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/Color.h"
#include "app/style/DynamicColor.h"
#include "app/style/FontTable.h"
#include "app/style/HeadingLabel.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/ToneLabel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ostrel {

SheetHeading::SheetHeading(const QString& title, const QString& line, QWidget* parent)
    : QWidget(parent), title_(new HeadingLabel(title, Color::textPrimary())),
      line_(new ToneLabel(line, Color::textSecondary())), crossing_(new MotionValue(1.0, this))
{
    for (QLabel* label : {title_, line_}) {
        auto* effect = new QGraphicsOpacityEffect(label);
        effect->setEnabled(false);
        label->setGraphicsEffect(effect);
    }
    connect(crossing_, &MotionValue::changed, this, &SheetHeading::showCrossing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    title_->setFont(ostrel::font(FontRole::sheetTitle));
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    layout->addWidget(title_);
    line_->setFont(ostrel::font(FontRole::body));
    line_->setAlignment(Qt::AlignHCenter);
    line_->setWordWrap(true);
    line_->setFixedWidth(460);
    // Centred between stretches rather than by the item's alignment: an aligned item is given
    // the height of its size hint, one line, and a longer line would lose its end.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(line_);
    centred->addStretch(1);
    layout->addLayout(centred);
}

void SheetHeading::setTexts(const QString& title, const QString& line)
{
    if (title == title_->text() && line == line_->text())
        return;
    const std::optional<Animation> animation = isVisible() ? Motion::forChange(Motion::settle()) : std::nullopt;
    if (animation) {
        crossing_->jumpTo(1.0);
        before_ = grab();
    }
    title_->setText(title);
    line_->setText(line);
    if (!animation) {
        before_ = {};
        crossing_->jumpTo(1.0);
        return;
    }
    crossing_->jumpTo(0.0);
    crossing_->moveTo(1.0, animation);
}

double SheetHeading::crossing() const
{
    return crossing_->value().toDouble();
}

void SheetHeading::showCrossing()
{
    const double shown = std::clamp(crossing(), 0.0, 1.0);
    for (QLabel* label : {title_, line_}) {
        auto* effect = static_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
        effect->setOpacity(shown);
        effect->setEnabled(shown < 1);
    }
    if (shown >= 1)
        before_ = {};
    update();
}

void SheetHeading::paintEvent(QPaintEvent*)
{
    if (before_.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(1 - std::clamp(crossing(), 0.0, 1.0));
    painter.drawPixmap(0, 0, before_);
}

QString SheetHeading::title() const
{
    return title_->text();
}

QString SheetHeading::line() const
{
    return line_->text();
}

QString ExportAllScreen::spoken() const
{
    const auto* heading = findChild<SheetHeading*>();
    if (heading == nullptr)
        return {};
    QString title = heading->title();
    // A title is read as a sentence of its own; one ending in an ellipsis already pauses.
    if (!title.isEmpty() && !title.endsWith(QChar(0x2026)) && !title.endsWith(QLatin1Char('.')))
        title += QLatin1Char('.');
    return heading->line().isEmpty() ? title : title + QLatin1Char(' ') + heading->line();
}

BulkExportSheet::BulkExportSheet(BulkExportDriver& driver, Hooks hooks, QWidget* parent)
    : QWidget(parent), driver_(driver), hooks_(std::move(hooks)), body_(new QWidget(this)),
      layout_(new QVBoxLayout(body_)), screenShown_(new MotionValue(1.0, this)), shownHeight_(new MotionValue(0, this))
{
    connect(screenShown_, &MotionValue::changed, this, [this] {
        const double shown = std::clamp(screenShown_->value().toDouble(), 0.0, 1.0);
        if (shown >= 1)
            leaving_ = {};
        update();
        if (!screen_)
            return;
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(screen_->graphicsEffect());
        if (effect == nullptr)
            return;
        effect->setOpacity(shown);
        effect->setEnabled(shown < 1);
    });
    connect(shownHeight_, &MotionValue::changed, this, &BulkExportSheet::showHeight);
    setObjectName(QStringLiteral("BulkExportSheet"));
    setAccessibleName(QStringLiteral("Export All"));
    markAsDialog(this);
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(width);
    body_->installEventFilter(this);
    layout_->setContentsMargins(32, 28, 32, 24);
    layout_->setSpacing(0);
    room_ = new SheetRoom(*this, [this](int) {
        if (screen_)
            fitContent();
    });
    connect(&driver_, &BulkExportDriver::phaseChanged, this, &BulkExportSheet::follow);
    connect(&driver_, &BulkExportDriver::isRecheckingChanged, this, [this] {
        if (auto* confirm = qobject_cast<ConfirmView*>(screen_.data()))
            confirm->setRechecking(driver_.isRechecking());
    });
    follow();
}

BulkExportSheet::~BulkExportSheet()
{
    frameTask_.cancel();
}

QSize BulkExportSheet::sizeHint() const
{
    return {width, heightAtWidth()};
}

// A screen without wrapped lines has no height for a width: its size hint says how tall it is.
int BulkExportSheet::heightAtWidth() const
{
    const int height = layout_->totalHeightForWidth(width);
    return height >= 0 ? height : layout_->totalSizeHint().height();
}

void BulkExportSheet::follow()
{
    // Without a phase the sheet is closing: the content layer takes it away.
    if (const auto& phase = driver_.phase())
        showPhase(*phase);
}

void BulkExportSheet::showPhase(const BulkExportDriver::Phase& shown)
{
    const BulkExportDriver::Phase* phase = &shown;
    const size_t kind = phase->value.index();
    const bool filing = phase->progressValue() != nullptr || phase->summaryValue() != nullptr;
    if (filing_ != filing) {
        delete scene_.data();
        QWidget* scene = hooks_.makeScene ? hooks_.makeScene(filing) : new QWidget;
        scene->setFixedHeight(sceneHeight);
        layout_->insertWidget(0, scene);
        // Shown now rather than at the next turn of the event loop, so the height taken below
        // already counts it.
        scene->show();
        if (layout_->count() == 1)
            layout_->addSpacing(16);
        scene_ = scene;
        filing_ = filing;
    }
    if (kind_ == kind && screen_) {
        // The same screen with new values keeps its own state (the stopping button).
        if (const auto* progress = phase->progressValue())
            paceProgress(progress->done, progress->total);
        else if (const auto* confirm = phase->confirmation())
            static_cast<ConfirmView*>(screen_.data())->setConfirm(*confirm);
        return;
    }
    ExportAllScreen* next = nullptr;
    if (phase->isPickFormat())
        next = new PickFormatView(driver_);
    else if (const auto* confirm = phase->confirmation()) {
        auto* view = new ConfirmView(driver_, *confirm);
        view->setRechecking(driver_.isRechecking());
        next = view;
    } else if (const auto* progress = phase->progressValue())
        next = new ProgressSheet(driver_, progress->done, progress->total);
    else if (const auto* summary = phase->summaryValue())
        next = new SummaryView(driver_, *summary, hooks_);
    // A step waiting for its frame belongs to the screen going away.
    frameTask_.cancel();
    frameQueued_ = false;
    pendingProgress_.reset();
    lastProgress_.reset();
    const bool replacing = screen_ != nullptr;
    const bool animated = replacing && isVisible() && Motion::forChange(Motion::settle()).has_value();
    if (animated) {
        // The screen going away stays as a picture where it stood and fades out over the new one.
        leaving_ = screen_->grab();
        leavingAt_ = screen_->mapTo(this, QPoint(0, 0));
    } else {
        leaving_ = {};
    }
    delete screen_.data();
    screen_ = next;
    kind_ = kind;
    if (next != nullptr) {
        layout_->addWidget(next);
        next->show();
        if (replacing)
            fadeIn(next, animated);
    }
    fitContent();
    setFocus(Qt::OtherFocusReason);
    // The first screen is spoken by the sheet as the keyboard enters it. A later one comes
    // while the keyboard stays on the sheet, where a screen reader has nothing new to read:
    // it is announced.
    if (replacing && next != nullptr)
        AnnouncementLabel::sayIn(this, next->spoken());
}

void BulkExportSheet::fadeIn(QWidget* screen, bool animated)
{
    auto* effect = new QGraphicsOpacityEffect(screen);
    effect->setEnabled(false);
    screen->setGraphicsEffect(effect);
    if (!animated)
        return;
    screenShown_->jumpTo(0.0);
    screenShown_->moveTo(1.0, Motion::forChange(Motion::settle()));
}

double BulkExportSheet::leavingOpacity() const
{
    if (leaving_.isNull())
        return 0;
    return 1 - std::clamp(screenShown_->value().toDouble(), 0.0, 1.0);
}

void BulkExportSheet::paceProgress(int64_t done, int64_t total)
{
    pendingProgress_ = {done, total};
    if (frameQueued_)
        return;
    if (hooks_.frames == nullptr) {
        applyProgress();
        return;
    }
    const Scheduler::TimePoint now = hooks_.frames->now();
    if (!lastProgress_ || now - *lastProgress_ >= frame) {
        applyProgress();
        return;
    }
    frameQueued_ = true;
    QPointer<BulkExportSheet> self(this);
    frameTask_ = hooks_.frames->schedule(frame - (now - *lastProgress_), [self] {
        if (!self)
            return;
        self->frameQueued_ = false;
        self->applyProgress();
    });
}

void BulkExportSheet::applyProgress()
{
    auto* progress = qobject_cast<ProgressSheet*>(screen_.data());
    if (!pendingProgress_ || progress == nullptr)
        return;
    if (hooks_.frames != nullptr)
        lastProgress_ = hooks_.frames->now();
    progress->setProgress(pendingProgress_->first, pendingProgress_->second);
    pendingProgress_.reset();
}

void BulkExportSheet::fitContent()
{
    // The height follows the screen at the sheet's width; wrapped lines ask for no more. A
    // screen that just hid or showed a part still holds its old height: ask afresh.
    if (screen_ && screen_->layout() != nullptr) {
        screen_->layout()->invalidate();
        screen_->updateGeometry();
    }
    layout_->invalidate();
    // The illustration is an ornament: in a window too short for the whole screen under it,
    // it gives its room to the screen, whose buttons must stay in sight.
    if (scene_) {
        scene_->setHidden(false);
        if (heightAtWidth() > room_->height()) {
            scene_->setHidden(true);
            layout_->invalidate();
        }
    }
    const int height = heightAtWidth();
    body_->setGeometry(0, 0, width, height);
    layout_->activate();
    // The first height is taken at once; later ones glide while the sheet is on screen.
    const bool glides = isVisible() && shownHeight_->target().toInt() > 0;
    shownHeight_->moveTo(height, glides ? Motion::forChange(Motion::settle()) : std::nullopt);
    updateGeometry();
}

void BulkExportSheet::showHeight()
{
    const int height = std::max(1, static_cast<int>(std::lround(shownHeight_->value().toDouble())));
    setFixedHeight(height);
    if (parentWidget() != nullptr)
        move((parentWidget()->width() - width) / 2, (parentWidget()->height() - height) / 2);
    update();
}

bool BulkExportSheet::eventFilter(QObject* watched, QEvent* event)
{
    // A screen that shows or hides a part once it is up (the recheck, a flagged line) asks for
    // a new layout: the sheet takes the new height.
    if (watched == body_ && event->type() == QEvent::LayoutRequest && screen_ &&
        shownHeight_->target().toInt() != heightAtWidth()) {
        const bool handled = QWidget::eventFilter(watched, event);
        fitContent();
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

void BulkExportSheet::escape()
{
    if (screen_)
        screen_->escape();
    else
        driver_.dismiss();
}

void BulkExportSheet::accept()
{
    if (screen_)
        screen_->accept();
}

void BulkExportSheet::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: escape(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void BulkExportSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, Color::windowBackground().resolved(this));
    painter.setPen(QPen(DynamicColor(PaletteColor::cardEdge).resolved(this), 1));
    painter.drawPath(path);
    if (const double leaving = leavingOpacity(); leaving > 0) {
        painter.setClipPath(path);
        painter.setOpacity(leaving);
        painter.drawPixmap(leavingAt_, leaving_);
    }
}

void revealInFileManager(const std::filesystem::path& folder)
{
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{url.toString()} << QString();
    // Asked without waiting: a file manager that is slow to start must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [url](QDBusPendingCallWatcher* done) {
        if (done->isError())
            QDesktopServices::openUrl(url);
        done->deleteLater();
    });
}

}  // namespace ostrel
