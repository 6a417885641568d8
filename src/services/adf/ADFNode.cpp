#include "services/adf/ADFNode.h"

#include "models/Text.h"
#include "services/adf/ADFFormatError.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

QString memberPath(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString itemPath(const QString &path, qsizetype index)
{
    return path + QStringLiteral("[%1]").arg(index);
}

// The node type names the program knows, as shared constants: a document holds many nodes of few
// types, so a name read from JSON costs each node no text of its own.
QString sharedTypeName(QString name)
{
    static const QSet<QString> known{
        QStringLiteral("doc"),          QStringLiteral("paragraph"),   QStringLiteral("text"),
        QStringLiteral("hardBreak"),    QStringLiteral("heading"),     QStringLiteral("bulletList"),
        QStringLiteral("orderedList"),  QStringLiteral("listItem"),    QStringLiteral("taskList"),
        QStringLiteral("taskItem"),     QStringLiteral("codeBlock"),   QStringLiteral("blockquote"),
        QStringLiteral("rule"),         QStringLiteral("mention"),     QStringLiteral("emoji"),
        QStringLiteral("inlineCard"),   QStringLiteral("blockCard"),   QStringLiteral("status"),
        QStringLiteral("date"),         QStringLiteral("media"),       QStringLiteral("mediaInline"),
        QStringLiteral("mediaSingle"),  QStringLiteral("mediaGroup"),  QStringLiteral("table"),
        QStringLiteral("tableRow"),     QStringLiteral("tableHeader"), QStringLiteral("tableCell"),
        QStringLiteral("panel"),        QStringLiteral("expand"),      QStringLiteral("nestedExpand"),
        QStringLiteral("decisionList"), QStringLiteral("decisionItem")};
    const auto shared = known.constFind(name);
    return shared == known.cend() ? name : *shared;
}

// A member that is missing or null counts as absent.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Reads every field but the children, and returns the children's JSON, if any, through `children`.
ADFNode readOwnFields(const QJsonValue &json, const QString &path, std::optional<QJsonArray> *children)
{
    if (!json.isObject())
        throw ADFFormatError(path, QStringLiteral("objet attendu"));
    const QJsonObject object = json.toObject();
    ADFNode node;

    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        throw ADFFormatError(memberPath(path, QStringLiteral("type")), QStringLiteral("texte attendu"));
    node.type = sharedTypeName(type.toString());

    const QJsonValue text = object.value(QLatin1String("text"));
    if (!isAbsent(text)) {
        if (!text.isString())
            throw ADFFormatError(memberPath(path, QStringLiteral("text")), QStringLiteral("texte attendu"));
        node.text = text.toString();
    }

    const QJsonValue marks = object.value(QLatin1String("marks"));
    if (!isAbsent(marks)) {
        const QString marksPath = memberPath(path, QStringLiteral("marks"));
        if (!marks.isArray())
            throw ADFFormatError(marksPath, QStringLiteral("liste attendue"));
        const QJsonArray array = marks.toArray();
        QList<ADFMark> list;
        list.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            list.append(ADFMark::fromJson(array.at(i), itemPath(marksPath, i)));
        node.setMarks(std::move(list));
    }

    const QJsonValue attrs = object.value(QLatin1String("attrs"));
    if (!isAbsent(attrs)) {
        const QString attrsPath = memberPath(path, QStringLiteral("attrs"));
        if (!attrs.isObject())
            throw ADFFormatError(attrsPath, QStringLiteral("objet attendu"));
        node.setAttrs(*JSONValue::fromJson(attrs, attrsPath).objectValue());
    }

    const QJsonValue version = object.value(QLatin1String("version"));
    if (!isAbsent(version)) {
        const double number = version.toDouble(std::nan(""));
        // ±2^63 bounds the signed 64-bit range.
        if (!version.isDouble() || std::trunc(number) != number || std::fabs(number) >= 9223372036854775808.0)
            throw ADFFormatError(memberPath(path, QStringLiteral("version")),
                                 QStringLiteral("entier attendu"));
        node.setVersion(static_cast<qint64>(number));
    }

    const QJsonValue content = object.value(QLatin1String("content"));
    if (!isAbsent(content)) {
        if (!content.isArray())
            throw ADFFormatError(memberPath(path, QStringLiteral("content")),
                                 QStringLiteral("liste attendue"));
        *children = content.toArray();
    }
    return node;
}

// The childless nodes under a JSON node, in document order, without recursion; every node on the way is
// still checked.
QList<ADFNode> readLeaves(const QJsonValue &json, const QString &path)
{
    QList<ADFNode> leaves;
    std::vector<std::pair<QJsonValue, QString>> pending{{json, path}};
    while (!pending.empty()) {
        auto [value, valuePath] = std::move(pending.back());
        pending.pop_back();
        std::optional<QJsonArray> children;
        ADFNode node = readOwnFields(value, valuePath, &children);
        if (!children || children->isEmpty()) {
            if (children)
                node.content = QList<ADFNode>();
            leaves.append(std::move(node));
            continue;
        }
        const QString contentPath = memberPath(valuePath, QStringLiteral("content"));
        for (qsizetype i = children->size() - 1; i >= 0; --i)
            pending.emplace_back(children->at(i), itemPath(contentPath, i));
    }
    return leaves;
}

ADFNode readNode(const QJsonValue &json, const QString &path, int depth)
{
    std::optional<QJsonArray> children;
    ADFNode node = readOwnFields(json, path, &children);
    if (!children)
        return node;
    const QString contentPath = memberPath(path, QStringLiteral("content"));
    QList<ADFNode> list;
    list.reserve(children->size());
    for (qsizetype i = 0; i < children->size(); ++i) {
        if (depth + 1 < ADFNode::maxDepth)
            list.append(readNode(children->at(i), itemPath(contentPath, i), depth + 1));
        else
            list.append(readLeaves(children->at(i), itemPath(contentPath, i)));
    }
    node.content = std::move(list);
    return node;
}

bool hasChildren(const ADFNode &node)
{
    return node.content && !node.content->isEmpty();
}

// Calls write(child) for every child of a node at `depth` as it is written: at the depth limit, each
// child is replaced by its leaves. Recursion through `write` is therefore bounded by the limit.
template<typename Write>
void forEachWrittenChild(const QList<ADFNode> &content, int depth, Write write)
{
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
    Object object;
    object.insert(QStringLiteral("type"), convert(JSONValue(node.type)));
    if (node.text)
        object.insert(QStringLiteral("text"), convert(JSONValue(*node.text)));
    if (node.content) {
        Array children;
        forEachWrittenChild(*node.content, depth, [&](const ADFNode &child) {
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

void writeNodeText(const ADFNode &node, int depth, QByteArray &out)
{
    out.append("{\"type\":");
    JSONValue::writeJsonString(node.type, out);
    if (node.text) {
        out.append(",\"text\":");
        JSONValue::writeJsonString(*node.text, out);
    }
    if (node.content) {
        out.append(",\"content\":[");
        bool first = true;
        forEachWrittenChild(*node.content, depth, [&](const ADFNode &child) {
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

std::optional<QString> ownPlainText(const ADFNode &node)
{
    if (node.type == u"text")
        return node.text.value_or(QString());
    if (node.type == u"hardBreak")
        return QStringLiteral("\n");
    if (node.type == u"mention")
        return node.attributeText(QStringLiteral("text")).value_or(QStringLiteral("@"));
    if (node.type == u"emoji") {
        if (auto text = node.attributeText(QStringLiteral("text")))
            return text;
        return node.attributeText(QStringLiteral("shortName")).value_or(QString());
    }
    if (node.type == u"inlineCard" || node.type == u"blockCard")
        return node.attributeText(QStringLiteral("url")).value_or(QString());
    return std::nullopt;
}

// Calls visit(node) on every node of the tree in pre-order (a node before its children, children in order),
// without recursion. visit returns false to stop the walk.
template<typename Visit>
void walkPreOrder(const ADFNode &root, Visit visit)
{
    std::vector<const ADFNode *> pending{&root};
    while (!pending.empty()) {
        const ADFNode *node = pending.back();
        pending.pop_back();
        if (!visit(*node))
            return;
        if (node->content) {
            for (qsizetype i = node->content->size() - 1; i >= 0; --i)
                pending.push_back(&node->content->at(i));
        }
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
    return node.type == u"codeBlock";
}

} // namespace

ADFNode &ADFNode::operator=(const ADFNode &other)
{
    ADFNode copy(other);
    return *this = std::move(copy);
}

ADFNode &ADFNode::operator=(ADFNode &&other) noexcept
{
    ADFNode taken(std::move(other));
    std::swap(type, taken.type);
    std::swap(text, taken.text);
    std::swap(content, taken.content);
    m_rare.swap(taken.m_rare);
    return *this;
}

const std::optional<QList<ADFMark>> &ADFNode::marks() const
{
    static const std::optional<QList<ADFMark>> none;
    return m_rare ? m_rare->marks : none;
}

void ADFNode::setMarks(std::optional<QList<ADFMark>> marks)
{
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
    rare().attrs = std::move(attrs);
    dropRareWhenAbsent();
}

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
    rare().version = version;
    dropRareWhenAbsent();
}

ADFNode::Rare &ADFNode::rare()
{
    if (!m_rare)
        m_rare = new Rare;
    return *m_rare;
}

void ADFNode::dropRareWhenAbsent()
{
    if (m_rare && !m_rare->marks && !m_rare->attrs && !m_rare->version)
        m_rare.reset();
}

ADFNode::~ADFNode()
{
    // Children are taken apart one level at a time so that a deep tree is freed without recursion. A list
    // still shared with another tree only loses a reference, which frees nothing.
    if (!hasChildren(*this) || !content->isDetached())
        return;
    // Most nodes hold only leaves (paragraphs of text): their list is freed as usual, one level deep.
    if (std::none_of(content->cbegin(), content->cend(), hasChildren))
        return;
    std::vector<QList<ADFNode>> pending;
    pending.push_back(std::move(*content));
    while (!pending.empty()) {
        QList<ADFNode> list = std::move(pending.back());
        pending.pop_back();
        if (!list.isDetached())
            continue;
        for (ADFNode &child : list) {
            if (hasChildren(child))
                pending.push_back(std::move(*child.content));
        }
    }
}

const QSet<QString> &ADFNode::inlineContainers()
{
    static const QSet<QString> types{QStringLiteral("paragraph"), QStringLiteral("heading"),
                                     QStringLiteral("taskItem"), QStringLiteral("decisionItem"),
                                     QStringLiteral("codeBlock")};
    return types;
}

ADFNode ADFNode::fromJson(const QJsonValue &json, const QString &path)
{
    return readNode(json, path, 1);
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
    // A post-order walk with an explicit stack: each frame gathers the texts of its children.
    struct Frame
    {
        const ADFNode *node;
        qsizetype next = 0;
        QStringList parts;
    };
    std::vector<Frame> stack;
    stack.push_back({this, 0, {}});
    QString result;
    auto finish = [&](QString text) {
        stack.pop_back();
        if (stack.empty())
            result = std::move(text);
        else
            stack.back().parts.append(std::move(text));
    };
    while (!stack.empty()) {
        Frame &frame = stack.back();
        const ADFNode &node = *frame.node;
        if (frame.next == 0) {
            if (std::optional<QString> own = ownPlainText(node)) {
                finish(std::move(*own));
                continue;
            }
        }
        if (node.content && frame.next < node.content->size()) {
            const ADFNode *child = &node.content->at(frame.next++);
            stack.push_back({child, 0, {}});
            continue;
        }
        const bool isInline = inlineContainers().contains(node.type);
        finish(frame.parts.join(isInline ? QString() : QStringLiteral("\n")));
    }
    return result;
}

bool ADFNode::isEmpty() const
{
    return Text::trimWhitespace(plainText()).isEmpty() && !containsRichContent();
}

bool ADFNode::containsRichContent() const
{
    static const QSet<QString> richTypes{QStringLiteral("table"),        QStringLiteral("media"),
                                         QStringLiteral("mediaSingle"),  QStringLiteral("mediaGroup"),
                                         QStringLiteral("panel"),        QStringLiteral("expand"),
                                         QStringLiteral("nestedExpand"), QStringLiteral("layoutSection"),
                                         QStringLiteral("extension"),    QStringLiteral("bodiedExtension")};
    bool found = false;
    walkPreOrder(*this, [&](const ADFNode &node) {
        found = richTypes.contains(node.type);
        return !found;
    });
    return found;
}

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
        if (node.type == u"inlineCard") {
            if (std::optional<QString> url = node.attributeText(QStringLiteral("url")))
                urls.append(*url);
        }
        return true;
    });
    return urls;
}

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
        if (copy.type == u"media" || copy.type == u"mediaInline") {
            if (cursor >= 0 && cursor < ids.size())
                copy.setAttribute(QStringLiteral("kestreluxAttachmentID"), JSONValue(ids.at(cursor)));
            ++cursor;
        }
        stack.push_back({&source, std::move(copy), 0, {}});
    };
    open(*this);
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.source->content && frame.next < frame.source->content->size()) {
            const ADFNode &child = frame.source->content->at(frame.next++);
            open(child);
            continue;
        }
        ADFNode done = std::move(frame.copy);
        if (done.content)
            done.content = std::move(frame.children);
        stack.pop_back();
        if (stack.empty())
            result = std::move(done);
        else
            stack.back().children.append(std::move(done));
    }
    return result;
}

QList<JiraUser> ADFNode::mentionedUsers() const
{
    QList<JiraUser> users;
    walkPreOrder(*this, [&](const ADFNode &node) {
        if (node.type != u"mention")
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
        if (!user.name.isEmpty())
            sized.append({Text::graphemes(user.name).size(), user});
    }
    std::stable_sort(sized.begin(), sized.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<JiraUser> candidates;
    candidates.reserve(sized.size());
    for (const auto &[length, user] : sized)
        candidates.append(user);
    if (candidates.isEmpty() || !content || isCode(*this))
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
        if (frame.next < frame.source->content->size()) {
            const ADFNode &child = frame.source->content->at(frame.next++);
            if (child.type == u"text" && child.text && child.text->contains(QLatin1Char('@')) &&
                !hasMark(child, u"code") && !hasMark(child, u"link"))
                frame.children.append(splitMentions(*child.text, child.marks(), candidates));
            else if (!child.content || isCode(child))
                frame.children.append(child);
            else
                stack.push_back({&child, 0, {}});
            continue;
        }
        ADFNode done = *frame.source;
        done.content = std::move(frame.children);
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
        const qsizetype after = start + name.size();
        return after == characters.size() || !isLetterOrNumber(after);
    };

    QList<ADFNode> nodes;
    QString pending;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        ADFNode run;
        run.type = QStringLiteral("text");
        run.text = pending;
        run.setMarks(marks);
        nodes.append(std::move(run));
        pending.clear();
    };
    qsizetype i = 0;
    while (i < characters.size()) {
        qsizetype matched = -1;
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
        flush();
        const JiraUser &user = users.at(matched);
        ADFNode mention;
        mention.type = QStringLiteral("mention");
        mention.setAttrs(JSONValue::Object{{QStringLiteral("id"), JSONValue(user.id)},
                                           {QStringLiteral("text"), JSONValue(QLatin1Char('@') + user.name)},
                                           {QStringLiteral("accessLevel"), JSONValue(QString())}});
        nodes.append(std::move(mention));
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
        if (left->type != right->type || left->text != right->text ||
            (left->m_rare != right->m_rare &&
             (left->marks() != right->marks() || left->attrs() != right->attrs() ||
              left->version() != right->version())) ||
            left->content.has_value() != right->content.has_value())
            return false;
        if (!left->content || left->content->isSharedWith(*right->content))
            continue;
        if (left->content->size() != right->content->size())
            return false;
        for (qsizetype i = 0; i < left->content->size(); ++i)
            pending.emplace_back(&left->content->at(i), &right->content->at(i));
    }
    return true;
}

size_t qHash(const ADFNode &node, size_t seed)
{
    // Pre-order with the number of children of each node describes the shape exactly.
    walkPreOrder(node, [&](const ADFNode &each) {
        seed = qHashMulti(seed, each.type, each.text.has_value(), each.text.value_or(QString()),
                          each.marks().has_value(), each.marks().value_or(QList<ADFMark>()),
                          each.attrs().has_value(), each.version().has_value(), each.version().value_or(0),
                          each.content.has_value(), each.content ? each.content->size() : 0);
        if (each.attrs())
            seed = qHash(*each.attrs(), seed);
        return true;
    });
    return seed;
}
