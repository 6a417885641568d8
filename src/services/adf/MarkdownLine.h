#pragma once

#include "services/adf/ADFNode.h"

#include <QList>
#include <QString>

// One line of a document's inline content written as Markdown, the part of the writer that must agree with
// the reader character by character: which characters it escapes, how the marks of neighbouring runs of text
// nest, and where the emphasis rules of Markdown would not read a mark back as written.
namespace ADFMarkdown {

// What the block reader makes of the line the text is written on.
struct LineShape
{
    // The text starts the line, where "#", ">", "-", "1." and the like would start a block.
    bool startsLine = false;
    // The reader takes white space off the text's start (a heading's text) or its end (a heading's text, a
    // line of a quotation).
    bool trimsStart = false;
    bool trimsEnd = false;
};

// Inline content in the form Markdown gives it back: runs of text of one formatting joined, and the white
// space at the edges of a stretch of bold or italic moved out of it (emphasis cannot start or end on a space,
// and a bold or italic space looks like any other).
QList<ADFNode> canonicalInline(const QList<ADFNode> &nodes);

// Text nodes of one line, without line breaks, written so that they read back as the same runs: stretches
// of one mark written once around the runs they cover, every character with Markdown meaning where it stands
// escaped, and, where the emphasis rules would not take a mark's delimiters as such (a mark ending on
// punctuation before a letter), the neighbouring letter written as a character reference. `nodes` are in
// the canonical form.
QString markdownLine(const QList<ADFNode> &nodes, const LineShape &shape);

} // namespace ADFMarkdown
