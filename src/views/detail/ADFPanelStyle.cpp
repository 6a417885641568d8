/*
 * Maps a panel's optional type name to one of five kinds, and each kind to a symbol name and a
 * colour.
 */
#include "views/detail/ADFPanelStyle.h"

#include "views/theme/Theme.h"

ADFPanelStyle ADFPanelStyle::of(const std::optional<QString> &panelType)
{
    // Written exactly so: "Warning" is an unknown type.
    if (panelType == u"warning")
        return {Kind::warning};
    if (panelType == u"error")
        return {Kind::error};
    if (panelType == u"success")
        return {Kind::success};
    if (panelType == u"note")
        return {Kind::note};
    // An absent type also ends here: an empty optional compares unequal to each of the strings
    // above.
    return {Kind::info};
}

QString ADFPanelStyle::symbol() const
{
    switch (kind) {
    case Kind::info:
        return QStringLiteral("info.circle.fill");
    case Kind::warning:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Kind::error:
        return QStringLiteral("xmark.octagon.fill");
    case Kind::success:
        return QStringLiteral("checkmark.circle.fill");
    case Kind::note:
        return QStringLiteral("note.text");
    }
    // The enumerators all return above. A kind added to the enum needs a case here and in color(),
    // since reaching this statement is undefined behaviour.
    Q_UNREACHABLE();
}

QColor ADFPanelStyle::color() const
{
    switch (kind) {
    case Kind::info:
        return Theme::accent();
    case Kind::warning:
        return QColor(255, 149, 0);
    case Kind::error:
        return QColor(255, 59, 48);
    case Kind::success:
        return Theme::review();
    case Kind::note:
        return QColor(175, 82, 222);
    }
    Q_UNREACHABLE();
}
