#pragma once

#include <QProxyStyle>

// Menus whose rows carry both a picture and a check: the desktop's style shows the check of a row with a
// picture only as a sunken frame around it, so a check mark is drawn at the row's end as well.
class CheckedRowStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
};
