/*
 * Works out a palette from the chosen mode and the desktop's preference, and installs it for the
 * whole application. The constructor copies the palette in force at that moment, so it must run
 * before the first apply; otherwise a palette set here would pass for the desktop's own. After
 * that the object does not change: apply asks paletteFor afresh, which returns that copy or one of
 * two palettes built from fixed colours.
 */
#include "platform/AppearancePalettes.h"

#include "models/AppearanceMode.h"

#include <QGuiApplication>

AppearancePalettes::AppearancePalettes()
    : m_desktop(QGuiApplication::palette())
{
}

void AppearancePalettes::apply(AppearanceMode mode, std::optional<ColorSchemePortal::Scheme> desktop) const
{
    // Without an application object there is nothing to restyle (tools and tests that run headless).
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Replaces the whole palette, so going from dark back to system needs no undoing of single
    // colours.
    QGuiApplication::setPalette(paletteFor(mode, desktop));
}

QPalette AppearancePalettes::paletteFor(AppearanceMode mode,
                                        std::optional<ColorSchemePortal::Scheme> desktop) const
{
    switch (mode) {
    // Only this mode looks at the preference: an explicit light mode stays light on a desktop that
    // prefers dark.
    case AppearanceMode::system:
        // The desktop's palette where it states no preference, or where no portal tells.
        if (desktop == ColorSchemePortal::Scheme::dark)
            return dark();
        if (desktop == ColorSchemePortal::Scheme::light)
            return light();
        // Reached for noPreference and for an empty optional alike, since an empty optional never
        // equals a value.
        return m_desktop;
    case AppearanceMode::light:
        return light();
    case AppearanceMode::dark:
        return dark();
    }
    // Each case above returns. A new mode needs its own case: getting here is undefined behaviour,
    // so the return below is no fallback.
    Q_UNREACHABLE();
    return m_desktop;
}

QPalette AppearancePalettes::light()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xf2, 0xf2, 0xf4));
    palette.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf7));
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xf0));
    palette.setColor(QPalette::ToolTipText, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    palette.setColor(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::Button, QColor(0xf2, 0xf2, 0xf4));
    palette.setColor(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f));
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xe5, 0xe5, 0xea));
    palette.setColor(QPalette::Mid, QColor(0xc7, 0xc7, 0xcc));
    palette.setColor(QPalette::Dark, QColor(0xa0, 0xa0, 0xa5));
    palette.setColor(QPalette::Shadow, QColor(0x60, 0x60, 0x66));
    palette.setColor(QPalette::Highlight, QColor(0x58, 0x56, 0xd6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x00, 0x66, 0xcc));
    palette.setColor(QPalette::LinkVisited, QColor(0x55, 0x1a, 0x8b));
    // The calls above set a role for every colour group, so these overrides must come after them;
    // placed earlier, the grey would be overwritten and disabled text would look enabled.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xa0, 0xa0, 0xa5));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0xa0, 0xa0, 0xa5));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa0, 0xa0, 0xa5));
    return palette;
}

QPalette AppearancePalettes::dark()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x20));
    palette.setColor(QPalette::WindowText, QColor(0xec, 0xec, 0xee));
    // Base is darker than Window here (0x16 against 0x1e), the reverse of the light palette, where
    // it is the lighter one.
    palette.setColor(QPalette::Base, QColor(0x16, 0x16, 0x18));
    palette.setColor(QPalette::AlternateBase, QColor(0x23, 0x23, 0x26));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2c, 0x2c, 0x2e));
    palette.setColor(QPalette::ToolTipText, QColor(0xec, 0xec, 0xee));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    palette.setColor(QPalette::Text, QColor(0xec, 0xec, 0xee));
    palette.setColor(QPalette::Button, QColor(0x2c, 0x2c, 0x2e));
    palette.setColor(QPalette::ButtonText, QColor(0xec, 0xec, 0xee));
    palette.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    // From Light down to Shadow each role is darker than the one before, as in the light palette:
    // 0x48, 0x3a, 0x2c, 0x12, then black.
    palette.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4a));
    palette.setColor(QPalette::Midlight, QColor(0x3a, 0x3a, 0x3c));
    palette.setColor(QPalette::Mid, QColor(0x2c, 0x2c, 0x2e));
    palette.setColor(QPalette::Dark, QColor(0x12, 0x12, 0x14));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0x5e, 0x5c, 0xe6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x64, 0xa8, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xbf, 0x8a, 0xff));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x6e, 0x73));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6e, 0x6e, 0x73));
    return palette;
}
