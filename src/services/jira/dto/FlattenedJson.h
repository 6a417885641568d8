#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonParseError>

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
// parser's kinds of error, at the byte where it goes wrong. One pass, without
// recursion, in time and memory linear in the input; no deep value is ever built.
class FlattenedJson
{
public:
    // Far past the depth a document keeps (64 nodes, two JSON levels each, under a few levels of
    // records), far within the parser's own limit.
    static constexpr int keptDepth = 256;

    static std::variant<QByteArray, QJsonParseError> from(QByteArrayView json, int depth = keptDepth);
};
