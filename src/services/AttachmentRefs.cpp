#include "services/AttachmentRefs.h"

#include <QRegularExpression>
#include <QSet>

namespace AttachmentRefs {

QStringList ids(const std::optional<QString> &html)
{
    if (!html || html->isEmpty())
        return {};
    // Unicode properties make \d match every decimal digit, not only ASCII ones, like the rule it implements.
    static const QRegularExpression reference(
        QStringLiteral(R"(/(?:secure/attachment|attachment/content|attachment/thumbnail)/(\d+))"),
        QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    QSet<QString> seen;
    for (auto it = reference.globalMatch(*html); it.hasNext();) {
        const QString id = it.next().captured(1);
        if (!seen.contains(id)) {
            seen.insert(id);
            found.append(id);
        }
    }
    return found;
}

} // namespace AttachmentRefs
