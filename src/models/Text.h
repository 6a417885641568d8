#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Text rules shared by every layer. They are locale-independent on purpose: tracker vocabulary,
// slugs and searches must give the same answer whatever language the desktop runs in.
namespace Text {

// Lower case without diacritics (é → e, Ä → a); characters without a decomposed form stay as they are.
QString fold(QStringView text);

// Spaces and tabs: Unicode space separators and U+0009; line breaks are not part of this set.
bool isSpaceOrTab(char32_t c);
// White space and line breaks: the set above plus U+000A–U+000D, U+0085, U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t c);

QString trimSpacesAndTabs(QStringView text);
QString trimWhitespace(QStringView text);
// Only U+0020: used where a name is split into words.
QString trimPlainSpaces(QStringView text);

// The text without the controls that reorder what follows them (U+202A–U+202E, U+2066–U+2069, U+200E and
// U+200F): in a file name they make "invoice\u202Egnp.sh" read as "invoicehs.png".
QString withoutBidiControls(QStringView text);

// The text with at most `most` combining marks in a row on a letter; the marks past them are left out. Past
// about thirty (as much as Unicode's stream-safe text allows) marks only pile up on one another, and a letter
// carrying thousands is one cluster that takes seconds to shape and lay out again at every paint. When a text
// comes in pieces, `inARow` carries the count of marks that ended the previous piece and is left with the
// count that ends this one.
QString withBoundedCombiningMarks(const QString &text, int most, int *inARow = nullptr);
// The marks in a row a letter keeps wherever a text from elsewhere is shown: as many as Unicode's stream-safe
// text allows.
constexpr int mostCombiningMarks = 30;

// The text cut to at most `most` UTF-16 units, the last of them "…", when it is longer; a surrogate pair is
// never split. A text from elsewhere (a site's message) goes through this before it reaches an error line.
QString shortened(const QString &text, qsizetype most);

// The places where a text lacks a chance to break a line: the indexes before which a zero-width space
// (U+200B) keeps any run without one to about `longest` UTF-16 units. A line breaks at white space, a line
// break or a zero-width space; a word with none (a hostile 100,000-letter one, or mentions written end to
// end) is laid out again in full for each line it wraps onto. A place is never inside a user-perceived
// character (a surrogate pair, a letter and its marks, a sequence joined by U+200D) unless such a character
// runs past twice `longest`. When a text comes in pieces, `sinceBreak` carries the count of units without one
// that ended the previous piece and is left with the count that ends this one.
QList<qsizetype> missingBreaks(QStringView text, int longest, int *sinceBreak = nullptr);

// The text as one line: each line break (CR LF, LF, CR, U+2028, U+2029) becomes one space.
QString oneLine(QStringView text);

// The text between French guillemets, held to them by no-break spaces: « text ».
QString quoted(QStringView text);

// The text trimmed and ending as a sentence does (".", "!", "?" or "…"), so that another can follow it.
QString asSentence(QStringView text);

// User-perceived characters (extended grapheme clusters), in order.
QStringList graphemes(QStringView text);
// Unicode scalar values, in order (an unpaired surrogate reads as U+FFFD).
QList<char32_t> scalars(QStringView text);

// A base-10 integer made only of ASCII digits, optionally after one leading "+" or "-".
// White space, an empty text, any other character or a value outside 64 bits fail.
std::optional<qint64> parseInteger(QStringView text);

} // namespace Text
