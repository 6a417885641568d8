#include "IssueListDelegate.h"

#include "GroupHeaderPainter.h"
#include "IssueListModel.h"
#include "store/AppStore.h"
#include "views/components/StatusIcon.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int padding = 12;
constexpr int spacing = 10;

} // namespace

IssueListDelegate::IssueListDelegate(AppStore &store, const IssueListModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_store(store)
    , m_model(model)
{
}

void IssueListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const int row = index.row();
    switch (m_model.kind(row)) {
    case IssueListModel::RowKind::header:
        GroupHeaderPainter::paint(*painter, option.rect, m_model.group(row),
                                  m_model.isCollapsed(m_model.group(row).id), option.palette);
        break;
    case IssueListModel::RowKind::issue:
        paintIssue(*painter, option, m_model.issue(row), row == m_hoveredRow);
        break;
    case IssueListModel::RowKind::spacer:
        break;
    }
}

QSize IssueListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    switch (m_model.kind(index.row())) {
    case IssueListModel::RowKind::header:
        return QSize(0, Theme::groupHeaderHeight(m_store.density()));
    case IssueListModel::RowKind::issue:
        return QSize(0, Theme::issueRowHeight(m_store.density()));
    case IssueListModel::RowKind::spacer:
        break;
    }
    return QSize(0, IssueListModel::spacerHeight);
}

QRect IssueListDelegate::checkboxRect(const QRect &row)
{
    return QRect(row.left() + padding, row.top() + (row.height() - 14) / 2, 14, 14);
}

void IssueListDelegate::paintIssue(QPainter &painter, const QStyleOptionViewItem &option, const Issue &issue,
                                   bool hovered) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect &rect = option.rect;
    const QPalette &palette = option.palette;
    const bool checked = m_store.checked().contains(issue.key);
    const bool focused = m_store.focusedKey() == issue.key;
    if (checked)
        painter.fillRect(rect, [] {
            QColor fill = Theme::accent();
            fill.setAlphaF(0.14);
            return fill;
        }());
    else if (m_store.inspectorKey() == issue.key)
        painter.fillRect(rect, Theme::primary(palette, 0.075));
    else if (focused || hovered)
        painter.fillRect(rect, Theme::primary(palette, 0.04));
    if (focused)
        painter.fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), Theme::accent());

    const QRect box = checkboxRect(rect);
    if (checked || hovered || !m_store.checked().empty()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(box).adjusted(0.6, 0.6, -0.6, -0.6), 4, 4);
        if (checked)
            painter.fillPath(shape, Theme::accent());
        QColor stroke = checked ? Theme::accent() : Theme::neutral();
        if (!checked)
            stroke.setAlphaF(0.7);
        painter.strokePath(shape, QPen(stroke, 1.2));
        if (checked)
            Symbols::paint(painter, QRectF(box).adjusted(2, 2, -2, -2), u"checkmark", Qt::white);
    }
    qreal x = box.right() + 1 + spacing;
    const qreal middle = rect.top() + rect.height() / 2.0;

    painter.setFont(Theme::font(12));
    painter.setPen(Theme::text(palette, TextStyle::secondary));
    const QFontMetricsF keyMetrics(painter.font());
    painter.drawText(QRectF(x, rect.top(), m_keyWidth, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     keyMetrics.elidedText(issue.key, Qt::ElideRight, m_keyWidth));
    x += m_keyWidth + spacing;

    StatusIcon::paint(painter, QRectF(x + 4, middle - 7, 14, 14), issue.status);
    x += 22 + spacing;

    painter.setFont(Theme::font(13, QFont::Medium));
    painter.setPen(Theme::text(palette, TextStyle::primary));
    const qreal room = std::max<qreal>(0, rect.right() - padding - x);
    painter.drawText(QRectF(x, rect.top(), room, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(painter.font()).elidedText(issue.summary, Qt::ElideRight, room));
    painter.restore();
}
