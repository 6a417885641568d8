#include "FuzzInput.h"
#include "services/AttachmentRefs.h"
#include "services/JiraError.h"
#include "services/jira/JiraClient.h"
#include "services/jira/dto/AttachmentDTO.h"
#include "services/jira/dto/CommentsDTO.h"
#include "services/jira/dto/IssueDTO.h"
#include "services/jira/dto/IssueTypeStatusesDTO.h"
#include "services/jira/dto/JsonReader.h"
#include "services/jira/dto/ProjectDTO.h"
#include "services/jira/dto/TransitionsDTO.h"
#include "services/jira/dto/UserDTO.h"

#include <QDateTime>

namespace {

const QDateTime now = QDateTime::fromSecsSinceEpoch(1742475909, QTimeZone::utc());

// An answer read as the record the first byte names, then turned into domain values. Any fault in the
// answer is the decoding error and nothing else.
void decode(std::uint8_t record, const QByteArray &answer)
{
    const JsonReader::Parsed json = JsonReader::parse(answer);
    switch (record % 7) {
    case 0:
        JsonReader::readObject<IssueDTO>(json).model(now);
        break;
    case 1:
        for (const CommentDTO &comment : JsonReader::readObject<CommentsDTO>(json).comments)
            comment.model(now);
        break;
    case 2:
        for (const AttachmentDTO &attachment : JsonReader::readArray<AttachmentDTO>(json))
            attachment.model(now);
        break;
    case 3:
        for (const TransitionsDTO::Transition &transition :
             JsonReader::readObject<TransitionsDTO>(json).transitions)
            transition.model();
        break;
    case 4:
        for (const UserDTO &user : JsonReader::readArray<UserDTO>(json))
            user.model();
        break;
    case 5:
        JsonReader::readObject<ProjectDTO>(json).model();
        break;
    default:
        for (const IssueTypeStatusesDTO &type : JsonReader::readArray<IssueTypeStatusesDTO>(json)) {
            for (const StatusDTO &status : type.statuses)
                status.model();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray answer = FuzzInput::bytes(data + 1, size - 1);
    try {
        decode(data[0], answer);
    } catch (const JiraError &error) {
        FuzzInput::require(error.kind() == JiraError::Kind::Decoding, "a bad answer is a decoding error");
    }
    JiraClient::errorMessage(answer);
    AttachmentRefs::ids(QString::fromUtf8(answer));
    return 0;
}
