#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The preferences that outlive the process, in an INI file. Every reader gives none when the key is absent
// or holds something it cannot read as the asked type, so each caller applies its own default. Writes reach
// the file at once.
//
// A cheap value: it names the file, and each operation opens it through QSettings, which shares one parsed
// copy per file within the process.
class UserDefaults
{
public:
    // The user's own preferences: organisation and application "Kestrelux", under the configuration folder.
    UserDefaults();
    // Preferences kept in the given INI file instead (tests, or a second profile).
    explicit UserDefaults(QString iniPath);

    const QString &fileName() const { return m_fileName; }

    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<QStringList> stringList(const QString &key) const;
    // A value stored as its JSON text.
    std::optional<QJsonValue> json(const QString &key) const;
    std::optional<QDateTime> dateTime(const QString &key) const;

    void setString(const QString &key, const QString &value);
    void setBoolean(const QString &key, bool value);
    void setStringList(const QString &key, const QStringList &value);
    void setJson(const QString &key, const QJsonValue &value);
    void setDateTime(const QString &key, const QDateTime &value);
    void remove(const QString &key);

private:
    QString m_fileName;
};
