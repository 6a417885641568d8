#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The look of a panel, by its "panelType": a symbol and the colour of the symbol and of the panel's faint
// background. Unknown and absent types look like "info". The colour is read when asked, so a panel in the
// accent colour follows the current accent.
struct ADFPanelStyle
{
    enum class Kind
    {
        info,
        warning,
        error,
        success,
        note,
    };

    Kind kind = Kind::info;

    static ADFPanelStyle of(const std::optional<QString> &panelType);

    QString symbol() const;
    QColor color() const;

    bool operator==(const ADFPanelStyle &) const = default;
};
