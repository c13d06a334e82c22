#include "app/shell/HelpWindow.h"

#include "app/shell/PendingScreen.h"
#include "app/style/Color.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

HelpWindow::HelpWindow()
{
    setObjectName(QStringLiteral("help"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ostrel Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PendingScreen(QStringLiteral("HelpView")));
    resize(defaultSize);
}

void HelpWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

}  // namespace ostrel
