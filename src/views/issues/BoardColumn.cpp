/*
 * Paints the column's panel and header and leaves the cards to a child list placed below them.
 * setColumn hands new issues to that list, while a click on the button or a key press asks the
 * store for a new issue. A text drag lights the panel through setTargeted, whose animation feeds
 * m_lit to paintEvent; leaving or dropping fades it again. A drop passes its text through
 * boardDropKeys to the store as one status change.
 */
#include "BoardColumn.h"

#include "BoardCardPainter.h"
#include "BoardDropKeys.h"
#include "GroupHeaderPainter.h"
#include "store/AppStore.h"
#include "views/components/FocusRing.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr qreal radius = 14;
// The space between the header and the first card, less the free room a card's cell keeps above it.
constexpr int cardsGap = 10 - BoardCardPainter::verticalInset;

QColor blend(const QColor &from, const QColor &to, qreal share)
{
    // A share of 0 gives the first colour and 1 the second: from 0.2 to 0.6, a share of 0.25 gives
    // 0.3. Alpha is mixed the same way.
    const auto mix = [share](float a, float b) { return a + (b - a) * share; };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

BoardColumn::BoardColumn(AppStore &store, BoardCardSizes &sizes,
                         const BoardCardList::ContextMenu &contextMenu, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_cards(new BoardCardList(store, sizes, contextMenu, this))
    , m_lighting(new QVariantAnimation(this))
{
    setFixedWidth(width);
    setAcceptDrops(true);
    // The column is the keyboard's stop for its new-issue button, which it rings; Space or Return presses it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(GroupHeaderPainter::plusHelp());
    connect(m_lighting, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_lit = value.toReal();
        update();
    });
}

void BoardColumn::setColumn(IssueGroup column)
{
    // Compared before the move below, while the old and the new column can both still be read.
    // Issues that change without changing their number leave the header unpainted.
    const bool headerChanged = column.title != m_column.title || column.kind != m_column.kind ||
                               column.issues.size() != m_column.issues.size();
    m_cards->setIssues(column.issues);
    m_column = std::move(column);
    if (headerChanged)
        update(0, 0, this->width, padding + headerHeight);
}

bool BoardColumn::drop(const QStringList &dropped)
{
    const auto *status = std::get_if<IssueGroup::Status>(&m_column.kind);
    if (!status)
        return false;
    // The store's change may rebuild the board, this column with it: nothing of it is read afterwards.
    const IssueStatus target = status->status;
    // The status was copied out of m_column first, since the pointer to it would dangle or change
    // if this call replaced the column.
    m_store.setStatus(target, boardDropKeys(dropped, m_store.checked()));
    return true;
}

QRect BoardColumn::plusRect() const
{
    return GroupHeaderPainter::plusRect(headerRect(), GroupHeaderPainter::boardStyle());
}

void BoardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int top = padding + headerHeight + cardsGap;
    // The list starts at 8 + 22 + 6 = 36, so the first card, inset by 4 in its cell, shows 10
    // below the header. A column 500 high leaves the list 456; one under 44 gives it no height
    // rather than a negative one.
    m_cards->setGeometry(0, top, width, std::max(0, height() - top - padding));
}

void BoardColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor lit = Theme::accent();
    lit.setAlphaF(0.1);
    const QRectF panel = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    painter.fillPath(shape, blend(Theme::primary(palette(), 0.028), lit, m_lit));
    if (m_lit > 0) {
        QColor outline = Theme::accent();
        outline.setAlphaF(0.5 * m_lit);
        QPainterPath inside;
        // Inset by half the pen's 1.5 width, so the whole stroke falls inside the panel; the
        // radius shrinks by as much to keep the corners parallel.
        inside.addRoundedRect(panel.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75, radius - 0.75);
        painter.strokePath(inside, QPen(outline, 1.5));
    }
    GroupHeaderPainter::paint(painter, headerRect(), m_column, GroupHeaderPainter::boardStyle(), palette());
    QPainterPath ring;
    ring.addRoundedRect(QRectF(plusRect()), 5, 5);
    FocusRing::paintIfShown(painter, *this, ring);
}

void BoardColumn::keyPressEvent(QKeyEvent *event)
{
    const bool press =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad arrives with the keypad modifier, which is therefore masked out.
    // With any other modifier, such as Ctrl, the key goes on to the base class.
    if (press && !(event->modifiers() & ~Qt::KeypadModifier))
        m_store.newIssue();
    else
        QWidget::keyPressEvent(event);
}

QRect BoardColumn::headerRect() const
{
    return QRect(padding, padding, width - 2 * padding, headerHeight);
}

// The new-issue button opens the creation form for the scope's project; the column's status plays no part.
void BoardColumn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && plusRect().contains(event->position().toPoint()))
        m_store.newIssue();
}

void BoardColumn::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void BoardColumn::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void BoardColumn::dragLeaveEvent(QDragLeaveEvent *)
{
    setTargeted(false);
}

void BoardColumn::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the light is put out here, and before drop(), which
    // may rebuild the board.
    setTargeted(false);
    // The whole text is taken as a single key, without splitting. A column that stands for no
    // status refuses the drop, and the event is ignored.
    if (!event->mimeData()->hasText() || !drop({event->mimeData()->text()})) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void BoardColumn::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    m_lighting->stop();
    // Starts from the light as it is now: a drag leaving at 0.4 fades from 0.4 to 0, without first
    // jumping to full.
    m_lighting->setStartValue(m_lit);
    m_lighting->setEndValue(targeted ? 1.0 : 0.0);
    Motion::start(m_lighting, Motion::Spring::dropTarget);
}
