#pragma once

#include "models/Project.h"

#include <QWidget>

// A project drawn as a rounded square in the project's colour, with the first letter of its name.
class ProjectBadge : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectBadge(Project project, int size = 16, QWidget *parent = nullptr);

    void setProject(Project project);
    const Project &project() const { return m_project; }
    QSize sizeHint() const override;

    // Draws the badge in the square of the rectangle's smaller side, centred in it.
    static void paint(QPainter &painter, const QRectF &rect, const Project &project);
    // The letter the badge shows: the name's first character in upper case, empty for an empty name.
    static QString initial(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void describe();

    Project m_project;
    int m_size;
};
