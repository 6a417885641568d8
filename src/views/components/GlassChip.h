#pragma once

#include "views/components/Popover.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

// A small glass button, its icon before its title, that opens a panel below itself; a second click, a click
// outside the panel or Escape closes it. The panel's content is made anew at each opening, with the action
// that closes the panel.
class GlassChip : public QAbstractButton
{
    Q_OBJECT

public:
    using Dismiss = std::function<void()>;
    using Content = std::function<QWidget *(Dismiss dismiss)>;
    // Draws the icon in the given square.
    using IconPainter = std::function<void(QPainter &, const QRectF &)>;

    static constexpr int popoverWidth = 290;

    GlassChip(const QString &title, bool prominent, QWidget *parent = nullptr);

    // Shown as plain text.
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool isProminent() const { return m_prominent; }
    // Tints the chip with the accent colour, the one chosen now, and its title white.
    void setProminent(bool prominent);
    // `side` 0: no icon.
    void setIcon(int side, IconPainter paint);
    void setContent(Content content);

    bool isPresented() const { return m_popover != nullptr; }
    // The open panel, if any.
    Popover *popover() const { return m_popover; }
    void present();
    void dismiss();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void presentedChanged(bool presented);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle();
    QFont titleFont() const;

    QString m_title;
    bool m_prominent;
    int m_iconSide = 0;
    IconPainter m_paintIcon;
    Content m_content;
    QPointer<Popover> m_popover;
};
