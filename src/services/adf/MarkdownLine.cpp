#include "services/adf/MarkdownLine.h"

#include "models/Text.h"

#include <algorithm>
#include <optional>

namespace ADFMarkdown {

namespace {

// ---- Characters as the emphasis rules see them ----------------------------------------------------

// White space next to a run of "*", "_" or "~": a space of any width, a tab, a vertical tab or a form feed.
bool isFlankingSpace(char32_t c)
{
    return c == U'\t' || c == U'\v' || c == U'\f' || QChar::category(c) == QChar::Separator_Space;
}

// Punctuation next to such a run: ASCII punctuation and Unicode's punctuation (not its symbols, "€").
bool isPunctuation(char32_t c)
{
    if (c < 128)
        return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
    return QChar::isPunct(c);
}

// What a delimiter run has on one side, as the reader ranks it: white space (a line's edge counts as such),
// punctuation, or anything else.
enum class Flank
{
    space,
    punctuation,
    other
};

Flank flankOf(std::optional<char32_t> c)
{
    if (!c || isFlankingSpace(*c))
        return Flank::space;
    return isPunctuation(*c) ? Flank::punctuation : Flank::other;
}

// The first and last characters of a text that is not empty, a surrogate pair taken whole.
char32_t firstScalar(QStringView text)
{
    if (text.size() >= 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text[0].unicode();
}

char32_t lastScalar(QStringView text)
{
    const qsizetype size = text.size();
    if (size >= 2 && text[size - 1].isLowSurrogate() && text[size - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[size - 2], text[size - 1]);
    return text[size - 1].unicode();
}

// A character written as a character reference, which reads back as the character but stands between
// punctuation ("&" and ";") as far as the emphasis rules see, and is no white space to a line's trimming.
QString reference(char32_t c)
{
    return QStringLiteral("&#") + QString::number(c) + QLatin1Char(';');
}

void referFirst(QString &text)
{
    if (text.isEmpty())
        return;
    const char32_t c = firstScalar(text);
    text.replace(0, QChar::requiresSurrogates(c) ? 2 : 1, reference(c));
}

void referLast(QString &text)
{
    if (text.isEmpty())
        return;
    const char32_t c = lastScalar(text);
    const qsizetype length = QChar::requiresSurrogates(c) ? 2 : 1;
    text.replace(text.size() - length, length, reference(c));
}

// ---- Escaping ---------------------------------------------------------------------------------------

// Whether what follows an "&" makes it an entity ("&amp;", "&#233;", "&#x41;"): letters and digits up to a
// ";". What is written after a run of text is never a letter, a digit or ";".
bool startsEntity(QStringView rest)
{
    // No entity's name is longer.
    constexpr qsizetype longestName = 32;
    qsizetype at = rest.startsWith(u'#') ? 1 : 0;
    const qsizetype nameStart = at;
    while (at < rest.size() && at <= longestName && rest[at].unicode() < 128 && rest[at].isLetterOrNumber())
        ++at;
    return at > nameStart && at < rest.size() && rest[at] == u';';
}

// Whether a "<" followed by `rest` starts neither a tag nor an address: it must be followed by white space,
// or end the text (a mark's delimiters or code follow, or nothing). The reader also takes "< b:c>", with one
// space, for an address: so the word after that space must end before any ">", within the text or at the end
// of the line (`endsLine`).
bool startsNothing(QStringView rest, bool endsLine)
{
    if (rest.isEmpty())
        return true;
    if (!rest[0].isSpace())
        return false;
    // An address holds anything but ASCII spaces and controls and angle brackets. A space that ends the text
    // may yet be written as a reference, which an address holds.
    for (qsizetype at = 1; at + 1 < rest.size(); ++at) {
        if (rest[at] == u'>')
            return false;
        if (rest[at].unicode() <= u' ' || rest[at] == u'<')
            return true;
    }
    return rest.size() == 1 || rest.back() == u'<' || (rest.back() != u'>' && endsLine);
}

// A run of text written so that it reads back as itself where it stands: a backslash before every character
// that would have Markdown meaning there, and nowhere else, so that the text stays readable: an "_" inside a
// word, a "<" before a space, an "&" that starts no entity, a "~" other than a pair stay bare. What is
// written around the run is a mark's delimiters, code or a line's edge, never text: `afterTilde` says the
// run follows a "~", `following` is what comes after it (empty at the line's end).
QString escapedText(QStringView text, bool afterTilde, QStringView following)
{
    const qsizetype size = text.size();
    QString out;
    out.reserve(size + size / 8 + 2);
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        bool escape = false;
        switch (c.unicode()) {
        case u'\\':
        case u'`':
        case u'*':
        case u'[':
        case u']':
            escape = true;
            break;
        case u'_':
            // Inside a word an underscore neither opens nor closes emphasis.
            escape =
                i == 0 || i + 1 == size || !text[i - 1].isLetterOrNumber() || !text[i + 1].isLetterOrNumber();
            break;
        case u'<':
            escape = !startsNothing(text.sliced(i + 1), following.isEmpty());
            break;
        case u'&':
            escape = startsEntity(text.sliced(i + 1));
            break;
        case u'!':
            // Before a link it would make it a picture.
            escape = i + 1 == size && following.startsWith(u'[');
            break;
        case u'~': {
            // Only a pair strikes through; a run that meets the tildes written around it may make one.
            qsizetype end = i;
            while (end < size && text[end] == u'~')
                ++end;
            const bool strikes =
                end - i == 2 || (i == 0 && afterTilde) || (end == size && following.startsWith(u'~'));
            for (; i < end; ++i) {
                if (strikes)
                    out += u'\\';
                out += u'~';
            }
            --i;
            continue;
        }
        default:
            break;
        }
        if (escape)
            out += u'\\';
        out += c;
    }
    return out;
}

// Code as a code span reads it back: fenced by more backquotes than it holds in a row, and padded with a
// space where it starts or ends with a backquote or with a space at both ends, which the reading takes off.
QString codeSpan(QStringView text)
{
    qsizetype longest = 0;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        while (end < text.size() && text[end] == u'`')
            ++end;
        longest = std::max(longest, end - i);
        i = end == i ? i + 1 : end;
    }
    const QString fence(longest + 1, u'`');
    const bool allSpaces = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
    const bool pad = text.startsWith(u'`') || text.endsWith(u'`') ||
                     (text.startsWith(u' ') && text.endsWith(u' ') && !allSpaces);
    const QString space = pad ? QStringLiteral(" ") : QString();
    return fence + space + text.toString() + space + fence;
}

// Where a line would start a block for the block reader, its marker gets a backslash: a heading's first "#",
// a quotation's ">", the first "-" of a rule, a bullet's "-" or "+", the "." or ")" after an item's number.
void escapeBlockStart(QString &line)
{
    qsizetype at = 0;
    while (at < line.size() && Text::isSpaceOrTab(line[at].unicode()))
        ++at;
    if (at == line.size())
        return;
    const auto restIsBlank = [&](qsizetype from) {
        return std::all_of(line.cbegin() + from, line.cend(),
                           [](QChar c) { return Text::isSpaceOrTab(c.unicode()); });
    };
    if (line[at] == u'#') {
        qsizetype end = at;
        while (end < line.size() && line[end] == u'#')
            ++end;
        if (end - at <= 6 && (restIsBlank(end) || line[end] == u' '))
            line.insert(at, u'\\');
        return;
    }
    if (line[at] == u'>' || (QStringView(line).sliced(at).startsWith(u"---") && restIsBlank(at + 3))) {
        line.insert(at, u'\\');
        return;
    }
    // A list item: indented by spaces and tabs only.
    qsizetype indent = 0;
    while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
        ++indent;
    const QStringView rest = QStringView(line).sliced(indent);
    if (rest.size() >= 2 && (rest[0] == u'-' || rest[0] == u'+') && rest[1] == u' ') {
        line.insert(indent, u'\\');
        return;
    }
    // One to three numerals of any script, then "." or ")" and a space.
    qsizetype end = indent;
    int numerals = 0;
    while (end < line.size() && numerals < 4) {
        const char32_t scalar = firstScalar(QStringView(line).sliced(end));
        if (!QChar::isNumber(scalar))
            break;
        ++numerals;
        end += QChar::requiresSurrogates(scalar) ? 2 : 1;
    }
    if (numerals >= 1 && numerals <= 3 && end + 1 < line.size() && (line[end] == u'.' || line[end] == u')') &&
        line[end + 1] == u' ')
        line.insert(end, u'\\');
}

// ---- Marks ------------------------------------------------------------------------------------------

bool isTextRun(const ADFNode &node)
{
    return node.type() == u"text" && !node.hasContent() && !node.attrs();
}

bool hasMark(const ADFNode &node, QStringView type)
{
    return node.marks() && std::any_of(node.marks()->begin(), node.marks()->end(),
                                       [&](const ADFMark &mark) { return mark.type == type; });
}

// The same marks, in whatever order.
bool sameMarks(const ADFNode &a, const ADFNode &b)
{
    static const QList<ADFMark> none;
    const QList<ADFMark> &first = a.marks() ? *a.marks() : none;
    const QList<ADFMark> &second = b.marks() ? *b.marks() : none;
    if (first.size() != second.size())
        return false;
    return std::all_of(first.begin(), first.end(), [&](const ADFMark &mark) {
        return std::count(first.begin(), first.end(), mark) == std::count(second.begin(), second.end(), mark);
    });
}

QList<ADFNode> joinedRuns(const QList<ADFNode> &nodes)
{
    QList<ADFNode> joined;
    joined.reserve(nodes.size());
    for (const ADFNode &node : nodes) {
        if (!joined.isEmpty() && isTextRun(node) && isTextRun(joined.last()) &&
            sameMarks(node, joined.last())) {
            QString text = joined.last().textView().toString();
            text += node.textView();
            joined.last().setText(std::move(text));
            continue;
        }
        joined.append(node);
    }
    return joined;
}

ADFNode withoutMark(ADFNode node, QStringView type)
{
    QList<ADFMark> marks = *node.marks();
    marks.removeIf([&](const ADFMark &mark) { return mark.type == type; });
    node.setMarks(marks.isEmpty() ? std::nullopt : std::optional(marks));
    return node;
}

ADFNode withText(ADFNode node, QStringView text)
{
    node.setText(text.toString());
    return node;
}

// The stretches of text carrying `type` without the white space at their edges, which goes to runs of its own
// without that mark.
QList<ADFNode> spacesMovedOut(const QList<ADFNode> &nodes, QStringView type)
{
    if (std::none_of(nodes.begin(), nodes.end(), [&](const ADFNode &node) { return hasMark(node, type); }))
        return nodes;
    const auto isSpace = [](QChar c) { return isFlankingSpace(c.unicode()); };
    QList<ADFNode> result;
    result.reserve(nodes.size());
    qsizetype i = 0;
    while (i < nodes.size()) {
        if (!isTextRun(nodes.at(i)) || !hasMark(nodes.at(i), type)) {
            result.append(nodes.at(i));
            ++i;
            continue;
        }
        qsizetype end = i;
        qsizetype length = 0;
        while (end < nodes.size() && isTextRun(nodes.at(end)) && hasMark(nodes.at(end), type))
            length += nodes.at(end++).textView().size();
        // The white space at the stretch's start and end, counted over its runs.
        qsizetype leading = 0;
        for (qsizetype k = i; k < end; ++k) {
            const QStringView text = nodes.at(k).textView();
            const qsizetype spaces = std::find_if_not(text.begin(), text.end(), isSpace) - text.begin();
            leading += spaces;
            if (spaces < text.size())
                break;
        }
        qsizetype trailing = 0;
        if (leading < length) {
            for (qsizetype k = end - 1; k >= i; --k) {
                const QStringView text = nodes.at(k).textView();
                const qsizetype spaces =
                    std::find_if_not(text.rbegin(), text.rend(), isSpace) - text.rbegin();
                trailing += spaces;
                if (spaces < text.size())
                    break;
            }
        }
        // Each run cut where the marked middle of the stretch begins and ends.
        qsizetype offset = 0;
        for (qsizetype k = i; k < end; ++k) {
            const ADFNode &node = nodes.at(k);
            const QStringView text = node.textView();
            const qsizetype from = std::clamp(leading - offset, qsizetype(0), text.size());
            const qsizetype to = std::clamp(length - trailing - offset, from, text.size());
            if (from > 0)
                result.append(withText(withoutMark(node, type), text.first(from)));
            if (to > from)
                result.append(withText(node, text.sliced(from, to - from)));
            if (to < text.size())
                result.append(withText(withoutMark(node, type), text.sliced(to)));
            offset += text.size();
        }
        i = end;
    }
    return result;
}

// ---- Writing ----------------------------------------------------------------------------------------

// The marks written around stretches of text, from the outermost when several open together.
enum class Span : quint8
{
    link,
    strike,
    em,
    strong
};

struct OpenSpan
{
    Span span;
    // The address of a link.
    QString href;

    bool operator==(const OpenSpan &) const = default;
};

// The formatting of a run of text as the Markdown writes it.
struct Formatting
{
    bool code = false;
    // The marks written around it, a bit for each Span.
    quint8 spans = 0;
    std::optional<QString> href;

    bool has(Span span) const { return spans & (1u << quint8(span)); }
    bool carries(const OpenSpan &open) const
    {
        return has(open.span) && (open.span != Span::link || href == open.href);
    }
};

// The marks other than links written as delimiters of their own.
std::optional<Span> delimitedSpanNamed(QStringView type)
{
    if (type == QStringView(u"strike"))
        return Span::strike;
    if (type == QStringView(u"em"))
        return Span::em;
    if (type == QStringView(u"strong"))
        return Span::strong;
    return std::nullopt;
}

Formatting formattingOf(const ADFNode &node)
{
    Formatting formatting;
    if (!node.marks())
        return formatting;
    bool linkSeen = false;
    for (const ADFMark &mark : *node.marks()) {
        if (mark.type == QStringView(u"code")) {
            formatting.code = true;
        } else if (mark.type == QStringView(u"link")) {
            // The first link mark links the text, when it has an address.
            if (!std::exchange(linkSeen, true))
                formatting.href = mark.attributeText(QStringLiteral("href"));
        } else if (const std::optional<Span> span = delimitedSpanNamed(mark.type)) {
            formatting.spans |= quint8(1u << quint8(*span));
        }
    }
    if (formatting.href)
        formatting.spans |= quint8(1u << quint8(Span::link));
    return formatting;
}

struct Token
{
    enum class Kind : quint8
    {
        text,
        code,
        opening,
        closing
    };
    Kind kind;
    // Text not yet escaped, code as written, or the delimiter.
    QString written;
    Span span = Span::link;
    // For a delimiter, the index of the other one of its pair.
    qsizetype pair = -1;

    bool isDelimiter(Span which) const
    {
        return (kind == Kind::opening || kind == Kind::closing) && span == which;
    }
    bool isEmphasis() const { return isDelimiter(Span::em) || isDelimiter(Span::strong); }
    bool opensEmphasis() const { return kind == Kind::opening && isEmphasis(); }
    bool closesEmphasis() const { return kind == Kind::closing && isEmphasis(); }
    // The character an emphasis delimiter is written with.
    QChar emphasisCharacter() const { return written.at(0); }
    void writeEmphasisWith(QChar c)
    {
        if (emphasisCharacter() == c)
            return;
        static const QString underscores[] = {QStringLiteral("_"), QStringLiteral("__")};
        static const QString stars[] = {QStringLiteral("*"), QStringLiteral("**")};
        written = (c == u'_' ? underscores : stars)[span == Span::strong ? 1 : 0];
    }
};

Token delimiter(Token::Kind kind, const OpenSpan &open)
{
    switch (open.span) {
    case Span::link:
        return {kind,
                kind == Token::Kind::opening ? QStringLiteral("[") : QStringLiteral("](") + open.href + u')',
                open.span};
    case Span::strike:
        return {kind, QStringLiteral("~~"), open.span};
    case Span::em:
        return {kind, QStringLiteral("*"), open.span};
    case Span::strong:
        return {kind, QStringLiteral("**"), open.span};
    }
    Q_UNREACHABLE();
}

// The runs with each mark written once around the stretch it covers. Marks that open together nest with the
// one that runs longest outermost, so that a stretch closes only where its mark ends.
QList<Token> tokensOf(const QList<ADFNode> &nodes)
{
    QList<Formatting> formats;
    formats.reserve(nodes.size());
    for (const ADFNode &node : nodes)
        formats.append(formattingOf(node));
    const auto runLength = [&](qsizetype from, const OpenSpan &open) {
        qsizetype end = from;
        while (end < formats.size() && formats.at(end).carries(open))
            ++end;
        return end - from;
    };

    QList<Token> tokens;
    tokens.reserve(2 * nodes.size() + 1);
    QList<OpenSpan> stack;
    // Where each span of the stack was opened.
    QList<qsizetype> openedAt;
    const auto close = [&] {
        Token closing = delimiter(Token::Kind::closing, stack.takeLast());
        closing.pair = openedAt.takeLast();
        tokens[closing.pair].pair = tokens.size();
        tokens.append(std::move(closing));
    };
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const Formatting &format = formats.at(i);
        qsizetype kept = 0;
        while (kept < stack.size() && format.carries(stack.at(kept)))
            ++kept;
        while (stack.size() > kept)
            close();
        QList<OpenSpan> opening;
        for (const Span span : {Span::link, Span::strike, Span::em, Span::strong}) {
            const OpenSpan open{span, span == Span::link ? format.href.value_or(QString()) : QString()};
            if (format.has(span) && !stack.contains(open))
                opening.append(open);
        }
        std::stable_sort(opening.begin(), opening.end(), [&](const OpenSpan &a, const OpenSpan &b) {
            return runLength(i, a) > runLength(i, b);
        });
        for (const OpenSpan &open : opening) {
            openedAt.append(tokens.size());
            tokens.append(delimiter(Token::Kind::opening, open));
            stack.append(open);
        }
        const QStringView text = nodes.at(i).textView();
        if (format.code)
            tokens.append({Token::Kind::code, codeSpan(text)});
        else if (!tokens.isEmpty() && tokens.last().kind == Token::Kind::text)
            tokens.last().written += text;
        else
            tokens.append({Token::Kind::text, text.toString()});
    }
    while (!stack.isEmpty())
        close();
    return tokens;
}

// What lies on each side of the run of delimiter tokens [first, end).
Flank flankBefore(const QList<Token> &tokens, qsizetype first)
{
    return flankOf(first > 0 ? std::optional(lastScalar(tokens.at(first - 1).written)) : std::nullopt);
}

Flank flankAfter(const QList<Token> &tokens, qsizetype end)
{
    return flankOf(end < tokens.size() ? std::optional(firstScalar(tokens.at(end).written)) : std::nullopt);
}

// Bold and italic are written with "*" unless that would not read back: a stretch that opens right where
// another one written with "*" closes (the two runs would make one), or one that opens inside a stretch
// written with "*" other than after white space or on a letter after punctuation (the reader could take its
// run for the closing one), is written with "_". Stretches opening together share one run.
void chooseEmphasisCharacters(QList<Token> &tokens)
{
    const QChar star = u'*';
    const QChar underscore = u'_';
    QList<QChar> pending;
    for (qsizetype at = 0; at < tokens.size(); ++at) {
        Token &token = tokens[at];
        if (token.closesEmphasis()) {
            token.writeEmphasisWith(tokens.at(token.pair).emphasisCharacter());
            pending.removeOne(token.emphasisCharacter());
            continue;
        }
        if (!token.opensEmphasis())
            continue;
        const Token *before = at > 0 ? &tokens.at(at - 1) : nullptr;
        QChar c = star;
        if (before && before->opensEmphasis()) {
            c = before->emphasisCharacter();
        } else {
            qsizetype end = at + 1;
            while (end < tokens.size() && tokens.at(end).opensEmphasis())
                ++end;
            const Flank left = flankBefore(tokens, at);
            const Flank right = flankAfter(tokens, end);
            if (before && before->closesEmphasis() && before->emphasisCharacter() == star)
                c = underscore;
            else if (pending.contains(star) && left != Flank::space &&
                     !(left == Flank::punctuation && right == Flank::other))
                c = underscore;
        }
        token.writeEmphasisWith(c);
        pending.append(c);
    }
}

// Both only touch text, and say whether they did.
bool referFirstOf(QList<Token> &tokens, qsizetype at)
{
    if (at >= tokens.size() || tokens.at(at).kind != Token::Kind::text || tokens.at(at).written.isEmpty())
        return false;
    referFirst(tokens[at].written);
    return true;
}

bool referLastOf(QList<Token> &tokens, qsizetype at)
{
    if (at < 0 || tokens.at(at).kind != Token::Kind::text || tokens.at(at).written.isEmpty())
        return false;
    referLast(tokens[at].written);
    return true;
}

// Where the reader would not take a delimiter run as such, the character of the text next to it is written
// as a reference, which it ranks as punctuation. "~~" opens before anything but white space and closes after
// it. A run of "*" or "_" opens where what follows ranks at least as high as what precedes, and closes where
// what precedes does, white space ranking lowest and anything but punctuation highest; "_" does neither
// between two such characters. Returns whether any character was changed.
bool referAroundDelimiters(QList<Token> &tokens)
{
    bool changed = false;
    const auto referFirstAt = [&](qsizetype at) { changed = referFirstOf(tokens, at) || changed; };
    const auto referLastAt = [&](qsizetype at) { changed = referLastOf(tokens, at) || changed; };
    for (qsizetype at = 0; at < tokens.size(); ++at) {
        if (!tokens.at(at).isDelimiter(Span::strike))
            continue;
        if (tokens.at(at).kind == Token::Kind::opening && flankAfter(tokens, at + 1) == Flank::space)
            referFirstAt(at + 1);
        if (tokens.at(at).kind == Token::Kind::closing && flankBefore(tokens, at) == Flank::space)
            referLastAt(at - 1);
    }
    qsizetype at = 0;
    while (at < tokens.size()) {
        if (!tokens.at(at).isEmphasis()) {
            ++at;
            continue;
        }
        const qsizetype first = at;
        const QChar c = tokens.at(at).emphasisCharacter();
        const bool opens = tokens.at(at).kind == Token::Kind::opening;
        while (at < tokens.size() && tokens.at(at).isEmphasis() && tokens.at(at).emphasisCharacter() == c)
            ++at;
        Flank left = flankBefore(tokens, first);
        Flank right = flankAfter(tokens, at);
        if (opens) {
            if (right == Flank::space) {
                referFirstAt(at);
                right = Flank::punctuation;
            }
            if (left == Flank::other && (right == Flank::punctuation || c == u'_'))
                referLastAt(first - 1);
        } else {
            if (left == Flank::space) {
                referLastAt(first - 1);
                left = Flank::punctuation;
            }
            if ((left == Flank::punctuation && right == Flank::other) ||
                (c == u'_' && left == Flank::other && right == Flank::other))
                referFirstAt(at);
        }
    }
    return changed;
}

// The delimiters written so that the reader takes each for what it is. A character written as a reference
// changes what the runs around it see, so the choice is made again while that changes anything. Each pass
// settles what the last one changed, which a couple of passes do for any text met; the passes are bounded so
// that no paste can make them many, at worst leaving a line that does not read back, which the editor's
// comparison then tells.
void keepDelimitersReadable(QList<Token> &tokens)
{
    constexpr int mostPasses = 8;
    for (int pass = 0; pass < mostPasses; ++pass) {
        chooseEmphasisCharacters(tokens);
        if (!referAroundDelimiters(tokens))
            return;
    }
}

// The line as the block reader must see it.
QString finishedLine(QString line, const LineShape &shape)
{
    if (line.isEmpty())
        return line;
    // White space the reader would take off stays as a reference.
    if (shape.trimsStart && Text::isWhitespaceOrNewline(firstScalar(line)))
        referFirst(line);
    if (shape.trimsEnd && Text::isWhitespaceOrNewline(lastScalar(line)))
        referLast(line);
    if (shape.startsLine)
        escapeBlockStart(line);
    return line;
}

} // namespace

QList<ADFNode> canonicalInline(const QList<ADFNode> &nodes)
{
    const QList<ADFNode> joined = joinedRuns(nodes);
    const bool emphasised = std::any_of(joined.begin(), joined.end(), [](const ADFNode &node) {
        return hasMark(node, u"strong") || hasMark(node, u"em");
    });
    if (!emphasised)
        return joined;
    return joinedRuns(spacesMovedOut(spacesMovedOut(joined, u"strong"), u"em"));
}

QString markdownLine(const QList<ADFNode> &nodes, const LineShape &shape)
{
    // Most lines are one run of plain text.
    if (nodes.size() == 1 && !nodes.first().marks())
        return finishedLine(escapedText(nodes.first().textView(), false, {}), shape);
    QList<Token> tokens = tokensOf(nodes);
    for (qsizetype at = 0; at < tokens.size(); ++at) {
        if (tokens.at(at).kind != Token::Kind::text)
            continue;
        const bool afterTilde = at > 0 && tokens.at(at - 1).written.endsWith(u'~');
        const QStringView following =
            at + 1 < tokens.size() ? QStringView(tokens.at(at + 1).written) : QStringView();
        tokens[at].written = escapedText(tokens.at(at).written, afterTilde, following);
    }
    keepDelimitersReadable(tokens);

    QString line;
    for (const Token &token : tokens)
        line += token.written;
    return finishedLine(std::move(line), shape);
}

} // namespace ADFMarkdown
