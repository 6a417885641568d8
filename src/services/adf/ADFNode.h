#pragma once

#include "models/JiraUser.h"
#include "services/adf/ADFMark.h"
#include "services/adf/JSONValue.h"

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One node of a rich-text document, kept generically (type, text, children, marks, attributes) so that
// node kinds and attributes the program does not know travel back to the tracker untouched.
//
// Documents are bounded to maxDepth levels when read from or written to JSON: below that, nested content
// is flattened into the leaves it holds, so no input can exhaust the stack. Every query walks the tree
// without recursion, and destroying a tree does not recurse either, whatever its depth.
//
// A pasted text can hold a million nodes, so a node stays small (40 bytes): its type is an index into
// the known types, its text or children share one slot, and the fields most nodes leave absent (marks,
// attributes, version, an unknown type's name) live together in one block shared between copies,
// allocated only for the nodes that carry one of them.
struct ADFNode
{
    static constexpr int maxDepth = 64;

    // How much of a document is drawn and kept: three times the longest text a tracker keeps (a text field
    // holds at most 32,767 characters) and as many nodes as 5,000 paragraphs of fewer than seven characters
    // each in that text. A table keeps its first columns only, far more than a real table has. Past these the
    // document is a hostile or broken site's, and only its beginning is worth the memory and the layout.
    static constexpr qsizetype maxKeptCharacters = 100'000;
    static constexpr qsizetype maxKeptNodes = 10'000;
    static constexpr qsizetype maxKeptColumns = 100;

    // What the bounds still allow as a document's blocks are taken, in nodes and characters.
    struct Budget
    {
        qsizetype nodes = maxKeptNodes;
        qsizetype characters = maxKeptCharacters;

        // Takes a block's nodes and characters, counted without recursion; false, and the budget as it was,
        // once they are past it.
        bool take(const ADFNode &block);
    };

    // The blocks as far as the bounds allow: whole blocks in order; a table that crosses a bound keeps its
    // first rows (each to its first columns), any other block that crosses one gives a paragraph of the
    // beginning of its plain text, and nothing after either is kept. `cut` says whether anything was left
    // out.
    static QList<ADFNode> beginningOf(const QList<ADFNode> &blocks, bool &cut);

    ADFNode() = default;
    // A node of the given type with nothing else.
    explicit ADFNode(const QString &type);
    ADFNode(const ADFNode &other);
    ADFNode(ADFNode &&other) noexcept;
    // Assignment takes the new value whole before letting the old one go, so a node can be replaced by
    // one of its own descendants (`node = node.content().at(0)`).
    ADFNode &operator=(const ADFNode &other);
    ADFNode &operator=(ADFNode &&other) noexcept;
    ~ADFNode();

    const QString &type() const;
    void setType(const QString &type);

    // Absent and empty are different values, for the text as for the children.
    bool hasText() const;
    std::optional<QString> text() const;
    // The text without a copy, empty when absent; valid until the node is changed or moved.
    QStringView textView() const;
    void setText(std::optional<QString> text);

    bool hasContent() const;
    // The children; an empty list when absent.
    const QList<ADFNode> &content() const;
    // The children to change in place, created empty when absent.
    QList<ADFNode> &editContent();
    void setContent(std::optional<QList<ADFNode>> content);

    const std::optional<QList<ADFMark>> &marks() const;
    void setMarks(std::optional<QList<ADFMark>> marks);
    const std::optional<JSONValue::Object> &attrs() const;
    void setAttrs(std::optional<JSONValue::Object> attrs);
    // Sets one attribute, creating the attributes when absent.
    void setAttribute(const QString &name, JSONValue value);
    // Carried by the root "doc" node only.
    std::optional<qint64> version() const;
    void setVersion(std::optional<qint64> version);

    // Node types whose children are inline content.
    static const QSet<QString> &inlineContainers();

    // Strict reading: "type" must be a string; "text", "content", "marks", "attrs" and "version" may be
    // missing or null (both meaning absent) but otherwise must have their JSON type (an integral number for
    // "version"). Any fault fails the whole document with ADFFormatError. Other members are ignored.
    static ADFNode fromJson(const QJsonValue &json, const QString &path = QString());
    // Writes exactly the fields present; an absent field has no key at all.
    QJsonValue toJson() const;
    JSONValue toJSONValue() const;
    // The same JSON as compact text, written directly: what a request body carries.
    QByteArray toJsonText() const;

    // The nodes of this subtree that have no children, in document order (the node itself when it has
    // none): what remains of content nested deeper than maxDepth.
    QList<ADFNode> leaves() const;

    // An attribute read as text (a string, or a number written as text) or as an integer (a string parsed
    // strictly, or a number truncated); nothing when absent or of another kind.
    std::optional<QString> attributeText(const QString &name) const;
    std::optional<qint64> attributeInteger(const QString &name) const;

    QString plainText() const;
    // The first `length` characters of plainText(), made without reading further.
    QString plainTextBeginning(qsizetype length) const;
    bool isEmpty() const;
    bool containsRichContent() const;
    QStringList mediaAttachmentIDs() const;
    QStringList linkURLs() const;
    // The users of the mention nodes that carry an id, in document order, repeats kept.
    QList<JiraUser> mentionedUsers() const;

    // Tags the media nodes, in document order, with the given attachment identifiers; the cursor counts
    // every media node met, tagged or not.
    ADFNode annotated(const QStringList &ids, qsizetype &cursor) const;

    // Turns every "@" followed by the name of one of the users into a mention node. Longer names win over
    // their prefixes ("Ana Lima" before "Ana"); an "@" right after a letter or digit (an e-mail address)
    // or a name followed by a letter or digit links nothing. Code and links are left as they are: the
    // tracker refuses mentions inside code.
    ADFNode linkingMentions(const QList<JiraUser> &users) const;
    // The nodes that replace a text run: text runs (keeping the given marks) around mention nodes. Users
    // are tried in the given order.
    static QList<ADFNode> splitMentions(const QString &text, const std::optional<QList<ADFMark>> &marks,
                                        const QList<JiraUser> &users);

    bool operator==(const ADFNode &other) const;

private:
    // What one slot holds: a node carries text or children, rarely both (then the text moves to the
    // rare fields). Texts of a few characters, the most frequent runs of a pasted text, are kept in the
    // node itself.
    enum class Slot : quint8
    {
        empty,
        shortText,
        text,
        content
    };
    static constexpr int shortTextCapacity = 11;
    struct ShortText
    {
        char16_t units[shortTextCapacity];
        quint8 size;
    };
    union Storage {
        Storage() {}
        ~Storage() {}
        ShortText shortText;
        QString text;
        QList<ADFNode> content;
    };

    struct Rare : QSharedData
    {
        std::optional<QList<ADFMark>> marks;
        std::optional<JSONValue::Object> attrs;
        std::optional<qint64> version;
        // The name of a type the program does not know; the known ones are an index.
        QString typeName;
        // The text of a node that also has children.
        std::optional<QString> text;
    };

    // Null while every rare field is absent.
    QSharedDataPointer<Rare> m_rare;
    Storage m_storage;
    quint8 m_type = 0;
    Slot m_slot = Slot::empty;

    Rare &rare();
    void dropRareWhenAbsent();
    // Leaves the slot empty.
    void clearSlot() noexcept;
    // Both fill this slot, which must be empty; taking leaves the slot of `other` empty.
    template<typename Source>
    void fillSlot(Source &&other);
    void takeSlot(ADFNode &other) noexcept;
    void putText(QString text);
};

// Every member is relocatable, so lists of nodes grow by moving memory, not node by node.
Q_DECLARE_TYPEINFO(ADFNode, Q_RELOCATABLE_TYPE);

size_t qHash(const ADFNode &node, size_t seed = 0);
