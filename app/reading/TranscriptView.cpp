#include "app/reading/TranscriptView.h"

#include "app/reading/TranscriptTextView.h"
#include "app/style/Color.h"

#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

namespace ostrel {

namespace {

QString native(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

}  // namespace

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
      redact_(new QPushButton(this)), unredact_(new QPushButton(this)), note_(new QLabel(this)),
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
    paintControls();
}

void TranscriptView::setText(std::shared_ptr<const SurfaceText> text, const QString& scrollKey)
{
    text_ = text;
    surface_->setText(std::move(text), scrollKey);
}

void TranscriptView::setInsets(int top, int bottom)
{
    surface_->setInsets(top, bottom);
}

void TranscriptView::setActions(TranscriptActions actions)
{
    actions_ = std::move(actions);
    TranscriptTextView::Callbacks callbacks;
    // The source is read when the view reports, so a range always travels with the text it
    // was made in.
    callbacks.redactOutput = [this](UnitRange range) {
        if (actions_.redact)
            actions_.redact(range, text_ ? text_->source() : nullptr);
    };
    callbacks.selectionChanged = [this](UnitRange range) {
        if (actions_.updateSelection)
            actions_.updateSelection(range, text_ ? text_->source() : nullptr);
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
    callbacks.scrolled = [this](double offset) {
        if (actions_.scrolled)
            actions_.scrolled(offset);
    };
    callbacks.keyboardFocus = [this](bool fromKeyboard) {
        if (actions_.keyboardFocus)
            actions_.keyboardFocus(fromKeyboard);
    };
    callbacks.consumeScrollTarget = [this] {
        if (actions_.consumeScrollTarget)
            actions_.consumeScrollTarget();
    };
    surface_->setCallbacks(std::move(callbacks));
    surface_->setScrollTarget(actions_.scrollTarget);
    showControl();
}

void TranscriptView::showControl()
{
    shown_ = floatingControl(actions_, showJumpToBottom_);
    redact_->setText(QString::fromStdString(actions_.redactButtonTitle.value_or("")) + QStringLiteral("   ") +
                     native(QKeySequence(Qt::CTRL | Qt::Key_Backspace)));
    redact_->setAccessibleName(QString::fromStdString(actions_.redactButtonTitle.value_or("")));
    unredact_->setText(QStringLiteral("\u21A9  ") + QString::fromStdString(actions_.unredactButtonTitle.value_or("")) +
                       QStringLiteral("   ") + native(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace)));
    unredact_->setAccessibleName(QString::fromStdString(actions_.unredactButtonTitle.value_or("")));
    note_->setText(QStringLiteral("\u24D8  ") + QString::fromStdString(actions_.redactNote.value_or("")));
    redact_->setVisible(shown_ == FloatingControl::redact);
    unredact_->setVisible(shown_ == FloatingControl::unredact);
    note_->setVisible(shown_ == FloatingControl::note);
    jump_->setVisible(shown_ == FloatingControl::jumpToBottom);
    placeControls();
}

void TranscriptView::placeControls()
{
    surface_->setGeometry(rect());
    for (QWidget* control : std::initializer_list<QWidget*>{redact_, unredact_, note_, jump_}) {
        control->adjustSize();
        const QSize size = control->size();
        control->move(width() - 20 - size.width(), height() - 92 - size.height());
        control->raise();
    }
}

void TranscriptView::paintControls()
{
    const QString accent = rgba(Color::brandAccent().resolved(this));
    const QString panel = rgba(Color::panelBackground().resolved(this));
    const QString border = rgba(Color::panelBorder().resolved(this));
    const QString ink = rgba(Color::textPrimary().resolved(this));
    redact_->setStyleSheet(QStringLiteral("QPushButton{font-size:13px;font-weight:600;color:white;padding:8px 14px;"
                                          "border:none;border-radius:10px;background:%1;}")
                               .arg(accent));
    unredact_->setStyleSheet(QStringLiteral("QPushButton{font-size:13px;font-weight:600;color:%1;padding:8px 14px;"
                                            "border:1px solid %2;border-radius:10px;background:%3;}")
                                 .arg(ink, border, panel));
    note_->setStyleSheet(QStringLiteral("QLabel{font-size:12px;font-weight:500;color:%1;padding:8px 12px;"
                                        "border:1px solid %2;border-radius:10px;background:%3;}")
                             .arg(ink, border, panel));
    jump_->setStyleSheet(QStringLiteral("QPushButton{font-size:13px;font-weight:600;color:%1;border:1px solid %2;"
                                        "border-radius:17px;background:%3;}")
                             .arg(ink, border, panel));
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
