#include "views/components/SettingsPage.h"

#include "views/components/FocusRing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// At least a few rows high; as wide as the content's least width beside the scroll bar.
constexpr int leastHeight = 240;

// The ring of a page that takes the keyboard itself, drawn above its content.
class PageRing : public QWidget
{
public:
    explicit PageRing(QWidget *page)
        : QWidget(page)
        , m_page(*page)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        FocusRing::paintIfShown(painter, m_page, edge);
    }

private:
    const QWidget &m_page;
};

class PageScrollArea : public QScrollArea
{
public:
    explicit PageScrollArea(QWidget *parent)
        : QScrollArea(parent)
        , m_ring(new PageRing(this))
    {
        // The area brings a control into view only when Tab passes through it; the window's own order, or a
        // Tab from the tab buttons above it, reaches its controls without asking it. Whatever brought the
        // focus in, the control that has it is shown.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && widget() && widget()->isAncestorOf(now))
                ensureWidgetVisible(now);
        });
    }

    QSize minimumSizeHint() const override
    {
        QSize least = QScrollArea::minimumSizeHint();
        least.setHeight(std::max(least.height(), leastHeight));
        if (widget())
            least.setWidth(std::max(least.width(), widget()->minimumSizeHint().width() +
                                                       verticalScrollBar()->sizeHint().width() +
                                                       2 * frameWidth()));
        return least;
    }

protected:
    // Tab goes from control to control and the area brings each into view; the area itself is a stop only
    // on a page that shows no control (the list of shortcuts, the updates of a copy updated by hand), so that
    // its text can be read from the keyboard too, and it shows its ring there.
    void showEvent(QShowEvent *event) override
    {
        QScrollArea::showEvent(event);
        const QList<QWidget *> inside = widget() ? widget()->findChildren<QWidget *>() : QList<QWidget *>();
        const bool holdsAControl = std::any_of(inside.cbegin(), inside.cend(), [this](const QWidget *child) {
            return child->isEnabled() && child->isVisibleTo(this) &&
                   (child->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        });
        setFocusPolicy(holdsAControl ? Qt::NoFocus : Qt::StrongFocus);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        m_ring->setGeometry(rect());
        m_ring->raise();
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QScrollArea::focusInEvent(event);
        m_ring->update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QScrollArea::focusOutEvent(event);
        m_ring->update();
    }

    // The arrows and the page keys scroll as the area's own; Home and End go to either end.
    void keyPressEvent(QKeyEvent *event) override
    {
        QScrollBar *bar = verticalScrollBar();
        if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier)
            bar->setValue(bar->minimum());
        else if (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier)
            bar->setValue(bar->maximum());
        else
            QScrollArea::keyPressEvent(event);
    }

private:
    PageRing *m_ring;
};

} // namespace

QVBoxLayout *SettingsPage::scrollingColumn(QWidget *tab)
{
    auto *scroll = new PageScrollArea(tab);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(18);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return column;
}
