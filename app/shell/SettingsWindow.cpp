/*
 * Hosts the preferences view in a fixed-size window and keeps it on the stored tab. A tab request
 * travels through the settings: a write of the selected-tab key raises the signal, and the window
 * then tells the view to read the store again.
 */
#include "app/shell/SettingsWindow.h"

#include "app/shell/SettingsRules.h"
#include "app/shell/SettingsSignals.h"
#include "app/style/AnnouncementLabel.h"
#include "app/style/Color.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

SettingsWindow::SettingsWindow(AppModel& model, Settings& settings, PreferencesView::Hooks hooks)
    : content_(new PreferencesView(model, settings, std::move(hooks)))
{
    setObjectName(QStringLiteral("settings"));
    // Closing deletes the window, so it has to be created with new, and a pointer to it is dead
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ostrel Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes this window the view's parent, so the view is deleted along with it.
    layout->addWidget(content_);
    setFixedSize(content_->size());
    // Where the window's announcements are spoken from; it takes no room.
    auto* announcer = new AnnouncementLabel(this);
    announcer->setFixedSize(1, 1);
    announcer->move(0, 0);
    // Requests for a tab arrive as writes of the stored tab, some while the window opens.
    if (auto* observed = dynamic_cast<SettingsSignals*>(&settings))
        connect(observed, &SettingsSignals::changed, this, [this](const QString& key) {
            if (key == QLatin1String(Prefs::selectedTab.data(), static_cast<qsizetype>(Prefs::selectedTab.size())))
                showSelectedTab();
        });
    // Picks up a tab stored before the connection existed, for which no signal will come.
    showSelectedTab();
}

void SettingsWindow::showSelectedTab()
{
    content_->followStoredTab();
}

void SettingsWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color::windowBackground().resolved(this));
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier goes on to QWidget like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ostrel
