#pragma once

#include "services/jira/dto/JsonReader.h"

#include <QString>

#include <optional>

// The fields of an issue rendered as HTML by the tracker.
struct RenderedFieldsDTO
{
    std::optional<QString> description;

    static RenderedFieldsDTO read(const JsonReader &reader);

    bool operator==(const RenderedFieldsDTO &) const = default;
};
