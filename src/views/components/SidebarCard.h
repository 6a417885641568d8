#pragma once

#include <QAbstractButton>

class BusyIndicator;

// A glass card at the foot of the sidebar: a symbol in the accent colour, then a title over a secondary
// subtitle, both wrapped to the card's width, the whole padded card being the click target. A busy card shows
// a small spinner in place of the symbol and takes no clicks. Texts are drawn as they are; colours are read
// at each paint.
class SidebarCard : public QAbstractButton
{
    Q_OBJECT

public:
    struct Content
    {
        QString symbol;
        QString title;
        QString subtitle;
        // The glass is tinted with the accent.
        bool tinted = false;
        // A spinner stands for the symbol, and the card cannot be pressed.
        bool busy = false;

        bool operator==(const Content &) const = default;
    };

    // `bottomMargin`: the room under the card, outside its glass (the other sides have 10 pixels).
    explicit SidebarCard(int bottomMargin, QWidget *parent = nullptr);

    const Content &content() const { return m_content; }
    void setContent(const Content &content);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The glass card inside the widget's margins.
    QRectF cardRect() const;
    // The width the texts have in a card `width` wide, and the room one of them takes there, wrapped.
    static qreal textRoom(int width);
    static QRectF textRect(const QFont &font, const QString &text, qreal room);
    void placeSpinner();

    static constexpr int outerMargin = 10;
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 8;
    static constexpr int symbolSide = 16;
    static constexpr int spacing = 10;
    static constexpr int lineSpacing = 1;

    int m_bottomMargin;
    Content m_content;
    BusyIndicator *m_spinner;
};
