#pragma once

#include "services/adf/ADFNode.h"

#include <QString>

#include <optional>

// Release notes as a document for the rich-text view: Windows line ends made plain, the Markdown parsed
// block by block into a version-1 "doc". None when there are no notes or only white space and line breaks.
std::optional<ADFNode> releaseNotesDocument(const std::optional<QString> &notes);
