/*
 * Keeps each node of a rich-text document tree small and provides the work done on whole trees:
 * JSON output, plain text, bounded beginnings, links, attachments and mentions. A node has one
 * slot holding either its text or its children. Marks, attributes, the version, an unlisted type
 * name and the text of a node that also has children go to rare fields, allocated on demand.
 * Whatever is built in the slot must be cleared before something else takes its place. Tree walks
 * use explicit stacks instead of recursion; the JSON writers do recurse, but no deeper than
 * maxDepth.
 */
#include "services/adf/ADFNode.h"

#include "models/Text.h"
#include "services/adf/ADFDocumentReader.h"
#include "services/adf/ADFFormatError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// A pasted text can make a million nodes: the node's size is a decision, kept here.
static_assert(sizeof(ADFNode) <= 5 * sizeof(void *));

namespace {

// The node type names the program knows, in a fixed order: a node keeps the index of its type, so a
// document of many nodes of few types costs each node no text of its own. The first is the empty name
// of a node not given a type.
const std::vector<QString> &knownTypes()
{
    // The position in this list is the value kept in a node. The empty name must stay first,
    // because knownTypeIndex returns 0 for it without a lookup, and the list must stay short
    // enough that no index reaches 255, the value of unknownType.
    static const std::vector<QString> names{QString(),
                                            QStringLiteral("doc"),
                                            QStringLiteral("paragraph"),
                                            QStringLiteral("text"),
                                            QStringLiteral("hardBreak"),
                                            QStringLiteral("heading"),
                                            QStringLiteral("bulletList"),
                                            QStringLiteral("orderedList"),
                                            QStringLiteral("listItem"),
                                            QStringLiteral("taskList"),
                                            QStringLiteral("taskItem"),
                                            QStringLiteral("codeBlock"),
                                            QStringLiteral("blockquote"),
                                            QStringLiteral("rule"),
                                            QStringLiteral("mention"),
                                            QStringLiteral("emoji"),
                                            QStringLiteral("inlineCard"),
                                            QStringLiteral("blockCard"),
                                            QStringLiteral("status"),
                                            QStringLiteral("date"),
                                            QStringLiteral("media"),
                                            QStringLiteral("mediaInline"),
                                            QStringLiteral("mediaSingle"),
                                            QStringLiteral("mediaGroup"),
                                            QStringLiteral("table"),
                                            QStringLiteral("tableRow"),
                                            QStringLiteral("tableHeader"),
                                            QStringLiteral("tableCell"),
                                            QStringLiteral("panel"),
                                            QStringLiteral("expand"),
                                            QStringLiteral("nestedExpand"),
                                            QStringLiteral("decisionList"),
                                            QStringLiteral("decisionItem")};
    return names;
}

// Marks a type kept by name in the rare fields.
constexpr quint8 unknownType = 0xff;

// Turns a type name into the index a node stores. "doc" gives 1 and "paragraph" gives 2, while
// "layoutSection", absent from the list, gives 255 and makes setType keep the name itself.
quint8 knownTypeIndex(const QString &name)
{
    static const QHash<QString, quint8> indexes = [] {
        QHash<QString, quint8> byName;
        for (std::size_t i = 0; i < knownTypes().size(); ++i)
            byName.insert(knownTypes()[i], quint8(i));
        return byName;
    }();
    return name.isEmpty() ? 0 : indexes.value(name, unknownType);
}

// True when there is at least one child. This differs from ADFNode::hasContent, which also holds
// for a node whose list of children is present but empty.
bool hasChildren(const ADFNode &node)
{
    return !node.content().isEmpty();
}

// Calls write(child) for every child of a node at `depth` as it is written: at the depth limit, each
// child is replaced by its leaves. Recursion through `write` is therefore bounded by the limit.
template<typename Write>
void forEachWrittenChild(const QList<ADFNode> &content, int depth, Write write)
{
    // With the root at depth 1, a child of a node at depth maxDepth - 1 would be at the limit, so
    // its leaves are written there in its place. A child without children is its own single leaf
    // and so is written unchanged.
    for (const ADFNode &child : content) {
        if (depth + 1 < ADFNode::maxDepth) {
            write(child);
            continue;
        }
        for (const ADFNode &leaf : child.leaves())
            write(leaf);
    }
}

// Either a JSON object or a JSONValue object: both are written from the same walk.
template<typename Object, typename Array, typename Convert>
Object writeNode(const ADFNode &node, int depth, Convert convert)
{
    // Each optional field is written when it is present, not when it is non-empty: an empty text
    // or an empty list of children still gets its key. That keeps "absent" and "empty" distinct in
    // the output.
    Object object;
    object.insert(QStringLiteral("type"), convert(JSONValue(node.type())));
    if (node.hasText())
        object.insert(QStringLiteral("text"), convert(JSONValue(node.textView().toString())));
    if (node.hasContent()) {
        Array children;
        forEachWrittenChild(node.content(), depth, [&](const ADFNode &child) {
            children.append(writeNode<Object, Array>(child, depth + 1, convert));
        });
        object.insert(QStringLiteral("content"), children);
    }
    if (node.marks()) {
        Array marks;
        for (const ADFMark &mark : *node.marks())
            marks.append(convert(mark.toJSONValue()));
        object.insert(QStringLiteral("marks"), marks);
    }
    if (node.attrs())
        object.insert(QStringLiteral("attrs"), convert(JSONValue(*node.attrs())));
    if (node.version())
        object.insert(QStringLiteral("version"), convert(JSONValue(*node.version())));
    return object;
}

// Appends the JSON text straight to `out`, without building a tree of JSON values first. It writes
// the same fields under the same conditions as writeNode, so a field added to one must be added to
// the other.
void writeNodeText(const ADFNode &node, int depth, QByteArray &out)
{
    out.append("{\"type\":");
    JSONValue::writeJsonString(node.type(), out);
    if (node.hasText()) {
        out.append(",\"text\":");
        JSONValue::writeJsonString(node.textView(), out);
    }
    if (node.hasContent()) {
        out.append(",\"content\":[");
        bool first = true;
        forEachWrittenChild(node.content(), depth, [&](const ADFNode &child) {
            // The exchange yields true for the first child and false afterwards, so a comma goes
            // between children and never before the first. A running flag is needed because one
            // child may be written as several leaves.
            if (!std::exchange(first, false))
                out.append(',');
            writeNodeText(child, depth + 1, out);
        });
        out.append(']');
    }
    if (node.marks()) {
        out.append(",\"marks\":[");
        bool first = true;
        for (const ADFMark &mark : *node.marks()) {
            if (!std::exchange(first, false))
                out.append(',');
            mark.writeJson(out);
        }
        out.append(']');
    }
    if (node.attrs()) {
        out.append(",\"attrs\":");
        JSONValue::writeJson(*node.attrs(), out);
    }
    if (node.version()) {
        out.append(",\"version\":");
        out.append(QByteArray::number(*node.version()));
    }
    out.append('}');
}

// The text a node stands for by itself, without looking at its children. No value means "look
// inside", whereas an empty string means the node is a leaf of the text that shows nothing, such
// as a card without an address; callers do not descend in that case.
std::optional<QString> ownPlainText(const ADFNode &node)
{
    if (node.type() == u"text")
        return node.textView().toString();
    if (node.type() == u"hardBreak")
        return QStringLiteral("\n");
    if (node.type() == u"mention")
        return node.attributeText(QStringLiteral("text")).value_or(QStringLiteral("@"));
    if (node.type() == u"emoji") {
        if (auto text = node.attributeText(QStringLiteral("text")))
            return text;
        return node.attributeText(QStringLiteral("shortName")).value_or(QString());
    }
    if (node.type() == u"inlineCard" || node.type() == u"blockCard")
        return node.attributeText(QStringLiteral("url")).value_or(QString());
    return std::nullopt;
}

// Calls visit(node) on every node of the tree in pre-order (a node before its children, children in order),
// without recursion. visit returns false to stop the walk.
template<typename Visit>
void walkPreOrder(const ADFNode &root, Visit visit)
{
    // The stack holds pointers into the tree, so `visit` must not change the tree while the walk
    // runs.
    std::vector<const ADFNode *> pending{&root};
    while (!pending.empty()) {
        const ADFNode *node = pending.back();
        pending.pop_back();
        if (!visit(*node))
            return;
        const QList<ADFNode> &children = node->content();
        // Children are pushed last to first because the stack hands back the latest entry: for
        // children A and B, B is pushed and then A, so A and everything under it are visited
        // before B.
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            pending.push_back(&children.at(i));
    }
}

bool hasMark(const ADFNode &node, QStringView type)
{
    if (!node.marks())
        return false;
    return std::any_of(node.marks()->begin(), node.marks()->end(),
                       [&](const ADFMark &mark) { return mark.type == type; });
}

// Code holds only plain text for the tracker: a mention inside it would make the document invalid.
bool isCode(const ADFNode &node)
{
    return node.type() == u"codeBlock";
}

} // namespace

ADFNode::ADFNode(const QString &type)
{
    setType(type);
}

// Fills the empty slot with a copy of the slot of `other`, or with its value when `other` is an rvalue.
template<typename Source>
void ADFNode::fillSlot(Source &&other)
{
    // The slot must be empty on entry, since a QString or list already living there would be
    // overwritten without being destroyed. An rvalue source has its value moved out but keeps its
    // slot kind, so takeSlot clears it afterwards.
    switch (other.m_slot) {
    case Slot::empty:
        break;
    case Slot::shortText:
        m_storage.shortText = other.m_storage.shortText;
        break;
    case Slot::text:
        new (&m_storage.text) QString(std::forward<Source>(other).m_storage.text);
        break;
    case Slot::content:
        new (&m_storage.content) QList<ADFNode>(std::forward<Source>(other).m_storage.content);
        break;
    }
    m_slot = other.m_slot;
}

ADFNode::ADFNode(const ADFNode &other)
    : m_rare(other.m_rare)
    , m_type(other.m_type)
{
    fillSlot(other);
}

// The source ends with an empty slot and without its rare fields, yet keeps its type index. For an
// unlisted type the name lived in those fields, so a node moved from is fit to be assigned or
// destroyed, not read.
ADFNode::ADFNode(ADFNode &&other) noexcept
    : m_rare(std::move(other.m_rare))
    , m_type(other.m_type)
{
    takeSlot(other);
}

// Copying comes first, so the node is untouched if the copy throws, and `other` may be a
// descendant of this node: its value is held apart before the old children go.
ADFNode &ADFNode::operator=(const ADFNode &other)
{
    ADFNode copy(other);
    return *this = std::move(copy);
}

ADFNode &ADFNode::operator=(ADFNode &&other) noexcept
{
    // The new value is taken out before the old one is released. Assigning a node's own child to
    // it depends on this order, because releasing the old children first would destroy the source.
    // Self-assignment also works: the value goes into `taken` and comes back.
    ADFNode taken(std::move(other));
    // The old value goes last, with its own children, once the new one is in place.
    ADFNode old(std::move(*this));
    m_rare = std::move(taken.m_rare);
    m_type = taken.m_type;
    takeSlot(taken);
    return *this;
}

// Placement new built the QString or list inside shared storage, so its destructor has to be
// called by hand. The slot is then marked empty, which is what fillSlot and putText expect to
// find.
void ADFNode::clearSlot() noexcept
{
    switch (m_slot) {
    case Slot::empty:
    case Slot::shortText:
        break;
    case Slot::text:
        m_storage.text.~QString();
        break;
    case Slot::content:
        m_storage.content.~QList<ADFNode>();
        break;
    }
    m_slot = Slot::empty;
}

void ADFNode::takeSlot(ADFNode &other) noexcept
{
    fillSlot(std::move(other));
    other.clearSlot();
}

ADFNode::~ADFNode()
{
    // Children are taken apart one level at a time so that a deep tree is freed without recursion. A list
    // still shared with another tree only loses a reference, which frees nothing.
    if (m_slot == Slot::content && m_storage.content.isDetached() &&
        std::any_of(m_storage.content.cbegin(), m_storage.content.cend(), hasChildren)) {
        std::vector<QList<ADFNode>> pending;
        pending.push_back(std::move(m_storage.content));
        while (!pending.empty()) {
            QList<ADFNode> list = std::move(pending.back());
            pending.pop_back();
            // The check is repeated for every list taken off the stack, as a deeper level may be
            // shared even when the top one is not. Iterating a shared list through non-const
            // access would copy it, and its children still belong to the other tree.
            if (!list.isDetached())
                continue;
            for (ADFNode &child : list) {
                // A child whose list has been moved out finds no grandchildren in its own
                // destructor, so that destructor does not start this loop again. Having children
                // implies the slot holds a list, which makes the direct access to the storage
                // valid.
                if (hasChildren(child))
                    pending.push_back(std::move(child.m_storage.content));
            }
        }
    }
    // Most nodes hold only leaves (paragraphs of text): their list is freed as usual, one level deep.
    clearSlot();
}

// An index of unknownType requires the rare fields to exist and to hold the name. setType
// establishes this, and dropRareWhenAbsent preserves it by keeping the fields while the name is
// not empty.
const QString &ADFNode::type() const
{
    return m_type == unknownType ? m_rare->typeName : knownTypes()[m_type];
}

void ADFNode::setType(const QString &type)
{
    m_type = knownTypeIndex(type);
    if (m_type == unknownType) {
        // The name is stored next to the index it belongs to. Going back to a listed type clears
        // it again, otherwise the rare fields would stay allocated for a name nobody reads.
        rare().typeName = type;
    } else if (m_rare && !m_rare->typeName.isEmpty()) {
        rare().typeName.clear();
        dropRareWhenAbsent();
    }
}

// A node with children may have a text too, kept in the rare fields because the slot is taken.
// Reading the slot kind alone would miss it.
bool ADFNode::hasText() const
{
    switch (m_slot) {
    case Slot::empty:
        return false;
    case Slot::shortText:
    case Slot::text:
        return true;
    case Slot::content:
        return m_rare && m_rare->text;
    }
    return false;
}

std::optional<QString> ADFNode::text() const
{
    if (!hasText())
        return std::nullopt;
    return textView().toString();
}

// The view points into the node's own storage, so it ends with the node or with the next change to
// its text or children. No text and an empty text both give an empty view; hasText tells them
// apart.
QStringView ADFNode::textView() const
{
    switch (m_slot) {
    case Slot::empty:
        return {};
    case Slot::shortText:
        return QStringView(m_storage.shortText.units, m_storage.shortText.size);
    case Slot::text:
        return m_storage.text;
    case Slot::content:
        return m_rare && m_rare->text ? QStringView(*m_rare->text) : QStringView();
    }
    return {};
}

// Expects an empty slot. A text of up to shortTextCapacity units is copied into the node itself,
// which saves a separate allocation for short runs; a longer one is kept as a QString.
void ADFNode::putText(QString text)
{
    if (text.size() <= shortTextCapacity) {
        const auto *units = reinterpret_cast<const char16_t *>(text.constData());
        std::copy(units, units + text.size(), m_storage.shortText.units);
        m_storage.shortText.size = quint8(text.size());
        m_slot = Slot::shortText;
    } else {
        new (&m_storage.text) QString(std::move(text));
        m_slot = Slot::text;
    }
}

void ADFNode::setText(std::optional<QString> text)
{
    if (m_slot == Slot::content) {
        // With children in the slot, the text goes to the rare fields. Removing a text when there
        // are no rare fields has nothing to do, and skipping it avoids allocating them just to
        // drop them.
        if (text || m_rare) {
            rare().text = std::move(text);
            dropRareWhenAbsent();
        }
        return;
    }
    clearSlot();
    if (text)
        putText(std::move(*text));
}

bool ADFNode::hasContent() const
{
    return m_slot == Slot::content;
}

const QList<ADFNode> &ADFNode::content() const
{
    static const QList<ADFNode> none;
    return m_slot == Slot::content ? m_storage.content : none;
}

// Gives a list to change in place, creating an empty one when the node has none. From then on
// hasContent is true, even if nothing is appended, and a text the node had moves to the rare
// fields.
QList<ADFNode> &ADFNode::editContent()
{
    if (m_slot != Slot::content)
        setContent(QList<ADFNode>());
    return m_storage.content;
}

// No value removes the list altogether, while an empty list leaves the node with content. The slot
// changes hands here, so any text has to move between the slot and the rare fields in step with
// it.
void ADFNode::setContent(std::optional<QList<ADFNode>> content)
{
    if (m_slot == Slot::content) {
        if (content) {
            m_storage.content = std::move(*content);
            return;
        }
        // The text kept aside while the node had children takes the slot again.
        std::optional<QString> text;
        if (m_rare && m_rare->text) {
            text = std::move(rare().text);
            // Moving the string out leaves the optional engaged, so without this reset the node
            // would still report a kept text and dropRareWhenAbsent would not release the fields.
            rare().text.reset();
            dropRareWhenAbsent();
        }
        clearSlot();
        if (text)
            putText(std::move(*text));
        return;
    }
    if (!content)
        return;
    // The text is copied out before the slot is cleared, as textView points into that slot. Only
    // then can the list be constructed in the same storage.
    if (std::optional<QString> text = this->text()) {
        rare().text = std::move(text);
        clearSlot();
    }
    new (&m_storage.content) QList<ADFNode>(std::move(*content));
    m_slot = Slot::content;
}

const std::optional<QList<ADFMark>> &ADFNode::marks() const
{
    static const std::optional<QList<ADFMark>> none;
    return m_rare ? m_rare->marks : none;
}

void ADFNode::setMarks(std::optional<QList<ADFMark>> marks)
{
    // Clearing marks on a node without rare fields returns early, so the call costs no allocation.
    // setAttrs and setVersion do the same.
    if (!marks && !m_rare)
        return;
    rare().marks = std::move(marks);
    dropRareWhenAbsent();
}

const std::optional<JSONValue::Object> &ADFNode::attrs() const
{
    static const std::optional<JSONValue::Object> none;
    return m_rare ? m_rare->attrs : none;
}

void ADFNode::setAttrs(std::optional<JSONValue::Object> attrs)
{
    if (!attrs && !m_rare)
        return;
    rare().attrs = std::move(attrs);
    dropRareWhenAbsent();
}

// Adds or replaces one attribute and leaves the others as they are. The object is created on first
// use, and since it is present afterwards there is nothing to drop.
void ADFNode::setAttribute(const QString &name, JSONValue value)
{
    std::optional<JSONValue::Object> &attrs = rare().attrs;
    if (!attrs)
        attrs = JSONValue::Object();
    attrs->insert(name, std::move(value));
}

std::optional<qint64> ADFNode::version() const
{
    return m_rare ? m_rare->version : std::nullopt;
}

void ADFNode::setVersion(std::optional<qint64> version)
{
    if (!version && !m_rare)
        return;
    rare().version = version;
    dropRareWhenAbsent();
}

// Allocates the rare fields when they are missing, so it is meant for writing. Readers test m_rare
// first, which keeps plain nodes without any.
ADFNode::Rare &ADFNode::rare()
{
    if (!m_rare)
        m_rare = new Rare;
    return *m_rare;
}

// Called after each change that may have removed something, so that a node goes back to its small
// form. A new rare field must be added to this condition, or its value would be lost as soon as
// the other fields are absent.
void ADFNode::dropRareWhenAbsent()
{
    if (m_rare && !m_rare->marks && !m_rare->attrs && !m_rare->version && m_rare->typeName.isEmpty() &&
        !m_rare->text)
        m_rare.reset();
}

const QSet<QString> &ADFNode::inlineContainers()
{
    static const QSet<QString> types{QStringLiteral("paragraph"), QStringLiteral("heading"),
                                     QStringLiteral("taskItem"), QStringLiteral("decisionItem"),
                                     QStringLiteral("codeBlock")};
    return types;
}

// Throws ADFFormatError when the value is not an object. An error from the reader is thrown again
// through locatedIn, which receives the caller's path.
ADFNode ADFNode::fromJson(const QJsonValue &json, const QString &path)
{
    if (!json.isObject())
        throw ADFFormatError(path, QStringLiteral("objet attendu"));
    // Read from its text, by the one reader of documents.
    try {
        return ADFDocumentReader::read(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact),
                                       std::nullopt)
            .document;
    } catch (const ADFFormatError &error) {
        throw error.locatedIn(path);
    }
}

QJsonValue ADFNode::toJson() const
{
    return writeNode<QJsonObject, QJsonArray>(*this, 1,
                                              [](const JSONValue &value) { return value.toJson(); });
}

JSONValue ADFNode::toJSONValue() const
{
    return JSONValue(writeNode<JSONValue::Object, JSONValue::Array>(
        *this, 1, [](const JSONValue &value) { return value; }));
}

QByteArray ADFNode::toJsonText() const
{
    QByteArray out;
    writeNodeText(*this, 1, out);
    return out;
}

// Collects the nodes without children, in document order. A node with no children at all returns
// itself, and an empty paragraph counts as a leaf, so the result is never empty.
QList<ADFNode> ADFNode::leaves() const
{
    QList<ADFNode> result;
    walkPreOrder(*this, [&](const ADFNode &node) {
        if (!hasChildren(node))
            result.append(node);
        return true;
    });
    return result;
}

std::optional<QString> ADFNode::attributeText(const QString &name) const
{
    const JSONValue *const value = memberOf(attrs(), name);
    if (!value)
        return std::nullopt;
    return value->string();
}

std::optional<qint64> ADFNode::attributeInteger(const QString &name) const
{
    const JSONValue *const value = memberOf(attrs(), name);
    if (!value)
        return std::nullopt;
    return value->integer();
}

QString ADFNode::plainText() const
{
    return plainTextBeginning(std::numeric_limits<qsizetype>::max());
}

// Charges a block with all its descendants, or charges nothing: the counters change only once the
// whole block is known to fit. The walk stops at the first excess, so a huge block is not counted
// to its end. The order of visits does not matter for the totals.
bool ADFNode::Budget::take(const ADFNode &block)
{
    qsizetype taken = 0;
    qsizetype letters = 0;
    QList<const ADFNode *> pending{&block};
    while (!pending.isEmpty()) {
        const ADFNode *node = pending.takeLast();
        ++taken;
        letters += node->textView().size();
        if (taken > nodes || letters > characters)
            return false;
        for (const ADFNode &child : node->content())
            pending.append(&child);
    }
    nodes -= taken;
    characters -= letters;
    return true;
}

namespace {

// A table as far as the budget allows, whole rows first, each row to its first columns; `cut` says whether
// anything was left out.
ADFNode tableBeginning(const ADFNode &table, ADFNode::Budget budget, bool &cut)
{
    QList<ADFNode> rows;
    cut = false;
    // The table itself is one node.
    --budget.nodes;
    // The budget is a private copy, used to find how many rows fit; beginningOf charges the
    // trimmed table to the real one afterwards. Counting the table node beforehand makes that
    // second count agree with this one.
    for (const ADFNode &row : table.content()) {
        ADFNode kept = row;
        // Surplus columns are removed before the row is measured, so that a very wide row is
        // judged by what would be kept of it. This sets `cut` but goes on to the next row, whereas
        // a row over budget ends the table.
        if (row.content().size() > ADFNode::maxKeptColumns) {
            kept.setContent(row.content().mid(0, ADFNode::maxKeptColumns));
            cut = true;
        }
        if (!budget.take(kept)) {
            cut = true;
            break;
        }
        rows.append(kept);
    }
    ADFNode trimmed = table;
    if (cut)
        trimmed.setContent(rows);
    return trimmed;
}

} // namespace

// Keeps whole blocks from the start while they fit, and sets `cut` when anything was left out. The
// first block that was trimmed or did not fit is the last one considered, so the result is a true
// beginning without gaps.
QList<ADFNode> ADFNode::beginningOf(const QList<ADFNode> &blocks, bool &cut)
{
    QList<ADFNode> kept;
    cut = false;
    Budget budget;
    for (const ADFNode &whole : blocks) {
        bool trimmed = false;
        const ADFNode block = whole.type() == u"table" ? tableBeginning(whole, budget, trimmed) : whole;
        const Budget before = budget;
        if (budget.take(block)) {
            // A table whose first row is already past the bound leaves nothing.
            if (!block.content().isEmpty() || !trimmed)
                kept.append(block);
            if (!trimmed)
                continue;
            cut = true;
            break;
        }
        // A block too large to keep is reduced to one paragraph with as much of its plain text as
        // the remaining characters allow. Its formatting is lost, but a single enormous paragraph
        // still shows its start instead of nothing.
        const QString beginning = whole.plainTextBeginning(before.characters);
        if (!beginning.isEmpty()) {
            ADFNode text(QStringLiteral("text"));
            text.setText(beginning);
            ADFNode paragraph(QStringLiteral("paragraph"));
            paragraph.setContent(QList<ADFNode>{text});
            kept.append(paragraph);
        }
        cut = true;
        break;
    }
    return kept;
}

QString ADFNode::plainTextBeginning(qsizetype length) const
{
    // Written in document order with an explicit stack, a line break before each block after the first of its
    // container, and no further than asked: the beginning of a text of megabytes is not a copy of all of it.
    QString text;
    const auto appendOwn = [&](const ADFNode &node) {
        // Never negative for a length of zero or more: the loop runs only while a character is
        // free, so a line break can use up the last one and leave a room of 0 for the child that
        // follows.
        const qsizetype room = length - text.size();
        if (node.type() == u"text") {
            text.append(node.textView().left(room));
            return true;
        }
        if (std::optional<QString> own = ownPlainText(node)) {
            text.append(QStringView(*own).left(room));
            return true;
        }
        return false;
    };
    struct Frame
    {
        const ADFNode *node;
        qsizetype next;
        bool isInline;
    };
    std::vector<Frame> stack;
    if (!appendOwn(*this))
        stack.push_back({this, 0, inlineContainers().contains(type())});
    while (!stack.empty() && text.size() < length) {
        Frame &frame = stack.back();
        if (frame.next == frame.node->content().size()) {
            stack.pop_back();
            continue;
        }
        // The break depends on the child's position, not on whether text was written before it.
        // Paragraphs "a", empty and "b" give "a", an empty line and "b". Inline containers join
        // their children directly, so a word split over two runs stays whole.
        if (frame.next > 0 && !frame.isInline)
            text.append(u'\n');
        // `child` refers to the tree and not to the stack, so it stays valid when push_back
        // relocates the frames. `frame` does not, and must not be used after that push.
        const ADFNode &child = frame.node->content().at(frame.next++);
        if (!appendOwn(child))
            stack.push_back({&child, 0, inlineContainers().contains(child.type())});
    }
    text.truncate(length);
    return text;
}

bool ADFNode::isEmpty() const
{
    // Rich nodes such as a table or media count as content even without a letter in them, so they
    // are looked for before the text is examined.
    if (containsRichContent())
        return false;
    // Whether its plain text is only white space, read in place: a text of megabytes is not copied to learn
    // that it holds a letter.
    const auto blank = [](QStringView text) {
        return std::all_of(text.begin(), text.end(),
                           [](QChar c) { return Text::isWhitespaceOrNewline(c.unicode()); });
    };
    // Children are stacked in no particular order, since one visible character anywhere settles
    // the answer. A mention without a text attribute reads as "@" and therefore makes the document
    // non-empty.
    std::vector<const ADFNode *> pending{this};
    while (!pending.empty()) {
        const ADFNode &node = *pending.back();
        pending.pop_back();
        if (node.type() == u"text") {
            if (!blank(node.textView()))
                return false;
            continue;
        }
        if (const std::optional<QString> own = ownPlainText(node)) {
            if (!blank(*own))
                return false;
            continue;
        }
        for (const ADFNode &child : node.content())
            pending.push_back(&child);
    }
    return true;
}

bool ADFNode::containsRichContent() const
{
    // Names are compared rather than indexes, because some of these types, "layoutSection" among
    // them, are not in knownTypes.
    static const QSet<QString> richTypes{QStringLiteral("table"),        QStringLiteral("media"),
                                         QStringLiteral("mediaSingle"),  QStringLiteral("mediaGroup"),
                                         QStringLiteral("panel"),        QStringLiteral("expand"),
                                         QStringLiteral("nestedExpand"), QStringLiteral("layoutSection"),
                                         QStringLiteral("extension"),    QStringLiteral("bodiedExtension")};
    bool found = false;
    walkPreOrder(*this, [&](const ADFNode &node) {
        found = richTypes.contains(node.type());
        return !found;
    });
    return found;
}

// Reads back, in document order, the attribute that annotated() writes. Nodes without it are
// skipped, so positions in the result need not match positions of media nodes.
QStringList ADFNode::mediaAttachmentIDs() const
{
    QStringList ids;
    walkPreOrder(*this, [&](const ADFNode &node) {
        if (std::optional<QString> id = node.attributeText(QStringLiteral("kestreluxAttachmentID")))
            ids.append(*id);
        return true;
    });
    return ids;
}

QStringList ADFNode::linkURLs() const
{
    QStringList urls;
    walkPreOrder(*this, [&](const ADFNode &node) {
        if (node.marks()) {
            for (const ADFMark &mark : *node.marks()) {
                if (mark.type != u"link")
                    continue;
                if (std::optional<QString> href = mark.attributeText(QStringLiteral("href")))
                    urls.append(*href);
            }
        }
        if (node.type() == u"inlineCard") {
            if (std::optional<QString> url = node.attributeText(QStringLiteral("url")))
                urls.append(*url);
        }
        return true;
    });
    return urls;
}

// Returns a copy in which the media nodes, taken in document order, receive the ids from `cursor`
// on. The cursor is left after the last media node met, so a following call can continue with the
// same list.
ADFNode ADFNode::annotated(const QStringList &ids, qsizetype &cursor) const
{
    // Rebuilds the tree in pre-order with an explicit stack; each frame collects its rebuilt children.
    struct Frame
    {
        const ADFNode *source;
        ADFNode copy;
        qsizetype next = 0;
        QList<ADFNode> children;
    };
    std::vector<Frame> stack;
    ADFNode result;
    auto open = [&](const ADFNode &source) {
        ADFNode copy = source;
        if (copy.type() == u"media" || copy.type() == u"mediaInline") {
            if (cursor >= 0 && cursor < ids.size())
                copy.setAttribute(QStringLiteral("kestreluxAttachmentID"), JSONValue(ids.at(cursor)));
            // Advances even when no id is left, so the cursor counts media nodes. With two ids,
            // three media nodes and a cursor starting at 0, the first two get ids, the third is
            // left as it was and the cursor ends at 3.
            ++cursor;
        }
        stack.push_back({&source, std::move(copy), 0, {}});
    };
    open(*this);
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next < frame.source->content().size()) {
            const ADFNode &child = frame.source->content().at(frame.next++);
            open(child);
            continue;
        }
        ADFNode done = std::move(frame.copy);
        // A node that had no list of children must not gain an empty one, as the two are written
        // differently and compare as different.
        if (done.hasContent())
            done.setContent(std::move(frame.children));
        stack.pop_back();
        if (stack.empty())
            result = std::move(done);
        else
            stack.back().children.append(std::move(done));
    }
    return result;
}

// Lists mentions in document order, repeated ones included. A mention without an id is skipped,
// and one leading "@" is removed so that the name matches the form splitMentions starts from.
QList<JiraUser> ADFNode::mentionedUsers() const
{
    QList<JiraUser> users;
    walkPreOrder(*this, [&](const ADFNode &node) {
        if (node.type() != u"mention")
            return true;
        const std::optional<QString> id = node.attributeText(QStringLiteral("id"));
        if (!id)
            return true;
        QString name = node.attributeText(QStringLiteral("text")).value_or(QString());
        if (name.startsWith(QLatin1Char('@')))
            name.remove(0, 1);
        users.append(JiraUser{*id, name, std::nullopt, std::nullopt});
        return true;
    });
    return users;
}

ADFNode ADFNode::linkingMentions(const QList<JiraUser> &users) const
{
    // Longest names first, so "Ana Lima" is tried before "Ana"; equal lengths keep the given order.
    QList<std::pair<qsizetype, JiraUser>> sized;
    for (const JiraUser &user : users) {
        // An empty name would match right after a lone "@" followed by a space, turning that sign
        // into a mention of nobody in particular.
        if (!user.name.isEmpty())
            sized.append({Text::graphemes(user.name).size(), user});
    }
    // The end-of-name check in splitMentions does not settle this alone: in "@Ana Lima", "Ana" is
    // followed by a space and would be accepted, leaving " Lima" behind as text.
    std::stable_sort(sized.begin(), sized.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<JiraUser> candidates;
    candidates.reserve(sized.size());
    for (const auto &[length, user] : sized)
        candidates.append(user);
    if (candidates.isEmpty() || !hasContent() || isCode(*this))
        return *this;

    // Rebuilds the tree with an explicit stack; each frame collects the new children of one node.
    struct Frame
    {
        const ADFNode *source;
        qsizetype next;
        QList<ADFNode> children;
    };
    std::vector<Frame> stack;
    stack.push_back({this, 0, {}});
    ADFNode result;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next < frame.source->content().size()) {
            const ADFNode &child = frame.source->content().at(frame.next++);
            // A text marked as code or as a link keeps its "@" as typed and falls through to the
            // next branch, which copies it. Any other text containing "@" may become several
            // nodes, all appended in its place.
            if (child.type() == u"text" && child.textView().contains(QLatin1Char('@')) &&
                !hasMark(child, u"code") && !hasMark(child, u"link"))
                frame.children.append(splitMentions(child.textView().toString(), child.marks(), candidates));
            else if (!child.hasContent() || isCode(child))
                frame.children.append(child);
            else
                stack.push_back({&child, 0, {}});
            continue;
        }
        // Copying the source keeps its type, marks and attributes; only the children are replaced
        // by the rebuilt ones.
        ADFNode done = *frame.source;
        done.setContent(std::move(frame.children));
        stack.pop_back();
        if (stack.empty())
            result = std::move(done);
        else
            stack.back().children.append(std::move(done));
    }
    return result;
}

QList<ADFNode> ADFNode::splitMentions(const QString &text, const std::optional<QList<ADFMark>> &marks,
                                      const QList<JiraUser> &users)
{
    // Characters are compared as the user sees them: whole graphemes, in one normalisation form. The runs
    // keep the original characters.
    auto normalisedGraphemes = [](QStringList graphemes) {
        for (QString &grapheme : graphemes)
            grapheme = grapheme.normalized(QString::NormalizationForm_C);
        return graphemes;
    };
    const QStringList originals = Text::graphemes(text);
    // Both lists have one entry per grapheme, so an index found in the normalised list also
    // addresses the original characters.
    const QStringList characters = normalisedGraphemes(originals);
    QList<QStringList> names;
    names.reserve(users.size());
    for (const JiraUser &user : users)
        names.append(normalisedGraphemes(Text::graphemes(user.name)));

    auto isLetterOrNumber = [&](qsizetype index) {
        const QString &character = characters.at(index);
        return !character.isEmpty() && QChar::isLetterOrNumber(character.toUcs4().constFirst());
    };
    auto nameMatchesAt = [&](const QStringList &name, qsizetype start) {
        if (start + name.size() > characters.size())
            return false;
        for (qsizetype k = 0; k < name.size(); ++k) {
            if (characters.at(start + k) != name.at(k))
                return false;
        }
        // The name has to end where a word ends. For the user "Ana", "@Ana!" matches, but
        // "@Anabel" does not, because index 4 holds the letter "b".
        const qsizetype after = start + name.size();
        return after == characters.size() || !isLetterOrNumber(after);
    };

    QList<ADFNode> nodes;
    QString pending;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        ADFNode run(QStringLiteral("text"));
        run.setText(pending);
        run.setMarks(marks);
        nodes.append(std::move(run));
        pending.clear();
    };
    qsizetype i = 0;
    while (i < characters.size()) {
        qsizetype matched = -1;
        // An "@" straight after a letter or number is left alone, so the middle of an e-mail
        // address such as "joe@ana" does not become a mention.
        if (characters.at(i) == u"@" && (i == 0 || !isLetterOrNumber(i - 1))) {
            for (qsizetype u = 0; u < users.size(); ++u) {
                if (nameMatchesAt(names.at(u), i + 1)) {
                    matched = u;
                    break;
                }
            }
        }
        if (matched < 0) {
            pending += originals.at(i);
            ++i;
            continue;
        }
        // The text gathered so far has to be appended before the mention to keep the order.
        // Flushing an empty run adds nothing, so two adjacent mentions have no empty text node
        // between them.
        flush();
        const JiraUser &user = users.at(matched);
        ADFNode mention(QStringLiteral("mention"));
        mention.setAttrs(JSONValue::Object{{QStringLiteral("id"), JSONValue(user.id)},
                                           {QStringLiteral("text"), JSONValue(QLatin1Char('@') + user.name)},
                                           {QStringLiteral("accessLevel"), JSONValue(QString())}});
        nodes.append(std::move(mention));
        // Skips the name and its "@". In "Hi @Ana!" the sign is at 3, so the scan resumes at 3 + 3
        // + 1 = 7, the "!", and the result is "Hi ", the mention and "!".
        i += names.at(matched).size() + 1;
    }
    flush();
    return nodes;
}

bool ADFNode::operator==(const ADFNode &other) const
{
    std::vector<std::pair<const ADFNode *, const ADFNode *>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        // Nodes holding the same rare fields skip the comparison of marks, attributes and version.
        // An unlisted type name or a text kept aside is still covered, as type() and textView()
        // read them from there. hasText is compared too, because an absent and an empty text give
        // equal views.
        if (left->type() != right->type() || left->hasText() != right->hasText() ||
            left->textView() != right->textView() ||
            (left->m_rare != right->m_rare &&
             (left->marks() != right->marks() || left->attrs() != right->attrs() ||
              left->version() != right->version())) ||
            left->hasContent() != right->hasContent())
            return false;
        const QList<ADFNode> &leftChildren = left->content();
        const QList<ADFNode> &rightChildren = right->content();
        // Two lists sharing the same data are equal without a look inside, which makes comparing a
        // document with a barely changed copy cheap.
        if (leftChildren.isSharedWith(rightChildren))
            continue;
        if (leftChildren.size() != rightChildren.size())
            return false;
        for (qsizetype i = 0; i < leftChildren.size(); ++i)
            pending.emplace_back(&leftChildren.at(i), &rightChildren.at(i));
    }
    return true;
}

size_t qHash(const ADFNode &node, size_t seed)
{
    // Pre-order with the number of children of each node describes the shape exactly.
    walkPreOrder(node, [&](const ADFNode &each) {
        // Covers the fields operator== compares, so equal trees get equal hashes; a field added to
        // one belongs in the other. The has_value flags separate an absent field from an empty or
        // zero one, which value_or alone would merge.
        seed = qHashMulti(seed, each.type(), each.hasText(), each.textView(), each.marks().has_value(),
                          each.marks().value_or(QList<ADFMark>()), each.attrs().has_value(),
                          each.version().has_value(), each.version().value_or(0), each.hasContent(),
                          each.content().size());
        if (each.attrs())
            seed = qHash(*each.attrs(), seed);
        return true;
    });
    return seed;
}
