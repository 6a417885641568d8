#pragma once

#include "services/adf/ADFNode.h"

#include <QByteArrayView>

#include <optional>
#include <stop_token>

// Reads a document from its JSON text as it goes: each node is made straight from the text, never from a JSON
// tree of the whole, and once the bounds it is given are reached the rest is only checked, not made. A
// document of a million nodes in an answer of 60 MB then costs its reading a few megabytes, where the
// parser's tree of it alone took ten times the answer's size.
//
// The text must be valid JSON, as the answer's reader or a JSON writer leaves it. The document's rules are
// those of ADFNode::fromJson: "type" must be a string; "text", "content", "marks", "attrs" and "version" may
// be missing or null (both meaning absent) but otherwise must have their JSON type (an integral number for
// "version"); a member given twice counts once, the last; content nested deeper than ADFNode::maxDepth is
// flattened into its leaves. Nodes past the bounds are checked by the same rules for their own members.
class ADFDocumentReader
{
public:
    // Nodes, marks and every JSON value of their attributes count as values; the strings made of the text
    // (texts, types, the strings of marks and attributes) count their characters.
    struct Bounds
    {
        qsizetype values = 0;
        qsizetype characters = 0;
    };

    // How much of a document a site sends is made: far past what ADFNode::beginningOf keeps of any document,
    // so that what the store and the views keep is all there, and little enough to cost a few megabytes.
    static constexpr Bounds answerBounds{5 * ADFNode::maxKeptNodes, 4 * ADFNode::maxKeptCharacters};

    struct Read
    {
        ADFNode document;
        // Something was left out: a node past the bounds, or the end of a text.
        bool cut = false;
    };

    // The document, as far as the bounds go (all of it without bounds). A fault throws ADFFormatError,
    // located relative to the document; a stop request ends the reading with Cancelled.
    static Read read(QByteArrayView json, std::optional<Bounds> bounds, const std::stop_token &stop = {});
};
