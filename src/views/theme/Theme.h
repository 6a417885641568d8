#pragma once

#include "models/AccentChoice.h"
#include "models/RowDensity.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QStringView>

#include <optional>

// How strongly a text stands out against its background.
enum class TextStyle
{
    primary,
    secondary,
    tertiary,
};

// A colour named by its role, turned into a colour only when painting, so that whatever holds one follows a
// change of accent or appearance without being made again: a text style of the palette, a colour of the
// palette, the accent, or a colour that never changes.
class Tone
{
public:
    Tone(TextStyle style)
        : m_style(style)
    {
    }
    Tone(const QColor &fixed)
        : m_fixed(fixed)
    {
    }
    Tone(Qt::GlobalColor fixed)
        : m_fixed(fixed)
    {
    }
    // A colour of the palette itself (the links').
    Tone(QPalette::ColorRole role)
        : m_role(role)
    {
    }
    static Tone accent();

    // The colour now, for a widget of that palette.
    QColor in(const QPalette &palette) const;

    bool operator==(const Tone &) const = default;

private:
    Tone() = default;

    std::optional<TextStyle> m_style;
    std::optional<QColor> m_fixed;
    std::optional<QPalette::ColorRole> m_role;
};

// The colours, text styles and row heights every screen shares. The accent is process-wide: views read it
// when they paint, and `changed` tells them (and every open window is repainted) when the accent or the
// appearance changes. Main thread only.
class Theme : public QObject
{
    Q_OBJECT

public:
    // The one object whose signal announces a change of look.
    static Theme &instance();

    static QColor inProgress();
    static QColor review();
    static QColor urgent();
    static QColor neutral();
    static QColor internalNote();
    // The colour of the current accent choice, read at each call.
    static QColor accent();
    // Done statuses take the accent.
    static QColor done();

    static AccentChoice accentChoice();
    // Sets the accent every view draws with; the store calls it for the stored preference and each change.
    static void publishAccent(AccentChoice choice);
    static QColor color(AccentChoice choice);

    // The eight colours labels and projects take theirs from.
    static constexpr int labelPaletteSize = 8;
    // Palette entries by index 0 to 7 (any other index wraps).
    static QColor paletteColor(int index);
    // A label's entry: its stable hash modulo 8.
    static int labelPaletteIndex(QStringView name);
    // A project's entry: its key's stable hash divided by 7, then modulo 8, so that a label and a project
    // with the same text need not match.
    static int projectPaletteIndex(QStringView key);
    static QColor labelColor(QStringView name);
    static QColor projectColor(QStringView key);

    // Text colours derived from the palette's window text, so they follow the appearance.
    static QColor text(const QPalette &palette, TextStyle style);
    // The primary text colour at a given opacity (hairlines, faint fills).
    static QColor primary(const QPalette &palette, qreal opacity);
    // The application font at a size in pixels (rounded to whole pixels) and weight.
    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
    // The smaller text of notes and explanations.
    static QFont calloutFont();

    // Heights in pixels of the issue list's rows and of its group headers.
    static int issueRowHeight(RowDensity density);
    static int groupHeaderHeight(RowDensity density);

    // Announces a change of look and repaints every open window.
    static void refreshWindows();

Q_SIGNALS:
    void changed();

private:
    Theme() = default;

    AccentChoice m_accentChoice = AccentChoice::indigo;
};
