/*
 * Shows the search line (symbol, field, busy indicator) and, above it, the targets as key chips,
 * followed in a picker by a chevron and the picker's title. m_picker and m_keys hold what the
 * targets line shows; setPicker() and setTargets() each store their part and rebuild the line from
 * both, so they can be called in either order. Without keys the line is hidden, even in a picker.
 * The typed text is not handled here: the palette listens to the field itself.
 */
#include "views/palette/PaletteHeader.h"

#include "store/CommandTable.h"
#include "views/components/BusyIndicator.h"
#include "views/components/PickerList.h"
#include "views/components/SymbolView.h"
#include "views/components/ToneLabel.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int searchSymbolSide = 18;
constexpr int chevronSide = 12;

// An issue key on a faint capsule.
class KeyChip : public QLabel
{
public:
    KeyChip(const QString &key, QWidget *parent)
        : QLabel(key, parent)
    {
        setObjectName(QStringLiteral("targetChip"));
        setTextFormat(Qt::PlainText);
        setFont(Theme::font(11, QFont::Medium));
        setContentsMargins(7, 3, 7, 3);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF bounds(rect());
        // A radius of half the height turns both ends into half circles: a chip 20 high gets a
        // radius of 10.
        capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.fillPath(capsule, Theme::primary(palette(), 0.08));
        painter.setFont(font());
        painter.setPen(Theme::text(palette(), TextStyle::primary));
        // contentsRect() leaves out the margins set in the constructor, so the text keeps clear of
        // the rounded ends.
        painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

} // namespace

PaletteHeader::PaletteHeader(QWidget *parent)
    : QWidget(parent)
    , m_targetsLine(new QWidget(this))
    , m_targetsLayout(new QHBoxLayout(m_targetsLine))
    , m_symbol(
          new SymbolView(QStringLiteral("magnifyingglass"), TextStyle::secondary, searchSymbolSide, this))
    , m_field(new QLineEdit(this))
    , m_busy(new BusyIndicator(this))
{
    m_targetsLayout->setContentsMargins(0, 0, 0, 0);
    m_targetsLayout->setSpacing(6);

    m_field->setObjectName(QStringLiteral("paletteField"));
    m_field->setFrame(false);
    // The field's text lies on the panel itself, with no box of its own.
    QPalette plain = m_field->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(plain);
    m_field->setFont(Theme::font(17));
    // Only has an effect on macOS, where the system would otherwise draw its focus ring around the
    // field.
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_busy->hide();

    auto *searchLine = new QHBoxLayout;
    searchLine->setContentsMargins(0, 0, 0, 0);
    searchLine->setSpacing(10);
    searchLine->addWidget(m_symbol, 0, Qt::AlignVCenter);
    searchLine->addWidget(m_field, 1, Qt::AlignVCenter);
    searchLine->addWidget(m_busy, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(10);
    column->addWidget(m_targetsLine);
    column->addLayout(searchLine);

    // Comes last because it uses the symbol, the field and the targets line. It gives the field
    // its first placeholder and, as there are no keys yet, hides the targets line.
    setPicker(std::nullopt);
}

QString PaletteHeader::pickerTitle(PickerKind kind)
{
    // The title of the command that opens the picker, without its ellipsis.
    QString title = CommandTable::of(CommandTable::forPicker(kind)).title;
    // A title that doesn't end with the ellipsis is returned whole. The ellipsis is a single
    // character, not three dots, so one is enough to chop.
    if (title.endsWith(QChar(u'…')))
        title.chop(1);
    return title;
}

QString PaletteHeader::rootPlaceholder()
{
    return QStringLiteral("Rechercher un ticket, une action, un projet…");
}

void PaletteHeader::setPicker(std::optional<PickerKind> picker)
{
    // Runs in full even for an unchanged value: the constructor relies on this for the first
    // placeholder.
    m_picker = picker;
    const QString symbol =
        picker ? QStringLiteral("arrow.turn.down.right") : QStringLiteral("magnifyingglass");
    m_symbol->setName(symbol);
    m_symbol->setObjectName(symbol);
    m_field->setPlaceholderText(picker ? PickerList::placeholder(*picker) : rootPlaceholder());
    rebuildTargets();
}

void PaletteHeader::setTargets(const QStringList &keys)
{
    // The palette calls this each time its sections change; the same keys in the same order keep
    // their chips.
    if (keys == m_keys)
        return;
    m_keys = keys;
    rebuildTargets();
}

void PaletteHeader::setSearching(bool searching)
{
    m_busy->setVisible(searching);
}

void PaletteHeader::rebuildTargets()
{
    // The closing stretch is an item without a widget: widget() is then null, and deleting null
    // does nothing.
    while (QLayoutItem *item = m_targetsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_targetsLine->setVisible(!m_keys.isEmpty());
    if (m_keys.isEmpty())
        return;
    // first() must not be asked for more keys than there are, hence the minimum.
    for (const QString &key : m_keys.first(std::min<qsizetype>(chipsShown, m_keys.size())))
        m_targetsLayout->addWidget(new KeyChip(key, m_targetsLine));
    // The keys beyond the chips are only counted: two more than chipsShown give "+2".
    if (m_keys.size() > chipsShown) {
        auto *more = new ToneLabel(QStringLiteral("+") + QString::number(m_keys.size() - chipsShown),
                                   TextStyle::secondary, Theme::font(11), m_targetsLine);
        more->setObjectName(QStringLiteral("targetCount"));
        m_targetsLayout->addWidget(more);
    }
    if (m_picker) {
        auto *chevron =
            new SymbolView(QStringLiteral("chevron.right"), TextStyle::tertiary, chevronSide, m_targetsLine);
        chevron->setObjectName(QStringLiteral("chevron.right"));
        m_targetsLayout->addWidget(chevron);
        auto *title = new ToneLabel(pickerTitle(*m_picker), TextStyle::secondary,
                                    Theme::font(11, QFont::Medium), m_targetsLine);
        title->setObjectName(QStringLiteral("pickerTitle"));
        m_targetsLayout->addWidget(title);
    }
    // Takes the width left over, so that the chips stay packed to the left.
    m_targetsLayout->addStretch();
}
