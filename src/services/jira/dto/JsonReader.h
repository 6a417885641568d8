#pragma once

#include "services/adf/ADFNode.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stop_token>

// Strict reading of one JSON object of a tracker answer. A required member must be present, not null
// and of its type; an optional one may be missing or null, but nothing is converted between numbers,
// texts and Booleans. Any fault throws JiraError::decoding, whose description names where the answer
// went wrong ("issues[3].fields.status.name : valeur manquante"). Members not asked for are ignored.
//
// The rich-text documents of an answer are set apart when it is parsed (FlattenedJson) and read from its text
// when a record asks for one, only as far as their bounds: a document of a million nodes never becomes a JSON
// tree. Short texts meant to be shown (a title, a name, a label, a status, a file name) are read to a bounded
// beginning, so that no view ever lays out, folds or elides megabytes of a site's text.
class JsonReader
{
public:
    // The text the documents of an answer are read from, and what may stop their reading.
    struct Documents;
    // A whole answer as parse() reads it: its JSON, each document in it a stand-in read from `documents`.
    struct Parsed
    {
        QJsonValue value;
        std::shared_ptr<const Documents> documents;
    };

    JsonReader(QJsonObject object, QString path, std::shared_ptr<const Documents> documents = {});

    // The most of a short text of a site that is kept, in UTF-16 units: a tracker keeps a summary to 255
    // characters, and names, labels, statuses and file names are as short.
    static constexpr qsizetype maxShortText = 1000;
    // A short text as it is kept: no more combining marks in a row on a letter than a document keeps, then
    // at most maxShortText units, the last of them "…" when it is longer.
    static QString boundedText(const QString &text);

    // The whole answer: the bytes must be one JSON document whose top level is read by the record. A stop
    // request ends the reading with Cancelled.
    static Parsed parse(const QByteArray &bytes, std::stop_token stop = {});
    // A top-level object, read by T::read(JsonReader).
    template<typename T>
    static T readObject(const Parsed &answer)
    {
        return readObject<T>(answer.value, QString(), answer.documents);
    }
    template<typename T>
    static T readObject(const QJsonValue &value, const QString &path = QString(),
                        const std::shared_ptr<const Documents> &documents = {})
    {
        return T::read(JsonReader(objectAt(value, path), path, documents));
    }
    // A top-level array whose elements are all records of type T.
    template<typename T>
    static QList<T> readArray(const Parsed &answer)
    {
        return readArray<T>(answer.value, QString(), answer.documents);
    }
    template<typename T>
    static QList<T> readArray(const QJsonValue &value, const QString &path = QString(),
                              const std::shared_ptr<const Documents> &documents = {})
    {
        if (!value.isArray())
            fail(path, typeProblem(u"tableau", value));
        const QJsonArray array = value.toArray();
        QList<T> records;
        records.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            records.append(readObject<T>(array.at(i), elementPath(path, i), documents));
        return records;
    }

    QString string(const char *key) const;
    std::optional<QString> optionalString(const char *key) const;
    // Texts meant to be shown, kept as boundedText() keeps them.
    QString shortText(const char *key) const;
    std::optional<QString> optionalShortText(const char *key) const;
    std::optional<QStringList> optionalShortTexts(const char *key) const;
    std::optional<bool> optionalBool(const char *key) const;
    std::optional<qint64> optionalInteger(const char *key) const;
    // An object whose members are all texts.
    std::optional<QMap<QString, QString>> optionalTextMap(const char *key) const;
    std::optional<QStringList> optionalStrings(const char *key) const;
    // A rich-text document, read by its own strict rules as far as the bounds of a document of an answer
    // (ADFDocumentReader::answerBounds); `cut` says whether some of it was left out.
    std::optional<ADFNode> optionalDocument(const char *key, bool &cut) const;

    template<typename T>
    T record(const char *key) const
    {
        return readObject<T>(required(key), memberPath(key), m_documents);
    }
    template<typename T>
    std::optional<T> optionalRecord(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1StringView(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return readObject<T>(value, memberPath(key), m_documents);
    }
    template<typename T>
    QList<T> records(const char *key) const
    {
        return readArray<T>(required(key), memberPath(key), m_documents);
    }
    template<typename T>
    std::optional<QList<T>> optionalRecords(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1StringView(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return readArray<T>(value, memberPath(key), m_documents);
    }

    // A JSON number with an integral value that fits 64 bits.
    static std::optional<qint64> integerValue(const QJsonValue &value);
    const QJsonObject &object() const { return m_object; }
    QString memberPath(const char *key) const;
    [[noreturn]] static void fail(const QString &path, const QString &problem);
    static QString typeProblem(QStringView expected, const QJsonValue &found);

private:
    static QJsonObject objectAt(const QJsonValue &value, const QString &path);
    static QString elementPath(const QString &path, qsizetype index);
    QJsonValue required(const char *key) const;
    // The value of an optional member, or nothing when it is missing or null.
    std::optional<QJsonValue> present(const char *key) const;

    QJsonObject m_object;
    QString m_path;
    std::shared_ptr<const Documents> m_documents;
};
