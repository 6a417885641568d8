#pragma once

#include "services/adf/ADFNode.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Conversion between documents and the small Markdown dialect the description editor uses. This half
// writes Markdown from a document: headings, paragraphs, bullet, ordered and task lists, fenced code,
// quotations, rules, tables, inline code, bold, italic, strike-through and links; everything else is
// degraded to its text or to a placeholder. Text is escaped wherever it would read as Markdown, and marks are
// written so that the reader takes them as such, so that what the dialect holds reads back as it was. The
// functions are pure.
namespace ADFMarkdown {

// How "date" nodes are shown: their day in French, in the user's time zone unless a caller fixes it.
struct DateFormat
{
    QTimeZone timeZone = QTimeZone::systemTimeZone();
};

// The document's blocks separated by blank lines; no document gives "".
QString markdown(const std::optional<ADFNode> &document, const DateFormat &dates = {});

// The Markdown of each block with the given line prefix, leaving out the empty ones.
QStringList blocks(const QList<ADFNode> &nodes, const QString &indent, const DateFormat &dates = {});

// The Markdown of one block, every line prefixed with the indent (code lines excepted); may be empty.
QString block(const ADFNode &node, const QString &indent, const DateFormat &dates = {});

// One list item: its leading paragraph after the marker, its other blocks indented by two more spaces.
QString listItem(const ADFNode &item, const QString &marker, const QString &indent,
                 const DateFormat &dates = {});

// The inline nodes run together; an empty list gives "".
QString inlineMarkdown(const QList<ADFNode> &nodes, const DateFormat &dates = {});

// Whether a document read back from its Markdown is the one it was written from: the same but for what a
// document is given anew each time (the nodes' "localId"), attributes that only say what goes without saying
// (a numbered list's "order" of 1, an empty set of attributes or marks, an empty list of children), the order
// of a text's marks, how a run of text of one formatting is cut into nodes, and whether the white space at
// the edges of a stretch of bold or italic is bold or italic too.
bool sameDocument(const ADFNode &written, const ADFNode &readBack);

} // namespace ADFMarkdown
