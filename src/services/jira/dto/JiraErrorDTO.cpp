#include "services/jira/dto/JiraErrorDTO.h"

#include <algorithm>

JiraErrorDTO JiraErrorDTO::read(const JsonReader &reader)
{
    return JiraErrorDTO{reader.optionalStrings("errorMessages"), reader.optionalTextMap("errors"),
                        reader.optionalString("message")};
}

QString JiraErrorDTO::text() const
{
    QStringList lines = errorMessages.value_or(QStringList());
    if (errors) {
        // By code point, so the order does not depend on UTF-16 (a QMap orders by code unit).
        QStringList fields = errors->keys();
        std::sort(fields.begin(), fields.end(),
                  [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
        for (const QString &field : fields)
            lines.append(field + u" : "_qs + errors->value(field));
    }
    if (message)
        lines.append(*message);
    return lines.join(u'\n');
}
