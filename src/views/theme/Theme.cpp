/*
 * Gives the colours, fonts and row heights that views draw with, and tells them when the look
 * changes. The accent choice lives in the single Theme object, and colours that depend on it are
 * looked up on each call. Publishing a different accent ends in refreshWindows, which signals the
 * change and then asks the widgets to repaint.
 */
#include "views/theme/Theme.h"

#include "models/StableHash.h"

#include <QApplication>
#include <QWidget>

#include <array>

namespace {

QColor fromBytes(int red, int green, int blue)
{
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f);
}

QColor fromFractions(float red, float green, float blue)
{
    return QColor::fromRgbF(red, green, blue);
}

const std::array<QColor, Theme::labelPaletteSize> &labelPalette()
{
    static const std::array<QColor, Theme::labelPaletteSize> palette = {
        fromFractions(0.36f, 0.42f, 0.82f), fromFractions(0.15f, 0.71f, 0.46f),
        fromFractions(0.94f, 0.45f, 0.22f), fromFractions(0.86f, 0.25f, 0.45f),
        fromFractions(0.55f, 0.36f, 0.85f), fromFractions(0.13f, 0.62f, 0.84f),
        fromFractions(0.85f, 0.66f, 0.10f), fromFractions(0.49f, 0.56f, 0.62f),
    };
    return palette;
}

} // namespace

Tone Tone::accent()
{
    return Tone();
}

// The first one set wins, in the order style, fixed colour, palette role. With none set the accent
// is read at the time of the call, so such a tone follows later changes.
QColor Tone::in(const QPalette &palette) const
{
    if (m_style)
        return Theme::text(palette, *m_style);
    if (m_fixed)
        return *m_fixed;
    if (m_role)
        return palette.color(*m_role);
    return Theme::accent();
}

Theme &Theme::instance()
{
    static Theme theme;
    return theme;
}

QColor Theme::inProgress()
{
    static const QColor colour = fromBytes(240, 191, 0);
    return colour;
}

QColor Theme::review()
{
    static const QColor colour = fromBytes(38, 181, 117);
    return colour;
}

QColor Theme::urgent()
{
    static const QColor colour = fromBytes(250, 111, 54);
    return colour;
}

QColor Theme::neutral()
{
    static const QColor colour = fromFractions(0.56f, 0.56f, 0.56f);
    return colour;
}

QColor Theme::internalNote()
{
    static const QColor colour = fromFractions(0.93f, 0.62f, 0.10f);
    return colour;
}

QColor Theme::accent()
{
    return color(accentChoice());
}

// Not kept in a static like the fixed colours above, since the accent can change while the program
// runs.
QColor Theme::done()
{
    return accent();
}

AccentChoice Theme::accentChoice()
{
    return instance().m_accentChoice;
}

void Theme::publishAccent(AccentChoice choice)
{
    Theme &theme = instance();
    if (theme.m_accentChoice == choice)
        return;
    // Stored before the refresh, so that whoever answers the signal already reads the new accent.
    // An unchanged choice has returned by now and repaints nothing.
    theme.m_accentChoice = choice;
    refreshWindows();
}

QColor Theme::color(AccentChoice choice)
{
    switch (choice) {
    case AccentChoice::indigo:
        return fromBytes(94, 106, 210);
    case AccentChoice::blue:
        return fromFractions(0.16f, 0.50f, 0.96f);
    case AccentChoice::purple:
        return fromFractions(0.60f, 0.36f, 0.90f);
    case AccentChoice::pink:
        return fromFractions(0.90f, 0.30f, 0.56f);
    case AccentChoice::orange:
        return fromFractions(0.95f, 0.50f, 0.16f);
    case AccentChoice::green:
        return fromFractions(0.16f, 0.66f, 0.42f);
    case AccentChoice::graphite:
        return fromFractions(0.45f, 0.47f, 0.53f);
    }
    Q_UNREACHABLE();
}

QColor Theme::paletteColor(int index)
{
    // A remainder keeps the sign of the dividend in C++, so a single % would leave a negative
    // index: with 8 entries -1 stays -1, then becomes 7 once 8 is added. The last % brings 3 + 8
    // back to 3.
    const int wrapped = ((index % labelPaletteSize) + labelPaletteSize) % labelPaletteSize;
    return labelPalette()[static_cast<size_t>(wrapped)];
}

int Theme::labelPaletteIndex(QStringView name)
{
    return static_cast<int>(stableHash(name) % labelPaletteSize);
}

int Theme::projectPaletteIndex(QStringView key)
{
    // Dividing first spreads projects differently from labels of the same text: with 8 entries a
    // hash of 20 gives 4 for a label and 2 for a project.
    return static_cast<int>((stableHash(key) / 7) % labelPaletteSize);
}

QColor Theme::labelColor(QStringView name)
{
    return paletteColor(labelPaletteIndex(name));
}

QColor Theme::projectColor(QStringView key)
{
    return paletteColor(projectPaletteIndex(key));
}

QColor Theme::text(const QPalette &palette, TextStyle style)
{
    switch (style) {
    case TextStyle::primary:
        return primary(palette, 1.0);
    case TextStyle::secondary:
        return primary(palette, 0.55);
    case TextStyle::tertiary:
        return primary(palette, 0.3);
    }
    Q_UNREACHABLE();
}

QColor Theme::primary(const QPalette &palette, qreal opacity)
{
    QColor colour = palette.color(QPalette::WindowText);
    // Scales the alpha the palette already gives: 0.8 at an opacity of 0.55 becomes 0.44.
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

QFont Theme::font(qreal pixelSize, QFont::Weight weight)
{
    QFont made = QGuiApplication::font();
    made.setPixelSize(qMax(1, qRound(pixelSize)));
    made.setWeight(weight);
    return made;
}

QFont Theme::calloutFont()
{
    return font(12);
}

int Theme::issueRowHeight(RowDensity density)
{
    return density == RowDensity::compact ? 31 : 38;
}

int Theme::groupHeaderHeight(RowDensity density)
{
    return density == RowDensity::compact ? 30 : 36;
}

void Theme::refreshWindows()
{
    // Signalled before the repaints are asked for, so that listeners can bring their own state up
    // to date first. It is emitted even without a QApplication, where there are no widgets to
    // repaint.
    Q_EMIT instance().changed();
    // Widgets cache nothing of the look, but they only read it again when asked to repaint.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const auto widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets)
        widget->update();
}
