#pragma once

#include <QWidget>

class AppGlyph;
class BusyIndicator;

// The screen shown while the session starts: the application glyph above a spinning wheel, together at the
// centre of the window.
class LaunchView : public QWidget
{
    Q_OBJECT

public:
    explicit LaunchView(QWidget *parent = nullptr);

    // Where the glyph's tile and the wheel sit.
    QRect glyphTile() const;
    QRect indicatorRect() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AppGlyph *m_glyph;
    BusyIndicator *m_indicator;
};
