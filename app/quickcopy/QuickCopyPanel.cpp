#include "app/quickcopy/QuickCopyPanel.h"

#include "app/platform/WindowActivation.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <utility>

namespace ostrel {

QuickCopyPanel::QuickCopyPanel(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("QuickCopyPanel"));
    setWindowTitle(QString::fromUtf8(name));
    setAccessibleName(QString::fromUtf8(name));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel's height is the content's, set by resizeTo(): a least height kept from the
    // last layout (five results, say) would hold it taller once typing narrows the list.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(content);
    // The content never widens the panel; only its height follows the content.
    setFixedWidth(standardWidth);
    resize(standardWidth, standardHeight);
}

void QuickCopyPanel::setCompositing(bool compositing)
{
    compositing_ = compositing;
    updateMask();
}

void QuickCopyPanel::updateMask()
{
    if (compositing_) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void QuickCopyPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void QuickCopyPanel::place()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect visible = screen->availableGeometry();
    move(visible.x() + (visible.width() - width()) / 2,
         visible.y() + static_cast<int>(std::lround(visible.height() * 0.2)));
}

void QuickCopyPanel::resizeTo(double contentHeight)
{
    if (contentHeight <= 1.0 || std::abs(contentHeight - height()) <= 0.5)
        return;
    // Moving stays out of it: the top edge is where the window's position is.
    resize(width(), static_cast<int>(std::lround(contentHeight)));
}

void QuickCopyPanel::present()
{
    if (!isVisible()) {
        QWidget* active = QApplication::activeWindow();
        returnTo_ = active != this ? active : nullptr;
    }
    // Qt's time of the latest user action is the hot key's press, which it saw go by, so
    // the window manager lets the panel take the keyboard from the application in front;
    // opened by `ostrel quick-copy`, it spends the token the desktop gave that process.
    bringForward(this);
}

void QuickCopyPanel::setVisible(bool visible)
{
    const bool was = isVisible();
    // Without the keyboard, the panel went because another window took it, which keeps it.
    const bool withKeyboard = isActiveWindow();
    QWidget::setVisible(visible);
    if (!was || visible)
        return;
    const QPointer<QWidget> back = std::exchange(returnTo_, nullptr);
    if (onHide_)
        onHide_();
    // The window the panel opened over takes the keyboard back, to the control that had it;
    // no window manager need be there to hand it on.
    if (withKeyboard && back && back->isVisible())
        back->activateWindow();
}

void QuickCopyPanel::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape ||
        (event->key() == Qt::Key_W && modifiers == Qt::ControlModifier)) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickCopyPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible())
        return;
    // Its own menus open as popups and leave it active; anything else taking over hides it.
    // The check waits a turn, as activation moves through no window on its way.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible() && !isActiveWindow() && QApplication::activePopupWidget() == nullptr)
                hide();
        },
        Qt::QueuedConnection);
}

}  // namespace ostrel
