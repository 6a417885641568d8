#include "FuzzInput.h"
#include "models/Issue.h"
#include "models/JiraUser.h"
#include "models/Slug.h"
#include "models/StableHash.h"
#include "models/Text.h"

// The text rules every layer leans on, over any text a tracker may send.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = FuzzInput::text(data, size);

    const QString slug = slugified(text);
    FuzzInput::require(slug.size() <= 48, "a slug is at most 48 characters");
    FuzzInput::require(!slug.startsWith(u'-') && !slug.endsWith(u'-'), "a slug never starts or ends with -");
    for (const QChar c : slug)
        FuzzInput::require((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-',
                           "a slug holds lower-case ASCII letters, digits and hyphens");

    const qint64 hash = stableHash(text);
    FuzzInput::require(hash >= 0 && hash < 2147483647, "the stable hash stays in its range");

    Issue issue;
    issue.key = text;
    issue.summary = text;
    const QString branch = issue.branchName();
    FuzzInput::require(branch.startsWith(u"feature/"), "a branch name starts with feature/");
    for (const QChar c : QStringView(branch).sliced(8))
        FuzzInput::require((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                               c == u'_' || c == u'-',
                           "a branch name holds nothing a shell would read");
    issue.number();

    const JiraUser user{u"u"_qs, text, std::nullopt, std::nullopt};
    FuzzInput::require(!user.initials().isEmpty(), "initials are never empty");
    user.firstName();

    Text::fold(text);
    Text::graphemes(text);
    Text::scalars(text);
    Text::trimSpacesAndTabs(text);
    Text::trimWhitespace(text);
    Text::trimPlainSpaces(text);
    Text::parseInteger(text);
    return 0;
}
