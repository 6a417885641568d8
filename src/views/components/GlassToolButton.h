#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>

class QMenu;

// A small glass capsule button: a symbol before its title. With a menu it is a button with a primary
// action: a click on its body acts, a click on the chevron at its end opens the menu below it; from the
// keyboard Space and Return act, Alt+Down, the menu key or Maj+F10 open the menu. Its size is that of its
// content, never stretched or cut.
class GlassToolButton : public QAbstractButton
{
    Q_OBJECT

public:
    GlassToolButton(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    // Not owned; none: a plain button.
    void setMenu(QMenu *menu);
    QMenu *menu() const;
    // Opens the menu below the button.
    void showMenu();
    // Where a click opens the menu rather than acting.
    QRect menuArea() const;

    // A title given less room than it needs loses letters where the mode says, down to an ellipsis; by
    // default (Qt::ElideNone) the button keeps its whole title.
    void setTitleElision(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int symbolSide() const;

    QString m_symbol;
    QPointer<QMenu> m_menu;
    bool m_hovered = false;
    Qt::TextElideMode m_elision = Qt::ElideNone;
};
