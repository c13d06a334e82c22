/*
 * Fills a window edge to edge with the help view, closes it on Escape and paints the background
 * behind the view.
 */
#include "app/shell/HelpWindow.h"

#include "app/shell/OstrelApp.h"
#include "app/style/Color.h"
#include "app/tour/HelpCenter.h"
#include "app/tour/HelpView.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace ostrel {

HelpWindow::HelpWindow() : view_(new HelpView(HelpCenter::shared(), {OstrelApp::supportURL(), {}}))
{
    setObjectName(QStringLiteral("help"));
    // Closing deletes the window, so it must be created with new, and no plain pointer to it may
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ostrel Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is made without a parent; the layout hands it to this window.
    layout->addWidget(view_);
    resize(defaultSize);
    // Escape closes Help wherever the keyboard is in it, the search field included.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

}  // namespace ostrel
