#include "app/shell/MainWindow.h"

#include "app/shell/ContentView.h"
#include "app/shell/OstrelApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QShowEvent>
#include <QUndoStack>

namespace ostrel {

MainWindow::MainWindow(ContentView* content, QUndoStack* undoStack) : content_(content), undoStack_(undoStack)
{
    setObjectName(QStringLiteral("main"));
    setAttribute(Qt::WA_DeleteOnClose);
    undoStack_->setParent(this);
    // The menus live in the window, as on every Linux desktop; they come with the commands.
    menuBar()->setNativeMenuBar(false);
    setCentralWidget(content_);
    showTitle(content_->windowTitle());
    connect(content_, &ContentView::windowTitleChanged, this, &MainWindow::showTitle);
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultSize);
}

void MainWindow::showTitle(const QString& title)
{
    // The title bar is bare while the conversations load. An empty title does not make it so:
    // Qt's X11 and Wayland windows write the application's name where a title is empty, so
    // the bare bar's title is a single space, which they pass on as it is.
    setWindowTitle(title.isEmpty() ? QString::fromLatin1(bareTitle) : title);
    // Screen readers, which name a window by its title, would meet a window with no name.
    setAccessibleName(title.isEmpty() ? QStringLiteral("Ostrel") : QString());
}

MainWindow* MainWindow::show(OstrelApp& app)
{
    return app.showMain();
}

void MainWindow::setShowInspector(bool shown)
{
    const int before = width();
    setMinimumSize(shown ? minimumWidthWithInspector : minimumWidth, minimumHeight);
    if (shown) {
        // A window too narrow for the inspector grows; it shrinks back when the inspector
        // goes, unless the user has sized it meanwhile.
        if (width() > before && !isMaximized() && !isFullScreen())
            widened_ = Widened{before, width()};
        return;
    }
    if (widened_ && width() == widened_->to && !isMaximized() && !isFullScreen())
        resize(widened_->from, height());
    widened_.reset();
}

std::optional<MainWindowActions> MainWindow::focusedActions()
{
    if (auto* window = qobject_cast<MainWindow*>(QApplication::activeWindow()))
        return window->actions_;
    return std::nullopt;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    emit firstShown();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closeGuard_ && !closeGuard_()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

}  // namespace ostrel
