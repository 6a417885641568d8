#pragma once

#include "models/Comment.h"

#include <QString>
#include <QWidget>

#include <optional>

// Who may read a comment, as a small capsule at the end of its bubble's header: an internal note, a
// comment restricted to a group or role, or (in a service-desk project) a reply the customer sees. An
// ordinary project's public comment has no tag: the widget is then hidden.
class VisibilityTag : public QWidget
{
    Q_OBJECT

public:
    enum class Colour
    {
        internalNote,
        accent,
    };
    struct Look
    {
        QString text;
        QString symbol;
        Colour colour = Colour::internalNote;
        QString help;

        bool operator==(const Look &) const = default;
    };

    // The first that applies: internal, restricted, service desk; none otherwise.
    static std::optional<Look> lookFor(const Comment &comment, bool serviceDesk);

    explicit VisibilityTag(QWidget *parent = nullptr);

    void setComment(const Comment &comment, bool serviceDesk);
    const std::optional<Look> &look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<Look> m_look;
};
