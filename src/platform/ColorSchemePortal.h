#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusVariant;

// The desktop's light or dark preference as Linux desktops publish it: the settings portal's
// "org.freedesktop.appearance" "color-scheme", read over D-Bus when made and followed through the portal's
// change signal. Main thread only.
class ColorSchemePortal : public QObject
{
    Q_OBJECT

public:
    enum class Scheme
    {
        noPreference,
        dark,
        light,
    };

    // Starts reading at once; scheme() stays empty until a portal answers, and for good when none does.
    explicit ColorSchemePortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject *parent = nullptr);

    // None while no portal has answered.
    const std::optional<Scheme> &scheme() const { return m_scheme; }
    // Whether the first reading has ended, answered or not.
    bool hasAsked() const { return m_asked; }

    // The portal's number for the setting: 1 prefers dark, 2 prefers light, anything else none.
    static Scheme fromPortalValue(uint value);

    static QString serviceName() { return QStringLiteral("org.freedesktop.portal.Desktop"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString interfaceName() { return QStringLiteral("org.freedesktop.portal.Settings"); }
    static QString settingsNamespace() { return QStringLiteral("org.freedesktop.appearance"); }
    static QString settingKey() { return QStringLiteral("color-scheme"); }

Q_SIGNALS:
    // The preference changed, or was read for the first time.
    void schemeChanged();

private Q_SLOTS:
    void settingChanged(const QString &space, const QString &key, const QDBusVariant &value);

private:
    QCoro::Task<> readOnce();
    void setScheme(std::optional<Scheme> scheme);

    QDBusConnection m_bus;
    std::optional<Scheme> m_scheme;
    bool m_asked = false;
    // A change announced while the first reading runs is newer than its answer.
    bool m_changedWhileReading = false;
};
