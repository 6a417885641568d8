/*
 * Shows an issue type as a small symbol, its shape and colour picked by two switches on the type's
 * kind. The static paint() draws both for this widget and for callers that only have a painter;
 * the widget adds a fixed size, a name and a one-pixel border.
 */
#include "views/components/TypeIcon.h"

#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QPainter>

TypeIcon::TypeIcon(IssueType type, int size, QWidget *parent)
    : QWidget(parent)
    , m_type(std::move(type))
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void TypeIcon::setType(IssueType type)
{
    if (type == m_type)
        return;
    m_type = std::move(type);
    describe();
    update();
}

QSize TypeIcon::sizeHint() const
{
    // With the default size of 12 this gives 14 by 14; paintEvent() takes one pixel off each side
    // again and draws in the inner 12 by 12.
    return {m_size + 2, m_size + 2};
}

void TypeIcon::describe()
{
    setAccessibleName(m_type.name);
    setToolTip(m_type.name.toHtmlEscaped());
}

void TypeIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1), m_type);
}

void TypeIcon::paint(QPainter &painter, const QRectF &rect, const IssueType &type)
{
    Symbols::paint(painter, rect, symbolName(type.kind()), color(type.kind()));
}

QString TypeIcon::symbolName(IssueType::Kind kind)
{
    switch (kind) {
    case IssueType::Kind::epic:
        return QStringLiteral("bolt.fill");
    case IssueType::Kind::story:
        return QStringLiteral("bookmark.fill");
    case IssueType::Kind::bug:
        return QStringLiteral("ladybug.fill");
    case IssueType::Kind::task:
        return QStringLiteral("checkmark.square.fill");
    case IssueType::Kind::subtask:
        return QStringLiteral("arrow.turn.down.right");
    case IssueType::Kind::other:
        return QStringLiteral("circle.fill");
    }
    // Each kind listed returns above. A new kind needs a case here and in color(), since reaching
    // this line is undefined behaviour.
    Q_UNREACHABLE();
}

QColor TypeIcon::color(IssueType::Kind kind)
{
    switch (kind) {
    case IssueType::Kind::epic:
        return QColor::fromRgbF(0.6f, 0.36f, 0.9f);
    case IssueType::Kind::story:
        return Theme::review();
    case IssueType::Kind::bug:
        return QColor::fromRgbF(0.92f, 0.3f, 0.3f);
    case IssueType::Kind::task:
        return QColor::fromRgbF(0.25f, 0.55f, 0.95f);
    case IssueType::Kind::subtask:
    case IssueType::Kind::other:
        return Theme::neutral();
    }
    Q_UNREACHABLE();
}
