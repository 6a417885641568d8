#pragma once

#include "models/JiraUser.h"

#include <QCoroTask>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QPainter;

// A user's round picture: the photo from the site when it can be had, else the
// initials on a colour of the user's own, else (no user) a dashed ring. The
// widget loads its photo while it is on screen; delegates paint the same looks
// with `paint` and `photoToPaint`.
class Avatar : public QWidget
{
    Q_OBJECT

public:
    Avatar(std::optional<JiraUser> user, int size, QWidget *parent = nullptr);

    const std::optional<JiraUser> &user() const { return m_user; }
    // The photo shown; null while the initials show.
    const QImage &photo() const { return m_photo; }
    void setUser(std::optional<JiraUser> user);

    // One of the three looks in the square `frame`; a null photo leaves the
    // initials.
    static void paint(QPainter &painter, const QRectF &frame, const std::optional<JiraUser> &user,
                      const QImage &photo);
    // The photo a painter that cannot wait shows now in `frame`: the cached one,
    // or none while the shared loader fetches it for the frame's size in the
    // painter's device pixels (its `imageReady` then tells the view to repaint).
    static QImage photoToPaint(const QPainter &painter, const QRectF &frame,
                               const std::optional<JiraUser> &user);
    // Repaints a view whose delegates paint avatars each time a photo arrives.
    static void repaintWhenPhotosArrive(QWidget *viewport);
    // The colour of a user's initials disc: the same for an id in every run.
    static QColor discColor(const QString &userId);
    // The user's name, or "Non assigné"; always rich text, so that a name is
    // shown exactly as written.
    static QString toolTipFor(const std::optional<JiraUser> &user);
    // The initials disc (or the ring) for a menu item, rendered once per user and
    // kept.
    static QIcon menuImage(const std::optional<JiraUser> &user);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::optional<QUrl> photoUrl() const;
    void startLoading();
    static QCoro::Task<> load(QPointer<Avatar> self, quint64 generation, QUrl url);

    std::optional<JiraUser> m_user;
    QImage m_photo;
    // Bumped whenever a load in flight must land nowhere: the address changed or
    // the avatar was hidden.
    quint64 m_generation = 0;
};
