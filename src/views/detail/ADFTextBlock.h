#pragma once

#include "views/detail/ADFInline.h"
#include "views/theme/Theme.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QTextCursor>
#include <QWidget>

#include <memory>
#include <optional>

class QTextDocument;
struct ADFRendering;

// A mark drawn beside a block of a text: a list marker, a task's box or a rule across the text.
struct TextDecoration
{
    enum class Kind
    {
        // `text` with its right edge at `x`, on the block's first baseline.
        marker,
        // A box of side `size` with its left edge at `x`, ticked when `done`, centred on the first line.
        box,
        // A hairline across the block, from `x` to the right edge.
        rule,
    };
    Kind kind = Kind::marker;
    int block = 0;
    qreal x = 0;
    qreal size = 0;
    QString text;
    bool done = false;

    bool operator==(const TextDecoration &) const = default;
};

// Consecutive text blocks of a document (paragraphs, headings, lists, task lists, rules) drawn as one text,
// so that a long description is a few widgets rather than thousands. It wraps to its width (its height
// follows) or, where the text must keep its lines (code, table cells), takes the size of its longest line.
// Its text can be selected and copied when the document allows it; its allowed links open on a click. A
// click on it takes the keyboard only where no text is being written, a selection made with the mouse always.
// Themed colours are taken again when the accent, the appearance or the signed-in user changes, when it
// next paints.
class ADFTextBlock : public QWidget
{
    Q_OBJECT

public:
    ADFTextBlock(std::shared_ptr<const ADFRendering> rendering, TextStyle style, bool wraps,
                 QWidget *parent = nullptr);

    // The text, filled by whoever makes the block (before it is first laid out).
    QTextDocument *document() const { return m_document; }
    void setDecorations(QList<TextDecoration> decorations);
    const QList<TextDecoration> &decorations() const { return m_decorations; }
    // The colours the document was filled with; `themed` says whether any run follows the theme.
    void setStyledWith(const InlineStyle &style, bool themed);

    TextStyle textStyle() const { return m_style; }
    bool wraps() const { return m_wraps; }
    // The selected text, as plain text.
    QString selectedText() const;
    // The address of the allowed link at a point, if any.
    QString linkAt(const QPointF &point) const;
    // The allowed links of the text in reading order, and the one the keyboard is on (-1: none). Tab goes
    // from link to link before it leaves the text, as in a browser; Return or Space opens the link.
    struct Link
    {
        int start = 0;
        int end = 0;
        QString href;
    };
    const QList<Link> &links() const;
    int focusedLink() const { return m_focusedLink; }
    // Where a link is drawn, one rectangle a line, in the view's coordinates.
    QList<QRectF> linkRects(const Link &link) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Where a decoration is drawn: the first line of its block, in the view's coordinates.
    struct PlacedDecoration
    {
        qsizetype index = 0;
        QPointF origin;
        qreal top = 0;
        qreal height = 0;
        qreal baseline = 0;
        // How far right a rule reaches: the view's edge (when negative), or its table cell's widest line.
        qreal right = -1;
    };

    void layOut(int width) const;
    void placeDecorations() const;
    QSizeF documentSize() const;
    void restyleIfNeeded();
    void paintDecorations(QPainter &painter, const QRect &exposed) const;
    int positionAt(const QPointF &point) const;
    void copySelection() const;
    void selectAll();
    void holdSelection();
    void offerSelection() const;
    void updatePointer(const QPointF &point);
    void setFocusedLink(int index);
    // Tab reaches a text that holds links.
    void followLinks();

    std::shared_ptr<const ADFRendering> m_rendering;
    QTextDocument *m_document;
    QList<TextDecoration> m_decorations;
    TextStyle m_style;
    bool m_wraps;
    InlineStyle m_styledWith;
    bool m_themed = false;
    mutable int m_layoutWidth = -2;
    // The height at each width measured since the text or its font last changed.
    mutable QHash<int, int> m_heights;
    static constexpr qsizetype maxMeasuredWidths = 16;
    // The decorations from the top down (a table's cells hold theirs side by side), placed for the layout at
    // `m_placedWidth`; empty until they are first painted and again once the layout changes.
    mutable QList<PlacedDecoration> m_placed;
    mutable std::optional<int> m_placedWidth;
    mutable qreal m_tallestLine = 0;
    QTextCursor m_selection;
    bool m_selecting = false;
    QString m_pressedLink;
    QPointF m_pressPoint;
    // Read again from the text when it changes.
    mutable std::optional<QList<Link>> m_links;
    bool m_linksPending = false;
    int m_focusedLink = -1;
};
