#include "views/detail/ADFInline.h"

#include "models/FrenchDates.h"
#include "models/Text.h"
#include "services/adf/ADFMarkdown.h"
#include "views/theme/Theme.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>

namespace ADFInline {

namespace {

// Theme roles kept in a format beside the colours they give.
enum InlineProperty
{
    // The foreground follows the theme: an InlineTint.
    TintProperty = QTextFormat::UserProperty + 0x4b00,
    // The background follows the theme: an InlineShade.
    ShadeProperty,
    // A mention: the id of the user it names; its background marks the signed-in user.
    MentionProperty,
    // A zero-width space that is not the document's own, added where a run had no chance to break a line.
    AddedBreakProperty,
};

enum class InlineTint
{
    accent = 1,
    secondary,
};

enum class InlineShade
{
    code = 1,
    status,
};

constexpr qreal codeShadeOpacity = 0.08;
constexpr qreal statusShadeOpacity = 0.1;
constexpr qreal mentionOfMeOpacity = 0.18;
// JavaScript's date range, which the editors writing these documents use: 100 million days either side.
constexpr double timestampLimit = 8.64e15;

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

// A run's font replaces the font of its surroundings: family, size, weight and slant.
void setRunFont(QTextCharFormat &format, const QFont &font)
{
    format.setFontFamilies(QStringList{font.family()});
    format.setFontFixedPitch(font.fixedPitch());
    format.setProperty(QTextFormat::FontPixelSize, font.pixelSize());
    format.setFontWeight(font.weight());
    format.setFontItalic(false);
}

QFont monospacedFont(int pixelSize)
{
    static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont font(family);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    return font;
}

void setTint(QTextCharFormat &format, InlineTint tint)
{
    format.setProperty(TintProperty, static_cast<int>(tint));
}

// The text of a run as a paragraph of a text document shows it: every kind of line break becomes a line
// separator (a paragraph stays one block), and the characters a document keeps for its own structure
// (frame marks, embedded objects) become replacement characters, so a text can never forge them.
QString displayText(QStringView text)
{
    const auto special = [](QChar c) {
        const char16_t unit = c.unicode();
        return unit == u'\n' || unit == u'\r' || unit == 0x2029 || unit == 0xfdd0 || unit == 0xfdd1 ||
               unit == 0xfffc;
    };
    if (std::none_of(text.begin(), text.end(), special))
        return text.toString();
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (unit == u'\n' || unit == u'\r' || unit == 0x2029)
            shown += QChar::LineSeparator;
        else if (unit == 0xfdd0 || unit == 0xfdd1 || unit == 0xfffc)
            shown += QChar::ReplacementCharacter;
        else
            shown += text[i];
    }
    return shown;
}

void applyTextMarks(const ADFNode &node, QTextCharFormat &format)
{
    if (!node.marks())
        return;
    bool strong = false;
    bool emphasized = false;
    bool struck = false;
    for (const ADFMark &mark : *node.marks()) {
        if (mark.type == u"strong") {
            strong = true;
        } else if (mark.type == u"em") {
            emphasized = true;
        } else if (mark.type == u"strike") {
            struck = true;
        } else if (mark.type == u"code") {
            setRunFont(format, monospacedFont(12));
            format.setProperty(ShadeProperty, static_cast<int>(InlineShade::code));
        } else if (mark.type == u"underline") {
            format.setFontUnderline(true);
        } else if (mark.type == u"link") {
            const std::optional<QString> href = mark.attributeText(QStringLiteral("href"));
            if (const std::optional<QUrl> address = href ? linkAddress(*href) : std::nullopt) {
                format.setAnchor(true);
                format.setAnchorHref(address->toString(QUrl::FullyEncoded));
                setTint(format, InlineTint::accent);
            }
        } else if (mark.type == u"textColor") {
            const std::optional<QString> written = mark.attributeText(QStringLiteral("color"));
            if (const std::optional<QColor> colour = written ? colorFromHex(*written) : std::nullopt) {
                format.clearProperty(TintProperty);
                format.setForeground(*colour);
            }
        }
    }
    // The inline styles add up, whatever their order.
    if (strong)
        format.setFontWeight(QFont::Bold);
    if (emphasized)
        format.setFontItalic(true);
    if (struck)
        format.setFontStrikeOut(true);
}

QString attribute(const ADFNode &node, const char16_t *name)
{
    return node.attributeText(QString::fromUtf16(name)).value_or(QString());
}

// The run of one node; false for a node of a type with no look of its own, whose children stand in for it.
bool piece(const ADFNode &node, InlineRun &run)
{
    const QString &type = node.type();
    if (type == u"text") {
        run.text = displayText(node.textView());
        applyTextMarks(node, run.format);
    } else if (type == u"hardBreak") {
        run.text = QChar(QChar::LineSeparator);
    } else if (type == u"mention") {
        run.text = displayText(node.attributeText(QStringLiteral("text")).value_or(QStringLiteral("@")));
        setRunFont(run.format, Theme::font(13, QFont::DemiBold));
        setTint(run.format, InlineTint::accent);
        if (const std::optional<QString> id = node.attributeText(QStringLiteral("id")))
            run.format.setProperty(MentionProperty, *id);
    } else if (type == u"emoji") {
        const std::optional<QString> text = node.attributeText(QStringLiteral("text"));
        run.text = displayText(text ? *text : attribute(node, u"shortName"));
    } else if (type == u"inlineCard" || type == u"blockCard") {
        run.text = displayText(attribute(node, u"url"));
        if (const std::optional<QUrl> address = linkAddress(run.text)) {
            run.format.setAnchor(true);
            run.format.setAnchorHref(address->toString(QUrl::FullyEncoded));
        }
        setTint(run.format, InlineTint::accent);
    } else if (type == u"status") {
        run.text = QLatin1Char(' ') + displayText(attribute(node, u"text")).toUpper() + QLatin1Char(' ');
        setRunFont(run.format, Theme::font(10.5, QFont::Bold));
        run.format.setProperty(ShadeProperty, static_cast<int>(InlineShade::status));
    } else if (type == u"date") {
        run.text = dateText(node);
    } else {
        return false;
    }
    return true;
}

// A floating-point number written in full, optionally signed; white space and other text refuse it.
std::optional<double> parseDouble(QStringView text)
{
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    const QByteArray bytes = text.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (error != std::errc() || end != bytes.constData() + bytes.size() || text.toString() != bytes)
        return std::nullopt;
    return value;
}

// The runs without the combining marks past the bound, counted across runs: a letter's marks may come in
// many runs of different looks.
void boundCombiningMarks(QList<InlineRun> &runs)
{
    int inARow = 0;
    for (InlineRun &run : runs)
        run.text = Text::withBoundedCombiningMarks(run.text, Text::mostCombiningMarks, &inARow);
    runs.removeIf([](const InlineRun &run) { return run.text.isEmpty(); });
}

// Past this many characters without a chance to break a line, a zero-width space gives one: a run without any
// is laid out again in full for each line it wraps onto, and a word of 100,000 letters took seconds to lay
// out at each width. A line still holds about twice as many characters of one long word, so it is rarely
// left short.
constexpr int longestUnbrokenRun = 200;

// The runs with a zero-width space wherever a run without a chance to break is too long, counted across runs:
// mentions written end to end are as unbreakable as one long word. Each space added is a run of its own,
// marked so that copying leaves it out.
void addMissingBreaks(QList<InlineRun> &runs)
{
    int sinceBreak = 0;
    QList<InlineRun> made;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        InlineRun &run = runs[i];
        const QList<qsizetype> places = Text::missingBreaks(run.text, longestUnbrokenRun, &sinceBreak);
        if (places.isEmpty() && made.isEmpty())
            continue;
        if (made.isEmpty())
            made = runs.first(i);
        QTextCharFormat added = run.format;
        added.setProperty(AddedBreakProperty, true);
        qsizetype from = 0;
        for (const qsizetype place : places) {
            if (place > from)
                made.append(InlineRun{run.text.sliced(from, place - from), run.format});
            made.append(InlineRun{QString(QChar(0x200B)), added});
            from = place;
        }
        made.append(
            InlineRun{from == 0 ? std::move(run.text) : run.text.sliced(from), std::move(run.format)});
    }
    if (!made.isEmpty())
        runs = std::move(made);
}

} // namespace

QList<InlineRun> runs(const QList<ADFNode> &nodes, const InlineStyle &style)
{
    QList<InlineRun> made;
    struct Level
    {
        const QList<ADFNode> *nodes;
        qsizetype next;
    };
    QVarLengthArray<Level, 8> levels{Level{&nodes, 0}};
    while (!levels.isEmpty()) {
        Level &level = levels.last();
        if (level.next == level.nodes->size()) {
            levels.removeLast();
            continue;
        }
        const ADFNode &node = level.nodes->at(level.next++);
        InlineRun run;
        if (!piece(node, run)) {
            if (!node.content().isEmpty())
                levels.append(Level{&node.content(), 0});
            continue;
        }
        if (run.text.isEmpty())
            continue;
        restyle(run.format, style);
        // Neighbours of one look are one run: a text of many short lines stays a handful of runs.
        if (!made.isEmpty() && made.last().format == run.format)
            made.last().text += run.text;
        else
            made.append(std::move(run));
    }
    boundCombiningMarks(made);
    addMissingBreaks(made);
    return made;
}

void append(QTextCursor &cursor, const QList<InlineRun> &runs, const QTextCharFormat &base)
{
    for (const InlineRun &run : runs) {
        if (base.isEmpty()) {
            cursor.insertText(run.text, run.format);
            continue;
        }
        QTextCharFormat format = base;
        format.merge(run.format);
        cursor.insertText(run.text, format);
    }
}

bool restyle(QTextCharFormat &format, const InlineStyle &style)
{
    const QTextCharFormat before = format;
    switch (static_cast<InlineTint>(format.intProperty(TintProperty))) {
    case InlineTint::accent:
        format.setForeground(style.accent);
        break;
    case InlineTint::secondary:
        format.setForeground(style.secondaryText);
        break;
    }
    switch (static_cast<InlineShade>(format.intProperty(ShadeProperty))) {
    case InlineShade::code:
        format.setBackground(withOpacity(style.text, codeShadeOpacity));
        break;
    case InlineShade::status:
        format.setBackground(withOpacity(style.text, statusShadeOpacity));
        break;
    }
    if (format.hasProperty(MentionProperty)) {
        if (style.meID && *style.meID == format.stringProperty(MentionProperty))
            format.setBackground(withOpacity(style.accent, mentionOfMeOpacity));
        else
            format.clearBackground();
    }
    return format != before;
}

void removeAddedBreaks(QTextDocument &document)
{
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().hasProperty(AddedBreakProperty)) {
                for (int at = 0; at < fragment.length(); ++at)
                    positions.append(fragment.position() + at);
            }
        }
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the end, so that each position still names its space.
    for (auto it = positions.crbegin(); it != positions.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.deleteChar();
    }
    cursor.endEditBlock();
}

bool isThemed(const QTextCharFormat &format)
{
    return format.hasProperty(TintProperty) || format.hasProperty(ShadeProperty) ||
           format.hasProperty(MentionProperty);
}

void makeCode(QTextCharFormat &format, const InlineStyle &style, int pixelSize)
{
    setRunFont(format, monospacedFont(pixelSize));
    format.setProperty(ShadeProperty, static_cast<int>(InlineShade::code));
    restyle(format, style);
}

void makeSecondary(QTextCharFormat &format, const InlineStyle &style)
{
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        return;
    setTint(format, InlineTint::secondary);
    format.setForeground(style.secondaryText);
}

std::optional<QColor> colorFromHex(QStringView text)
{
    const QString trimmed = Text::trimSpacesAndTabs(text);
    QStringView digits = trimmed;
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    if (digits.size() != 6)
        return std::nullopt;
    const auto isHex = [](QChar c) {
        const char16_t unit = c.unicode();
        return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
               (unit >= u'A' && unit <= u'F');
    };
    if (!std::all_of(digits.begin(), digits.end(), isHex))
        return std::nullopt;
    const uint value = digits.toUInt(nullptr, 16);
    return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

std::optional<QUrl> linkAddress(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme();
    if ((scheme == u"https" || scheme == u"http") && !url.host().isEmpty())
        return url;
    if (scheme == u"mailto" && !url.path().isEmpty()) {
        // "attach=/home/…/.ssh/id_rsa" would have some mail programs join a file of this machine to the mail.
        QStringList kept;
        for (const QString &item : url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
            const QString key = QUrl::fromPercentEncoding(item.section(u'=', 0, 0).toUtf8());
            if (!key.contains(u"attach"_qs, Qt::CaseInsensitive))
                kept.append(item);
        }
        QUrl mail = url;
        mail.setQuery(kept.isEmpty() ? QString() : kept.join(u'&'), QUrl::StrictMode);
        return mail;
    }
    return std::nullopt;
}

QString dateText(const ADFNode &node)
{
    const std::optional<QString> timestamp = node.attributeText(QStringLiteral("timestamp"));
    const std::optional<double> milliseconds = timestamp ? parseDouble(*timestamp) : std::nullopt;
    if (!milliseconds || !std::isfinite(*milliseconds) || std::fabs(*milliseconds) > timestampLimit)
        return QString();
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(*milliseconds)));
    if (!moment.isValid())
        return QString();
    return FrenchDates::abbreviatedDate(moment.date());
}

} // namespace ADFInline

InlineStyle InlineStyle::current(const QPalette &palette, std::optional<QString> meID)
{
    return InlineStyle{Theme::accent(), Theme::text(palette, TextStyle::primary),
                       Theme::text(palette, TextStyle::secondary), std::move(meID)};
}
