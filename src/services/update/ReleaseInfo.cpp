/*
 * Converts a release between the feed's JSON and the ReleaseInfo record. The keys that read()
 * looks up are the ones toJson() writes, so a key renamed in one has to be renamed in the other,
 * or a saved record no longer decodes.
 */
#include "services/update/ReleaseInfo.h"

#include "services/JiraError.h"
#include "services/jira/dto/JsonReader.h"
#include "services/update/UpdateError.h"

ReleaseInfo ReleaseInfo::decode(const QByteArray &json)
{
    // The feed is read by the same strict rules as the tracker's answers; only the error is the updater's.
    try {
        return JsonReader::readObject<ReleaseInfo>(JsonReader::parse(json));
    } catch (const JiraError &error) {
        // Only JiraError is translated; another type of exception would leave decode() as it is.
        // The payload becomes the detail shown after the unreadable feed message.
        throw UpdateError::unreadableFeed(error.payload());
    }
}

ReleaseInfo ReleaseInfo::read(const JsonReader &reader)
{
    ReleaseInfo release;
    release.version = reader.string("version");
    release.build = reader.string("build");
    release.url = reader.string("url");
    release.sha256 = reader.string("sha256");
    release.size = reader.optionalInteger("size");
    release.minimumSystemVersion = reader.optionalString("minimumSystemVersion");
    release.publishedAt = reader.optionalString("publishedAt");
    release.notes = reader.optionalString("notes");
    return release;
}

QJsonObject ReleaseInfo::toJson() const
{
    QJsonObject object{
        {u"version"_qs, version}, {u"build"_qs, build}, {u"url"_qs, url}, {u"sha256"_qs, sha256}};
    // Tests that a value is present, not that it is non-zero: a size of 0 is still written.
    if (size)
        object.insert(u"size", *size);
    if (minimumSystemVersion)
        object.insert(u"minimumSystemVersion", *minimumSystemVersion);
    if (publishedAt)
        object.insert(u"publishedAt", *publishedAt);
    if (notes)
        object.insert(u"notes", *notes);
    return object;
}
