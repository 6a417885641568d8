#include "services/jira/dto/JsonReader.h"

#include "models/Text.h"
#include "services/JiraError.h"
#include "services/adf/ADFDocumentReader.h"
#include "services/adf/ADFFormatError.h"
#include "services/jira/dto/FlattenedJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <variant>

struct JsonReader::Documents
{
    // The answer's text, and where each document set apart lies in it.
    QByteArray text;
    QList<std::pair<qsizetype, qsizetype>> places;
    std::stop_token stop;
};

namespace {

// Only the start of a description travels with the error.
constexpr qsizetype descriptionLimit = 240;

QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return u"null"_qs;
    case QJsonValue::Bool:
        return u"booléen"_qs;
    case QJsonValue::Double:
        return u"nombre"_qs;
    case QJsonValue::String:
        return u"texte"_qs;
    case QJsonValue::Array:
        return u"tableau"_qs;
    case QJsonValue::Object:
        return u"objet"_qs;
    case QJsonValue::Undefined:
        break;
    }
    return u"rien"_qs;
}

// What the parser found wrong, in French: its own texts are English.
QString parseProblem(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::NoError:
        break;
    case QJsonParseError::UnterminatedObject:
        return u"objet non terminé"_qs;
    case QJsonParseError::MissingNameSeparator:
        return u"« : » manquant après un nom"_qs;
    case QJsonParseError::UnterminatedArray:
        return u"tableau non terminé"_qs;
    case QJsonParseError::MissingValueSeparator:
        return u"« , » manquante entre deux valeurs"_qs;
    case QJsonParseError::IllegalValue:
        return u"valeur invalide"_qs;
    case QJsonParseError::TerminationByNumber:
        return u"fin inattendue dans un nombre"_qs;
    case QJsonParseError::IllegalNumber:
        return u"nombre invalide"_qs;
    case QJsonParseError::IllegalEscapeSequence:
        return u"séquence d’échappement invalide"_qs;
    case QJsonParseError::IllegalUTF8String:
        return u"texte UTF-8 invalide"_qs;
    case QJsonParseError::UnterminatedString:
        return u"texte non terminé"_qs;
    case QJsonParseError::MissingObject:
        return u"objet attendu"_qs;
    case QJsonParseError::DeepNesting:
        return u"document trop imbriqué"_qs;
    case QJsonParseError::DocumentTooLarge:
        return u"document trop volumineux"_qs;
    case QJsonParseError::GarbageAtEnd:
        return u"contenu en trop après la fin"_qs;
    }
    // Reached for NoError and for a value the enumeration does not list.
    return u"erreur inconnue"_qs;
}

} // namespace

JsonReader::JsonReader(QJsonObject object, QString path, std::shared_ptr<const Documents> documents)
    : m_object(std::move(object))
    , m_path(std::move(path))
    , m_documents(std::move(documents))
{
}

namespace {

// An empty or blank answer is reported as such, since "invalid value" would hide that nothing
// came.
[[noreturn]] void failAt(qsizetype offset, const QByteArray &bytes, QJsonParseError::ParseError error)
{
    JsonReader::fail(QString(), u"JSON invalide à l’octet %1 (%2)"_qs.arg(offset).arg(
                                    bytes.trimmed().isEmpty() ? u"réponse vide"_qs : parseProblem(error)));
}

} // namespace

JsonReader::Parsed JsonReader::parse(const QByteArray &bytes, std::stop_token stop)
{
    // The answer's documents are set apart first. Should what remains still nest deeper than the parser
    // takes, it is read again with what lies past a safe depth collapsed into its text, which a document
    // shows as content nested too deep to keep.
    for (const int depth : {FlattenedJson::anyDepth, FlattenedJson::keptDepth}) {
        // Each round starts from the original bytes, so the places found stay valid offsets into
        // them.
        std::variant<FlattenedJson::DocumentsApart, QJsonParseError> apart =
            FlattenedJson::withDocumentsApart(bytes, depth, stop);
        // Malformed text ends here in either round, with an offset into the answer itself; only
        // excess depth leads to a second round.
        if (const QJsonParseError *malformed = std::get_if<QJsonParseError>(&apart))
            failAt(malformed->offset, bytes, malformed->error);
        FlattenedJson::DocumentsApart &rest = std::get<FlattenedJson::DocumentsApart>(apart);
        // A JSON text whose top level is a bare value (a number, a string) is valid JSON that QJsonDocument
        // cannot hold; wrapping it keeps every valid answer readable. An object or an array, the answers of
        // the tracker, are read as they are: a copy of tens of megabytes is not worth the brackets.
        const auto start = std::find_if_not(rest.json.cbegin(), rest.json.cend(), [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r';
        });
        const bool container = start != rest.json.cend() && (*start == '{' || *start == '[');
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(container ? rest.json : "[" + rest.json + "]", &error);
        // The second round cannot nest too deep: 256 levels are kept, and a collapsed array adds
        // at most its bracket and one text node, 258 in all against the parser's 1,024.
        if (error.error == QJsonParseError::DeepNesting && depth != FlattenedJson::keptDepth)
            continue;
        if (error.error != QJsonParseError::NoError)
            failAt(error.offset, bytes, error.error);
        auto documents = std::make_shared<Documents>();
        documents->text = bytes;
        documents->places = std::move(rest.documents);
        // Moving the token out inside the loop is sound because this round returns; a retry has
        // already gone back to the top, where the token is needed again.
        documents->stop = std::move(stop);
        // A bare 42 was parsed as [42], so the value is the element at 0.
        if (!container)
            return {document.array().at(0), std::move(documents)};
        return {document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()),
                std::move(documents)};
    }
    // The loop cannot run out: the first round may continue, but the second returns or throws.
    Q_UNREACHABLE();
    return {};
}

// The limit on marks is applied first, so the length limit works on what it leaves.
QString JsonReader::boundedText(const QString &text)
{
    return Text::shortened(Text::withBoundedCombiningMarks(text, Text::mostCombiningMarks), maxShortText);
}

// Always throws, which lets the accessors use a value right after their check without another
// branch.
void JsonReader::fail(const QString &path, const QString &problem)
{
    const QString description = path.isEmpty() ? problem : path + u" : "_qs + problem;
    throw JiraError::decoding(description.left(descriptionLimit));
}

// For a number where a text was expected: "texte attendu, nombre trouvé".
QString JsonReader::typeProblem(QStringView expected, const QJsonValue &found)
{
    return expected.toString() + u" attendu, "_qs + jsonTypeName(found) + u" trouvé"_qs;
}

// The check has to come first: Qt's `toObject()` gives an empty object for any other type, and the
// mistake would pass for missing members.
QJsonObject JsonReader::objectAt(const QJsonValue &value, const QString &path)
{
    if (!value.isObject())
        fail(path, typeProblem(u"objet", value));
    return value.toObject();
}

// "fields.subtasks" and 2 give "fields.subtasks[2]".
QString JsonReader::elementPath(const QString &path, qsizetype index)
{
    return path + u'[' + QString::number(index) + u']';
}

// "summary" under "fields" gives "fields.summary"; at the top of the answer the key stands alone.
QString JsonReader::memberPath(const char *key) const
{
    return m_path.isEmpty() ? QString::fromLatin1(key) : m_path + u'.' + QLatin1StringView(key);
}

QJsonValue JsonReader::required(const char *key) const
{
    // Qt returns Undefined for a member that is not there, which tells it apart from an explicit
    // null and gives each its own message.
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    if (value.isUndefined())
        fail(memberPath(key), u"valeur manquante"_qs);
    if (value.isNull())
        fail(memberPath(key), u"valeur null"_qs);
    return value;
}

std::optional<QJsonValue> JsonReader::present(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1StringView(key));
    // A null counts as absent, so callers have a single case to handle.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QString JsonReader::string(const char *key) const
{
    const QJsonValue value = required(key);
    // Nothing is converted: a number is refused, where `toString()` alone would turn it into an
    // empty text.
    if (!value.isString())
        fail(memberPath(key), typeProblem(u"texte", value));
    return value.toString();
}

std::optional<QString> JsonReader::optionalString(const char *key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    // Optional covers absence only; a member that is there with another type still fails.
    if (!value->isString())
        fail(memberPath(key), typeProblem(u"texte", *value));
    return value->toString();
}

QString JsonReader::shortText(const char *key) const
{
    return boundedText(string(key));
}

std::optional<QString> JsonReader::optionalShortText(const char *key) const
{
    std::optional<QString> text = optionalString(key);
    if (text)
        *text = boundedText(*text);
    return text;
}

std::optional<QStringList> JsonReader::optionalShortTexts(const char *key) const
{
    std::optional<QStringList> texts = optionalStrings(key);
    if (texts) {
        // Each text is bounded on its own; their number is not limited.
        for (QString &text : *texts)
            text = boundedText(text);
    }
    return texts;
}

std::optional<bool> JsonReader::optionalBool(const char *key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        fail(memberPath(key), typeProblem(u"booléen", *value));
    return value->toBool();
}

// The numbers 3 and 3.0 both give 3, while 2.5 or a value outside the 64-bit range gives nothing.
std::optional<qint64> JsonReader::integerValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers that double cannot hold exactly are kept as 64-bit integers by the parser.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // ±2^63 bounds the signed 64-bit range.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9223372036854775808.0)
        return std::nullopt;
    // The checks above rule out fractions and values out of range, for which this cast would be
    // undefined or lossy.
    return static_cast<qint64>(number);
}

std::optional<qint64> JsonReader::optionalInteger(const char *key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    const std::optional<qint64> integer = integerValue(*value);
    // A fraction is refused like any other type: 2.5 gives "entier attendu, nombre trouvé".
    if (!integer)
        fail(memberPath(key), typeProblem(u"entier", *value));
    return integer;
}

// One member that is not a text fails the whole map, and the error names it, as in
// "errors.summary".
std::optional<QMap<QString, QString>> JsonReader::optionalTextMap(const char *key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    const QJsonObject object = objectAt(*value, memberPath(key));
    QMap<QString, QString> map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isString())
            fail(memberPath(key) + u'.' + it.key(), typeProblem(u"texte", *it));
        map.insert(it.key(), it->toString());
    }
    return map;
}

// An empty array gives an empty list, distinct from the absence of the member. One element that is
// not a text fails the whole list, with its index in the path.
std::optional<QStringList> JsonReader::optionalStrings(const char *key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        fail(memberPath(key), typeProblem(u"tableau", *value));
    const QJsonArray array = value->toArray();
    QStringList strings;
    strings.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            fail(elementPath(memberPath(key), i), typeProblem(u"texte", array.at(i)));
        strings.append(array.at(i).toString());
    }
    return strings;
}

std::optional<ADFNode> JsonReader::optionalDocument(const char *key, bool &cut) const
{
    // Set before any return, so the caller's flag is false when there is no document.
    cut = false;
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    const QJsonObject object = value->toObject();
    const std::optional<qint64> standIn =
        object.size() == 1 ? integerValue(object.value(FlattenedJson::standInName())) : std::nullopt;
    try {
        ADFDocumentReader::Read read;
        // The number is checked against the list before it is used as an index; one that is out of
        // range leaves the object to be read as an ordinary document.
        if (m_documents && standIn && *standIn >= 0 && *standIn < m_documents->places.size()) {
            // The document is read from the original bytes, so parts of it nested past the kept
            // depth are still there for its reader's own bounds to judge.
            const auto [offset, length] = m_documents->places.at(*standIn);
            read = ADFDocumentReader::read(QByteArrayView(m_documents->text).sliced(offset, length),
                                           ADFDocumentReader::answerBounds, m_documents->stop);
        } else {
            // A document the answer's parsing left in place (its root is not a "doc"), read by the same
            // rules.
            if (!value->isObject())
                throw ADFFormatError(QString(), QStringLiteral("objet attendu"));
            // The reader takes text, so the parsed object is written out again before it is read.
            read = ADFDocumentReader::read(QJsonDocument(object).toJson(QJsonDocument::Compact),
                                           ADFDocumentReader::answerBounds,
                                           m_documents ? m_documents->stop : std::stop_token());
        }
        cut = read.cut;
        return std::move(read.document);
    } catch (const ADFFormatError &error) {
        // The document's reader knows only paths within it; the member's own path is added so that
        // the error can be found in the whole answer.
        const ADFFormatError located = error.locatedIn(memberPath(key));
        fail(located.path(), located.problem());
    }
}
