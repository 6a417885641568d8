#include "platform/ColorSchemePortal.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QPointer>

namespace {

// Long enough for a portal started on demand, short enough that a silent bus does not keep the desktop's
// own palette waiting.
constexpr int portalTimeoutMs = 3000;

// The value inside however many variant layers the portal wrapped it in ("Read" adds one to "ReadOne").
std::optional<uint> portalNumber(QVariant value)
{
    for (int depth = 0; depth < 4; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = qvariant_cast<QDBusVariant>(value).variant();
            continue;
        }
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = qvariant_cast<QDBusArgument>(value);
            if (argument.currentType() != QDBusArgument::VariantType)
                return std::nullopt;
            value = qdbus_cast<QDBusVariant>(argument).variant();
            continue;
        }
        break;
    }
    if (value.typeId() != QMetaType::UInt && value.typeId() != QMetaType::Int)
        return std::nullopt;
    return value.toUInt();
}

} // namespace

ColorSchemePortal::ColorSchemePortal(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_bus.connect(serviceName(), objectPath(), interfaceName(), QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    readOnce();
}

ColorSchemePortal::Scheme ColorSchemePortal::fromPortalValue(uint value)
{
    switch (value) {
    case 1:
        return Scheme::dark;
    case 2:
        return Scheme::light;
    default:
        return Scheme::noPreference;
    }
}

QCoro::Task<> ColorSchemePortal::readOnce()
{
    const QPointer<ColorSchemePortal> self(this);
    const QDBusConnection bus = m_bus;
    const auto call = [&bus](const QString &method) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(), method);
        message.setArguments({settingsNamespace(), settingKey()});
        return bus.asyncCall(message, portalTimeoutMs);
    };
    // "ReadOne" is the current method; portals older than it only know "Read", which wraps the value once
    // more.
    QDBusPendingCall readOne = call(QStringLiteral("ReadOne"));
    QDBusMessage reply = co_await readOne;
    if (!self)
        co_return;
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
        QDBusPendingCall read = call(QStringLiteral("Read"));
        reply = co_await read;
        if (!self)
            co_return;
    }
    m_asked = true;
    if (m_changedWhileReading)
        co_return;
    std::optional<Scheme> scheme;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        if (const std::optional<uint> number = portalNumber(reply.arguments().constFirst()))
            scheme = fromPortalValue(*number);
    }
    // A portal without the setting answers with an error: the desktop has no preference to give.
    else if (reply.type() == QDBusMessage::ErrorMessage &&
             reply.errorName() == QLatin1String("org.freedesktop.portal.Error.NotFound"))
        scheme = Scheme::noPreference;
    setScheme(scheme);
    if (!scheme)
        Q_EMIT schemeChanged();
}

void ColorSchemePortal::settingChanged(const QString &space, const QString &key, const QDBusVariant &value)
{
    if (space != settingsNamespace() || key != settingKey())
        return;
    const std::optional<uint> number = portalNumber(value.variant());
    if (!number)
        return;
    if (!m_asked)
        m_changedWhileReading = true;
    setScheme(fromPortalValue(*number));
}

void ColorSchemePortal::setScheme(std::optional<Scheme> scheme)
{
    if (m_scheme == scheme)
        return;
    m_scheme = scheme;
    Q_EMIT schemeChanged();
}
