#pragma once

#include <QWidget>

// Shows a content wider than itself and scrolls it sideways, without scroll bars: with a sideways wheel or
// trackpad motion, or a vertical wheel while Shift is held. Vertical wheel motion is left to the page around
// it. The content keeps the size it asks for (at least the scroller's width); the scroller is as tall as it.
class HorizontalScroller : public QWidget
{
    Q_OBJECT

public:
    explicit HorizontalScroller(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    int offset() const { return m_offset; }
    int maximumOffset() const;
    void setOffset(int offset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void placeContent();

    QWidget *m_content;
    int m_offset = 0;
};
