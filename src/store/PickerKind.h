#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The field a picker of the command palette edits.
enum class PickerKind
{
    status,
    priority,
    assignee,
    labels,
};

// Every case, in declaration order.
inline const QList<PickerKind> &allPickerKinds()
{
    static const QList<PickerKind> all{PickerKind::status, PickerKind::priority, PickerKind::assignee,
                                       PickerKind::labels};
    return all;
}

// The raw text is the case's name.
inline QString toRaw(PickerKind pickerKind)
{
    switch (pickerKind) {
    case PickerKind::status:
        return QStringLiteral("status");
    case PickerKind::priority:
        return QStringLiteral("priority");
    case PickerKind::assignee:
        return QStringLiteral("assignee");
    case PickerKind::labels:
        return QStringLiteral("labels");
    }
    Q_UNREACHABLE();
    return {};
}

// The case whose raw text is exactly `raw` (case included), or none.
inline std::optional<PickerKind> pickerKindFromRaw(QStringView raw)
{
    for (const PickerKind candidate : allPickerKinds()) {
        if (toRaw(candidate) == raw)
            return candidate;
    }
    return std::nullopt;
}

inline size_t qHash(PickerKind pickerKind, size_t seed = 0)
{
    return qHash(static_cast<int>(pickerKind), seed);
}
