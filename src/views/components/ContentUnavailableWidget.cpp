/*
 * Lays out a centred column of symbol, title, description and one visible button. Both button
 * styles are built once and lead to the same buttonClicked; setContent writes the text to both and
 * shows the one asked for. The symbol's name is kept because its pixmap has to be drawn again when
 * the palette changes.
 */
#include "ContentUnavailableWidget.h"

#include "MenuText.h"
#include "views/components/GlassButton.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ContentUnavailableWidget::ContentUnavailableWidget(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_description(new QLabel(this))
    , m_glass(new GlassButton(QString(), GlassButton::Look::glass, GlassButton::ControlSize::regular, this))
    , m_filled(
          new GlassButton(QString(), GlassButton::Look::prominent, GlassButton::ControlSize::regular, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // Shares the spare height with the stretch added last, which keeps the column vertically
    // centred.
    column->addStretch(1);
    for (QLabel *label : {m_icon, m_title, m_description}) {
        // Markup in a given text is shown as written, not interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
    }
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    m_title->setFont(Theme::font(17, QFont::DemiBold));
    m_description->setFont(Theme::font(13));
    m_description->setWordWrap(true);
    m_description->setMaximumWidth(420);
    // A wrapped text gets its height from the width it is given: an aligned item would keep the height of
    // its first line and cut the rest, so the description takes the width between two stretches instead.
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch(1);
    // The weight of 100 against 1 and 1 gives the description nearly all the width until it
    // reaches its 420 maximum; the side stretches then share the rest and centre it.
    descriptionRow->addWidget(m_description, 100);
    descriptionRow->addStretch(1);
    column->addLayout(descriptionRow);
    column->addSpacing(6);
    column->addWidget(m_glass, 0, Qt::AlignHCenter);
    column->addWidget(m_filled, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_glass, &QPushButton::clicked, this, &ContentUnavailableWidget::buttonClicked);
    connect(m_filled, &QPushButton::clicked, this, &ContentUnavailableWidget::buttonClicked);
    m_filled->hide();
}

void ContentUnavailableWidget::setContent(const QString &symbol, const QString &title,
                                          const QString &description, const QString &buttonText,
                                          bool prominent)
{
    m_symbol = symbol;
    m_prominent = prominent;
    m_title->setText(title);
    m_description->setText(description);
    m_glass->setText(MenuText::plain(buttonText));
    m_filled->setText(MenuText::plain(buttonText));
    // A layout gives a hidden widget no room, so the unused button leaves no gap.
    m_glass->setVisible(!prominent);
    m_filled->setVisible(prominent);
    paintSymbol();
}

QString ContentUnavailableWidget::title() const
{
    return m_title->text();
}

QString ContentUnavailableWidget::description() const
{
    return m_description->text();
}

QString ContentUnavailableWidget::buttonText() const
{
    // Returns the text as MenuText::plain made it, which is not necessarily the string passed to
    // setContent.
    return m_prominent ? m_filled->text() : m_glass->text();
}

void ContentUnavailableWidget::changeEvent(QEvent *event)
{
    // The pixmap has the old palette's text colour drawn into it, so it cannot follow the change
    // by itself.
    if (event->type() == QEvent::PaletteChange)
        paintSymbol();
    QWidget::changeEvent(event);
}

void ContentUnavailableWidget::paintSymbol()
{
    // A palette change may come before setContent has named a symbol.
    if (m_symbol.isEmpty())
        return;
    m_icon->setPixmap(
        Symbols::pixmap(m_symbol, Theme::text(palette(), TextStyle::secondary), 40, devicePixelRatioF()));
}
