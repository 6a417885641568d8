#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The attachments a comment or description refers to, read from the HTML the tracker renders for it.
namespace AttachmentRefs {

// The ids of every "/secure/attachment/<id>", "/attachment/content/<id>" and "/attachment/thumbnail/<id>"
// address in the text (case-sensitive), each once, in order of first appearance.
QStringList ids(const std::optional<QString> &html);

} // namespace AttachmentRefs
