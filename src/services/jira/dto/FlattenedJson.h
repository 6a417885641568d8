#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonParseError>
#include <QList>
#include <QString>

#include <limits>
#include <stop_token>
#include <variant>

// A JSON text nested deeper than Qt's parser takes (1,024 levels), made readable by it: the text is kept
// as it is down to keptDepth levels, and every object or array that opens deeper is replaced by one text
// node, {"type":"text","text":…} (inside an array when an array was replaced), whose text is every "text"
// member's string beneath it, joined in document order. A document read from the result keeps its
// shape as deep as it keeps any, and the content nested past it as the text the document's own depth
// rule would show.
//
// The whole input is still checked as the parser checks JSON (structure, literals, numbers, escapes, UTF-8;
// like the parser, it lets control characters through in strings): anything malformed fails with the
// parser's kinds of error, at the byte where it goes wrong, numbers past the range of a double included. One
// pass, without recursion, in time and memory linear in the input; no deep value is ever built.
//
// The same pass can also set the rich-text documents of an answer apart: each object whose own "type" member
// is the text "doc" is replaced by a small stand-in that names it, and only where it lies in the input is
// kept. A document of a million nodes then never becomes a JSON tree of the parser, which takes ten times
// the text's size and seconds a megabyte: the document's reader reads it from the input, as far as its
// bounds.
class FlattenedJson
{
public:
    // Far past the depth a document keeps (64 nodes, two JSON levels each, under a few levels of
    // records), far within the parser's own limit.
    static constexpr int keptDepth = 256;
    // A depth that collapses nothing.
    static constexpr int anyDepth = std::numeric_limits<int>::max();

    // The text with its documents set apart.
    struct DocumentsApart
    {
        QByteArray json;
        // Where each document lies in the input (offset and length), in the order of the stand-ins' numbers.
        QList<std::pair<qsizetype, qsizetype>> documents;
    };

    static std::variant<QByteArray, QJsonParseError> from(QByteArrayView json, int depth = keptDepth);
    // Each document outside a collapsed part becomes {"<standInName()>":N}, N its index in `documents`. A
    // stop request ends the pass with Cancelled. The text is given back as it is (shared, not copied) when
    // nothing in it changed.
    static std::variant<DocumentsApart, QJsonParseError> withDocumentsApart(const QByteArray &json, int depth,
                                                                            const std::stop_token &stop);
    // The member name of a stand-in: no record of the tracker has it.
    static const QString &standInName();
};
