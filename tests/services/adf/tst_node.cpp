/*
 * Checks ADFNode, a document tree read from JSON, by reading small documents, comparing what is
 * written back, and pinning its value semantics, text extraction, mention linking and behaviour on
 * very deep trees. Input goes through nodeOf from the fixture header into a node. Results are
 * compared as canonical JSON text, as node equality and hash, or through the node's accessors. The
 * helpers in the unnamed namespace build trees and measure them with loops, so they can handle
 * nesting that would exhaust the call stack. The slots share no state, and those with a matching
 * _data slot run once per row.
 */
#include "services/adf/ADFFormatError.h"
#include "services/adf/ADFNode.h"
#include "support/NodeFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The JSON text of an object with its keys in a fixed order, so texts compare regardless of fixture layout.
QByteArray canonicalValue(const QJsonValue &value)
{
    // QJsonObject holds its keys sorted and the compact form has no spaces, so member order and
    // layout drop out of the comparison while array order still counts. A value that is not an
    // object becomes an empty object and gives "{}".
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QByteArray canonical(const QByteArray &json)
{
    // Text that does not parse yields a null document and therefore "{}", so a typing error in an
    // expected literal shows up as an empty object, not as a parse error.
    return canonicalValue(QJsonDocument::fromJson(json).object());
}

QByteArray textOf(const ADFNode &node)
{
    // Goes through toJson, the QJsonValue form. The direct text writer, toJsonText, is checked
    // separately against this one in jsonTextIsTheSameJson.
    return canonicalValue(node.toJson());
}

// "id:name" pairs.
QList<JiraUser> usersOf(const QStringList &pairs)
{
    QList<JiraUser> users;
    for (const QString &pair : pairs) {
        // Splits at the first colon: "a2:Ana Lima" has it at index 2, giving id "a2" and name "Ana
        // Lima". "e1:" gives an empty name, which the tests use for a user that can't be matched.
        // With no colon, indexOf returns -1 and both fields receive the whole string.
        const qsizetype colon = pair.indexOf(u':');
        users.append(JiraUser{pair.left(colon), pair.mid(colon + 1), std::nullopt, std::nullopt});
    }
    return users;
}

ADFNode textNode(const QString &text)
{
    ADFNode node;
    node.setType(u"text"_qs);
    node.setText(text);
    return node;
}

// `depth` levels of the given type, the innermost holding one text node.
ADFNode nested(int depth, const QString &type)
{
    // Wraps from the inside out, so building needs no recursion whatever the depth. The text node
    // adds a level of its own: nested(1000, type) is 1001 levels deep, and nested(0, type) is just
    // the text node.
    ADFNode node = textNode(u"x"_qs);
    for (int i = 0; i < depth; ++i) {
        ADFNode outer;
        outer.setType(type);
        outer.setContent(QList<ADFNode>{std::move(node)});
        node = std::move(outer);
    }
    return node;
}

// Levels of nodes in the tree, counted without recursion.
int depthOf(const QJsonValue &root)
{
    int deepest = 0;
    // The list is used as a stack of values still to visit, each with its level. The root counts
    // as level 1, so a paragraph holding one text gives 2. A value without a content array adds no
    // children, which ends its branch.
    QList<std::pair<QJsonValue, int>> pending{{root, 1}};
    while (!pending.isEmpty()) {
        // Copies the pair out before the loop below appends to the list, since appending may move
        // the list's storage.
        const auto [value, depth] = pending.takeLast();
        deepest = std::max(deepest, depth);
        for (const QJsonValue &child : value.toObject().value(u"content").toArray())
            pending.append({child, depth + 1});
    }
    return deepest;
}

QByteArray nestedJSON(int depth)
{
    // Writes the openings, the text and the closings in three flat steps, so the string can be far
    // deeper than the JSON parser accepts. As with nested, the result has depth + 1 levels:
    // nestedJSON(2) is two blockquotes around a text, three levels in all.
    QByteArray json;
    for (int i = 0; i < depth; ++i)
        json += R"({"type":"blockquote","content":[)";
    json += R"({"type":"text","text":"x"})";
    for (int i = 0; i < depth; ++i)
        json += "]}";
    return json;
}

} // namespace

// Qt Test finds the cases through the private slots and runs them in declaration order. A slot
// named like another plus "_data" supplies its rows, so a test and its data slot must be renamed
// together, and QFETCH must use the column names and types the data slot declares.
class ADFNodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readingThenWritingKeepsTheMembers_data();
    void readingThenWritingKeepsTheMembers();
    void absentAndEmptyFieldsDiffer();
    void rareFieldsAreSetAndClearedOneByOne();
    void copiesShareRareFieldsUntilOneChanges();
    void textAndChildrenShareOneSlot_data();
    void textAndChildrenShareOneSlot();
    void textKeptAsideComesBackWhenChildrenGo();
    void unknownTypesKeepTheirName();
    void badDocumentsFailToRead_data();
    void badDocumentsFailToRead();
    void nonObjectsAndTruncatedTextFailToRead();
    void attributeAccessors();
    void plainText_data();
    void plainText();
    void plainTextBeginning_data();
    void plainTextBeginning();
    void emptinessAndRichContent_data();
    void emptinessAndRichContent();
    void attachmentIDsAndLinksInDocumentOrder();
    void annotatingTagsMediaInOrder();
    void mentionedUsersOfMentionNodes();
    void linkingMentions_data();
    void linkingMentions();
    void linkingMentionsWithoutCandidatesChangesNothing();
    void splittingKeepsMarksAbsentWhenTheTextHadNone();
    void assigningADescendantKeepsIt();
    void realisticDescriptionRoundTrips();
    void readingFlattensContentBelowTheDepthLimit();
    void flatteningKeepsEveryLeafAndChecksEveryNode();
    void hundredThousandLevelsFailCleanlyAsJSON();
    void hundredThousandLevelsBuiltInMemoryAreSafe();
    void jsonTextIsTheSameJson_data();
    void jsonTextIsTheSameJson();
    void jsonTextStopsAtTheDepthLimitLikeTheJsonForm();
};

void ADFNodeTest::readingThenWritingKeepsTheMembers_data()
{
    // The input column is what is read and the written column what must come out. They differ
    // where reading normalises, as with nulls and unknown members.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("written");
    const QByteArray hi =
        R"({"type":"doc","version":1,"content":[{"type":"paragraph","content":[{"type":"text","text":"Hi","marks":[{"type":"strong"}]}]}]})";
    QTest::newRow("marked text in a doc") << hi << hi;
    QTest::newRow("null content is absent")
        << QByteArray(R"({"type":"paragraph","content":null})") << QByteArray(R"({"type":"paragraph"})");
    // The counterpart of the row above: null means no children member at all, while an empty array
    // is a value of its own and must be written back as [].
    QTest::newRow("empty content stays empty") << QByteArray(R"({"type":"paragraph","content":[]})")
                                               << QByteArray(R"({"type":"paragraph","content":[]})");
    QTest::newRow("every null member is absent")
        << QByteArray(R"({"type":"text","text":null,"marks":null,"attrs":null,"version":null})")
        << QByteArray(R"({"type":"text"})");
    // Only members the node knows are kept: localId and extra stand directly on the node here and
    // vanish. Inside attrs they would survive, as the localId values of
    // realisticDescriptionRoundTrips do.
    QTest::newRow("unknown members are dropped")
        << QByteArray(R"({"type":"rule","localId":"r1","extra":{"a":1}})")
        << QByteArray(R"({"type":"rule"})");
    // A null inside attrs is data and stays, unlike a null in place of one of the node's own
    // members. The unknown type names "sparkle" and "glow" and the fraction 2.5 must also come
    // through unchanged.
    QTest::newRow("unknown node and mark types are kept")
        << QByteArray(
               R"({"type":"panel","attrs":{"panelType":"info","n":[1,{"x":null}]},"content":[{"type":"sparkle","text":"a","marks":[{"type":"glow","attrs":{"level":2.5}}]}]})")
        << QByteArray(
               R"({"type":"panel","attrs":{"panelType":"info","n":[1,{"x":null}]},"content":[{"type":"sparkle","text":"a","marks":[{"type":"glow","attrs":{"level":2.5}}]}]})");
    QTest::newRow("mark without attrs writes none")
        << QByteArray(R"({"type":"text","text":"a","marks":[{"type":"em","attrs":null}]})")
        << QByteArray(R"({"type":"text","text":"a","marks":[{"type":"em"}]})");
    QTest::newRow("integral version written as an integer")
        << QByteArray(R"({"type":"doc","version":1.0})") << QByteArray(R"({"type":"doc","version":1})");
}

void ADFNodeTest::readingThenWritingKeepsTheMembers()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, written);
    const ADFNode node = nodeOf(input);
    QCOMPARE(textOf(node), canonical(written));
    // Reading the written form must give an equal node, so writing may not lose anything that
    // equality looks at.
    QCOMPARE(nodeOf(textOf(node)), node);
}

void ADFNodeTest::absentAndEmptyFieldsDiffer()
{
    ADFNode absent = nodeOf(R"({"type":"paragraph"})");
    ADFNode empty = nodeOf(R"({"type":"paragraph","content":[]})");
    QVERIFY(!absent.hasContent());
    QVERIFY(empty.hasContent());
    QVERIFY(!(absent == empty));
    // Unequal values may share a hash in general, but this pair must not: the hash has to take in
    // whether a children list is present, beyond what the list holds.
    QVERIFY(qHash(absent) != qHash(empty));
    // Equality tells an absent member from an empty one for text and marks too, and below compares
    // the version number.
    QVERIFY(!(nodeOf(R"({"type":"text","text":""})") == nodeOf(R"({"type":"text"})")));
    QVERIFY(!(nodeOf(R"({"type":"text","marks":[]})") == nodeOf(R"({"type":"text"})")));
    QVERIFY(!(nodeOf(R"({"type":"doc","version":1})") == nodeOf(R"({"type":"doc","version":2})")));
}

void ADFNodeTest::rareFieldsAreSetAndClearedOneByOne()
{
    const ADFNode plain = textNode(u"x"_qs);
    ADFNode node = plain;
    // An empty list is still a present value: marks() is engaged and isEmpty() is true. Setting it
    // must leave the other two optional fields, attrs and version, absent.
    node.setMarks(QList<ADFMark>());
    QVERIFY(node.marks().has_value());
    QVERIFY(node.marks()->isEmpty());
    QVERIFY(!node.attrs().has_value());
    QVERIFY(!node.version().has_value());
    QVERIFY(!(node == plain));

    // Clearing one field while another is set must not take the other with it: version 1 has to
    // survive the removal of marks. Setting an attribute then works on a node that has no attrs
    // yet.
    node.setVersion(1);
    node.setMarks(std::nullopt);
    QCOMPARE(node.version(), std::optional<qint64>(1));
    QVERIFY(!node.marks().has_value());
    node.setAttribute(u"a"_qs, JSONValue(2));
    QCOMPARE(node.attributeInteger(u"a"_qs), std::optional<qint64>(2));

    // Once the last optional field is cleared, no trace may remain. The node has to match one that
    // never had any, in equality, in hash and in written text.
    node.setVersion(std::nullopt);
    node.setAttrs(std::nullopt);
    QCOMPARE(node, plain);
    QCOMPARE(qHash(node), qHash(plain));
    QCOMPARE(node.toJsonText(), plain.toJsonText());
}

void ADFNodeTest::copiesShareRareFieldsUntilOneChanges()
{
    ADFNode original = textNode(u"x"_qs);
    original.setMarks(QList<ADFMark>{ADFMark{u"em"_qs, std::nullopt}});
    original.setAttribute(u"a"_qs, JSONValue(1));
    // From here the two values must behave as independent, whatever storage they share. The edits
    // below are made on the copy alone, and the original must still show one attribute and one
    // mark, while the copy has two attributes and no marks.
    ADFNode copy = original;
    QCOMPARE(copy, original);

    copy.setAttribute(u"b"_qs, JSONValue(2));
    copy.setMarks(std::nullopt);
    QCOMPARE(original.attrs()->size(), 1);
    QCOMPARE(original.marks()->size(), 1);
    QCOMPARE(copy.attrs()->size(), 2);
    QVERIFY(!copy.marks().has_value());
    QVERIFY(!(copy == original));
}

void ADFNodeTest::textAndChildrenShareOneSlot_data()
{
    QTest::addColumn<QByteArray>("json");
    // Absent and empty text are separate rows because hasText must answer false for the first and
    // true for the second.
    QTest::newRow("no text") << QByteArray(R"({"type":"text"})");
    QTest::newRow("empty text") << QByteArray(R"({"type":"text","text":""})");
    QTest::newRow("one character") << QByteArray(R"({"type":"text","text":"x"})");
    // The pair of rows at eleven and twelve UTF-16 units stands on either side of the length up to
    // which text is kept in the node itself. A change of that length needs new strings here, and
    // in the two surrogate rows below, to keep testing the boundary.
    QTest::newRow("eleven units, kept in the node") << QByteArray(R"({"type":"text","text":"abcdefghijk"})");
    QTest::newRow("twelve units, kept apart") << QByteArray(R"({"type":"text","text":"abcdefghijkl"})");
    // Nine letters plus an emoji of two UTF-16 units make 11, so the pair just fits. The emoji is
    // given as UTF-8 bytes in an ordinary literal, since a raw one would leave \x escapes as plain
    // characters.
    QTest::newRow("a surrogate pair ending the units kept in the node")
        << QByteArray("{\"type\":\"text\",\"text\":\"abcdefghi\xf0\x9f\x99\x82\"}");
    // Ten letters plus the two-unit emoji make 12: the first half of the pair is the eleventh unit
    // and the second half the twelfth. Cutting the text at eleven would split the character.
    QTest::newRow("a surrogate pair across the limit")
        << QByteArray("{\"type\":\"text\",\"text\":\"abcdefghij\xf0\x9f\x99\x82\"}");
    // The literal is raw, so the escapes reach the JSON parser as written and the node holds the
    // real quote, backslash, line feed, tab and control character.
    QTest::newRow("characters that need escaping")
        << QByteArray(R"({"type":"text","text":"\"\\\n\t\u0001"})");
    // Text and children on the same node must both be kept; having one may not push out the other.
    QTest::newRow("text and children")
        << QByteArray(R"({"type":"sparkle","text":"dehors","content":[{"type":"text","text":"dedans"}]})");
    QTest::newRow("text and empty children") << QByteArray(R"({"type":"sparkle","text":"","content":[]})");
}

void ADFNodeTest::textAndChildrenShareOneSlot()
{
    QFETCH(QByteArray, json);
    // Parsed by Qt directly, apart from ADFNode, to say which members the node should report. The
    // check below stops a row that fails to parse from being compared as an empty object.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QVERIFY(!object.isEmpty());
    const ADFNode node = nodeOf(json);
    QCOMPARE(node.hasText(), object.contains(u"text"_qs));
    QCOMPARE(node.text(), object.contains(u"text"_qs)
                              ? std::optional<QString>(object.value(u"text"_qs).toString())
                              : std::nullopt);
    // textView gives an empty string for absent text as well as for empty text, so only hasText or
    // text() can tell the two apart.
    QCOMPARE(node.textView(), node.text().value_or(QString()));
    QCOMPARE(node.hasContent(), object.contains(u"content"_qs));
    QCOMPARE(canonical(node.toJsonText()), canonical(json));

    // Built through the setters, in either order, the node is the same value.
    ADFNode textFirst(node.type());
    // Passing the optional straight from text() means that rows without text also exercise setting
    // an absent value.
    textFirst.setText(node.text());
    if (node.hasContent())
        textFirst.setContent(node.content());
    ADFNode childrenFirst(node.type());
    if (node.hasContent())
        childrenFirst.setContent(node.content());
    childrenFirst.setText(node.text());
    QCOMPARE(textFirst, node);
    QCOMPARE(childrenFirst, node);
    QCOMPARE(qHash(childrenFirst), qHash(node));

    // A copy and a moved value keep the text wherever it is kept; changing the copy leaves the original.
    ADFNode copy = node;
    // textFirst gives up its value here and is not used again; what moved must equal the node it
    // was built to match.
    ADFNode moved = std::move(textFirst);
    QCOMPARE(moved, node);
    // Replaces the copy's text, which may be short, long or absent depending on the row. The node
    // is then compared with a fresh reading of the same JSON, so an edit that leaked back would be
    // seen.
    copy.setText(u"autre"_qs);
    QCOMPARE(copy.text(), std::optional<QString>(u"autre"_qs));
    QCOMPARE(nodeOf(json), node);
}

void ADFNodeTest::textKeptAsideComesBackWhenChildrenGo()
{
    ADFNode node(u"sparkle"_qs);
    // At 19 UTF-16 units the text is longer than the eleven that fit in the node, so the long form
    // has to live alongside children and then return when they go.
    node.setText(u"un texte assez long"_qs);
    node.setContent(QList<ADFNode>{textNode(u"x"_qs)});
    QCOMPARE(node.text(), std::optional<QString>(u"un texte assez long"_qs));
    // editContent gives access to the node's own children, so the append changes the node itself
    // and its count rises from one to two.
    node.editContent().append(textNode(u"y"_qs));
    QCOMPARE(node.content().size(), 2);

    node.setContent(std::nullopt);
    QVERIFY(!node.hasContent());
    QCOMPARE(node.text(), std::optional<QString>(u"un texte assez long"_qs));
    // Compared byte for byte, not through canonical, so this also fixes the order of the keys,
    // type before text, and the lack of spaces.
    QCOMPARE(node.toJsonText(), QByteArray(R"({"type":"sparkle","text":"un texte assez long"})"));

    // Without text, nothing is left aside: the node equals one that never had children.
    node.setText(std::nullopt);
    QCOMPARE(node, ADFNode(u"sparkle"_qs));
    QCOMPARE(qHash(node), qHash(ADFNode(u"sparkle"_qs)));
}

void ADFNodeTest::unknownTypesKeepTheirName()
{
    ADFNode node = textNode(u"x"_qs);
    node.setType(u"sparkle"_qs);
    QCOMPARE(node.type(), u"sparkle"_qs);
    // The type name belongs to each value: renaming the copy must leave the source with its own
    // unknown name.
    ADFNode copy = node;
    copy.setType(u"glow"_qs);
    QCOMPARE(node.type(), u"sparkle"_qs);
    QCOMPARE(copy.type(), u"glow"_qs);
    QCOMPARE(nodeOf(node.toJsonText()), node);

    // Back to a known type, the node equals one that never had another.
    node.setType(u"text"_qs);
    QCOMPARE(node, textNode(u"x"_qs));
    QCOMPARE(qHash(node), qHash(textNode(u"x"_qs)));
    // A default-built node has an empty type, which compares equal to a null QString.
    QCOMPARE(ADFNode().type(), QString());
}

void ADFNodeTest::badDocumentsFailToRead_data()
{
    QTest::addColumn<QByteArray>("input");
    // Paths run from the document root, with dots between members and zero-based indexes in
    // brackets. A missing or wrong member is named itself, so a node without type fails at "type"
    // and not at the node.
    QTest::addColumn<QString>("path");
    QTest::newRow("no type") << QByteArray(R"({"text":"x"})") << u"type"_qs;
    QTest::newRow("null type") << QByteArray(R"({"type":null})") << u"type"_qs;
    QTest::newRow("type not a string") << QByteArray(R"({"type":3})") << u"type"_qs;
    QTest::newRow("text not a string") << QByteArray(R"({"type":"text","text":3})") << u"text"_qs;
    QTest::newRow("content not an array") << QByteArray(R"({"type":"doc","content":{}})") << u"content"_qs;
    QTest::newRow("child not an object") << QByteArray(R"({"type":"doc","content":[1]})") << u"content[0]"_qs;
    // The first child, a paragraph, is valid, so the fault lies under content[1], the list. Its
    // item is content[0], and that item's only child, which has text but no type, is content[0]
    // again.
    QTest::newRow("deep child without type")
        << QByteArray(
               R"({"type":"doc","content":[{"type":"paragraph"},{"type":"bulletList","content":[{"type":"listItem","content":[{"text":"a"}]}]}]})")
        << u"content[1].content[0].content[0].type"_qs;
    QTest::newRow("marks not an array") << QByteArray(R"({"type":"text","marks":{}})") << u"marks"_qs;
    QTest::newRow("mark without type")
        << QByteArray(R"({"type":"text","marks":[{}]})") << u"marks[0].type"_qs;
    QTest::newRow("mark attrs not an object")
        << QByteArray(R"({"type":"text","marks":[{"type":"link","attrs":"x"}]})") << u"marks[0].attrs"_qs;
    QTest::newRow("attrs not an object") << QByteArray(R"({"type":"text","attrs":[]})") << u"attrs"_qs;
    // A number is accepted as a version only when it has no fraction: 1.5 fails here, while 1.0 is
    // read as 1 in the rows for readingThenWritingKeepsTheMembers.
    QTest::newRow("version with a fraction")
        << QByteArray(R"({"type":"doc","version":1.5})") << u"version"_qs;
    QTest::newRow("version as text") << QByteArray(R"({"type":"doc","version":"1"})") << u"version"_qs;
    // 1e19 has no fraction but exceeds the largest qint64, about 9.22e18, so being integral is not
    // enough.
    QTest::newRow("version beyond 64 bits")
        << QByteArray(R"({"type":"doc","version":1e19})") << u"version"_qs;
}

void ADFNodeTest::badDocumentsFailToRead()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, path);
    try {
        nodeOf(input);
        // Reached only when reading throws nothing. Without it, a document wrongly accepted would
        // leave the test with no check at all and let it pass.
        QFAIL("the document was read");
    } catch (const ADFFormatError &error) {
        QCOMPARE(error.path(), path);
    }
}

void ADFNodeTest::nonObjectsAndTruncatedTextFailToRead()
{
    // A string, an array and an undefined value must each throw; none may be taken for an empty
    // node.
    QVERIFY_THROWS_EXCEPTION(ADFFormatError, ADFNode::fromJson(QJsonValue(u"doc"_qs)));
    QVERIFY_THROWS_EXCEPTION(ADFFormatError, ADFNode::fromJson(QJsonArray{}));
    QVERIFY_THROWS_EXCEPTION(ADFFormatError, ADFNode::fromJson(QJsonValue(QJsonValue::Undefined)));
    // A truncated answer never parses; what the parser leaves is not a document either.
    QJsonParseError error;
    const QJsonDocument truncated =
        QJsonDocument::fromJson(R"({"type":"doc","content":[{"type":"para)", &error);
    // After a parse error the document is null and its object empty, so reading fails for want of
    // a type. Callers that skip the parser's error still get an exception.
    QVERIFY(error.error != QJsonParseError::NoError);
    QVERIFY_THROWS_EXCEPTION(ADFFormatError, ADFNode::fromJson(truncated.object()));
    try {
        // The second argument is the place of the value within a larger answer. It goes in front
        // of the path found inside the node: "fields.description" and "type" give
        // "fields.description.type".
        ADFNode::fromJson(QJsonObject{{u"type"_qs, 1}}, u"fields.description"_qs);
        QFAIL("the document was read");
    } catch (const ADFFormatError &failure) {
        QCOMPARE(failure.path(), u"fields.description.type"_qs);
        QVERIFY(failure.localizedDescription().startsWith(u"Document illisible"_qs));
    }
}

void ADFNodeTest::attributeAccessors()
{
    // One attribute per kind of value: a number, digits in a string, a fraction, a boolean, an
    // object, and a string that is not one number.
    const ADFNode node =
        nodeOf(R"({"type":"x","attrs":{"n":3,"s":"12","f":2.7,"b":true,"o":{"a":1},"t":"1 2"}})");
    // Text and integer access convert into each other: the number 3 reads as "3" and the string
    // "12" as 12. The fraction is cut and not rounded, so 2.7 gives 2.
    QCOMPARE(node.attributeText(u"n"_qs), u"3"_qs);
    QCOMPARE(node.attributeInteger(u"s"_qs), qint64(12));
    QCOMPARE(node.attributeInteger(u"f"_qs), qint64(2));
    // Booleans, objects and strings such as "1 2" have no conversion and give no value, the same
    // answer as for a missing attribute or a node without attrs.
    QCOMPARE(node.attributeText(u"b"_qs), std::nullopt);
    QCOMPARE(node.attributeInteger(u"b"_qs), std::nullopt);
    QCOMPARE(node.attributeText(u"o"_qs), std::nullopt);
    QCOMPARE(node.attributeInteger(u"t"_qs), std::nullopt);
    QCOMPARE(node.attributeText(u"missing"_qs), std::nullopt);
    QCOMPARE(nodeOf(R"({"type":"x"})").attributeText(u"n"_qs), std::nullopt);
}

void ADFNodeTest::plainText_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");
    // A hard break contributes a line feed of its own, because the runs of a paragraph are joined
    // with nothing between them.
    QTest::newRow("hard break inside a paragraph")
        << QByteArray(
               R"({"type":"paragraph","content":[{"type":"text","text":"a"},{"type":"hardBreak"},{"type":"text","text":"b"}]})")
        << u"a\nb"_qs;
    QTest::newRow("inline runs join without separator")
        << QByteArray(
               R"({"type":"heading","content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]})")
        << u"ab"_qs;
    // Children of a doc are separated by one line feed, with none before the first or after the
    // last. Lists, and the cells of a table row, follow the same rule in the rows below.
    QTest::newRow("blocks join with line breaks")
        << QByteArray(
               R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a"}]},{"type":"paragraph","content":[{"type":"text","text":"b"}]}]})")
        << u"a\nb"_qs;
    QTest::newRow("list items")
        << QByteArray(
               R"({"type":"bulletList","content":[{"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"a"}]}]},{"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"b"}]}]}]})")
        << u"a\nb"_qs;
    // A mention falls back to a bare "@" when it has no text, which is also why
    // emptinessAndRichContent treats it as content.
    QTest::newRow("mention without attributes") << QByteArray(R"({"type":"mention"})") << u"@"_qs;
    QTest::newRow("mention with its text")
        << QByteArray(R"({"type":"mention","attrs":{"id":"u1","text":"@Ana"}})") << u"@Ana"_qs;
    QTest::newRow("mention with a numeric text")
        << QByteArray(R"({"type":"mention","attrs":{"text":42}})") << u"42"_qs;
    // The emoji's text wins over its short name; the next two rows remove first the text, then
    // both, ending in an empty string.
    QTest::newRow("emoji text first")
        << QByteArray(R"({"type":"emoji","attrs":{"text":"😀","shortName":":grinning:"}})") << u"😀"_qs;
    QTest::newRow("emoji short name")
        << QByteArray(R"({"type":"emoji","attrs":{"shortName":":grinning:"}})") << u":grinning:"_qs;
    QTest::newRow("emoji without attributes") << QByteArray(R"({"type":"emoji"})") << QString();
    QTest::newRow("inline card") << QByteArray(R"({"type":"inlineCard","attrs":{"url":"https://e.x"}})")
                                 << u"https://e.x"_qs;
    QTest::newRow("block card") << QByteArray(R"({"type":"blockCard","attrs":{"url":"https://e.x"}})")
                                << u"https://e.x"_qs;
    QTest::newRow("text without text") << QByteArray(R"({"type":"text"})") << QString();
    // For type "text" the node's own text is the answer and children are left out, though reading
    // and writing keep them.
    QTest::newRow("text ignores children")
        << QByteArray(R"({"type":"text","text":"a","content":[{"type":"text","text":"b"}]})") << u"a"_qs;
    // The text attribute counts for mentions and emoji, not for an arbitrary leaf: a status yields
    // nothing even with one.
    QTest::newRow("leaf of another type")
        << QByteArray(R"({"type":"status","attrs":{"text":"x"}})") << QString();
    // The only line feed comes from inside the first run. The runs of a code block are joined
    // directly, so "x\ny" and "z" give "x\nyz".
    QTest::newRow("code block lines")
        << QByteArray(
               R"({"type":"codeBlock","content":[{"type":"text","text":"x\ny"},{"type":"text","text":"z"}]})")
        << u"x\nyz"_qs;
    QTest::newRow("table cells on separate lines")
        << QByteArray(
               R"({"type":"table","content":[{"type":"tableRow","content":[{"type":"tableCell","content":[{"type":"paragraph","content":[{"type":"text","text":"a"}]}]},{"type":"tableCell","content":[{"type":"paragraph","content":[{"type":"text","text":"b"}]}]}]}]})")
        << u"a\nb"_qs;
}

void ADFNodeTest::plainText()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    QCOMPARE(nodeOf(input).plainText(), expected);
}

void ADFNodeTest::plainTextBeginning_data()
{
    // The same rows serve both tests, so a shape added to plainText_data is checked for its
    // beginnings too.
    plainText_data();
}

// Every beginning of every shape is the plain text cut there, separators included.
void ADFNodeTest::plainTextBeginning()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    const ADFNode node = nodeOf(input);
    // Goes one past the end to cover a request longer than the text. For "a\nb" the lengths 0 to 4
    // give "", "a", "a\n", "a\nb" and "a\nb". Lengths count UTF-16 units: the emoji row has two,
    // and length 1 must return the lone first half just as left does.
    for (qsizetype length = 0; length <= expected.size() + 1; ++length)
        QCOMPARE(node.plainTextBeginning(length), expected.left(length));
}

void ADFNodeTest::emptinessAndRichContent_data()
{
    QTest::addColumn<QByteArray>("input");
    // Emptiness and richness are independent answers: an empty table is rich yet not empty, plain
    // text is neither rich nor empty, and blank paragraphs are empty and not rich.
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("rich");
    QTest::newRow("only a media group")
        << QByteArray(R"({"type":"doc","content":[{"type":"mediaSingle","content":[{"type":"media"}]}]})")
        << false << true;
    // Spaces, tabs, no-break spaces and hard breaks count as blank. The escapes sit in a raw
    // literal, so the JSON parser decodes them.
    QTest::newRow("paragraph of spaces and breaks")
        << QByteArray(
               R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":" \t\u00a0"},{"type":"hardBreak"}]}]})")
        << true << false;
    QTest::newRow("no content") << QByteArray(R"({"type":"doc"})") << true << false;
    QTest::newRow("some text")
        << QByteArray(
               R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":" a "}]}]})")
        << false << false;
    // The mention has no attributes, but its plain text is "@", which is not blank.
    QTest::newRow("a bare mention is not empty")
        << QByteArray(R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"mention"}]}]})")
        << false << false;
    QTest::newRow("empty table") << QByteArray(R"({"type":"doc","content":[{"type":"table"}]})") << false
                                 << true;
    // Rich content is searched for down the whole tree: the expand is three levels below the doc,
    // and nothing above it is rich.
    QTest::newRow("expand deep in a list")
        << QByteArray(
               R"({"type":"doc","content":[{"type":"bulletList","content":[{"type":"listItem","content":[{"type":"nestedExpand"}]}]}]})")
        << false << true;
    // The root itself is examined, not just what lies under it, and a panel needs no children to
    // count.
    QTest::newRow("empty panel") << QByteArray(R"({"type":"panel"})") << false << true;
    QTest::newRow("inline media is not rich")
        << QByteArray(R"({"type":"doc","content":[{"type":"paragraph","content":[{"type":"mediaInline"}]}]})")
        << true << false;
}

void ADFNodeTest::emptinessAndRichContent()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, empty);
    QFETCH(bool, rich);
    const ADFNode node = nodeOf(input);
    QCOMPARE(node.isEmpty(), empty);
    QCOMPARE(node.containsRichContent(), rich);
}

void ADFNodeTest::attachmentIDsAndLinksInDocumentOrder()
{
    // Mixes usable and unusable cases. The root carries an attachment attribute although it is not
    // a media node, one link mark has no attrs, one inline card has no url, and one attachment
    // attribute is a boolean.
    const ADFNode node = nodeOf(R"({"type":"doc","attrs":{"kestreluxAttachmentID":"0"},"content":[
        {"type":"paragraph","content":[
            {"type":"text","text":"a","marks":[{"type":"link","attrs":{"href":"https://a"}},{"type":"link"},
                                               {"type":"strong"},{"type":"link","attrs":{"href":"https://b"}}]},
            {"type":"inlineCard","attrs":{"url":"https://c"}},
            {"type":"blockCard","attrs":{"url":"https://not-a-link"}},
            {"type":"inlineCard"}]},
        {"type":"mediaSingle","content":[{"type":"media","attrs":{"kestreluxAttachmentID":"10"}}]},
        {"type":"mediaGroup","content":[{"type":"media","attrs":{"kestreluxAttachmentID":11}},
                                        {"type":"media","attrs":{"kestreluxAttachmentID":true}},
                                        {"type":"media","attrs":{"kestreluxAttachmentID":"10"}}]},
        {"type":"paragraph","content":[{"type":"text","text":"d","marks":[{"type":"link","attrs":{"href":"https://d"}}]}]}
    ]})");
    // The attribute is collected from whichever node carries it, the doc included. The number 11
    // becomes "11", true is skipped because it has no text form, and the second "10" stays, so the
    // list may repeat an id.
    QCOMPARE(node.mediaAttachmentIDs(), (QStringList{u"0"_qs, u"10"_qs, u"11"_qs, u"10"_qs}));
    // A text with two link marks yields both addresses in mark order, then comes the inline card.
    // The block card's address is left out, although plainText does show it.
    QCOMPARE(node.linkURLs(),
             (QStringList{u"https://a"_qs, u"https://b"_qs, u"https://c"_qs, u"https://d"_qs}));
}

void ADFNodeTest::annotatingTagsMediaInOrder()
{
    // Three nodes take a number here: the two of type media and the mediaInline. The mediaSingle
    // and mediaGroup around them do not, so a wrapper never uses up an id.
    const QByteArray input = R"({"type":"doc","content":[
        {"type":"mediaSingle","content":[{"type":"media","attrs":{"id":"m1","kestreluxAttachmentID":"old"}}]},
        {"type":"paragraph","content":[{"type":"mediaInline"}]},
        {"type":"mediaGroup","content":[{"type":"media"}]}]})";
    const ADFNode document = nodeOf(input);
    qsizetype cursor = 0;
    const ADFNode tagged = document.annotated({u"10"_qs, u"11"_qs}, cursor);
    // The cursor counts the media nodes met, not the ids used, and so reaches 3 with two ids. The
    // third node finds no id at index 2 and stays without attrs.
    QCOMPARE(cursor, 3);
    // An earlier attachment id is replaced, "old" by "10", while the other attributes such as id
    // remain. A node without attrs, like the mediaInline, gains them.
    const QByteArray expected = R"({"type":"doc","content":[
        {"type":"mediaSingle","content":[{"type":"media","attrs":{"id":"m1","kestreluxAttachmentID":"10"}}]},
        {"type":"paragraph","content":[{"type":"mediaInline","attrs":{"kestreluxAttachmentID":"11"}}]},
        {"type":"mediaGroup","content":[{"type":"media"}]}]})";
    QCOMPARE(textOf(tagged), canonical(expected));
    // annotated returns a new tree; the document it was called on must be unchanged.
    QCOMPARE(textOf(document), canonical(input));
    QCOMPARE(tagged.mediaAttachmentIDs(), (QStringList{u"10"_qs, u"11"_qs}));

    // The cursor carries over: a second document continues the numbering.
    qsizetype later = 1;
    const ADFNode shifted = nodeOf(R"({"type":"media"})").annotated({u"10"_qs, u"11"_qs}, later);
    QCOMPARE(later, 2);
    QCOMPARE(shifted.mediaAttachmentIDs(), QStringList{u"11"_qs});
}

void ADFNodeTest::mentionedUsersOfMentionNodes()
{
    const ADFNode node = nodeOf(R"({"type":"doc","content":[{"type":"paragraph","content":[
        {"type":"mention","attrs":{"id":"u1","text":"@@Bob"}},
        {"type":"mention","attrs":{"text":"@Nobody"}},
        {"type":"mention","attrs":{"id":5}},
        {"type":"mention","attrs":{"id":"u2","text":"Ana"}},
        {"type":"mention","attrs":{"id":"u1","text":"@@Bob"}}]}]})");
    const QList<JiraUser> users = node.mentionedUsers();
    // Five mentions give four users: the one without an id is dropped. The repeated u1 is kept, so
    // callers that need distinct users must remove duplicates.
    QCOMPARE(users.size(), 4);
    // Only one leading "@" is taken off: "@@Bob" becomes "@Bob" and "Ana" is unchanged. The
    // numeric id 5 becomes "5", and its missing text gives an empty name.
    QCOMPARE(users.at(0), (JiraUser{u"u1"_qs, u"@Bob"_qs, std::nullopt, std::nullopt}));
    QCOMPARE(users.at(1), (JiraUser{u"5"_qs, QString(), std::nullopt, std::nullopt}));
    QCOMPARE(users.at(2), (JiraUser{u"u2"_qs, u"Ana"_qs, std::nullopt, std::nullopt}));
    QCOMPARE(users.at(3), users.at(0));
}

void ADFNodeTest::linkingMentions_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QByteArray>("expected");
    // One name is the beginning of the other, which makes the choice between candidates matter in
    // several rows below.
    const QStringList ana{u"a1:Ana"_qs, u"a2:Ana Lima"_qs};
    // "Ana" alone would also fit, as a space follows it, but the longer name is preferred. The
    // text splits into "ping ", the mention and "!". The mention carries the user's id, the name
    // with its "@", and an empty accessLevel.
    QTest::newRow("longest name wins")
        << QByteArray(R"([{"type":"text","text":"ping @Ana Lima!"}])") << ana
        << QByteArray(
               R"([{"type":"text","text":"ping "},{"type":"mention","attrs":{"id":"a2","text":"@Ana Lima","accessLevel":""}},{"type":"text","text":"!"}])");
    // An "@" straight after a letter starts no mention, which keeps text shaped like a mail
    // address whole.
    QTest::newRow("after a letter links nothing")
        << QByteArray(R"([{"type":"text","text":"mail ana@Ana"}])") << ana
        << QByteArray(R"([{"type":"text","text":"mail ana@Ana"}])");
    QTest::newRow("name followed by a letter links nothing")
        << QByteArray(R"([{"type":"text","text":"@Anabel"}])") << ana
        << QByteArray(R"([{"type":"text","text":"@Anabel"}])");
    QTest::newRow("name followed by a digit links nothing")
        << QByteArray(R"([{"type":"text","text":"@Ana2"}])") << ana
        << QByteArray(R"([{"type":"text","text":"@Ana2"}])");
    // The mention opens the text, so nothing precedes it: no empty text node may be produced on
    // either side.
    QTest::newRow("punctuation ends the name")
        << QByteArray(R"([{"type":"text","text":"@Ana,"}])") << ana
        << QByteArray(
               R"([{"type":"mention","attrs":{"id":"a1","text":"@Ana","accessLevel":""}},{"type":"text","text":","}])");
    QTest::newRow("case matters") << QByteArray(R"([{"type":"text","text":"@ana"}])") << ana
                                  << QByteArray(R"([{"type":"text","text":"@ana"}])");
    // Both pieces of text around the mention keep the strong mark, while the mention itself has no
    // marks.
    QTest::newRow("marks carried to the text around")
        << QByteArray(R"([{"type":"text","text":"x @Ana y","marks":[{"type":"strong"}]}])") << ana
        << QByteArray(
               R"([{"type":"text","text":"x ","marks":[{"type":"strong"}]},{"type":"mention","attrs":{"id":"a1","text":"@Ana","accessLevel":""}},{"type":"text","text":" y","marks":[{"type":"strong"}]}])");
    // Text under a link or code mark stays whole, in contrast to the strong mark above. For code
    // blocks, two rows down, it is the parent's type that decides.
    QTest::newRow("link mark left alone")
        << QByteArray(
               R"([{"type":"text","text":"@Ana","marks":[{"type":"link","attrs":{"href":"https://e.x"}}]}])")
        << ana
        << QByteArray(
               R"([{"type":"text","text":"@Ana","marks":[{"type":"link","attrs":{"href":"https://e.x"}}]}])");
    QTest::newRow("code mark left alone")
        << QByteArray(R"([{"type":"text","text":"@Ana","marks":[{"type":"code"}]}])") << ana
        << QByteArray(R"([{"type":"text","text":"@Ana","marks":[{"type":"code"}]}])");
    QTest::newRow("code block left alone")
        << QByteArray(R"([{"type":"codeBlock","content":[{"type":"text","text":"@Ana"}]}])") << ana
        << QByteArray(R"([{"type":"codeBlock","content":[{"type":"text","text":"@Ana"}]}])");
    // The second "@" is judged by the character before it in the source text, the "a" of the first
    // name, even though that name has become a mention.
    QTest::newRow("second at sign after a name is after a letter")
        << QByteArray(R"([{"type":"text","text":"@Ana@Ana"}])") << ana
        << QByteArray(
               R"([{"type":"mention","attrs":{"id":"a1","text":"@Ana","accessLevel":""}},{"type":"text","text":"@Ana"}])");
    // The text has "e" followed by a combining accent, and the name a single composed letter. They
    // must match as equal characters. The mention takes the user's composed spelling, and the
    // remaining " !" must start after the accent, although the two spellings differ in length.
    QTest::newRow("decomposed accent matches a composed name")
        << QByteArray("[{\"type\":\"text\",\"text\":\"@Jose\\u0301 !\"}]") << QStringList{u"j1:Jos\u00e9"_qs}
        << QByteArray("[{\"type\":\"mention\",\"attrs\":{\"id\":\"j1\",\"text\":\"@Jos\\u00e9\","
                      "\"accessLevel\":\"\"}},{\"type\":\"text\",\"text\":\" !\"}]");
    // Here the name is "Jose" without an accent. The combining accent belongs to the "e" before
    // it, so the name does not end there and nothing is linked.
    QTest::newRow("a combining accent extends the last letter")
        << QByteArray("[{\"type\":\"text\",\"text\":\"@Jose\\u0301\"}]") << QStringList{u"j1:Jose"_qs}
        << QByteArray("[{\"type\":\"text\",\"text\":\"@Jose\\u0301\"}]");
    QTest::newRow("accented letter after the name is a letter")
        << QByteArray(R"([{"type":"text","text":"@Anaé"}])") << ana
        << QByteArray(R"([{"type":"text","text":"@Anaé"}])");
    // With two users of the same name, the first one passed in wins, so the order of the list is
    // part of the contract.
    QTest::newRow("equal lengths keep the given order")
        << QByteArray(R"([{"type":"text","text":"@Bob"}])") << QStringList{u"b1:Bob"_qs, u"b2:Bob"_qs}
        << QByteArray(R"([{"type":"mention","attrs":{"id":"b1","text":"@Bob","accessLevel":""}}])");
    // An empty name would fit after any "@", so it has to be discarded before matching.
    QTest::newRow("empty names are never candidates")
        << QByteArray(R"([{"type":"text","text":"@ x"}])") << QStringList{u"e1:"_qs}
        << QByteArray(R"([{"type":"text","text":"@ x"}])");
    QTest::newRow("inside lists and other nodes")
        << QByteArray(
               R"([{"type":"bulletList","content":[{"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"@Ana"}]}]}]}])")
        << ana
        << QByteArray(
               R"([{"type":"bulletList","content":[{"type":"listItem","content":[{"type":"paragraph","content":[{"type":"mention","attrs":{"id":"a1","text":"@Ana","accessLevel":""}}]}]}]}])");
    QTest::newRow("existing mentions and other nodes untouched")
        << QByteArray(
               R"([{"type":"mention","attrs":{"id":"z"}},{"type":"hardBreak"},{"type":"text","text":"no at"}])")
        << ana
        << QByteArray(
               R"([{"type":"mention","attrs":{"id":"z"}},{"type":"hardBreak"},{"type":"text","text":"no at"}])");
}

void ADFNodeTest::linkingMentions()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, users);
    QFETCH(QByteArray, expected);
    // Rows hold only the children array; it is wrapped in a paragraph here, and the expected array
    // gets the same wrapping below.
    const ADFNode paragraph = nodeOf(R"({"type":"paragraph","content":)" + content + '}');
    const ADFNode linked = paragraph.linkingMentions(usersOf(users));
    QCOMPARE(textOf(linked), canonical(R"({"type":"paragraph","content":)" + expected + '}'));
    // Linking returns a new tree, and the source must still write its original children.
    QCOMPARE(textOf(paragraph), canonical(R"({"type":"paragraph","content":)" + content + '}'));
}

void ADFNodeTest::linkingMentionsWithoutCandidatesChangesNothing()
{
    const ADFNode paragraph = nodeOf(R"({"type":"paragraph","content":[{"type":"text","text":"@Ana"}]})");
    QCOMPARE(paragraph.linkingMentions({}), paragraph);
    // A user with an empty name is the same as no user at all, so the tree comes back equal.
    QCOMPARE(paragraph.linkingMentions(usersOf({u"e:"_qs})), paragraph);
    // A text node on its own has no children to replace.
    const ADFNode text = nodeOf(R"({"type":"text","text":"@Ana"})");
    QCOMPARE(text.linkingMentions(usersOf({u"a1:Ana"_qs})), text);
}

void ADFNodeTest::splittingKeepsMarksAbsentWhenTheTextHadNone()
{
    // Calls the splitting step directly, with no marks at all instead of an empty list. The text
    // piece must then report marks as absent, since an empty list would be written out as
    // "marks":[] and make the node unequal to one without. "a @Bob" gives two nodes, "a " and the
    // mention.
    const QList<ADFNode> nodes = ADFNode::splitMentions(u"a @Bob"_qs, std::nullopt, usersOf({u"b:Bob"_qs}));
    QCOMPARE(nodes.size(), 2);
    QVERIFY(!nodes.at(0).marks().has_value());
    QCOMPARE(nodes.at(0).text(), u"a "_qs);
    QCOMPARE(nodes.at(1).type(), u"mention"_qs);
    QVERIFY(!nodes.at(1).hasText() && !nodes.at(1).hasContent() && !nodes.at(1).marks().has_value());
}

void ADFNodeTest::assigningADescendantKeepsIt()
{
    const QByteArray json =
        R"({"type":"doc","content":[{"type":"paragraph","marks":[{"type":"em"}],"content":[
        {"type":"text","text":"a","marks":[{"type":"strong"}]}]}]})";
    ADFNode node = nodeOf(json);
    // The value assigned comes from the tree being overwritten. The paragraph, with its marks and
    // children, must outlive the release of the doc that held it.
    node = node.content().at(0);
    QCOMPARE(node.type(), u"paragraph"_qs);
    QCOMPARE(node.marks()->at(0).type, u"em"_qs);
    // The moved-from node is inside the target's own children, so the assignment must take its
    // value before the old children are released. Otherwise the source would be destroyed halfway.
    node = std::move(node.editContent()[0]);
    const QByteArray text = R"({"type":"text","text":"a","marks":[{"type":"strong"}]})";
    QCOMPARE(textOf(node), canonical(text));
    // Assigns the node to itself through a reference; its text must still be there afterwards.
    ADFNode &same = node;
    node = same;
    QCOMPARE(node.text(), u"a"_qs);
}

void ADFNodeTest::realisticDescriptionRoundTrips()
{
    // Spans lists nested in lists, marks combined on one text, fractions such as 66.67 and 120.5,
    // and the empty forms "attrs":{} and "content":[]. The line breaks and indentation fall
    // outside the JSON strings, so canonical removes them.
    const QByteArray description = R"({"type":"doc","version":1,"content":[
      {"type":"heading","attrs":{"level":2},"content":[{"type":"text","text":"Contexte"}]},
      {"type":"paragraph","content":[
        {"type":"text","text":"Voir "},
        {"type":"text","text":"la doc","marks":[{"type":"strong"},{"type":"link","attrs":{"href":"https://exemple.fr/doc"}}]},
        {"type":"text","text":" et "},
        {"type":"mention","attrs":{"id":"557058:f0e1","text":"@Ana Lima","accessLevel":""}},
        {"type":"text","text":" "},
        {"type":"emoji","attrs":{"shortName":":tada:","id":"1f389","text":"🎉"}},
        {"type":"hardBreak"},
        {"type":"date","attrs":{"timestamp":"1742475600000"}},
        {"type":"status","attrs":{"text":"EN COURS","color":"blue","localId":"s1"}}]},
      {"type":"bulletList","content":[
        {"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"un"}]},
          {"type":"orderedList","attrs":{"order":3},"content":[
            {"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"trois","marks":[{"type":"em"},{"type":"strike"}]}]}]}]}]}]},
      {"type":"taskList","attrs":{"localId":"t"},"content":[
        {"type":"taskItem","attrs":{"localId":"t1","state":"DONE"},"content":[{"type":"text","text":"fait"}]}]},
      {"type":"codeBlock","attrs":{"language":"cpp"},"content":[{"type":"text","text":"int main() {\n}"}]},
      {"type":"table","attrs":{"isNumberColumnEnabled":false,"layout":"default"},"content":[
        {"type":"tableRow","content":[
          {"type":"tableHeader","attrs":{},"content":[{"type":"paragraph","content":[{"type":"text","text":"a"}]}]},
          {"type":"tableHeader","attrs":{"colwidth":[120.5]},"content":[{"type":"paragraph","content":[]}]}]}]},
      {"type":"mediaSingle","attrs":{"layout":"center","width":66.67},"content":[
        {"type":"media","attrs":{"id":"abc-123","type":"file","collection":"","width":640,"height":480,"alt":"capture.png"}}]},
      {"type":"blockquote","content":[{"type":"paragraph","content":[{"type":"inlineCard","attrs":{"url":"https://exemple.fr"}}]}]},
      {"type":"rule"},
      {"type":"expand","attrs":{"title":"Plus"},"content":[{"type":"paragraph","content":[{"type":"text","text":"caché","marks":[{"type":"code"}]}]}]}
    ]})";
    const ADFNode document = nodeOf(description);
    QCOMPARE(textOf(document), canonical(description));
    // Converting through JSONValue is a second way to JSON and must give the same object as the
    // node's own toJson.
    QCOMPARE(QJsonDocument(JSONValue::from(document).toJson().toObject()).toJson(QJsonDocument::Compact),
             canonical(description));
    const ADFNode again = nodeOf(textOf(document));
    QCOMPARE(again, document);
    // Equal nodes must hash alike for a seed other than the default as well, as QHash and QSet use
    // seeds.
    QCOMPARE(qHash(again, 3), qHash(document, 3));
    ADFNode changed = again;
    // Changes the heading's text two levels down, through editContent at each step, and equality
    // must notice a difference that deep, from both sides.
    changed.editContent()[0].editContent()[0].setText(u"Autre"_qs);
    QVERIFY(!(changed == document));
    QVERIFY(!(document == changed));
    QCOMPARE(textOf(document), canonical(description));
}

void ADFNodeTest::readingFlattensContentBelowTheDepthLimit()
{
    // Deep enough to pass the limit, shallow enough for the JSON parser.
    const ADFNode node = nodeOf(nestedJSON(200));
    const QJsonValue written = node.toJson();
    QCOMPARE(depthOf(written), ADFNode::maxDepth);
    QCOMPARE(node.plainText(), u"x"_qs);
    // Within the limit nothing changes.
    const QByteArray shallow = nestedJSON(ADFNode::maxDepth - 1);
    QCOMPARE(depthOf(nodeOf(shallow).toJson()), ADFNode::maxDepth);
    QCOMPARE(textOf(nodeOf(shallow)), canonical(shallow));
}

void ADFNodeTest::flatteningKeepsEveryLeafAndChecksEveryNode()
{
    // Below the limit: a list of two paragraphs, one empty, plus a rule.
    const QByteArray tail =
        R"({"type":"bulletList","content":[{"type":"listItem","content":[{"type":"paragraph","content":[{"type":"text","text":"a"},{"type":"hardBreak"}]},{"type":"paragraph","content":[]}]},{"type":"rule"}]})";
    QByteArray json;
    // The blockquotes take levels 1 to maxDepth - 1, so the list in tail sits at the limit itself
    // and its items and paragraphs fall below it.
    for (int i = 0; i < ADFNode::maxDepth - 1; ++i)
        json += R"({"type":"blockquote","content":[)";
    json += tail;
    for (int i = 0; i < ADFNode::maxDepth - 1; ++i)
        json += "]}";
    // The root is level 1, so maxDepth - 2 steps down reach the last blockquote, the parent of the
    // flattened part. Each step assigns a node from its own child, which
    // assigningADescendantKeepsIt covers.
    ADFNode innermost = nodeOf(json);
    for (int i = 0; i < ADFNode::maxDepth - 2; ++i)
        innermost = innermost.content().at(0);
    // The list, its item and the filled paragraph disappear, and their leaves move up to the
    // blockquote in document order. A paragraph with an empty content array has no children, so it
    // counts as a leaf and stays.
    const QByteArray flattened =
        R"({"type":"blockquote","content":[{"type":"text","text":"a"},{"type":"hardBreak"},{"type":"paragraph","content":[]},{"type":"rule"}]})";
    QCOMPARE(textOf(innermost), canonical(flattened));

    // A fault below the limit is still found, and located.
    QByteArray broken = json;
    // The rule in tail is the only match, so just that node becomes faulty.
    broken.replace(R"({"type":"rule"})", R"({"type":7})");
    try {
        nodeOf(broken);
        QFAIL("the document was read");
    } catch (const ADFFormatError &error) {
        // The path follows the document as given, not as flattened: maxDepth - 1 steps of
        // content[0] lead to the list, and the faulty node is its second child. In the flattened
        // list it would have been the fourth.
        QCOMPARE(error.path(), u"content[0]."_qs.repeated(ADFNode::maxDepth - 1) + u"content[1].type"_qs);
    }
}

void ADFNodeTest::hundredThousandLevelsFailCleanlyAsJSON()
{
    // The JSON parser refuses such nesting: the answer is a plain reading failure, not a crash.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(nestedJSON(100000), &error);
    // The refused text leaves a null document, so fromJson below receives an empty object and
    // throws for the missing type.
    QVERIFY(error.error != QJsonParseError::NoError);
    QVERIFY_THROWS_EXCEPTION(ADFFormatError, ADFNode::fromJson(document.object()));
}

void ADFNodeTest::hundredThousandLevelsBuiltInMemoryAreSafe()
{
    const int depth = 100000;
    // Built in memory, the tree never passes through the parser or the reader's flattening and
    // keeps its 100001 levels. A method that called itself once per level could run out of stack
    // here, so the operations below have to work iteratively.
    ADFNode deep = nested(depth, u"blockquote"_qs);
    ADFNode copy = deep;
    QVERIFY(copy == deep);
    QCOMPARE(qHash(copy), qHash(deep));
    QCOMPARE(deep.plainText(), u"x"_qs);
    QVERIFY(!deep.isEmpty());
    QVERIFY(!deep.containsRichContent());
    QVERIFY(deep.mediaAttachmentIDs().isEmpty());
    QVERIFY(deep.linkURLs().isEmpty());
    QVERIFY(deep.mentionedUsers().isEmpty());
    // The single text node at the bottom is the one leaf; the blockquotes all have children.
    QCOMPARE(deep.leaves().size(), 1);

    ADFNode deepMedia = nested(depth, u"mediaGroup"_qs);
    ADFNode *innermost = &deepMedia;
    // Walks down with a pointer until a node without children is reached, changing nothing on the
    // way. The pointer refers into deepMedia itself, so the setType below edits that tree.
    while (innermost->hasContent())
        innermost = &innermost->editContent()[0];
    innermost->setType(u"media"_qs);
    qsizetype cursor = 0;
    const ADFNode tagged = deepMedia.annotated({u"1"_qs}, cursor);
    // The groups are not numbered, only the one media node at the bottom.
    QCOMPARE(cursor, 1);
    QCOMPARE(tagged.mediaAttachmentIDs(), QStringList{u"1"_qs});
    QVERIFY(deepMedia.containsRichContent());

    ADFNode deepMention = nested(depth, u"blockquote"_qs);
    innermost = &deepMention;
    while (innermost->hasContent())
        innermost = &innermost->editContent()[0];
    // Puts a name to link in place of the "x" at the bottom, so linking has to rebuild the tree
    // from the deepest level up.
    innermost->setText(u"@Ana"_qs);
    const ADFNode linked = deepMention.linkingMentions(usersOf({u"a1:Ana"_qs}));
    QCOMPARE(linked.mentionedUsers().size(), 1);
    QVERIFY(!(linked == deepMention));

    // Writing stops at the depth limit and keeps the text.
    const QJsonValue written = deep.toJson();
    QCOMPARE(depthOf(written), ADFNode::maxDepth);
    QCOMPARE(ADFNode::fromJson(written).plainText(), u"x"_qs);
    QCOMPARE(JSONValue::from(deep).toJson(), written);

    // Taking the copies apart must not recurse either (they are destroyed at the end of this scope).
    copy = ADFNode();
    deep = ADFNode();
}

void ADFNodeTest::jsonTextIsTheSameJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("document with every field") << QByteArray(
        R"({"type":"doc","version":1,"content":[{"type":"paragraph","content":[{"type":"text","text":"Hi","marks":[{"type":"strong"},{"type":"link","attrs":{"href":"https://x.fr/?a=1&b=2"}}]},{"type":"hardBreak"}]},{"type":"rule","content":[]}]})");
    // Covers the escapes JSON requires, such as quote, backslash and control characters, next to
    // characters that may stand as they are: the slash, U+007F, accented letters and a surrogate
    // pair.
    QTest::newRow("texts that need escapes") << QByteArray(
        R"({"type":"text","text":"guillemets \" barre \\ oblique / fin\nde\rligne\ttab \u0001\u001f\u007f \u00e9t\u00e9 \ud83d\ude00"})");
    // Includes a negative number, fractions, an exponent and 123456789012, which does not fit in
    // 32 bits. One key contains quotes, so keys need escaping as much as values.
    QTest::newRow("attribute values of every kind") << QByteArray(
        R"({"type":"table","attrs":{"a":[1,-3,2.5,0.1,1e300,123456789012],"b":{"c":null,"d":true,"e":false},"f":"","\"k\"":"v"}})");
    QTest::newRow("absent fields write no key") << QByteArray(R"({"type":"mention"})");
}

void ADFNodeTest::jsonTextIsTheSameJson()
{
    QFETCH(QByteArray, json);
    const ADFNode node = nodeOf(json);
    QJsonParseError error;
    const QJsonDocument written = QJsonDocument::fromJson(node.toJsonText(), &error);
    // Checked before the contents, because a failed parse would leave an empty object and hide the
    // cause behind a mismatch.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(canonicalValue(written.object()), textOf(node));
    // Compared with the input as well as with toJson, since two writers that dropped the same
    // member would still agree with each other.
    QCOMPARE(canonicalValue(written.object()), canonical(json));
}

void ADFNodeTest::jsonTextStopsAtTheDepthLimitLikeTheJsonForm()
{
    // 1001 levels in memory. The text writer must apply the depth limit itself, and must flatten
    // exactly as toJson does, or the two forms of one node would differ.
    const ADFNode deep = nested(1000, u"blockquote"_qs);
    const QJsonDocument written = QJsonDocument::fromJson(deep.toJsonText());
    QCOMPARE(depthOf(written.object()), ADFNode::maxDepth);
    QCOMPARE(canonicalValue(written.object()), textOf(deep));
}

// Supplies a main without an application object, so these tests can't rely on an event loop. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_APPLESS_MAIN(ADFNodeTest)
#include "tst_node.moc"
