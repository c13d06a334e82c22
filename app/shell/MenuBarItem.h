#pragma once

// The tray icon: our glyph, the tooltip "Ostrel", and the menu that a right or a left
// click opens: Quick Copy, Open Ostrel, Settings and Quit. The shortcuts are shown beside
// their rows; none is grabbed here.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace ostrel {

class MenuBarItem : public QObject {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> quickCopy;  // passes the trigger gate first
        std::function<void()> openOstrel;
        std::function<void()> openSettings;
        std::function<void()> quit;
    };

    explicit MenuBarItem(Actions actions, QObject* parent = nullptr);
    ~MenuBarItem() override;

    QMenu& menu() { return *menu_; }
    // Made on first use: the toolkit chooses how icons reach the tray as it makes its
    // first one, so none is made before a tray is there.
    QSystemTrayIcon& icon();
    // Shows or hides the icon; true when it is now shown.
    bool setShown(bool shown);
    bool isShown() const { return icon_ && icon_->isVisible(); }

    // Quick Copy works once its panel exists; until then its row is disabled.
    void setQuickCopyEnabled(bool enabled);
    // Whether its row shows the Quick Copy key: not where the key cannot be had from any app.
    void setQuickCopyKeyShown(bool shown);

private:
    Actions actions_;
    // Owned; a picture of the menu may embed it in a widget of its own.
    QPointer<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QAction* quickCopy_;
};

}  // namespace ostrel
