#include "views/components/FoldingBox.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

FoldingBox::FoldingBox(QWidget *content, Motion::Spring spring, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_spring(spring)
    , m_motion(new QVariantAnimation(this))
    , m_fade(new QGraphicsOpacityEffect(this))
{
    m_content->setParent(this);
    m_content->installEventFilter(this);
    // The fade costs an off-screen pass per paint: it is on only while the box moves.
    m_fade->setEnabled(false);
    m_content->setGraphicsEffect(m_fade);
    setSizePolicy(m_content->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    hide();
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_openness = value.toDouble();
        m_fade->setOpacity(std::clamp(m_openness, 0.0, 1.0));
        m_fade->setEnabled(m_motion->state() == QAbstractAnimation::Running);
        updateGeometry();
        place();
    });
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        m_fade->setEnabled(false);
        if (!m_open)
            hide();
    });
}

void FoldingBox::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    m_motion->stop();
    // Nothing moves where nobody sees it: in a view being made, the box is simply where it should be.
    if (!Motion::isEnabled() || !parentWidget() || !parentWidget()->isVisible()) {
        m_openness = open ? 1.0 : 0.0;
        updateGeometry();
        place();
        setVisible(open);
        return;
    }
    if (open)
        show();
    m_motion->setStartValue(m_openness);
    m_motion->setEndValue(open ? 1.0 : 0.0);
    Motion::start(m_motion, m_spring);
}

int FoldingBox::wholeHeight() const
{
    // A content of fixed height says so through its limits rather than its hint.
    return std::clamp(m_content->sizeHint().height(), m_content->minimumHeight(), m_content->maximumHeight());
}

QSize FoldingBox::sizeHint() const
{
    // A spring that overshoots opens no wider than the content.
    return {m_content->sizeHint().width(),
            int(std::lround(wholeHeight() * std::clamp(m_openness, 0.0, 1.0)))};
}

QSize FoldingBox::minimumSizeHint() const
{
    return {m_content->minimumSizeHint().width(), sizeHint().height()};
}

void FoldingBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool FoldingBox::eventFilter(QObject *watched, QEvent *event)
{
    // The content's own size changes (a chip more) reach the layout through the box.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void FoldingBox::place()
{
    // The content keeps its whole height and hangs from the box's bottom edge: the box clips its top.
    const int whole = wholeHeight();
    m_content->setGeometry(0, height() - whole, width(), whole);
}
