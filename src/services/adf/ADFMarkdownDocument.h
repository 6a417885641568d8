#pragma once

#include "services/adf/ADFNode.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Markdown → document: the direction used when the user's Markdown (a description, a comment,
// an internal note, a new issue) is sent to the tracker. Blocks are parsed line by line for the
// small dialect the writer produces; the text inside blocks goes through md4c's inline rules.
// Nothing here fails: what is not recognised becomes paragraph text.
namespace ADFMarkdown {

// One list line as the block parser sees it.
struct ListLine
{
    // Width of the leading white space: a space counts 1, a tab 4.
    int indent = 0;
    bool ordered = false;
    // The item's number; 1 for bullets.
    int number = 1;
    bool isTask = false;
    bool checked = false;
    // What follows the marker (and the check box).
    QString text;

    bool operator==(const ListLine &) const = default;
};

size_t qHash(const ListLine &line, size_t seed = 0);

ADFNode document(const QString &from);

QList<ADFNode> parseBlocks(const QStringList &lines);

// `line` is already trimmed of spaces and tabs.
std::optional<ADFNode> parseHeading(QStringView line);

std::optional<ListLine> parseListLine(QStringView line);

// Both advance `cursor` past the lines they take (always at least one). Lists nest only as deep as a
// document written to JSON may go (ADFNode::maxDepth nodes from the root, the items' paragraphs and
// text included); deeper lines become whole items of the deepest list, so no input can exhaust the
// stack and no item loses its paragraph.
ADFNode buildList(const QList<ListLine> &run, qsizetype &cursor, int indent);
ADFNode buildTaskList(const QList<ListLine> &run, qsizetype &cursor);

// Inline content of a text that may hold line breaks: they become hard breaks.
QList<ADFNode> inlineNodes(QStringView text);

// Inline content of one line.
QList<ADFNode> inlineLine(QStringView line);

} // namespace ADFMarkdown
