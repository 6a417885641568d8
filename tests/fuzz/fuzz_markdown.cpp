#include "FuzzInput.h"
#include "services/adf/ADFMarkdown.h"
#include "services/adf/ADFMarkdownDocument.h"

#include <QTimeZone>

// The user's Markdown made into a document, and that document written back as Markdown: nothing fails,
// whatever was typed or pasted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = FuzzInput::text(data, size);
    const ADFNode document = ADFMarkdown::document(text);
    FuzzInput::require(document.type() == u"doc", "Markdown makes a document");
    const ADFMarkdown::DateFormat dates{QTimeZone::utc()};
    ADFMarkdown::markdown(document, dates);
    document.toJson();
    document.plainText();
    return 0;
}
