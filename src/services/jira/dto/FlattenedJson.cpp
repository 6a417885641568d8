#include "services/jira/dto/FlattenedJson.h"

#include "platform/Failure.h"
#include "services/adf/JSONEscape.h"
#include "services/adf/JSONValue.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One pass over the text; see FlattenedJson.
class Flattener
{
public:
    // Holds only a view of the text, so the bytes must outlive the flattener.
    Flattener(QByteArrayView json, int depth, bool settingApart, std::stop_token stop)
        : m_json(json)
        , m_depth(depth)
        , m_settingApart(settingApart)
        , m_stop(std::move(stop))
    {
    }

    std::variant<QByteArray, QJsonParseError> run();
    // The documents set apart, once run.
    QList<std::pair<qsizetype, qsizetype>> documents() const { return m_documents; }
    // Whether the output differs from the input: nothing was collapsed nor set apart otherwise.
    bool changed() const { return m_copied > 0; }

private:
    // An end bracket is accepted right after an opening one or after a value, not after a comma:
    // "[]" passes, while "[1,]" is refused because a comma leads to `value`, not `valueOrEnd`.
    enum class Expect
    {
        value,
        valueOrEnd,
        key,
        keyOrEnd,
        colon,
        commaOrEnd,
        nothing
    };

    // An object or array open at this point.
    struct Open
    {
        char bracket = 0;
        // Where it starts in the input, and where that would be in the output.
        qsizetype start = 0;
        qsizetype outStart = 0;
        // An object whose own "type" member is the text "doc".
        bool isDocument = false;
    };

    bool collapsing() const { return m_collapsedAt >= 0; }
    char at() const { return m_json[m_at]; }
    bool atEnd() const { return m_at >= m_json.size(); }
    // Keeps the first error only. The offset reported is wherever `m_at` stands when the loop
    // ends, so nothing may advance it after a failure.
    void fail(QJsonParseError::ParseError error)
    {
        if (!m_error)
            m_error = error;
    }

    void open(char bracket);
    void close();
    // Once the outermost value is complete, only white space may follow.
    void afterValue() { m_expect = m_open.empty() ? Expect::nothing : Expect::commaOrEnd; }
    void setApart(const Open &document);
    // Reads the string that starts at the current quote; its value goes to `out` when given.
    void readString(QString *out);
    void readUtf8(QString *out);
    void readEscape(QString *out);
    void readLiteral(QByteArrayView word);
    void readNumber();
    void readDigits();

    QByteArrayView m_json;
    int m_depth;
    bool m_settingApart;
    std::stop_token m_stop;
    qsizetype m_at = 0;
    std::optional<QJsonParseError::ParseError> m_error;
    Expect m_expect = Expect::value;
    std::vector<Open> m_open;
    // The member being read is the object's "type".
    bool m_typeMember = false;
    QList<std::pair<qsizetype, qsizetype>> m_documents;
    QByteArray m_out;
    // How far the text has been copied to the output.
    qsizetype m_copied = 0;
    // While collapsing: how many containers were open outside the one collapsed, and its bracket.
    int m_collapsedAt = -1;
    char m_collapsedBracket = 0;
    QString m_text;
    // While collapsing: the member being read is named "text".
    bool m_textMember = false;
    QString m_key;
};

std::variant<QByteArray, QJsonParseError> Flattener::run()
{
    // When documents are set apart the output can stay empty or end up far shorter than the input,
    // so no room is reserved for it.
    if (!m_settingApart)
        m_out.reserve(m_json.size());
    qsizetype steps = 0;
    while (!m_error) {
        // A step is one token, not one byte, so a long string is read to its end before a stop
        // request is noticed.
        if (++steps % 65536 == 0 && m_stop.stop_requested())
            throw Cancelled();
        while (!atEnd() && isJsonSpace(at()))
            ++m_at;
        // Running out of text is not yet an error: the check after the loop decides whether the
        // value was complete.
        if (atEnd())
            break;
        const char c = at();
        switch (m_expect) {
        case Expect::valueOrEnd:
            if (c == ']') {
                close();
                break;
            }
            [[fallthrough]];
        case Expect::value: {
            // The flag is taken and cleared at once, so that it applies to this value and not to
            // the ones nested in it.
            const bool textMember = std::exchange(m_textMember, false);
            // The last "type" member counts, as the parser keeps the last of a name given twice.
            if (std::exchange(m_typeMember, false))
                m_open.back().isDocument = m_json.sliced(m_at).startsWith("\"doc\"");
            if (c == '{' || c == '[') {
                open(c);
            } else if (c == '"') {
                // Other string values are checked in the same way but not decoded, which spares
                // building them.
                readString(textMember && collapsing() ? &m_text : nullptr);
            } else if (c == 't') {
                readLiteral("true");
            } else if (c == 'f') {
                readLiteral("false");
            } else if (c == 'n') {
                readLiteral("null");
            } else if (c == '-' || isAsciiDigit(c)) {
                readNumber();
            } else {
                fail(QJsonParseError::IllegalValue);
            }
            // An object or array is not a complete value yet; `close()` calls `afterValue()` when
            // it ends.
            if (c != '{' && c != '[' && !m_error)
                afterValue();
            break;
        }
        case Expect::keyOrEnd:
            if (c == '}') {
                close();
                break;
            }
            [[fallthrough]];
        case Expect::key:
            if (c != '"') {
                fail(QJsonParseError::IllegalValue);
                break;
            }
            m_key.clear();
            {
                // The name is compared as raw bytes with both its quotes, so it needs no decoding
                // when nothing is being collapsed.
                const qsizetype start = m_at;
                readString(collapsing() ? &m_key : nullptr);
                m_typeMember = m_settingApart && m_json.sliced(start, m_at - start) == "\"type\"";
            }
            m_textMember = collapsing() && m_key == u"text";
            m_expect = Expect::colon;
            break;
        case Expect::colon:
            if (c != ':') {
                fail(QJsonParseError::MissingNameSeparator);
                break;
            }
            ++m_at;
            m_expect = Expect::value;
            break;
        case Expect::commaOrEnd:
            if (c == ',') {
                ++m_at;
                m_expect = m_open.back().bracket == '{' ? Expect::key : Expect::value;
            } else if (c == (m_open.back().bracket == '{' ? '}' : ']')) {
                close();
            } else {
                fail(m_open.back().bracket == '{' ? QJsonParseError::UnterminatedObject
                                                  : QJsonParseError::MissingValueSeparator);
            }
            break;
        case Expect::nothing:
            fail(QJsonParseError::GarbageAtEnd);
            break;
        }
    }
    // With nothing open, the text was empty or blank; otherwise the innermost open container
    // decides the error.
    if (!m_error && m_expect != Expect::nothing) {
        if (m_open.empty())
            fail(QJsonParseError::IllegalValue);
        else
            fail(m_open.back().bracket == '{' ? QJsonParseError::UnterminatedObject
                                              : QJsonParseError::UnterminatedArray);
    }
    if (m_error) {
        QJsonParseError error;
        error.error = *m_error;
        // Qt keeps the offset in an int, so a position beyond its range is held to the largest
        // one.
        error.offset = int(std::min<qsizetype>(m_at, std::numeric_limits<int>::max()));
        return error;
    }
    // Adds what follows the last replacement. When setting apart changed nothing, the output stays
    // empty and `withDocumentsApart()` hands back its own input instead.
    if (changed() || !m_settingApart)
        m_out.append(m_json.sliced(m_copied));
    return std::move(m_out);
}

void Flattener::open(char bracket)
{
    // The test comes before the push, so exactly `m_depth` levels are kept. At depth 2, "[[[1]]]"
    // collapses the third array and becomes [[[{"type":"text","text":""}]]], the number leaving no
    // text. Containers opened while collapsing are only tracked, for their brackets to be matched.
    if (!collapsing() && m_open.size() == std::size_t(m_depth)) {
        m_out.append(m_json.sliced(m_copied, m_at - m_copied));
        m_copied = m_at;
        m_collapsedAt = int(m_open.size());
        m_collapsedBracket = bracket;
        m_text.clear();
    }
    // The output position counts the text not flushed yet: with 10 bytes written, 40 copied and
    // the bracket at 45, the container will start at 10 + 5 = 15.
    m_open.push_back({bracket, m_at, m_out.size() + (m_at - m_copied), false});
    ++m_at;
    m_expect = bracket == '{' ? Expect::keyOrEnd : Expect::valueOrEnd;
}

void Flattener::close()
{
    const Open closed = m_open.back();
    m_open.pop_back();
    ++m_at;
    if (m_settingApart && closed.isDocument && !collapsing()) {
        // The size is compared after the pop, so it matches only when the collapsed container
        // itself ends, not one inside it.
        setApart(closed);
    } else if (collapsing() && m_open.size() == std::size_t(m_collapsedAt)) {
        QByteArray node = R"({"type":"text","text":)";
        JSONValue::writeJsonString(m_text, node);
        node.append('}');
        // A list stays a list, so a reader expecting an array at this place still finds one.
        if (m_collapsedBracket == '[')
            node = '[' + node + ']';
        m_out.append(node);
        m_copied = m_at;
        m_collapsedAt = -1;
        m_text = QString();
    }
    afterValue();
}

void Flattener::setApart(const Open &document)
{
    // What was copied of the document (the parts collapsed within it) goes, and its stand-in takes its place.
    if (m_copied <= document.start)
        m_out.append(m_json.sliced(m_copied, document.start - m_copied));
    else
        m_out.truncate(document.outStart);
    m_out.append("{");
    JSONValue::writeJsonString(FlattenedJson::standInName(), m_out);
    m_out.append(':').append(QByteArray::number(m_documents.size())).append('}');
    m_documents.append({document.start, m_at - document.start});
    m_copied = m_at;
}

// Starts on the opening quote and ends just past the closing one, or at the faulty byte. Without
// `out` the string is checked all the same.
void Flattener::readString(QString *out)
{
    ++m_at;
    while (!m_error) {
        if (atEnd()) {
            fail(QJsonParseError::UnterminatedString);
            return;
        }
        const char c = at();
        if (c == '"') {
            ++m_at;
            return;
        }
        // The escape is consumed whole, so an escaped quote does not end the string.
        if (c == '\\') {
            readEscape(out);
        } else if (uchar(c) < 0x80) {
            if (out)
                out->append(QLatin1Char(c));
            ++m_at;
        } else {
            readUtf8(out);
        }
    }
}

void Flattener::readEscape(QString *out)
{
    if (m_at + 1 >= m_json.size()) {
        fail(QJsonParseError::UnterminatedString);
        return;
    }
    const char c = m_json[m_at + 1];
    char16_t unit = 0;
    if (c == 'u') {
        for (qsizetype i = 0; i < 4; ++i) {
            const int digit =
                m_at + 2 + i < m_json.size() ? JSONEscape::hexDigitValue(m_json[m_at + 2 + i]) : -1;
            if (digit < 0) {
                // The error is placed on the byte after the backslash; digits cut off by the end
                // of the text count as invalid ones.
                m_at += 1;
                fail(QJsonParseError::IllegalEscapeSequence);
                return;
            }
            // Each hex digit shifts the earlier ones up by four bits: "00e9" goes 0, 0, 14, then
            // 14 * 16 + 9 = 233, which is é.
            unit = char16_t(unit * 16 + digit);
        }
        // Skips the four digits; the backslash and the letter are skipped below, six bytes in all.
        m_at += 4;
    } else if (const std::optional<char16_t> letter = JSONEscape::unitOf(c)) {
        unit = *letter;
    } else {
        m_at += 1;
        fail(QJsonParseError::IllegalEscapeSequence);
        return;
    }
    m_at += 2;
    // Units are appended one at a time, so a surrogate pair written as two escapes comes together
    // in the string.
    if (out)
        out->append(QChar(unit));
}

void Flattener::readUtf8(QString *out)
{
    // Only the shortest form of a code point from U+0080 to U+10FFFF, surrogates excluded.
    const uchar lead = uchar(at());
    int length = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    // 0xc0 and 0xc1 could only begin an overlong form of an ASCII character, and leads above 0xf4
    // only points beyond U+10FFFF.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1f;
        smallest = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0f;
        smallest = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07;
        smallest = 0x10000;
    } else {
        fail(QJsonParseError::IllegalUTF8String);
        return;
    }
    for (int i = 1; i < length; ++i) {
        // A byte missing at the end of the text reads as 0, which is no continuation byte, so a
        // truncated sequence is refused like a malformed one.
        const uchar next = m_at + i < m_json.size() ? uchar(m_json[m_at + i]) : 0;
        if ((next & 0xc0) != 0x80) {
            fail(QJsonParseError::IllegalUTF8String);
            return;
        }
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233, U+00E9.
        point = (point << 6) | (next & 0x3f);
    }
    // Some sequences with valid leads still fail here: E0 80 80 gives 0, below 0x800; ED A0 80
    // gives the surrogate U+D800; F4 90 80 80 gives 0x110000.
    if (point < smallest || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
        fail(QJsonParseError::IllegalUTF8String);
        return;
    }
    // Advances only once the sequence is accepted, so an error points at its first byte.
    m_at += length;
    if (!out)
        return;
    if (point < 0x10000) {
        out->append(QChar(char16_t(point)));
    } else {
        out->append(QChar(QChar::highSurrogate(point)));
        out->append(QChar(QChar::lowSurrogate(point)));
    }
}

// What follows the word is left to `run()`: in "truex" the "x" is refused as neither a comma nor
// an end.
void Flattener::readLiteral(QByteArrayView word)
{
    if (m_json.sliced(m_at).startsWith(word))
        m_at += word.size();
    else
        fail(QJsonParseError::IllegalValue);
}

// Needs at least one digit, which is what refuses "-", "1." and "1e".
void Flattener::readDigits()
{
    if (atEnd() || !isAsciiDigit(at())) {
        fail(QJsonParseError::IllegalNumber);
        return;
    }
    while (!atEnd() && isAsciiDigit(at()))
        ++m_at;
}

void Flattener::readNumber()
{
    const qsizetype start = m_at;
    if (at() == '-')
        ++m_at;
    // Nothing but a fraction or an exponent may follow a leading zero: "012" is read as 0, and
    // `run()` then refuses the "1".
    if (!atEnd() && at() == '0')
        ++m_at;
    else
        readDigits();
    if (!m_error && !atEnd() && at() == '.') {
        ++m_at;
        readDigits();
    }
    if (!m_error && !atEnd() && (at() == 'e' || at() == 'E')) {
        ++m_at;
        if (!atEnd() && (at() == '+' || at() == '-'))
            ++m_at;
        readDigits();
    }
    // Like the parser, a number beyond the range of a double (or one that is not zero but reads as zero) is
    // refused.
    bool inRange = false;
    if (!m_error) {
        // Only whether it reads is wanted here; the value is read where the number is used.
        [[maybe_unused]] const double value = m_json.sliced(start, m_at - start).toDouble(&inRange);
    }
    // The number has been read whole by now, so this error lies just past it.
    if (!m_error && !inRange)
        fail(QJsonParseError::IllegalNumber);
}

} // namespace

// A default stop token never requests a stop, so this pass cannot end with Cancelled.
std::variant<QByteArray, QJsonParseError> FlattenedJson::from(QByteArrayView json, int depth)
{
    return Flattener(json, depth, false, {}).run();
}

std::variant<FlattenedJson::DocumentsApart, QJsonParseError>
FlattenedJson::withDocumentsApart(const QByteArray &json, int depth, const std::stop_token &stop)
{
    Flattener flattener(json, depth, true, stop);
    std::variant<QByteArray, QJsonParseError> result = flattener.run();
    if (QJsonParseError *error = std::get_if<QJsonParseError>(&result))
        return *error;
    // Must come before the result is used: an unchanged text leaves the result empty.
    if (!flattener.changed())
        return DocumentsApart{json, {}};
    return DocumentsApart{std::get<QByteArray>(std::move(result)), flattener.documents()};
}

const QString &FlattenedJson::standInName()
{
    // The literal's length comes from its array, so the leading U+0000 is part of the name and
    // does not end it.
    static const QString name = QStringLiteral("\u0000document");
    return name;
}
