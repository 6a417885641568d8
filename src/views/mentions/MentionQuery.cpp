/*
 * Takes what follows the last "@" of a text and gives it back only if it passes the tests for a
 * mention; a bare "@" gives an empty query, which is not the same as none.
 */
#include "views/mentions/MentionQuery.h"

#include "models/Text.h"

namespace MentionQuery {

std::optional<QString> of(const QString &text, const std::optional<QString> &dismissed)
{
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0)
        return std::nullopt;
    if (at > 0) {
        // Whole code points are read, as the last UTF-16 unit before the "@" may be half of a
        // pair.
        const QList<char32_t> before = Text::scalars(QStringView(text).left(at));
        if (before.isEmpty() || !Text::isWhitespaceOrNewline(before.last()))
            return std::nullopt;
    }
    const QString query = text.mid(at + 1);
    if (query.contains(u'\n') || query.count(u' ') >= 2)
        return std::nullopt;
    if (Text::graphemes(query).size() > maxLength)
        return std::nullopt;
    if (dismissed && *dismissed == query)
        return std::nullopt;
    return query;
}

std::optional<QString> picking(const QString &text, const JiraUser &person)
{
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0)
        return std::nullopt;
    return text.left(at) + u'@' + person.name + u' ';
}

} // namespace MentionQuery
