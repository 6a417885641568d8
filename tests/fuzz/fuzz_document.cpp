#include "FuzzInput.h"
#include "services/adf/ADFFormatError.h"
#include "services/adf/ADFMarkdown.h"
#include "services/adf/ADFNode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

// A rich-text document as the tracker sends it: it reads or fails with the format's own error, and a
// document read is written back and read again to the same document.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QJsonDocument json = QJsonDocument::fromJson(FuzzInput::bytes(data, size));
    if (json.isNull())
        return 0;
    const QJsonValue value = json.isObject() ? QJsonValue(json.object()) : QJsonValue(json.array());
    try {
        const ADFNode document = ADFNode::fromJson(value);
        const ADFMarkdown::DateFormat dates{QTimeZone::utc()};
        ADFMarkdown::markdown(document, dates);
        document.plainText();
        document.isEmpty();
        document.containsRichContent();
        document.mediaAttachmentIDs();
        document.linkURLs();
        document.mentionedUsers();
        FuzzInput::require(ADFNode::fromJson(document.toJson()) == document,
                           "a document reads back as written");
        const ADFNode fromText = ADFNode::fromJson(QJsonDocument::fromJson(document.toJsonText()).object());
        FuzzInput::require(fromText == document && qHash(fromText) == qHash(document),
                           "a document reads back as written in text");
    } catch (const ADFFormatError &) {
    }
    return 0;
}
