#include "services/jira/dto/AttachmentDTO.h"

#include "models/Text.h"
#include "services/JiraDate.h"
#include "services/jira/dto/WebAddress.h"

namespace {

QString attachmentId(const JsonReader &reader)
{
    const QJsonValue value = reader.object().value(u"id");
    if (value.isString())
        return value.toString();
    if (value.isUndefined())
        JsonReader::fail(reader.memberPath("id"), u"valeur manquante"_qs);
    const std::optional<qint64> number = JsonReader::integerValue(value);
    if (!number)
        JsonReader::fail(reader.memberPath("id"), JsonReader::typeProblem(u"entier", value));
    return QString::number(*number);
}

// A file's size as the site gives it: a number outside 0…Attachment::largestSize is no size a file has, and
// leaves the size unknown rather than the whole answer unreadable.
std::optional<qint64> fileSize(const JsonReader &reader)
{
    const QJsonValue value = reader.object().value(u"size");
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        JsonReader::fail(reader.memberPath("size"), JsonReader::typeProblem(u"entier", value));
    const std::optional<qint64> number = JsonReader::integerValue(value);
    if (!number || *number < 0 || *number > Attachment::largestSize)
        return std::nullopt;
    return number;
}

std::optional<QUrl> address(const std::optional<QString> &text)
{
    return text ? WebAddress::parse(*text) : std::nullopt;
}

} // namespace

AttachmentDTO AttachmentDTO::read(const JsonReader &reader)
{
    AttachmentDTO dto;
    dto.id = attachmentId(reader);
    dto.filename = reader.optionalShortText("filename").value_or(u"fichier"_qs);
    dto.author = reader.optionalRecord<UserDTO>("author");
    dto.created = reader.optionalString("created");
    dto.size = fileSize(reader);
    dto.mimeType = reader.optionalString("mimeType");
    dto.content = reader.optionalString("content");
    dto.thumbnail = reader.optionalString("thumbnail");
    return dto;
}

Attachment AttachmentDTO::model(const QDateTime &now) const
{
    Attachment attachment;
    attachment.id = id;
    // Every view shows this name: the controls that would make it read as another one are dropped here.
    attachment.filename = Text::withoutBidiControls(filename);
    attachment.mimeType = mimeType.value_or(u"application/octet-stream"_qs);
    attachment.size = size.value_or(0);
    attachment.created = JiraDate::parse(created).value_or(now);
    if (author)
        attachment.author = author->model();
    attachment.contentURL = address(content);
    attachment.thumbnailURL = address(thumbnail);
    return attachment;
}
