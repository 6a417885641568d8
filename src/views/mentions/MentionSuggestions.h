#pragma once

#include "models/JiraUser.h"
#include "views/components/SoftShadow.h"

#include <QList>
#include <QWidget>

// The floating list of people offered for a mention, titled "Mentionner": each row the person's avatar,
// name and e-mail, the highlighted one tinted and showing the Return key. A click on a row picks its
// person. It never takes the keyboard focus, so the text being written keeps it; the keys that move and
// pick are the editor's (MentionController).
class MentionSuggestions : public QWidget
{
    Q_OBJECT

public:
    explicit MentionSuggestions(QWidget *parent = nullptr);

    // `highlighted` is clamped to the list.
    void setUsers(const QList<JiraUser> &users, int highlighted);
    const QList<JiraUser> &users() const { return m_users; }
    int highlighted() const { return m_highlighted; }
    // Where a row lies, in the widget's coordinates.
    QRect rowRect(int index) const;

    QSize sizeHint() const override;

    static constexpr int rowHeight = 32;
    static constexpr int width = 320;

Q_SIGNALS:
    void picked(const JiraUser &user);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect panelRect() const;
    int titleHeight() const;

    QList<JiraUser> m_users;
    int m_highlighted = 0;
    SoftShadow m_shadow;
};
