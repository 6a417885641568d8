#include "FuzzInput.h"
#include "services/JiraDate.h"

// The tracker's dates: whatever the text, a reading is absent or a valid point in time, and a day that
// reads writes back as the same text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = FuzzInput::text(data, size);
    if (const std::optional<QDateTime> date = JiraDate::parse(text))
        FuzzInput::require(date->isValid(), "a timestamp read is valid");
    if (const std::optional<QDateTime> date = JiraDate::parseFull(text))
        FuzzInput::require(date->isValid(), "a full timestamp read is valid");
    if (const std::optional<QDate> day = JiraDate::parseDay(text)) {
        FuzzInput::require(day->isValid(), "a day read is valid");
        FuzzInput::require(JiraDate::day(*day) == text, "a day writes back as it was read");
    }
    return 0;
}
