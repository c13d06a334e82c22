#include "app/reading/TranscriptView.h"

#include "app/reading/TranscriptTextView.h"
#include "app/style/Color.h"
#include "app/style/ControlColors.h"
#include "app/style/KeyNames.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Motion.h"
#include "app/style/MotionValue.h"
#include "app/style/Symbols.h"

#include <QEvent>
#include <QRect>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace ostrel {

namespace {

QString native(const QKeySequence& keys)
{
    return keyNames(keys);
}

QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

constexpr std::array<FloatingControl, 4> controls = {FloatingControl::redact, FloatingControl::unredact,
                                                     FloatingControl::note, FloatingControl::jumpToBottom};

size_t slot(FloatingControl control)
{
    return static_cast<size_t>(control) - 1;
}

// The note on why a selection cannot be redacted: the "info.circle" symbol drawn by the kit
// in the room the style sheet leaves before the words, on the first line, in the text's ink.
class RedactNoteLabel final : public QLabel {
public:
    explicit RedactNoteLabel(QWidget* parent) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(font());
        const double side = 12;
        const double top = 8 + 1 + (metrics.height() - side) / 2;
        Symbols::paint(painter, QRectF(14, top, side, side), QStringLiteral("info.circle"),
                       Color::textPrimary().resolved(this));
    }
};

}  // namespace

// The page as it was before an in-place change, laid over the new one while it fades out;
// clicks go through to the text beneath.
class TranscriptView::Snapshot : public QWidget {
public:
    Snapshot(QPixmap picture, QWidget* parent)
        : QWidget(parent), picture_(std::move(picture)), opacity_(new MotionValue(1.0, this))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(opacity_, &MotionValue::changed, this, [this] {
            update();
            if (opacity() <= 0)
                deleteLater();
        });
    }

    double opacity() const { return opacity_->value().toDouble(); }
    void fadeOut(const Animation& animation) { opacity_->moveTo(0.0, animation); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity());
        painter.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
    MotionValue* opacity_;
};

std::optional<Animation> TranscriptView::fadeAnimation()
{
    if (Motion::instant())
        return std::nullopt;
    return Motion::reduceMotion() ? Motion::reduced() : Motion::fade();
}

QString TranscriptView::redactHelp()
{
    return QStringLiteral("Redact the selected text (%1)").arg(native(QKeySequence(Qt::CTRL | Qt::Key_Backspace)));
}

QString TranscriptView::unredactHelp()
{
    return QStringLiteral("Put the redacted text back (%1)")
        .arg(native(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)));
}

TranscriptView::TranscriptView(TranscriptMode mode, Clipboard* clipboard, QWidget* parent)
    : QWidget(parent), mode_(mode), surface_(new TranscriptTextView(mode, clipboard, this)),
      redact_(new QPushButton(this)), unredact_(new QPushButton(this)), note_(new RedactNoteLabel(this)),
      jump_(new QPushButton(QStringLiteral("\u2304"), this))
{
    redact_->setToolTip(redactHelp());
    unredact_->setToolTip(unredactHelp());
    jump_->setToolTip(QStringLiteral("Jump to the latest messages"));
    jump_->setAccessibleName(QStringLiteral("Jump to latest messages"));
    jump_->setFixedSize(34, 34);
    note_->setWordWrap(true);
    note_->setMaximumWidth(300);
    // The note takes no clicks: they reach the text beneath.
    note_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* control : std::initializer_list<QWidget*>{redact_, unredact_, note_, jump_}) {
        control->setCursor(Qt::ArrowCursor);
        control->hide();
    }
    connect(redact_, &QPushButton::clicked, this, [this] {
        if (actions_.redactSelection)
            actions_.redactSelection();
    });
    connect(unredact_, &QPushButton::clicked, this, [this] {
        if (actions_.unredactArmed)
            actions_.unredactArmed();
    });
    connect(jump_, &QPushButton::clicked, this, [this] { surface_->scrollToEnd(); });
    // A new version of the reading page shown before (a redaction, say) cross-fades at the
    // same scroll position when the surface swaps it in; another conversation or range, or
    // the raw text, is swapped.
    TranscriptTextView::Callbacks callbacks;
    callbacks.replacing = [this] { crossFade(); };
    surface_->setCallbacks(std::move(callbacks));
    // Each control fades in and out; at rest it is drawn without the effect.
    for (const FloatingControl which : controls) {
        QWidget* shown = control(which);
        auto* effect = new QGraphicsOpacityEffect(shown);
        effect->setEnabled(false);
        shown->setGraphicsEffect(effect);
        auto* fade = new MotionValue(0.0, this);
        fades_[slot(which)] = fade;
        connect(fade, &MotionValue::changed, shown, [shown, effect, fade] {
            const double opacity = fade->value().toDouble();
            effect->setOpacity(opacity);
            effect->setEnabled(opacity < 1);
            if (opacity <= 0 && fade->target().toDouble() <= 0)
                shown->hide();
        });
    }
    paintControls();
}

QWidget* TranscriptView::control(FloatingControl which) const
{
    switch (which) {
    case FloatingControl::redact: return redact_;
    case FloatingControl::unredact: return unredact_;
    case FloatingControl::note: return note_;
    case FloatingControl::jumpToBottom: return jump_;
    case FloatingControl::none: break;
    }
    return nullptr;
}

double TranscriptView::controlOpacity(FloatingControl which) const
{
    QWidget* shown = control(which);
    if (shown == nullptr || shown->isHidden())
        return 0;
    return fades_[slot(which)]->value().toDouble();
}

std::optional<double> TranscriptView::crossFadeOpacity() const
{
    if (snapshot_ == nullptr || snapshot_->opacity() <= 0)
        return std::nullopt;
    return snapshot_->opacity();
}

void TranscriptView::setText(std::shared_ptr<const SurfaceText> text, const QString& scrollKey)
{
    surface_->setText(std::move(text), scrollKey);
}

void TranscriptView::crossFade()
{
    const std::optional<Animation> animation = fadeAnimation();
    if (!animation || Motion::reduceMotion() || !surface_->isVisible() || surface_->width() <= 1 ||
        surface_->height() <= 1)
        return;
    // Only the surface is pictured: a snapshot still fading is not taken into the new one.
    delete snapshot_;
    snapshot_ = new Snapshot(surface_->grab(), this);
    snapshot_->setGeometry(surface_->geometry());
    snapshot_->show();
    stackLayers();
    snapshot_->fadeOut(*animation);
}

void TranscriptView::setInsets(int top, int bottom)
{
    surface_->setInsets(top, bottom);
}

void TranscriptView::setJumpSpot(std::optional<QPoint> fromBottomTrailing)
{
    if (fromBottomTrailing == jumpSpot_)
        return;
    jumpSpot_ = fromBottomTrailing;
    placeControls();
}

void TranscriptView::setFoot(int height)
{
    if (height == foot_)
        return;
    foot_ = height;
    placeControls();
}

void TranscriptView::setCoveredTop(int height)
{
    surface_->setCoveredTop(height);
}

void TranscriptView::setActions(TranscriptActions actions)
{
    actions_ = std::move(actions);
    TranscriptTextView::Callbacks callbacks;
    // The source is read when the view reports, so a range always travels with the text it
    // was made in.
    callbacks.redactOutput = [this](UnitRange range) {
        if (actions_.redact)
            actions_.redact(range, surface_->text() ? surface_->text()->source() : nullptr);
    };
    callbacks.selectionChanged = [this](UnitRange range) {
        if (actions_.updateSelection)
            actions_.updateSelection(range, surface_->text() ? surface_->text()->source() : nullptr);
    };
    callbacks.unredactArm = [this](const Redaction& redaction) {
        if (actions_.armUnredact)
            actions_.armUnredact(redaction);
    };
    callbacks.unredact = [this] {
        if (actions_.unredactArmed)
            actions_.unredactArmed();
    };
    callbacks.nearEndChanged = [this](bool near) {
        showJumpToBottom_ = !near;
        showControl();
    };
    callbacks.scrolled = [this](double offset, bool byReader) {
        if (actions_.scrolled)
            actions_.scrolled(offset, byReader);
    };
    callbacks.keyboardFocus = [this](bool fromKeyboard) {
        if (actions_.keyboardFocus)
            actions_.keyboardFocus(fromKeyboard);
    };
    callbacks.consumeScrollTarget = [this] {
        if (actions_.consumeScrollTarget)
            actions_.consumeScrollTarget();
    };
    callbacks.replacing = [this] { crossFade(); };
    surface_->setCallbacks(std::move(callbacks));
    surface_->setScrollTarget(actions_.scrollTarget);
    showControl();
}

void TranscriptView::showControl()
{
    const FloatingControl before = shown_;
    shown_ = floatingControl(actions_, showJumpToBottom_);
    // A button without a title is not offered: it keeps the words it last showed while it fades
    // out, and never stands as its key caps alone, which screen readers would take for its name.
    if (actions_.redactButtonTitle) {
        const QString title = QString::fromStdString(*actions_.redactButtonTitle);
        redact_->setText(title + QStringLiteral("   ") + native(QKeySequence(Qt::CTRL | Qt::Key_Backspace)));
        setSpokenName(*redact_, title);
    }
    if (actions_.unredactButtonTitle) {
        const QString title = QString::fromStdString(*actions_.unredactButtonTitle);
        unredact_->setText(QStringLiteral("\u21A9  ") + title + QStringLiteral("   ") +
                           native(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)));
        setSpokenName(*unredact_, title);
    }
    note_->setText(QString::fromStdString(actions_.redactNote.value_or("")));
    placeControls();
    if (before == shown_)
        return;
    // The control that goes fades out while the one that comes fades in.
    const std::optional<Animation> animation = fadeAnimation();
    for (const FloatingControl which : controls) {
        if (which == shown_)
            control(which)->show();
        fades_[slot(which)]->moveTo(which == shown_ ? 1.0 : 0.0, animation);
    }
}

void TranscriptView::placeControls()
{
    const QRect text = rect().adjusted(0, 0, 0, -std::min(foot_, height()));
    surface_->setGeometry(text);
    if (snapshot_ != nullptr)
        snapshot_->setGeometry(text);
    for (QWidget* control : std::initializer_list<QWidget*>{redact_, unredact_, note_, jump_}) {
        control->adjustSize();
        const QSize size = control->size();
        control->move(width() - controlsTrailing - size.width(), text.bottom() + 1 - controlsLift - size.height());
    }
    if (jumpSpot_)
        jump_->move(width() - jumpSpot_->x() - jump_->width(), height() - jumpSpot_->y() - jump_->height() / 2);
    stackLayers();
}

void TranscriptView::setVeil(QWidget* veil)
{
    veil_ = veil;
    if (veil != nullptr && veil->parentWidget() != this) {
        const QRect where = veil->geometry();
        veil->setParent(this);
        veil->setGeometry(where);
        veil->show();
    }
    stackLayers();
}

void TranscriptView::stackLayers()
{
    // From the bottom: the text, the picture of the page before a change, the veil, the controls.
    if (veil_)
        veil_->raise();
    for (const FloatingControl which : controls)
        control(which)->raise();
}

void TranscriptView::paintControls()
{
    // The accent deepened just as far as the white words read on it, and the kit's control edge
    // for the buttons on the panel's paper (the panel's own border all but vanishes on the page).
    const QString accent = rgba(ControlColors::underWhiteLabel(Color::brandAccent().resolved(this)));
    const QString panel = rgba(Color::panelBackground().resolved(this));
    const QString border = rgba(Color::panelBorder().resolved(this));
    const QString edge = rgba(ControlColors::outline().resolved(this));
    const QString ink = rgba(Color::textPrimary().resolved(this));
    redact_->setStyleSheet(QStringLiteral("QPushButton{font-size:13px;font-weight:600;color:white;padding:8px 14px;"
                                          "border:none;border-radius:10px;background:%1;}")
                               .arg(accent));
    unredact_->setStyleSheet(QStringLiteral("QPushButton{font-size:13px;font-weight:600;color:%1;padding:8px 14px;"
                                            "border:1px solid %2;border-radius:10px;background:%3;}")
                                 .arg(ink, edge, panel));
    // The left padding leaves room for the symbol that RedactNoteLabel draws before the words.
    note_->setStyleSheet(QStringLiteral("QLabel{font-size:12px;font-weight:500;color:%1;padding:8px 12px 8px 32px;"
                                        "border:1px solid %2;border-radius:10px;background:%3;}")
                             .arg(ink, border, panel));
    jump_->setStyleSheet(QStringLiteral("QPushButton{font-size:13px;font-weight:600;color:%1;border:1px solid %2;"
                                        "border-radius:17px;background:%3;}")
                             .arg(ink, edge, panel));
}

void TranscriptView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void TranscriptView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintControls();
}

}  // namespace ostrel
