#pragma once

#include "store/Toast.h"

#include <QAbstractButton>
#include <QStringList>

// One toast as a small glass capsule: its symbol before its message, the message wrapped within the
// capsule's greatest width and cut after the third line. Clicking it is the host's business (it dismisses the
// toast). It fades with its presence, from 0 (gone) to 1 (fully in).
class ToastView : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 460;
    static constexpr int maxLines = 3;

    explicit ToastView(Toast toast, QWidget *parent = nullptr);

    const Toast &toast() const { return m_toast; }
    // Orange for an error, the review green otherwise; the message keeps the text colour either way.
    QColor iconColor() const;
    // The message as drawn, one entry per line.
    const QStringList &lines() const { return m_lines; }

    double presence() const { return m_presence; }
    void setPresence(double presence);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layOutMessage();

    Toast m_toast;
    QStringList m_lines;
    int m_textWidth = 0;
    double m_presence = 1;
};
