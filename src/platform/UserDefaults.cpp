#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

namespace {

const auto organisationAndApplication = QStringLiteral("Kestrelux");

void store(const QString &fileName, const QString &key, const QVariant &value)
{
    QSettings settings(fileName, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

UserDefaults::UserDefaults()
    : m_fileName(QSettings(QSettings::IniFormat, QSettings::UserScope, organisationAndApplication,
                           organisationAndApplication)
                     .fileName())
{
}

UserDefaults::UserDefaults(QString iniPath)
    : m_fileName(std::move(iniPath))
{
}

// The INI file keeps no types. What this process wrote comes back with its type until the file is read
// again; after that, everything but a list of two or more texts comes back as text, and an empty list as
// an invalid value. Each reader accepts both forms.

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const QVariant value = QSettings(m_fileName, QSettings::IniFormat).value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<bool> UserDefaults::boolean(const QString &key) const
{
    const QVariant value = QSettings(m_fileName, QSettings::IniFormat).value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}

std::optional<QStringList> UserDefaults::stringList(const QString &key) const
{
    const QSettings settings(m_fileName, QSettings::IniFormat);
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString:
        // A one-element list is written as its only element.
        return QStringList{value.toString()};
    case QMetaType::UnknownType:
        // An empty list is written as an invalid value, which is not the same as no value at all.
        if (settings.contains(key))
            return QStringList{};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QJsonValue> UserDefaults::json(const QString &key) const
{
    const std::optional<QString> text = string(key);
    if (!text)
        return std::nullopt;
    // Read inside an array so that a bare number, text or Boolean reads as well as an object or an array.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson((u'[' + *text + u']').toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

std::optional<QDateTime> UserDefaults::dateTime(const QString &key) const
{
    const std::optional<QString> text = string(key);
    if (!text)
        return std::nullopt;
    const QDateTime moment = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

void UserDefaults::setString(const QString &key, const QString &value)
{
    store(m_fileName, key, value);
}

void UserDefaults::setBoolean(const QString &key, bool value)
{
    store(m_fileName, key, value);
}

void UserDefaults::setStringList(const QString &key, const QStringList &value)
{
    store(m_fileName, key, value);
}

void UserDefaults::setJson(const QString &key, const QJsonValue &value)
{
    // The compact text of a one-element array, without its brackets, is the element's own compact text.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    store(m_fileName, key, QString::fromUtf8(wrapped.sliced(1, wrapped.size() - 2)));
}

void UserDefaults::setDateTime(const QString &key, const QDateTime &value)
{
    // In UTC with milliseconds, so the moment reads back exactly, whatever the time zone at that time.
    store(m_fileName, key, value.toUTC().toString(Qt::ISODateWithMs));
}

void UserDefaults::remove(const QString &key)
{
    QSettings settings(m_fileName, QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}
