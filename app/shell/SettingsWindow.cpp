#include "app/shell/SettingsWindow.h"

#include "app/shell/PendingScreen.h"
#include "app/style/Color.h"
#include "ostrelkit/platform/Settings.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

SettingsWindow::SettingsWindow(const Settings& settings)
    : settings_(settings), content_(new PendingScreen(QStringLiteral("PreferencesView")))
{
    setObjectName(QStringLiteral("settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ostrel Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    setFixedSize(fixedSize);
    showSelectedTab();
}

void SettingsWindow::showSelectedTab()
{
    const std::string tab = settings_.string("prefs.selectedTab").value_or("general");
    content_->setContent(QStringLiteral("PreferencesView"), QString::fromStdString(tab));
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

}  // namespace ostrel
