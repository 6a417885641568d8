#pragma once

#include "services/adf/ADFNode.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QUrl>

#include <optional>

class QTextCursor;
class QTextDocument;

// One piece of inline text with its look, ready to be appended to a text document.
struct InlineRun
{
    QString text;
    QTextCharFormat format;

    bool operator==(const InlineRun &) const = default;
};

// The colours inline text is drawn with, and whose mentions stand out: the accent, the palette's primary and
// secondary text colours, and the signed-in user's id (none outside an issue detail).
struct InlineStyle
{
    QColor accent;
    QColor text;
    QColor secondaryText;
    std::optional<QString> meID;

    // The theme's colours now, for widgets of that palette.
    static InlineStyle current(const QPalette &palette, std::optional<QString> meID);

    bool operator==(const InlineStyle &) const = default;
};

// The inline level of a document (text runs with their marks, line breaks, mentions, emoji, cards, status
// lozenges, dates) turned into runs of formatted text. Pure: the result depends only on the nodes, the style
// and the time zone.
//
// Colours that follow the theme are recorded in the formats by role as well as by value, so that a document
// made from runs can take new colours (`restyle`) when the accent, the appearance or the signed-in user
// changes, without being made again.
namespace ADFInline {

// The runs of the nodes in order, each node's own children standing in for a node of a type without a
// look of its own. Nested inline content is walked without recursion, whatever its depth. Line breaks are
// line separators (U+2028), so that a paragraph stays one block of a text document. A run that goes on for
// hundreds of characters without a chance to break a line gets zero-width spaces (runs of their own, which
// `removeAddedBreaks` takes out again).
QList<InlineRun> runs(const QList<ADFNode> &nodes, const InlineStyle &style);

// Appends the runs at the cursor, each over `base` (the look of the block they are in: a run's own font or
// colour wins over it).
void append(QTextCursor &cursor, const QList<InlineRun> &runs, const QTextCharFormat &base = {});

// Takes out of the document the zero-width spaces `runs` added to give long runs a chance to break a line,
// leaving the document's own text.
void removeAddedBreaks(QTextDocument &document);

// Gives the themed colours of a run's format the values of `style`; formats without a themed colour are left
// as they are. Returns whether anything changed.
bool restyle(QTextCharFormat &format, const InlineStyle &style);
// Whether the format has a colour that follows the theme or the signed-in user.
bool isThemed(const QTextCharFormat &format);
// Draws the run in the secondary colour unless it has a colour of its own.
void makeSecondary(QTextCharFormat &format, const InlineStyle &style);
// Gives the format the look of inline code: the monospaced font at that pixel size on a faint shade of the
// text colour (themed, as restyle() knows it).
void makeCode(QTextCharFormat &format, const InlineStyle &style, int pixelSize);

// A colour written as six hexadecimal digits, optionally after one "#", with spaces or tabs around;
// anything else gives none.
std::optional<QColor> colorFromHex(QStringView text);

// The address of a link that may be opened: one that parses, with the scheme http or https and a host, or
// the scheme mailto and a recipient, whose "attach"-like parameters are dropped. Anything else (relative
// addresses, javascript:, file: …) gives none.
std::optional<QUrl> linkAddress(QStringView text);

// The date of a "date" node's timestamp (milliseconds since 1970, as a number or as text), in French in the
// user's time zone, abbreviated and without time; empty when the timestamp is absent, not a number, or
// outside the dates a document can hold (about 273,000 years either side of 1970).
QString dateText(const ADFNode &node);

} // namespace ADFInline
