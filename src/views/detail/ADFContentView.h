#pragma once

#include "services/adf/ADFNode.h"
#include "views/detail/ADFRendering.h"

#include <QFont>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class DetailContext;
class QVBoxLayout;

// A document drawn read-only: the children of `node` (the document, or any block that holds blocks) as a
// column of blocks `spacing` apart, full width. Consecutive text blocks (paragraphs, headings, lists, task
// lists, rules) share one text view; code, quotes, panels, tables, expandable sections and media have views
// of their own. Text is selectable when the caller asks; links open through the desktop, and only web and
// mail addresses. Mentions of the signed-in user of `context` stand out (none when it is null).
//
// The views are made once per document: a change of accent, appearance or signed-in user repaints them in
// their new colours. Content nested deeper than ADFNode::maxDepth is drawn as its plain text. A table whose
// cells hold only text is one text of its own. A document far larger than any a tracker keeps is drawn only
// as far as its beginning (a table: its first rows and columns), followed by a line that says so; `node()`
// still holds all of it.
class ADFContentView : public QWidget
{
    Q_OBJECT

public:
    ADFContentView(const ADFNode &node, qreal spacing, bool selectable, DetailContext *context,
                   QWidget *parent = nullptr);
    // A view inside a document: children of a quote, panel, list item, table cell or expandable section.
    ADFContentView(const ADFNode &node, qreal spacing, ADFNesting nesting, QWidget *parent = nullptr);

    const ADFNode &node() const { return m_node; }
    // Draws another document; the same document changes nothing. `leftOut` says that the document is only
    // the beginning of a longer one (as the store keeps it): the line under it says so, as for a document
    // past the bounds.
    void setNode(const ADFNode &node, bool leftOut = false);
    // What opens an allowed link (the desktop's default application unless replaced), for every view of
    // the document, those made later included. Only the outermost view of a document can change it.
    void setLinkOpener(std::function<void(const QUrl &)> opener);

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void clear();
    QWidget *makeBlockView(const ADFNode &node, const ADFNesting &nesting);

    ADFNode m_node;
    bool m_leftOut = false;
    qreal m_spacing;
    ADFNesting m_nesting;
    // Made by the outermost view, which alone may change how links open.
    std::shared_ptr<ADFRendering> m_ownRendering;
    QVBoxLayout *m_layout;
    // The font the views were made with: list markers and task boxes are measured in it.
    QFont m_builtWith;
};
