/*
 * Shows a QTextDocument as a read-only widget and adds links, selection, painted decorations and
 * restyling when the theme changes. Layout is lazy: layOut sets the text width, and the methods
 * that hit-test or paint call it first, since heightForWidth may have left the document at another
 * width. Links, measured heights and decoration places are cached, and dropped by the changes that
 * make them stale. A content change also queues followLinks, which updates the focus policy. Mouse
 * handlers share m_pressedLink and m_selection to tell a click on a link from a drag over text.
 */
#include "views/detail/ADFTextBlock.h"

#include "views/components/FocusRing.h"
#include "views/components/TextFocus.h"
#include "views/components/ToolTipText.h"
#include "views/detail/ADFRendering.h"
#include "views/detail/LinkOpener.h"
#include "views/theme/Symbols.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The widest a wrapping text asks to be when nothing else decides its width.
constexpr int nominalTextWidth = 320;

} // namespace

ADFTextBlock::ADFTextBlock(std::shared_ptr<const ADFRendering> rendering, TextStyle style, bool wraps,
                           QWidget *parent)
    : QWidget(parent)
    , m_rendering(std::move(rendering))
    , m_document(new QTextDocument(this))
    , m_style(style)
    , m_wraps(wraps)
{
    m_document->setUndoRedoEnabled(false);
    // Without a margin, document coordinates equal widget coordinates, so mouse positions go to
    // the layout and rectangles go to the painter without translation.
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(font());
    QTextOption option = m_document->defaultTextOption();
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_document->setDefaultTextOption(option);
    m_selection = QTextCursor(m_document);
    // Selected text takes the keyboard: what is typed after it is no command.
    TextFocus::markReadOnlyText(*this);

    // A wrapping text gets its height from its width; an unwrapped one is held at the size its
    // document needs.
    QSizePolicy policy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                       wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    // Moves must arrive with no button down too, or the pointer would not change shape over a
    // link.
    setMouseTracking(true);
    // The text is filled after it is made, and restyled later: its links are read once it has settled.
    connect(m_document, &QTextDocument::contentsChanged, this, [this] {
        // The list is dropped at once, so links() never returns positions from before the change.
        // The flag lets a burst of edits queue a single followLinks: three changes in a row make
        // one call.
        m_links.reset();
        if (std::exchange(m_linksPending, true))
            return;
        QMetaObject::invokeMethod(this, &ADFTextBlock::followLinks, Qt::QueuedConnection);
    });
}

void ADFTextBlock::followLinks()
{
    // Cleared first, so that a later content change can queue another call.
    m_linksPending = false;
    // The text may now hold fewer links than when the index was set.
    if (m_focusedLink >= links().size())
        setFocusedLink(-1);
    // A click never takes the keyboard through the policy: see mousePressEvent and holdSelection.
    setFocusPolicy(links().isEmpty() ? Qt::NoFocus : Qt::TabFocus);
}

const QList<ADFTextBlock::Link> &ADFTextBlock::links() const
{
    if (m_links)
        return *m_links;
    m_links.emplace();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const QTextCharFormat format = piece.charFormat();
            // An anchor whose address linkAddress refuses is left out, so Tab does not stop on it.
            if (!format.isAnchor() || !ADFInline::linkAddress(format.anchorHref()))
                continue;
            // Positions count from the start of the document and the end is excluded. Runs from 10
            // to 14 and from 14 to 20 with the same href merge into one link from 10 to 20; a gap
            // between them would leave two.
            const int start = piece.position();
            const int end = start + piece.length();
            // One link written in several runs (a bold word inside it) is one stop.
            if (!m_links->isEmpty() && m_links->last().href == format.anchorHref() &&
                m_links->last().end == start)
                m_links->last().end = end;
            else
                m_links->append(Link{start, end, format.anchorHref()});
        }
    }
    return *m_links;
}

// Returns one rectangle for each line the link touches, so a link broken over two lines gives two.
// The list is empty when no line overlaps it.
QList<QRectF> ADFTextBlock::linkRects(const Link &link) const
{
    layOut(width());
    QList<QRectF> rects;
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    for (QTextBlock block = m_document->findBlock(link.start); block.isValid() && block.position() < link.end;
         block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const int from = std::max(link.start - block.position(), 0);
        // The bounds become relative to the block, whose length counts its closing separator,
        // hence the 1 taken off. For a block at 100 of length 21 and a link from 95 to 110, the
        // range is 0 to 10.
        const int to = std::min(link.end - block.position(), block.length() - 1);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            if (lineEnd <= from || lineStart >= to)
                continue;
            const qreal left = line.cursorToX(std::max(from, lineStart));
            const qreal right = line.cursorToX(std::min(to, lineEnd));
            // In right-to-left text the end of the range lies left of its start, so the smaller x
            // is the origin and the width is the absolute difference.
            rects.append(QRectF(origin.x() + std::min(left, right), origin.y() + line.y(),
                                std::abs(right - left), line.height()));
        }
    }
    return rects;
}

void ADFTextBlock::setFocusedLink(int index)
{
    // An unchanged index returns here, so the detail is not scrolled again. The index -1 stands
    // for no focused link.
    if (index == m_focusedLink)
        return;
    m_focusedLink = index;
    update();
    if (index < 0)
        return;
    // The link comes into view in the scrolled detail that holds the text.
    const QList<QRectF> rects = linkRects(links().at(index));
    if (rects.isEmpty())
        return;
    // The nearest enclosing scroll area that has a widget does the scrolling; those further out
    // are left alone. The link's first line is kept 20 pixels from the sides and one line height
    // from the top and bottom.
    for (QWidget *parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent); area && area->widget()) {
            const QPoint centre = mapTo(area->widget(), rects.first().center().toPoint());
            area->ensureVisible(centre.x(), centre.y(), 20, int(rects.first().height()));
            break;
        }
    }
}

void ADFTextBlock::setDecorations(QList<TextDecoration> decorations)
{
    m_decorations = std::move(decorations);
    // Forgetting the placed width makes the next paint compute the places again, even though the
    // layout itself has not changed.
    m_placedWidth.reset();
    update();
}

void ADFTextBlock::setStyledWith(const InlineStyle &style, bool themed)
{
    // This only records the style the runs were made with; restyleIfNeeded compares it with the
    // current one at the next paint, and does nothing for a text that is not themed.
    m_styledWith = style;
    m_themed = themed;
}

QString ADFTextBlock::selectedText() const
{
    if (!m_selection.hasSelection())
        return QString();
    const QTextDocumentFragment selected = m_selection.selection();
    // U+200B is the zero-width space. A selection without one needs no clean-up, so no second
    // document is built for it.
    if (!m_selection.selectedText().contains(QChar(0x200B)))
        return selected.toPlainText();
    // The spaces added for lines to break are drawn only: what is copied is the document's own text.
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(selected);
    ADFInline::removeAddedBreaks(copy);
    return copy.toPlainText();
}

QString ADFTextBlock::linkAt(const QPointF &point) const
{
    layOut(width());
    const QString href = m_document->documentLayout()->anchorAt(point);
    // Returns the href as written and not the parsed address, so a press and a release can be
    // compared as strings. A refused address counts as no link.
    return ADFInline::linkAddress(href) ? href : QString();
}

bool ADFTextBlock::hasHeightForWidth() const
{
    return m_wraps;
}

int ADFTextBlock::heightForWidth(int width) const
{
    if (!m_wraps)
        return sizeHint().height();
    // A layout asks for several widths in turn, again and again: each is laid out once, not at every ask.
    const int key = std::max(width, 1);
    // The key is clamped as in layOut, so widths of 0 and 1 share an entry.
    if (const auto known = m_heights.constFind(key); known != m_heights.cend())
        return *known;
    // This leaves the document at the width asked about, which may differ from the widget's own.
    layOut(width);
    // Rounded up, since a height of 40.2 cut to 40 would clip the last line.
    const int height = static_cast<int>(std::ceil(m_document->size().height()));
    // The cache is emptied whole when full, which bounds it during a long resize; the widths still
    // in use are measured again.
    if (m_heights.size() >= maxMeasuredWidths)
        m_heights.clear();
    m_heights.insert(key, height);
    return height;
}

QSize ADFTextBlock::sizeHint() const
{
    if (m_wraps) {
        // Laying the text out again at another width costs as much as the first time: a wrapping text
        // reports the height it has at the width it was last given.
        const int height = m_layoutWidth >= 0 ? static_cast<int>(std::ceil(m_document->size().height())) : 0;
        return QSize(nominalTextWidth, height);
    }
    const QSizeF size = documentSize();
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

QSize ADFTextBlock::minimumSizeHint() const
{
    return m_wraps ? QSize(0, 0) : sizeHint();
}

void ADFTextBlock::layOut(int width) const
{
    // QTextDocument takes -1 as no width limit, which is what an unwrapped text needs. A wrapping
    // text is held to at least 1, so an odd width cannot turn wrapping off.
    const int wanted = m_wraps ? std::max(width, 1) : -1;
    if (wanted == m_layoutWidth)
        return;
    m_layoutWidth = wanted;
    // Decorations are placed from line positions, which move with the width.
    m_placedWidth.reset();
    m_document->setTextWidth(wanted);
}

QSizeF ADFTextBlock::documentSize() const
{
    layOut(width());
    return m_document->size();
}

bool ADFTextBlock::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString link = linkAt(help->pos());
        if (link.isEmpty()) {
            QToolTip::hideText();
            // Ignoring the event lets a parent offer its own tooltip where there is no link.
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), ToolTipText::plain(link), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void ADFTextBlock::restyleIfNeeded()
{
    if (!m_themed)
        return;
    const InlineStyle current = InlineStyle::current(palette(), m_rendering->meID());
    if (current == m_styledWith)
        return;
    m_styledWith = current;
    struct Change
    {
        int position;
        int length;
        QTextCharFormat format;
    };
    // Changes are gathered first and applied afterwards, because setting a format can split or
    // merge the fragments being iterated.
    QList<Change> changes;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (ADFInline::isThemed(format) && ADFInline::restyle(format, current))
                changes.append(Change{fragment.position(), fragment.length(), format});
        }
    }
    if (!changes.isEmpty()) {
        // New formats can alter the size of the text, so measured heights and decoration places no
        // longer hold.
        m_heights.clear();
        m_placedWidth.reset();
    }
    QTextCursor cursor(m_document);
    // One edit block groups the changes, so the document is updated once and not once per run.
    cursor.beginEditBlock();
    for (const Change &change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    cursor.endEditBlock();
}

void ADFTextBlock::paintEvent(QPaintEvent *event)
{
    // Layout and restyling must come before drawing: the first restores the widget's own width,
    // the second gives the runs their current colours.
    layOut(width());
    restyleIfNeeded();
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Runs with no colour of their own are drawn in the palette's text colour, so this is how the
    // block's style reaches them.
    context.palette.setColor(QPalette::Text, Theme::text(palette(), m_style));
    context.clip = event->rect();
    if (m_selection.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_selection;
        // The selection outlives a menu or a switch of window, and takes the inactive colours
        // while the keyboard is elsewhere.
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selection.format.setBackground(palette().brush(group, QPalette::Highlight));
        selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        context.selections.append(selection);
    }
    m_document->documentLayout()->draw(&painter, context);
    paintDecorations(painter, event->rect());
    // The index is checked again because the text may have changed while followLinks is still
    // queued.
    if (m_focusedLink >= 0 && m_focusedLink < links().size() && FocusRing::shows(*this)) {
        QPainterPath ring;
        for (const QRectF &rect : linkRects(links().at(m_focusedLink)))
            ring.addRoundedRect(rect.adjusted(-3, -1, 3, 1), 3, 3);
        // simplified() joins overlapping rectangles of a wrapped link into one outline.
        FocusRing::paint(painter, ring.simplified());
    }
}

void ADFTextBlock::placeDecorations() const
{
    // Places stay valid for one layout width. Changes that move lines without changing the width
    // reset m_placedWidth themselves.
    if (m_placedWidth == m_layoutWidth)
        return;
    m_placedWidth = m_layoutWidth;
    m_placed.clear();
    m_tallestLine = 0;
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    for (qsizetype i = 0; i < m_decorations.size(); ++i) {
        const TextDecoration &decoration = m_decorations.at(i);
        const QTextBlock block = m_document->findBlockByNumber(decoration.block);
        const QTextLayout *lines = block.layout();
        // A decoration whose block does not exist or has no lines is skipped, so m_placed can be
        // shorter than m_decorations; that is why each place stores its index.
        if (!lines || lines->lineCount() == 0)
            continue;
        const QTextLine line = lines->lineAt(0);
        // The block's place in the whole text, which inside a table cell is not its layout's own.
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        PlacedDecoration placed{i, origin, origin.y() + line.y(), line.height(),
                                origin.y() + line.y() + line.ascent()};
        if (decoration.kind == TextDecoration::Kind::rule) {
            // Inside a table cell a rule must stop within the cell, so it runs to the right edge
            // of the cell's widest block. Elsewhere the right edge keeps its default.
            if (auto *table = qobject_cast<QTextTable *>(m_document->frameAt(block.position()))) {
                const QTextTableCell cell = table->cellAt(block.position());
                placed.right = origin.x();
                const int end = cell.lastPosition();
                for (QTextBlock in = cell.firstCursorPosition().block(); in.isValid() && in.position() <= end;
                     in = in.next())
                    placed.right = std::max(placed.right, layout->blockBoundingRect(in).right());
            }
        }
        m_tallestLine = std::max(m_tallestLine, placed.height);
        m_placed.append(placed);
    }
    // Blocks in document order are not ordered by height on the page: the second block of one cell
    // lies below the first block of the next. The search in paintDecorations needs ascending tops.
    std::stable_sort(m_placed.begin(), m_placed.end(),
                     [](const PlacedDecoration &a, const PlacedDecoration &b) { return a.top < b.top; });
}

void ADFTextBlock::paintDecorations(QPainter &painter, const QRect &exposed) const
{
    if (m_decorations.isEmpty())
        return;
    placeDecorations();
    // Starting one tallest line above the exposed area catches a decoration that begins higher and
    // reaches into it. With an exposed top of 500 and a tallest line of 20, the search starts at
    // 480; one at 485 with height 10 ends at 495 and is skipped in the loop.
    const auto first =
        std::lower_bound(m_placed.cbegin(), m_placed.cend(), exposed.top() - m_tallestLine,
                         [](const PlacedDecoration &placed, qreal y) { return placed.top < y; });
    const QFontMetricsF metrics(font());
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto it = first; it != m_placed.cend() && it->top <= exposed.bottom(); ++it) {
        if (it->top + it->height < exposed.top())
            continue;
        const TextDecoration &decoration = m_decorations.at(it->index);
        const qreal x = it->origin.x() + decoration.x;
        switch (decoration.kind) {
        case TextDecoration::Kind::marker:
            painter.setFont(font());
            painter.setPen(Theme::text(palette(), TextStyle::secondary));
            // The marker ends at x: one 12 wide with x at 20 is drawn from 8, so markers of
            // different lengths line up on the right.
            painter.drawText(QPointF(x - metrics.horizontalAdvance(decoration.text), it->baseline),
                             decoration.text);
            break;
        case TextDecoration::Kind::box: {
            const qreal middle = it->top + it->height / 2;
            // The box is centred on the line: top 10, height 20 and size 12 give a middle of 20
            // and a square from 14 to 26.
            const QRectF square(x, middle - decoration.size / 2, decoration.size, decoration.size);
            if (decoration.done)
                Symbols::paint(painter, square, u"checkmark.square.fill", Theme::accent());
            else
                Symbols::paint(painter, square, u"square", Theme::text(palette(), TextStyle::secondary));
            break;
        }
        case TextDecoration::Kind::rule: {
            const qreal middle = it->top + it->height / 2;
            // A negative right edge means the rule is not in a table and runs to the widget's
            // edge.
            const qreal right = it->right < 0 ? width() : it->right;
            painter.fillRect(QRectF(x, std::floor(middle), right - x, 1), Theme::primary(palette(), 0.12));
            break;
        }
        }
    }
}

void ADFTextBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut(width());
}

void ADFTextBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_document->setDefaultFont(font());
        // The value -2 matches neither a wrapping width, at least 1, nor the unwrapped -1, so the
        // next layOut sets the width again.
        m_layoutWidth = -2;
        m_heights.clear();
        m_placedWidth.reset();
        updateGeometry();
    }
}

int ADFTextBlock::positionAt(const QPointF &point) const
{
    layOut(width());
    // A fuzzy hit gives the nearest position, and a miss gives -1, which becomes the start of the
    // text.
    return std::max(0, m_document->documentLayout()->hitTest(point, Qt::FuzzyHit));
}

void ADFTextBlock::updatePointer(const QPointF &point)
{
    if (!linkAt(point).isEmpty())
        setCursor(Qt::PointingHandCursor);
    else if (m_rendering->selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
}

void ADFTextBlock::mousePressEvent(QMouseEvent *event)
{
    // A plain click leaves the keyboard in a text being written (a selection made takes it); a text that can
    // be selected keeps every press to itself, so that the detail around it never takes the keyboard, and
    // the selection with it, on the right click that opens the menu to copy it.
    if (m_rendering->selectable)
        TextFocus::takeOnClick(*this);
    if (event->button() != Qt::LeftButton) {
        if (m_rendering->selectable)
            event->accept();
        else
            QWidget::mousePressEvent(event);
        return;
    }
    // The link is only remembered here; it opens on release, which leaves time for the press to
    // become a drag.
    m_pressedLink = linkAt(event->position());
    m_pressPoint = event->position();
    if (m_rendering->selectable) {
        const int position = positionAt(event->position());
        // With Shift the anchor stays, so the selection grows or shrinks to the click. Without it
        // both ends move there, which clears the old selection.
        if (event->modifiers() & Qt::ShiftModifier)
            m_selection.setPosition(position, QTextCursor::KeepAnchor);
        else
            m_selection.setPosition(position);
        m_selecting = true;
        update();
    }
    event->accept();
}

void ADFTextBlock::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        // A slight tremble keeps the link; moving as far as the desktop's drag distance gives it
        // up, even if the pointer comes back.
        if ((event->position() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
            m_pressedLink.clear();
        m_selection.setPosition(positionAt(event->position()), QTextCursor::KeepAnchor);
        update();
    }
    updatePointer(event->position());
}

void ADFTextBlock::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    // The remembered link is taken and cleared together, so no path below leaves it for a later
    // release.
    const QString pressed = std::exchange(m_pressedLink, QString());
    // A selection wins over a link: selecting even one character opens nothing, however short the
    // move.
    if (m_selection.hasSelection()) {
        holdSelection();
        return;
    }
    // A link opens when the button goes up over the link it went down on, and only an allowed one.
    if (pressed.isEmpty() || linkAt(event->position()) != pressed)
        return;
    if (const std::optional<QUrl> address = ADFInline::linkAddress(pressed); address && m_rendering->openLink)
        LinkOpener::open(this, *address, m_rendering->openLink);
}

void ADFTextBlock::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_rendering->selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // A second release follows the double click; without this it could open the link when no word
    // was selected.
    m_pressedLink.clear();
    m_selection.setPosition(positionAt(event->position()));
    m_selection.select(QTextCursor::WordUnderCursor);
    holdSelection();
    update();
}

void ADFTextBlock::keyPressEvent(QKeyEvent *event)
{
    const bool press =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // The keypad modifier is tolerated because the number pad's Enter carries it; Ctrl+Return and
    // the like go on to the checks below. With a link focused, the key is consumed even when
    // nothing opens.
    if (press && !(event->modifiers() & ~Qt::KeypadModifier) && m_focusedLink >= 0 &&
        m_focusedLink < links().size()) {
        if (const std::optional<QUrl> address = ADFInline::linkAddress(links().at(m_focusedLink).href);
            address && m_rendering->openLink)
            LinkOpener::open(this, *address, m_rendering->openLink);
        return;
    }
    // The shortcuts are tested before the typed-character check, which ends the handling of the
    // keys it accepts.
    if (m_rendering->selectable && event == QKeySequence::Copy) {
        copySelection();
        return;
    }
    if (m_rendering->selectable && event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // A character typed into read-only text changes nothing, and goes no further up to the detail.
    if (TextFocus::typesCharacter(*event))
        return;
    QWidget::keyPressEvent(event);
}

bool ADFTextBlock::focusNextPrevChild(bool next)
{
    if (!hasFocus() || links().isEmpty())
        return QWidget::focusNextPrevChild(next);
    const int to = m_focusedLink + (next ? 1 : -1);
    // With three links and index 1, Tab moves to 2; the next gives 3, out of range, so the focus
    // leaves for the next widget. An index of -1, as after a mouse selection, also leaves: without
    // the first test, Tab would step to link 0.
    if (m_focusedLink < 0 || to < 0 || to >= links().size()) {
        setFocusedLink(-1);
        return QWidget::focusNextPrevChild(next);
    }
    setFocusedLink(to);
    return true;
}

void ADFTextBlock::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Forwards the keyboard lands on the first link, backwards on the last.
    if (event->reason() == Qt::TabFocusReason && !links().isEmpty())
        setFocusedLink(0);
    else if (event->reason() == Qt::BacktabFocusReason && !links().isEmpty())
        setFocusedLink(int(links().size()) - 1);
}

void ADFTextBlock::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A context menu or another window taking the focus for a while keeps the selection.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    setFocusedLink(-1);
    if (m_selection.hasSelection()) {
        m_selection.clearSelection();
        update();
    }
}

void ADFTextBlock::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_rendering->selectable) {
        // An ignored event goes on to the parent, which can show its own menu.
        event->ignore();
        return;
    }
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("Copier"), this, &ADFTextBlock::copySelection);
    copy->setEnabled(m_selection.hasSelection());
    menu.addAction(QStringLiteral("Tout sélectionner"), this, [this] {
        selectAll();
        // The menu can be opened without the text holding the keyboard, so the selection takes it
        // here; the keyboard shortcut already has it.
        holdSelection();
    });
    // exec returns once the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

void ADFTextBlock::copySelection() const
{
    // With nothing selected the clipboard keeps its present content.
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard && m_selection.hasSelection())
        clipboard->setText(selectedText(), QClipboard::Clipboard);
}

void ADFTextBlock::selectAll()
{
    m_selection.select(QTextCursor::Document);
    // Offered here as well because the keyboard shortcut does not pass through holdSelection.
    offerSelection();
    update();
}

// Text selected with the mouse takes the keyboard, wherever it was, so that Ctrl+C copies it.
void ADFTextBlock::holdSelection()
{
    offerSelection();
    if (m_selection.hasSelection() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
}

// Selected text is offered to the desktop's middle-click paste, as every text view of the desktop does.
void ADFTextBlock::offerSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Platforms without a separate mouse selection report no support, and nothing is written
    // there.
    if (clipboard && clipboard->supportsSelection() && m_selection.hasSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}
