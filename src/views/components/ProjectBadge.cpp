/*
 * Draws a project's initial on a coloured rounded square, through a static `paint()` that the
 * widget calls with its own project. Each measure derives from the square's side, so the badge can
 * be drawn at any size. A new project updates the name, tooltip and picture together.
 */
#include "views/components/ProjectBadge.h"

#include "views/theme/Theme.h"

#include <QLinearGradient>
#include <QPainter>

ProjectBadge::ProjectBadge(Project project, int size, QWidget *parent)
    : QWidget(parent)
    , m_project(std::move(project))
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void ProjectBadge::setProject(Project project)
{
    // An equal project changes nothing on screen, so the repaint is skipped.
    if (project == m_project)
        return;
    m_project = std::move(project);
    describe();
    update();
}

QSize ProjectBadge::sizeHint() const
{
    return {m_size, m_size};
}

void ProjectBadge::describe()
{
    setAccessibleName(m_project.name);
    setToolTip(m_project.name.toHtmlEscaped());
}

void ProjectBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_project);
}

QString ProjectBadge::initial(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A letter outside the basic plane takes two code units; keep them together.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // Upper-casing can lengthen the text: "ß" becomes "SS", so the result is not always one
    // character.
    return name.left(length).toUpper();
}

void ProjectBadge::paint(QPainter &painter, const QRectF &rect, const Project &project)
{
    const qreal size = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    // The colour is looked up by key, so changing just the project's name leaves it as it is.
    const QColor color = Theme::projectColor(project.key);
    // A subtle top-to-bottom gradient from a lighter shade down to the colour itself.
    QLinearGradient gradient(square.topLeft(), square.bottomLeft());
    // `lighter(115)` is 15 % brighter than the base colour.
    gradient.setColorAt(0, color.lighter(115));
    gradient.setColorAt(1, color);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(square, 0.28 * size, 0.28 * size);
    const QString letter = initial(project.name);
    // A project without a name still gets its coloured square, with nothing written on it.
    if (!letter.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(Theme::font(0.58 * size, QFont::Bold));
        painter.drawText(square, Qt::AlignCenter, letter);
    }
    painter.restore();
}
