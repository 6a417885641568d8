/*
 * Maps each accent colour to its raw text and its French name, and raw text back to a colour. The
 * raw texts are written only in toRaw: reading one back compares the input with toRaw of each
 * listed case. A new case therefore needs a line in both switches and in the list, since a case
 * left out of the list could be written but not read back.
 */
#include "models/AccentChoice.h"

QString toRaw(AccentChoice value)
{
    // There is no default branch, so a compiler can warn about a case without a text.
    switch (value) {
    case AccentChoice::indigo:
        return QStringLiteral("indigo");
    case AccentChoice::blue:
        return QStringLiteral("blue");
    case AccentChoice::purple:
        return QStringLiteral("purple");
    case AccentChoice::pink:
        return QStringLiteral("pink");
    case AccentChoice::orange:
        return QStringLiteral("orange");
    case AccentChoice::green:
        return QStringLiteral("green");
    case AccentChoice::graphite:
        return QStringLiteral("graphite");
    }
    // Only a value outside the enum, such as an unchecked cast, gets here, and the behaviour is
    // then undefined.
    Q_UNREACHABLE();
}

std::optional<AccentChoice> accentChoiceFromRaw(QStringView raw)
{
    // "blue" matches on the second pass; "Blue" and empty text match nothing.
    for (const AccentChoice value : allAccentChoices()) {
        if (toRaw(value) == raw)
            return value;
    }
    return std::nullopt;
}

QString label(AccentChoice value)
{
    switch (value) {
    case AccentChoice::indigo:
        return QStringLiteral("Indigo (Zephyrin)");
    case AccentChoice::blue:
        return QStringLiteral("Bleu");
    case AccentChoice::purple:
        return QStringLiteral("Violet");
    case AccentChoice::pink:
        return QStringLiteral("Rose");
    case AccentChoice::orange:
        return QStringLiteral("Orange");
    case AccentChoice::green:
        return QStringLiteral("Vert");
    case AccentChoice::graphite:
        return QStringLiteral("Graphite");
    }
    Q_UNREACHABLE();
}

const QList<AccentChoice> &allAccentChoices()
{
    static const QList<AccentChoice> all = {AccentChoice::indigo,  AccentChoice::blue,   AccentChoice::purple,
                                            AccentChoice::pink,    AccentChoice::orange, AccentChoice::green,
                                            AccentChoice::graphite};
    return all;
}
