#pragma once

#include <QAbstractButton>

class WindowOpener;

// The glass card at the foot of the sidebar in demo mode, "Mode démo" over "Connecter Jira…": pressing
// anywhere on it opens the settings, where a real site can be connected.
class DemoBadge : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DemoBadge(WindowOpener &opener, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
