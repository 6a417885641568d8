/*
 * Draws named symbols as filled glyph outlines. A name is looked up for its code point, the
 * glyph's outline is read from the bundled font once and kept, and each drawing scales that
 * outline into the square it is given. Pixmaps go through the same painting routine and are then
 * kept in Qt's shared pixmap cache under a key of everything that shapes them. Icons hold a name,
 * a tone and a size, and work out their colour each time they are asked to draw, so they hold no
 * colour that could go stale.
 */
#include "views/theme/Symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRawFont>
#include <QTransform>

namespace {

// Each name maps to the icon font glyph closest in meaning; filled and outline forms share a glyph where the
// font has only one.
const QHash<QString, char32_t> &table()
{
    // Built on the first call and shared from then on. Several names can lead to one code point,
    // as "gear" and "gearshape" both give 0xe8b8, so a code point does not lead back to a single
    // name. If a name were listed twice, the later entry would win.
    static const QHash<QString, char32_t> symbols = {
        {QStringLiteral("archivebox"), 0xe149},                             // archive
        {QStringLiteral("arrow.clockwise"), 0xe5d5},                        // refresh
        {QStringLiteral("arrow.down.circle"), 0xf181},                      // arrow_circle_down
        {QStringLiteral("arrow.down.circle.fill"), 0xf000},                 // download_for_offline
        {QStringLiteral("arrow.forward.circle.fill"), 0xeaaa},              // arrow_circle_right
        {QStringLiteral("arrow.triangle.2.circlepath"), 0xe627},            // sync
        {QStringLiteral("arrow.triangle.branch"), 0xe0b6},                  // call_split
        {QStringLiteral("arrow.turn.down.right"), 0xe5da},                  // subdirectory_arrow_right
        {QStringLiteral("arrow.up"), 0xe5d8},                               // arrow_upward
        {QStringLiteral("arrow.up.forward.app"), 0xe89e},                   // open_in_new
        {QStringLiteral("arrow.up.right.square"), 0xe895},                  // launch
        {QStringLiteral("at"), 0xe0e6},                                     // alternate_email
        {QStringLiteral("bolt.fill"), 0xea0b},                              // bolt
        {QStringLiteral("bookmark.fill"), 0xe866},                          // bookmark
        {QStringLiteral("calendar"), 0xe935},                               // calendar_today
        {QStringLiteral("calendar.badge.clock"), 0xeb7b},                   // event_repeat
        {QStringLiteral("calendar.badge.exclamationmark"), 0xe615},         // event_busy
        {QStringLiteral("chart.bar.fill"), 0xe26b},                         // bar_chart
        {QStringLiteral("checkmark"), 0xe5ca},                              // check
        {QStringLiteral("checkmark.circle"), 0xe92d},                       // check_circle_outline
        {QStringLiteral("checkmark.circle.fill"), 0xe86c},                  // check_circle
        {QStringLiteral("checkmark.seal"), 0xef76},                         // verified
        {QStringLiteral("checkmark.seal.fill"), 0xef76},                    // verified
        {QStringLiteral("checkmark.square.fill"), 0xe834},                  // check_box
        {QStringLiteral("chevron.down"), 0xe5cf},                           // expand_more
        {QStringLiteral("chevron.down.2"), 0xead0},                         // keyboard_double_arrow_down
        {QStringLiteral("chevron.left"), 0xe5cb},                           // chevron_left
        {QStringLiteral("chevron.right"), 0xe5cc},                          // chevron_right
        {QStringLiteral("chevron.right.2"), 0xeac9},                        // keyboard_double_arrow_right
        {QStringLiteral("circle.dashed"), 0xe836},                          // radio_button_unchecked
        {QStringLiteral("circle.fill"), 0xef4a},                            // circle
        {QStringLiteral("circle.lefthalf.filled"), 0xeb37},                 // contrast
        {QStringLiteral("clock"), 0xe8b5},                                  // schedule
        {QStringLiteral("doc.on.clipboard"), 0xe14f},                       // content_paste
        {QStringLiteral("doc.on.doc"), 0xe14d},                             // content_copy
        {QStringLiteral("doc.on.doc.fill"), 0xe173},                        // file_copy
        {QStringLiteral("exclamationmark.circle"), 0xe001},                 // error_outline
        {QStringLiteral("exclamationmark.triangle"), 0xf083},               // warning_amber
        {QStringLiteral("exclamationmark.triangle.fill"), 0xe002},          // warning
        {QStringLiteral("eye"), 0xe8f4},                                    // visibility
        {QStringLiteral("folder"), 0xe2c7},                                 // folder
        {QStringLiteral("gear"), 0xe8b8},                                   // settings
        {QStringLiteral("gearshape"), 0xe8b8},                              // settings
        {QStringLiteral("globe"), 0xe894},                                  // language
        {QStringLiteral("hand.point.up.left"), 0xe913},                     // touch_app
        {QStringLiteral("info.circle.fill"), 0xe88e},                       // info
        {QStringLiteral("key.fill"), 0xe73c},                               // key
        {QStringLiteral("key.slash"), 0xeb84},                              // key_off
        {QStringLiteral("keyboard"), 0xe312},                               // keyboard
        {QStringLiteral("ladybug.fill"), 0xe868},                           // bug_report
        {QStringLiteral("line.3.horizontal.decrease"), 0xe152},             // filter_list
        {QStringLiteral("line.3.horizontal.decrease.circle"), 0xef4f},      // filter_alt
        {QStringLiteral("line.3.horizontal.decrease.circle.fill"), 0xef4f}, // filter_alt
        {QStringLiteral("link"), 0xe157},                                   // link
        {QStringLiteral("list.bullet"), 0xe241},                            // format_list_bulleted
        {QStringLiteral("lock.fill"), 0xe897},                              // lock
        {QStringLiteral("macwindow.on.rectangle"), 0xe89d},                 // open_in_browser
        {QStringLiteral("magnifyingglass"), 0xe8b6},                        // search
        {QStringLiteral("moon.fill"), 0xe51c},                              // dark_mode
        {QStringLiteral("note.text"), 0xe26c},                              // notes
        {QStringLiteral("number"), 0xe9ef},                                 // tag
        {QStringLiteral("paintpalette"), 0xe40a},                           // palette
        {QStringLiteral("paperclip"), 0xe226},                              // attach_file
        {QStringLiteral("pencil"), 0xe3c9},                                 // edit
        {QStringLiteral("person.2.circle.fill"), 0xe939},                   // supervised_user_circle
        {QStringLiteral("person.crop.circle"), 0xe853},                     // account_circle
        {QStringLiteral("person.fill"), 0xe7fd},                            // person
        {QStringLiteral("person.fill.checkmark"), 0xe174},                  // how_to_reg
        {QStringLiteral("person.slash"), 0xe510},                           // person_off
        {QStringLiteral("person.wave.2.fill"), 0xe91f},                     // record_voice_over
        {QStringLiteral("photo"), 0xe3f4},                                  // image
        {QStringLiteral("plus"), 0xe145},                                   // add
        {QStringLiteral("plus.circle"), 0xe148},                            // add_circle_outline
        {QStringLiteral("plus.circle.fill"), 0xe147},                       // add_circle
        {QStringLiteral("rectangle.portrait.and.arrow.right"), 0xe9ba},     // logout
        {QStringLiteral("rectangle.split.3x1"), 0xe8f3},                    // view_week
        {QStringLiteral("safari"), 0xe87a},                                 // explore
        {QStringLiteral("slider.horizontal.3"), 0xe429},                    // tune
        {QStringLiteral("sparkles"), 0xe65f},                               // auto_awesome
        {QStringLiteral("square"), 0xe835},                                 // check_box_outline_blank
        {QStringLiteral("square.and.arrow.down"), 0xe171},                  // save_alt
        {QStringLiteral("square.and.pencil"), 0xe745},                      // edit_note
        {QStringLiteral("square.dashed"), 0xe3c2},                          // crop_free
        {QStringLiteral("square.stack"), 0xe3e0},                           // filter_none
        {QStringLiteral("square.stack.3d.up.fill"), 0xe53b},                // layers
        {QStringLiteral("star"), 0xe838},                                   // star
        {QStringLiteral("star.slash"), 0xe83a},                             // star_border
        {QStringLiteral("sun.max.fill"), 0xe518},                           // light_mode
        {QStringLiteral("tag"), 0xf05b},                                    // sell
        {QStringLiteral("text.badge.checkmark"), 0xf0c5},                   // fact_check
        {QStringLiteral("trash"), 0xe872},                                  // delete
        {QStringLiteral("tray.full"), 0xe156},                              // inbox
        {QStringLiteral("xmark"), 0xe5cd},                                  // close
        {QStringLiteral("xmark.circle"), 0xe888},                           // highlight_off
        {QStringLiteral("xmark.circle.fill"), 0xe5c9},                      // cancel
        {QStringLiteral("xmark.octagon.fill"), 0xe99a},                     // dangerous
    };
    return symbols;
}

// Glyph outlines are read from the font once per symbol, at a reference size, and scaled for each use:
// loading the font takes far longer than drawing a whole row, and without hinting an outline scales exactly.
constexpr qreal referenceSize = 256;

// The font, loaded once (each load parses its tables again) and released with the application, whose font
// system its engine belongs to.
const QRawFont &font()
{
    static std::optional<QRawFont> raw;
    if (!raw) {
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        // If the resource cannot be opened, the empty data gives an invalid font, which is kept
        // like a good one; symbols then have empty outlines and draw nothing.
        raw.emplace(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), referenceSize,
                    QFont::PreferNoHinting);
        // Runs while the application object is being destroyed, whereas a plain static would
        // outlive it. Registered once per load, since this branch is entered only while there is
        // no font.
        qAddPostRoutine([] { raw.reset(); });
    }
    return *raw;
}

// The outline of a glyph in a square of referenceSize pixels with its top left corner at the origin. The font
// draws each symbol within its em square, which sits between the baseline and one em above it.
const QPainterPath &referencePath(char32_t codePoint)
{
    // Keyed by code point, so names sharing a glyph share its outline. The reference handed back
    // is good only until the next insertion, which may move the entries: use it at once, as
    // glyphPath does, or copy the path.
    static QHash<char32_t, QPainterPath> paths;
    if (const auto found = paths.constFind(codePoint); found != paths.constEnd())
        return *found;
    // Stays empty if the font or the glyph is lacking, and is stored all the same, so a failed
    // lookup is not tried again.
    QPainterPath path;
    const QRawFont &raw = font();
    const char32_t characters[] = {codePoint};
    const QList<quint32> glyphs =
        raw.isValid() ? raw.glyphIndexesForString(QString::fromUcs4(characters, 1)) : QList<quint32>();
    // Glyph 0 is the font's placeholder for a missing character and is not drawn. Glyph outlines
    // have their baseline at y = 0 and rise into negative y, so the shift moves the top of the em
    // square from -256 to 0.
    if (!glyphs.isEmpty() && glyphs.first() != 0)
        path = raw.pathForGlyph(glyphs.first()).translated(0, referenceSize);
    return *paths.insert(codePoint, path);
}

// The outline of a glyph in a square of `size` pixels with its top left corner at `corner`.
QPainterPath glyphPath(char32_t codePoint, qreal size, QPointF corner)
{
    const qreal scale = size / referenceSize;
    return QTransform(scale, 0, 0, scale, corner.x(), corner.y()).map(referencePath(codePoint));
}

// The lookup that paint, pixmap and icon go through, so that a mistyped name is reported in debug
// builds, while Symbols::codePoint stays silent for callers that only ask.
std::optional<char32_t> known(QStringView name)
{
    const auto point = Symbols::codePoint(name);
#ifndef QT_NO_DEBUG
    if (!point)
        qWarning("Unknown symbol \"%s\"", qUtf8Printable(name.toString()));
#endif
    return point;
}

// Draws on demand from the name and tone rather than holding pixmaps. The on and off states are
// ignored, so a checkable control shows the same symbol in both.
class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(QString name, Tone tone, int size)
        : m_name(std::move(name))
        , m_tone(std::move(tone))
        , m_size(size)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        Symbols::paint(*painter, rect, m_name, colorFor(mode));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // QIcon asks for the size in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Turned back into logical pixels, as Symbols::pixmap multiplies by the scale again: 32 by
        // 32 at a scale of 2 gives a side of 16 and a picture of 32 pixels. The shorter edge
        // decides, and the floor of 1 keeps a tiny request from giving a null pixmap.
        const int side = qMax(1, qRound(qMin(size.width(), size.height()) / scale));
        return Symbols::pixmap(m_name, colorFor(mode), side, scale);
    }

    // Reports the square that is really drawn: a request for 40 by 24 answers 24 by 24.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }

    QString key() const override { return QStringLiteral("KestreluxSymbol"); }

    // QIcon clones the engine when a shared icon is about to be modified, so a field added to the
    // class must be passed on here too.
    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_tone, m_size); }

private:
    // A disabled control shows its symbol faded, as it does its text.
    QColor colorFor(QIcon::Mode mode) const
    {
        QColor color = m_tone.in(QGuiApplication::palette());
        // The factor multiplies the tone's own alpha, so a fainter tone stays fainter when
        // disabled: a colour at 0.55 goes to 0.22. Active and selected icons are drawn like normal
        // ones.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        return color;
    }

    QString m_name;
    Tone m_tone;
    int m_size;
};

} // namespace

std::optional<char32_t> Symbols::codePoint(QStringView name)
{
    const auto &symbols = table();
    const auto found = symbols.constFind(name.toString());
    if (found == symbols.constEnd())
        return std::nullopt;
    return *found;
}

QStringList Symbols::names()
{
    // A hash gives its keys in no fixed order, hence the sort.
    QStringList all = table().keys();
    all.sort();
    return all;
}

void Symbols::paint(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color)
{
    const auto point = known(name);
    if (!point)
        return;
    // In a rect of 40 by 20 at the origin the side is 20 and the corner (10, 0), so the symbol is
    // centred and not stretched.
    const qreal side = qMin(rect.width(), rect.height());
    const QPointF corner(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(glyphPath(*point, side, corner), color);
    painter.restore();
}

QPixmap Symbols::pixmap(QStringView name, const QColor &color, int size, qreal devicePixelRatio)
{
    // Checked ahead of the cache, so an unknown name or an empty size gives a null pixmap and
    // leaves no entry.
    if (size <= 0 || !known(name))
        return {};
    // The cache is shared by the whole application, hence the prefix. The colour's alpha is part
    // of the key, as a faded symbol must not be served for a full one, and the pixel ratio is too,
    // as 16 at 2 and 32 at 1 have the same number of pixels but different logical sizes.
    const QString cacheKey = QStringLiteral("symbol:%1:%2:%3:%4")
                                 .arg(name, QString::number(color.rgba(), 16), QString::number(size),
                                      QString::number(devicePixelRatio));
    QPixmap picture;
    if (QPixmapCache::find(cacheKey, &picture))
        return picture;
    // Rounded up so that a fractional ratio does not cut the edge: 15 at 1.5 needs 22.5 pixels and
    // gets 23.
    const int pixels = qCeil(size * devicePixelRatio);
    picture = QPixmap(pixels, pixels);
    // With the ratio set before painting, the painter works in logical units, so a square of the
    // logical size covers the symbol's whole area. A new pixmap's content is undefined, which is
    // why it is cleared first.
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is shared with the cache, which must not
        // receive one that is still being painted on.
        QPainter painter(&picture);
        paint(painter, QRectF(0, 0, size, size), name, color);
    }
    QPixmapCache::insert(cacheKey, picture);
    return picture;
}

QIcon Symbols::icon(const QString &name, const Tone &tone, int size)
{
    // Returning an empty QIcon, rather than one whose engine draws nothing, lets callers test it
    // with isNull.
    if (!known(name))
        return {};
    return QIcon(new SymbolIconEngine(name, tone, size));
}
