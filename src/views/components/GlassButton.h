#pragma once

#include <QPushButton>
#include <QTimer>

// A capsule button of the sign-in screen: a faint glass panel, or (prominent) filled with the accent colour.
// While busy it shows a small turning indicator in place of its label and cannot be pressed.
class GlassButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Look
    {
        glass,
        prominent,
        // Glass over content (a button over text): the floating panels' fill, which the text below does not
        // show through.
        floating,
    };
    enum class ControlSize
    {
        small,
        regular,
        large,
    };

    GlassButton(const QString &text, Look look, ControlSize size, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    // Compact, a button with a symbol shows the symbol alone, in a round capsule, where its row has no room
    // for its title; its tool tip and its accessible name (its title) still name it.
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    // The width the button takes with its title, or compact.
    int widthFor(bool compact) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int controlHeight() const;

    Look m_look;
    ControlSize m_size;
    bool m_busy = false;
    bool m_compact = false;
    int m_spinnerAngle = 0;
    QTimer m_spinner;
};
