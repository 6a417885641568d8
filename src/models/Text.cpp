/*
 * Cleans, compares, cuts and parses UTF-16 text. Lengths and positions count UTF-16 units, while
 * most functions that look at characters first join surrogate pairs so that a character isn't cut
 * in half. No state is kept between calls: the two functions that can work through a text in
 * pieces carry their count in an integer owned by the caller. The other helpers are independent
 * and can be called in any order.
 */
#include "models/Text.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace {

// The code point at `i` and the UTF-16 units it takes: two for a pair of surrogates, else one.
char32_t codeAt(QStringView text, qsizetype i, qsizetype &length)
{
    // A surrogate without its partner is returned as it stands with length 1, so a caller stepping
    // by the length still moves forward. The index must be within the text.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    length = 1;
    return text[i].unicode();
}

} // namespace

namespace Text {

QString fold(QStringView text)
{
    // Decomposing splits an accented letter into a base and its marks, which the loop can then
    // drop: "É" becomes "E" plus U+0301, then "E", then "e". Spaces are kept, so callers that
    // compare whole names trim them separately.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (char32_t c : decomposed.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        stripped.append(QString::fromUcs4(&c, 1));
    }
    // Recompose what has no accent to drop (Hangul, for instance) so equal texts stay equal.
    return stripped.toLower().normalized(QString::NormalizationForm_C);
}

QString withoutBidiControls(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    // Going unit by unit is enough here: each of these controls takes a single unit and none falls
    // in the surrogate range.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const bool control = (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069) ||
                             unit == 0x200E || unit == 0x200F;
        if (!control)
            kept.append(c);
    }
    return kept;
}

QString withBoundedCombiningMarks(const QString &text, int most, int *inARow)
{
    // Starting from the caller's count makes a run of marks that spans two pieces count as one
    // run.
    int marks = inARow ? *inARow : 0;
    QString kept;
    bool dropped = false;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        const char32_t code = codeAt(text, i, length);
        marks = QChar::isMark(code) ? marks + 1 : 0;
        // With a limit of 2, a letter followed by four marks keeps the first two. Dropped marks
        // still count, so the rest of the run goes too, until a character that isn't a mark resets
        // the count.
        if (marks > most) {
            if (!dropped) {
                // The copy starts only at the first dropped mark, with all that came before it; a
                // text within the limit is returned without being rebuilt.
                kept = text.left(i);
                dropped = true;
            }
        } else if (dropped) {
            kept.append(QStringView(text).sliced(i, length));
        }
        i += length;
    }
    if (inARow)
        *inARow = marks;
    return dropped ? kept : text;
}

QList<qsizetype> missingBreaks(QStringView text, int longest, int *sinceBreak)
{
    // Offsets into the text as given, in ascending order. Inserting something at one shifts the
    // later ones, so work from the last back to the first.
    QList<qsizetype> places;
    qsizetype run = sinceBreak ? *sinceBreak : 0;
    char32_t previous = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        const char32_t code = codeAt(text, i, length);
        // U+200B already allows a break but isn't a space by category, so it is tested on its own.
        if (code == 0x200B || isWhitespaceOrNewline(code)) {
            run = 0;
        } else {
            // Between two characters, never before what extends the one before it; but a text made only of
            // joined pieces still gets a place, twice as far.
            const bool between = !QChar::isMark(code) && code != 0x200D && previous != 0x200D &&
                                 !(code >= 0x1F3FB && code <= 0x1F3FF) && !QChar::isLowSurrogate(code);
            // With a limit of 3, "abcdefg" gives places 3 and 6: the run reaches 3 after "c",
            // restarts before "d", and reaches 3 again after "f". Widening the limit before
            // doubling it avoids an int overflow.
            if (run >= longest && (between || run >= 2 * qsizetype(longest))) {
                places.append(i);
                run = 0;
            }
            run += length;
        }
        previous = code;
        i += length;
    }
    if (sinceBreak)
        *sinceBreak = int(std::min<qsizetype>(run, std::numeric_limits<int>::max()));
    return places;
}

bool isSpaceOrTab(char32_t c)
{
    // The category covers more than the plain space, the no-break space among them; the tab is a
    // control character and needs its own test.
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(char32_t c)
{
    return isSpaceOrTab(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

namespace {

// Trims by whole scalars so a surrogate pair is never split.
template<typename Predicate>
QString trimmed(QStringView text, Predicate isTrimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto scalarAt = [&](qsizetype i, qsizetype *length) -> char32_t {
        if (QChar::isHighSurrogate(text[i].unicode()) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            *length = 2;
            return QChar::surrogateToUcs4(text[i], text[i + 1]);
        }
        *length = 1;
        return text[i].unicode();
    };
    // When everything is trimmed, begin reaches end, the second loop doesn't run and the result is
    // empty.
    while (begin < end) {
        qsizetype length = 0;
        if (!isTrimmed(scalarAt(begin, &length)))
            break;
        begin += length;
    }
    while (end > begin) {
        qsizetype start = end - 1;
        // Stepping back from the end may land on the second half of a pair; moving to its first
        // half lets the predicate see the whole character.
        if (start > begin && QChar::isLowSurrogate(text[start].unicode()) &&
            QChar::isHighSurrogate(text[start - 1].unicode()))
            --start;
        qsizetype length = 0;
        if (!isTrimmed(scalarAt(start, &length)))
            break;
        end = start;
    }
    return text.sliced(begin, end - begin).toString();
}

} // namespace

QString trimSpacesAndTabs(QStringView text)
{
    return trimmed(text, isSpaceOrTab);
}

QString trimWhitespace(QStringView text)
{
    return trimmed(text, isWhitespaceOrNewline);
}

QString trimPlainSpaces(QStringView text)
{
    return trimmed(text, [](char32_t c) { return c == U' '; });
}

QString shortened(const QString &text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    if (most <= 0)
        return {};
    // One unit is reserved for the ellipsis, so the result fits the limit: "abcdefg" with 5 gives
    // "abcd…". If the cut falls inside a surrogate pair, its first half goes too and the result is
    // one unit shorter.
    qsizetype kept = most - 1;
    if (kept > 0 && text[kept - 1].isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

QString oneLine(QStringView text)
{
    QString line = text.toString();
    // Replaced before the single characters, otherwise a Windows line ending would leave two
    // spaces instead of one.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (const QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        line.replace(lineBreak, QLatin1Char(' '));
    return line;
}

QString quoted(QStringView text)
{
    return QStringLiteral(u"«\u00A0") + text.toString() + QStringLiteral(u"\u00A0»");
}

QString asSentence(QStringView text)
{
    QString sentence = text.trimmed().toString();
    // The emptiness test must come first, because back() needs at least one character.
    if (!sentence.isEmpty() && !QStringView(u".!?…").contains(sentence.back()))
        sentence += u'.';
    return sentence;
}

QStringList graphemes(QStringView text)
{
    QStringList result;
    const QString owned = text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, owned);
    qsizetype start = 0;
    // The finder starts at 0 and each step gives the end of the next cluster, so "e" followed by a
    // combining accent comes out as one entry.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            result.append(owned.sliced(start, end - start));
        start = end;
    }
    return result;
}

QList<char32_t> scalars(QStringView text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return QList<char32_t>(ucs4.begin(), ucs4.end());
}

std::optional<qint64> parseInteger(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    // A sign alone is not a number.
    if (i == text.size())
        return std::nullopt;
    // Accumulate towards the negative side so the minimum value parses without overflow.
    qint64 value = 0;
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Only ASCII digits pass, so spaces, separators and digits of other scripts make the whole
        // text fail.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Checked before multiplying, as signed overflow is undefined. The division rounds towards
        // zero, which gives the lowest value that can still take this digit: after
        // -922337203685477580, an 8 reaches the minimum exactly and a 9 is refused.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is
        // out of range.
        if (value == min)
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace Text
