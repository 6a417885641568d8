#include "views/detail/ADFContentView.h"

#include "platform/Desktop.h"
#include "views/components/FocusRing.h"
#include "views/components/ToneLabel.h"
#include "views/detail/ADFFlow.h"
#include "views/detail/ADFMediaView.h"
#include "views/detail/ADFPanelStyle.h"
#include "views/detail/ADFTableStyle.h"
#include "views/detail/ADFTableText.h"
#include "views/detail/ADFTextBlock.h"
#include "views/detail/DetailContext.h"
#include "views/detail/HorizontalScroller.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal blockNestedSpacing = 6;
constexpr int blockCodePadding = 12;
constexpr int blockCodeFontSize = 12;
constexpr int blockSideGap = 10;
constexpr int blockPanelPadding = 12;
constexpr int blockExpandPadding = 6;

// A table whose cells hold more than text (code, panels, media…) has a few widgets and a text document for
// each cell, which cost far more than text: the cells of such tables are bounded on their own, beside the
// document's own bounds (ADFNode::beginningOf). Far above any real table of that kind, and low enough that a
// document of them lays out again within a frame when the window is resized. The document's bounds keep a
// hostile document's first frame at once and its layout at a new width within a frame: one paragraph of
// 200,000 characters took 70 ms, 10,000 paragraphs 60 ms.
constexpr qsizetype maxViewCells = 2'000;

// The cells of the tables within a block at `level` that are drawn with a view per cell.
qsizetype viewCellsOf(const ADFNode &block, int level)
{
    qsizetype cells = 0;
    QList<std::pair<const ADFNode *, int>> pending{{&block, level}};
    while (!pending.isEmpty()) {
        const auto [node, at] = pending.takeLast();
        if (node->type() == u"table" && !ADFTableText::canDraw(*node, at)) {
            for (const ADFNode &row : node->content())
                cells += std::max<qsizetype>(row.content().size(), 1);
        }
        for (const ADFNode &child : node->content())
            pending.append({&child, at + 1});
    }
    return cells;
}

// The blocks of a document that are drawn, and whether some were left out.
struct ShownBlocks
{
    QList<ADFNode> blocks;
    bool cut = false;
};

// The document's blocks at `level` as far as the bounds allow: the document's beginning, then as many cells
// drawn with a view each as their bound allows. A table drawn so that crosses it keeps its first rows (a row
// without cells counts as one, so that rows alone are bounded too); any other block that crosses it gives
// the beginning of its plain text. Nothing after either is drawn.
ShownBlocks shownBlocks(const QList<ADFNode> &children, int level)
{
    ShownBlocks shown;
    const QList<ADFNode> kept = ADFNode::beginningOf(children, shown.cut);
    ADFNode::Budget budget;
    qsizetype viewCells = maxViewCells;
    for (const ADFNode &block : kept) {
        const ADFNode::Budget before = budget;
        budget.take(block);
        ADFNode child = block;
        bool trimmed = false;
        if (block.type() == u"table" && !ADFTableText::canDraw(block, level)) {
            qsizetype rows = 0;
            qsizetype left = viewCells;
            for (const ADFNode &row : block.content()) {
                const qsizetype cost = std::max<qsizetype>(row.content().size(), 1);
                if (cost > left) {
                    trimmed = true;
                    break;
                }
                left -= cost;
                ++rows;
            }
            if (trimmed)
                child.setContent(block.content().mid(0, rows));
        }
        const qsizetype cells = viewCellsOf(child, level);
        if (cells <= viewCells) {
            viewCells -= cells;
            // A table whose first row is already past the bound leaves nothing to draw.
            if (!child.content().isEmpty() || !trimmed)
                shown.blocks.append(child);
            if (!trimmed)
                continue;
            shown.cut = true;
            break;
        }
        const QString beginning = block.plainTextBeginning(before.characters);
        if (!beginning.isEmpty()) {
            ADFNode text(QStringLiteral("text"));
            text.setText(beginning);
            ADFNode paragraph(QStringLiteral("paragraph"));
            paragraph.setContent(QList<ADFNode>{text});
            shown.blocks.append(paragraph);
        }
        shown.cut = true;
        break;
    }
    return shown;
}

// A faint rounded fill behind a block, in a colour read when it paints so it follows the accent and the
// appearance.
class ADFBlockBackdrop : public QWidget
{
public:
    ADFBlockBackdrop(qreal radius, std::function<QColor(const QPalette &)> fill, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
        , m_fill(std::move(fill))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill(palette()));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    qreal m_radius;
    std::function<QColor(const QPalette &)> m_fill;
};

// The bar along the left of a quote.
class ADFQuoteBar : public QWidget
{
public:
    explicit ADFQuoteBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primary(palette(), 0.2));
        painter.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    }
};

// A symbol as tall as a line of the text beside it.
class ADFSideSymbol : public QWidget
{
public:
    ADFSideSymbol(QString name, std::function<QColor()> color, QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_color(std::move(color))
    {
        const int side = QFontMetrics(font()).height();
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), m_name, m_color());
    }

private:
    QString m_name;
    std::function<QColor()> m_color;
};

// A list marker beside an item that is not plain text: right-aligned in its column, on the item's first line.
class ADFListMarker : public QWidget
{
public:
    ADFListMarker(QString text, int minimumWidth, QWidget *parent)
        : QWidget(parent)
        , m_text(std::move(text))
    {
        const QFontMetrics metrics(font());
        setFixedSize(std::max(minimumWidth, metrics.horizontalAdvance(m_text)), metrics.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Theme::text(palette(), TextStyle::secondary));
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
};

// A table cell holding views of its own, with its shading and border.
class ADFTableCell : public QWidget
{
public:
    ADFTableCell(bool shaded, QWidget *parent)
        : QWidget(parent)
        , m_shaded(shaded)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        ADFTableStyle::paintCell(painter, QRectF(rect()), m_shaded, palette());
    }

private:
    bool m_shaded;
};

// The title line of an expandable section: a chevron pointing right when closed and down when open.
class ADFDisclosureButton : public QAbstractButton
{
public:
    ADFDisclosureButton(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(chevronSide() + blockSideGap / 2 + metrics.horizontalAdvance(text()) + 2,
                     metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int side = chevronSide();
        const QRectF chevron(0, (height() - side) / 2.0, side, side);
        const QColor secondary = Theme::text(palette(), TextStyle::secondary);
        Symbols::paint(painter, chevron, isChecked() ? u"chevron.down" : u"chevron.right", secondary);
        painter.setPen(Theme::text(palette(), TextStyle::primary));
        const QRect title = rect().adjusted(side + blockSideGap / 2, 0, 0, 0);
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, title.width()));
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        FocusRing::paintIfShown(painter, *this, ring);
    }

private:
    int chevronSide() const { return std::max(12, QFontMetrics(font()).height() * 3 / 4); }
};

QFont monospacedBlockFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(blockCodeFontSize);
    return font;
}

QWidget *makeCodeBlock(const ADFNode &node, const ADFNesting &nesting, QWidget *parent)
{
    auto *frame = new ADFBlockBackdrop(
        8, [](const QPalette &palette) { return Theme::primary(palette, 0.055); }, parent);
    frame->setObjectName(QStringLiteral("codeBlock"));
    auto *padded = new QWidget(frame);
    auto *text = new ADFTextBlock(nesting.rendering, nesting.style, false, padded);
    text->setFont(monospacedBlockFont());
    // The stored line breaks stay; marks and the language play no part.
    ADFNode run(QStringLiteral("text"));
    run.setText(node.plainText());
    QTextCursor cursor(text->document());
    ADFInline::append(cursor, ADFInline::runs({run}, InlineStyle::current(text->palette(), std::nullopt)));
    auto *paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(blockCodePadding, blockCodePadding, blockCodePadding, blockCodePadding);
    paddedLayout->addWidget(text, 0, Qt::AlignLeft | Qt::AlignTop);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(new HorizontalScroller(padded, frame));
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return frame;
}

QWidget *makeQuote(const ADFNode &node, const ADFNesting &nesting, QWidget *parent)
{
    auto *quote = new QWidget(parent);
    quote->setObjectName(QStringLiteral("blockquote"));
    auto *layout = new QHBoxLayout(quote);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(blockSideGap);
    layout->addWidget(new ADFQuoteBar(quote));
    ADFNesting inner = nesting;
    inner.style = TextStyle::secondary;
    layout->addWidget(new ADFContentView(node, blockNestedSpacing, inner, quote), 1);
    return quote;
}

QWidget *makePanel(const ADFNode &node, const ADFNesting &nesting, QWidget *parent)
{
    const ADFPanelStyle style = ADFPanelStyle::of(node.attributeText(QStringLiteral("panelType")));
    auto *panel = new ADFBlockBackdrop(
        10,
        [style](const QPalette &) {
            QColor fill = style.color();
            fill.setAlphaF(0.1f);
            return fill;
        },
        parent);
    panel->setObjectName(QStringLiteral("panel"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(blockPanelPadding, blockPanelPadding, blockPanelPadding, blockPanelPadding);
    layout->setSpacing(blockSideGap);
    auto *symbol = new ADFSideSymbol(
        style.symbol(), [style] { return style.color(); }, panel);
    symbol->setObjectName(style.symbol());
    layout->addWidget(symbol, 0, Qt::AlignTop);
    layout->addWidget(new ADFContentView(node, blockNestedSpacing, nesting, panel), 1);
    return panel;
}

// A list whose items hold more than text (code, quotes, tables…): a marker column beside the items' blocks.
QWidget *makeList(const ADFNode &node, const ADFNesting &nesting, QWidget *parent)
{
    auto *list = new QWidget(parent);
    list->setObjectName(node.type());
    auto *grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(static_cast<int>(ADFFlow::markerGap));
    grid->setVerticalSpacing(static_cast<int>(ADFFlow::listSpacing));
    const bool ordered = node.type() == u"orderedList";
    const qint64 start = node.attributeInteger(QStringLiteral("order")).value_or(1);
    const QList<ADFNode> &items = node.content();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int row = static_cast<int>(i);
        grid->addWidget(new ADFListMarker(ADFFlow::marker(ordered, start, i),
                                          static_cast<int>(ordered ? ADFFlow::orderedMarkerWidth
                                                                   : ADFFlow::bulletMarkerWidth),
                                          list),
                        row, 0, Qt::AlignRight | Qt::AlignTop);
        // The items are one level below the list.
        grid->addWidget(new ADFContentView(items.at(i), ADFFlow::listSpacing, nesting.child(), list), row, 1);
    }
    grid->setColumnStretch(1, 1);
    return list;
}

// A table whose cells hold views of their own: a grid of cells, each with its padding, shading and border.
QWidget *makeCellGrid(const ADFNode &node, const ADFNesting &nesting)
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<ADFNode> &rows = node.content();
    // The rows are one level below the table, their cells two.
    ADFNesting cellNesting = nesting.child().child();
    cellNesting.wraps = false;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QList<ADFNode> &cells = rows.at(r).content();
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const ADFNode &cell = cells.at(c);
            const bool header = cell.type() == u"tableHeader";
            auto *box = new ADFTableCell(ADFTableStyle::isShaded(header, r), grid);
            box->setObjectName(header ? QStringLiteral("tableHeader") : QStringLiteral("tableCell"));
            box->setMinimumWidth(ADFTableStyle::minimumColumnWidth);
            box->setFont(ADFTableStyle::cellFont(header));
            auto *boxLayout = new QVBoxLayout(box);
            const int padding = ADFTableStyle::cellPadding;
            boxLayout->setContentsMargins(padding, padding, padding, padding);
            boxLayout->addWidget(new ADFContentView(cell, ADFTableStyle::blockSpacing, cellNesting, box), 0,
                                 Qt::AlignTop);
            boxLayout->addStretch();
            layout->addWidget(box, static_cast<int>(r), static_cast<int>(c));
        }
    }
    // Columns are as wide as their widest cell; the room left over stays empty.
    layout->setColumnStretch(layout->columnCount(), 1);
    return grid;
}

// A table whose cells hold only text is one text; any other has a view per cell. Either scrolls sideways.
QWidget *makeTable(const ADFNode &node, const ADFNesting &nesting, QWidget *parent)
{
    QWidget *content = ADFTableText::canDraw(node, nesting.level) ? new ADFTableText(node, nesting)
                                                                  : makeCellGrid(node, nesting);
    auto *scroller = new HorizontalScroller(content, parent);
    scroller->setObjectName(QStringLiteral("table"));
    return scroller;
}

// An expandable section: closed at first, its content made the first time it opens.
QWidget *makeExpand(const ADFNode &node, const ADFNesting &nesting, QWidget *parent)
{
    auto *expand = new QWidget(parent);
    expand->setObjectName(node.type());
    auto *layout = new QVBoxLayout(expand);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString title = node.attributeText(QStringLiteral("title")).value_or(QStringLiteral("Détails"));
    auto *button = new ADFDisclosureButton(title, expand);
    layout->addWidget(button, 0, Qt::AlignLeft);
    QObject::connect(
        button, &QAbstractButton::toggled, expand,
        [expand, layout, node, nesting, body = static_cast<QWidget *>(nullptr)](bool open) mutable {
            if (open && !body) {
                body = new QWidget(expand);
                body->setObjectName(QStringLiteral("expandContent"));
                auto *bodyLayout = new QVBoxLayout(body);
                bodyLayout->setContentsMargins(0, blockExpandPadding, 0, 0);
                bodyLayout->addWidget(new ADFContentView(node, blockNestedSpacing, nesting, body));
                layout->addWidget(body);
            }
            if (body)
                body->setVisible(open);
        });
    return expand;
}

// Media blocks show the attachments they stand for, through the detail the document is shown in.
QWidget *makeMediaView(const ADFNode &node, const ADFNesting &nesting, QWidget *parent)
{
    return new ADFMediaView(node, nesting.rendering->context, parent);
}

} // namespace

ADFContentView::ADFContentView(const ADFNode &node, qreal spacing, bool selectable, DetailContext *context,
                               QWidget *parent)
    : ADFContentView(node, spacing, ADFNesting{}, parent)
{
    m_ownRendering = std::make_shared<ADFRendering>();
    m_ownRendering->selectable = selectable;
    m_ownRendering->context = context;
    m_ownRendering->openLink = [](const QUrl &url) { Desktop::openUrl(url); };
    m_nesting.rendering = m_ownRendering;
    // A mention of the signed-in user stands out: the text repaints in its new colours when the user changes.
    if (context)
        connect(context, &DetailContext::currentUserIdChanged, this, [this] {
            for (ADFTextBlock *block : findChildren<ADFTextBlock *>())
                block->update();
        });
    build();
}

ADFContentView::ADFContentView(const ADFNode &node, qreal spacing, ADFNesting nesting, QWidget *parent)
    : QWidget(parent)
    , m_node(node)
    , m_spacing(spacing)
    , m_nesting(std::move(nesting))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(static_cast<int>(std::lround(spacing)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (m_nesting.rendering)
        build();
}

void ADFContentView::setNode(const ADFNode &node, bool leftOut)
{
    if (node == m_node && leftOut == m_leftOut)
        return;
    m_node = node;
    m_leftOut = leftOut;
    clear();
    build();
}

void ADFContentView::setLinkOpener(std::function<void(const QUrl &)> opener)
{
    if (m_ownRendering)
        m_ownRendering->openLink = std::move(opener);
}

void ADFContentView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Markers and boxes are measured in the font: a new font (the view moved into a section that sets its
    // own) makes the views again. The outermost view makes them all; the views inside it are made anew.
    if (event->type() == QEvent::FontChange && m_ownRendering && font() != m_builtWith) {
        clear();
        build();
    }
}

void ADFContentView::clear()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void ADFContentView::build()
{
    m_builtWith = font();
    const int childLevel = m_nesting.level + 1;
    ADFNesting childNesting = m_nesting.child();
    ADFTextBlock *text = nullptr;
    std::optional<ADFFlow> flow;
    const auto endText = [&] {
        if (flow) {
            flow->finish();
            flow.reset();
            m_layout->addWidget(text);
            text = nullptr;
        }
    };
    // Only a whole document is bounded: the views inside it get what it kept.
    const ShownBlocks shown =
        m_ownRendering ? shownBlocks(m_node.content(), childLevel) : ShownBlocks{m_node.content()};
    for (const ADFNode &child : shown.blocks) {
        if (ADFFlow::accepts(child, childLevel)) {
            const bool first = !flow;
            if (first) {
                text = new ADFTextBlock(m_nesting.rendering, m_nesting.style, m_nesting.wraps, this);
                flow.emplace(*text, InlineStyle::current(text->palette(), m_nesting.rendering->meID()));
            }
            flow->append(child, childLevel, first ? 0 : m_spacing);
            continue;
        }
        endText();
        if (QWidget *view = makeBlockView(child, childNesting))
            m_layout->addWidget(view);
    }
    endText();
    if (shown.cut || m_leftOut) {
        auto *note = new ToneLabel(
            QStringLiteral(u"Ce texte est trop long pour être affiché en entier : seul son début est montré. "
                           u"Ouvre le ticket dans le navigateur pour le lire en entier."),
            TextStyle::secondary, Theme::calloutFont(), this);
        note->setObjectName(QStringLiteral("documentCut"));
        note->setWordWrap(true);
        m_layout->addWidget(note);
    }
}

QWidget *ADFContentView::makeBlockView(const ADFNode &node, const ADFNesting &nesting)
{
    const QString &type = node.type();
    if (type == u"codeBlock")
        return makeCodeBlock(node, nesting, this);
    if (type == u"blockquote")
        return makeQuote(node, nesting, this);
    if (type == u"panel")
        return makePanel(node, nesting, this);
    if (type == u"bulletList" || type == u"orderedList")
        return makeList(node, nesting, this);
    if (type == u"mediaSingle" || type == u"mediaGroup" || type == u"media")
        return makeMediaView(node, nesting, this);
    if (type == u"table")
        return makeTable(node, nesting, this);
    if (type == u"expand" || type == u"nestedExpand")
        return makeExpand(node, nesting, this);
    // Any other block that the text cannot hold is a container: its children, as blocks.
    return new ADFContentView(node, blockNestedSpacing, nesting, this);
}
