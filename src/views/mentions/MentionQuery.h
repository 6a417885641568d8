#pragma once

#include "models/JiraUser.h"

#include <QString>

#include <optional>

// The mention being typed at the end of a text: what follows its last "@", when that "@" starts the text or
// follows white space (an e-mail address opens nothing), holds at most `maxLength` user-perceived characters,
// no line feed and fewer than two spaces, and is not the query the user dismissed.
namespace MentionQuery {

constexpr int maxLength = 30;

std::optional<QString> of(const QString &text, const std::optional<QString> &dismissed = std::nullopt);

// The text with the mention being typed (from its last "@" to the end) replaced by "@", the person's name
// and a space; none when the text holds no "@".
std::optional<QString> picking(const QString &text, const JiraUser &person);

} // namespace MentionQuery
