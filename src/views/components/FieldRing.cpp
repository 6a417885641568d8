#include "views/components/FieldRing.h"

#include "views/components/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

FieldRing *FieldRing::attach(QWidget &field, qreal radius)
{
    return new FieldRing(field, radius);
}

FieldRing::FieldRing(QWidget &field, qreal radius)
    : QWidget(&field)
    , m_field(&field)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("fieldRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    field.installEventFilter(this);
    connect(&field, &QObject::destroyed, this, &QObject::deleteLater);
}

// Shown over the field's parent while the field holds the focus, at the field's place. The field may be put
// in its place after it was made: the ring, made inside it, follows it there.
void FieldRing::follow()
{
    if (!m_field || !m_field->parentWidget())
        return;
    const bool shown = m_field->hasFocus() && m_field->isVisible();
    if (parentWidget() != m_field->parentWidget())
        setParent(m_field->parentWidget());
    if (shown) {
        setGeometry(m_field->geometry().adjusted(-outset, -outset, outset, outset));
        raise();
    }
    setVisible(shown);
}

bool FieldRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FieldRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPainterPath edge;
    edge.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    FocusRing::paint(painter, edge);
}
