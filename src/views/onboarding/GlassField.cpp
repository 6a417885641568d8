#include "views/onboarding/GlassField.h"

#include "views/components/FocusRing.h"
#include "views/components/SymbolView.h"
#include "views/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int symbolWidth = 18;
constexpr qreal cornerRadius = 12;

} // namespace

GlassField::GlassField(QString symbol, const QString &placeholder, bool secure, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_icon(new SymbolView(m_symbol, TextStyle::secondary, symbolWidth, this))
    , m_edit(new QLineEdit(this))
{
    QFont font = this->font();
    font.setPixelSize(14);
    setFont(font);

    m_icon->setSymbolSide(16);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    // No completion and no spelling help: a site, an address and a token are typed exactly.
    m_edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText |
                                (secure ? Qt::ImhSensitiveData | Qt::ImhHiddenText : Qt::ImhNone));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    setFocusProxy(m_edit);
    // The panel wears the ring of its field, which has no frame of its own.
    m_edit->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 11, 14, 11);
    layout->setSpacing(10);
    layout->addWidget(m_icon);
    layout->addWidget(m_edit, 1);

    QObject::connect(m_edit, &QLineEdit::textChanged, this, &GlassField::textChanged);
    QObject::connect(m_edit, &QLineEdit::returnPressed, this, &GlassField::returnPressed);
}

QString GlassField::text() const
{
    return m_edit->text();
}

void GlassField::setText(const QString &text)
{
    m_edit->setText(text);
}

bool GlassField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void GlassField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor primary = palette().color(QPalette::WindowText);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    primary.setAlphaF(0.06f);
    painter.fillPath(panel, primary);
    // Stroked inside the border: the half-pixel inset keeps the 1-pixel line within the panel.
    primary.setAlphaF(0.08f);
    painter.setPen(QPen(primary, 1));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                            cornerRadius - 0.5);
    // A field shows where the keyboard is however the focus came there, as this desktop's framed fields do.
    if (m_edit->hasFocus())
        FocusRing::paint(painter, panel);
}
