#pragma once

// The global hot key where the desktop hands keys out through its shortcuts portal
// (org.freedesktop.portal.GlobalShortcuts: KDE Plasma 5.27 and later, newer GNOME): a session
// of the portal's with one shortcut bound, the key as the preferred trigger. The portal answers
// over the bus, so the key is registered only once it has bound the shortcut; a desktop
// without the portal, or one that refuses, leaves it unregistered until the user binds it in
// the desktop's settings.

#include "app/platform/hotkey/GlobalHotKey.h"

#include <QDBusConnection>
#include <QKeyCombination>
#include <QObject>
#include <QString>
#include <QVariant>

class QDBusMessage;

namespace ostrel {

class PortalHotKey final : public QObject, public GlobalHotKey {
    Q_OBJECT
public:
    static constexpr const char* shortcutID = "quick-copy";

    // `keys`: Meta, Alt, Control and Shift with a letter or a digit; `description` is what the
    // desktop lists the shortcut as.
    PortalHotKey(QKeyCombination keys, QString description, Action action,
                 QDBusConnection bus = QDBusConnection::sessionBus());
    ~PortalHotKey() override;

    bool isRegistered() const override { return registered_; }
    // Whether the desktop has given its last answer: the key bound, refused, or no portal.
    bool settled() const { return settled_; }
    void setOnChange(std::function<void()> changed) override { changed_ = std::move(changed); }

    // The key as a freedesktop shortcut trigger: "LOGO+ALT+l".
    static QString trigger(QKeyCombination keys);
    static Maker maker(QKeyCombination keys, QString description);

private slots:
    void sessionCreated(const QDBusMessage& response);
    void shortcutsBound(const QDBusMessage& response);
    void activated(const QDBusMessage& signal);
    void shortcutsChanged(const QDBusMessage& signal);

private:
    bool isOurSession(const QVariant& handle) const;
    bool awaitResponse(const QString& token, const char* slot);
    void call(const QString& method, const QList<QVariant>& arguments, const QString& token, const char* slot);
    void bind();
    void fail();
    void setRegistered(bool registered);

    QKeyCombination keys_;
    QString description_;
    Action action_;
    QDBusConnection bus_;
    QString session_;
    QString pending_;
    bool registered_ = false;
    bool settled_ = false;
    std::function<void()> changed_;
};

}  // namespace ostrel
