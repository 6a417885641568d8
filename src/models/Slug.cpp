#include "models/Slug.h"

#include "models/Text.h"

namespace {

constexpr qsizetype maximumLength = 48;

void dropTrailingHyphens(QString &slug)
{
    while (slug.endsWith(u'-'))
        slug.chop(1);
}

} // namespace

QString slugified(QStringView text)
{
    QString slug;
    bool lastWasSeparator = false;
    for (char32_t c : Text::scalars(Text::fold(text))) {
        // Folding leaves only a-z and 0-9 among ASCII letters and digits; any other letter (Greek, CJK…)
        // cannot go into a branch name and separates words like punctuation does.
        const bool keep = c < 128 && QChar::isLetterOrNumber(c);
        if (keep) {
            slug.append(QChar(static_cast<char16_t>(c)));
            lastWasSeparator = false;
        } else if (!lastWasSeparator && !slug.isEmpty()) {
            slug.append(u'-');
            lastWasSeparator = true;
        }
    }
    dropTrailingHyphens(slug);
    if (slug.size() <= maximumLength)
        return slug;
    slug.truncate(maximumLength);
    dropTrailingHyphens(slug);
    return slug;
}
