/*
 * Shows one comment as a rounded bubble: avatar, author, date and visibility tag on top, then the
 * body, then the strip of attachments. The constructor lays out the fixed parts, while showBody
 * makes, refills or deletes the body view as the comment has a body or not. Later changes come
 * through update, which compares the new comment with m_comment and touches only the parts that
 * differ. placeTag moves the tag between the header and a line of its own, and has to run again
 * whenever the width or the header's texts change.
 */
#include "views/detail/CommentBubble.h"

#include "models/FrenchDates.h"
#include "views/components/Avatar.h"
#include "views/components/GlassPainter.h"
#include "views/components/ToneLabel.h"
#include "views/components/ToolTipText.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/CommentAttachmentStrip.h"
#include "views/detail/CommentFilter.h"
#include "views/detail/VisibilityTag.h"
#include "views/theme/DateTexts.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int bubbleInset = 12;
constexpr qreal bubbleRadius = 12;

// Used both when the bubble is made and in update, so that a comment without an author reads the
// same in both.
QString bubbleAuthorName(const Comment &comment)
{
    return comment.author ? comment.author->name : QStringLiteral("Inconnu");
}

} // namespace

CommentBubble::CommentBubble(const Comment &comment, bool serviceDesk, DetailContext *context,
                             QWidget *parent)
    : QWidget(parent)
    , m_comment(comment)
    , m_serviceDesk(serviceDesk)
    , m_context(context)
    , m_avatar(new Avatar(comment.author, 24))
    , m_author(new ToneLabel(bubbleAuthorName(comment), TextStyle::primary, Theme::font(13, QFont::DemiBold)))
    , m_date(new ToneLabel(QString(), TextStyle::tertiary, Theme::font(12)))
    , m_tag(new VisibilityTag)
    , m_column(new QVBoxLayout)
    , m_header(new QHBoxLayout)
    , m_tagRow(new QHBoxLayout)
    , m_strip(new CommentAttachmentStrip(comment, context))
{
    setObjectName(QStringLiteral("commentBubble"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(bubbleInset, bubbleInset, bubbleInset, bubbleInset);
    row->setSpacing(10);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    row->addLayout(m_column, 1);

    m_author->setObjectName(QStringLiteral("author"));
    m_date->setObjectName(QStringLiteral("date"));
    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->setSpacing(6);
    m_header->addWidget(m_author);
    m_header->addWidget(m_date);
    m_header->addStretch(1);
    m_header->addSpacing(6);
    m_header->addWidget(m_tag);
    // The tag's own line, used when the author, the date and the whole tag do not hold on one.
    m_tagRow->setContentsMargins(0, 0, 0, 0);
    m_tagRow->addStretch(1);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(4);
    // The author, date and tag were made without a parent. Attaching their rows to the bubble's
    // layout makes them its children; otherwise they would be windows of their own once shown.
    top->addLayout(m_header);
    top->addLayout(m_tagRow);
    m_column->addLayout(top);

    // Hidden while the comment refers to no attachment.
    m_strip->setObjectName(QStringLiteral("attachmentStrip"));
    m_column->addWidget(m_strip);

    m_date->setText(DateTexts::compactRelative(comment.created, QDateTime::currentDateTime()));
    ToolTipText::set(*m_date, fullDate(comment.created));
    m_tag->setComment(comment, serviceDesk);
    // The column has no width before its first layout, so the tag starts on its own line and the
    // first resize may bring it back to the header.
    placeTag();
    showBody(comment);
}

// Qt runs the bubble's layout before this handler, so placeTag already reads the column's new
// width.
void CommentBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTag();
}

void CommentBubble::placeTag()
{
    // The tag's fixed texts are short and always shown whole: in a narrow inspector it moves under the author
    // rather than end in an ellipsis. Only a group's name, the tracker's text, may still be cut on its own
    // line.
    const bool inHeader = m_header->indexOf(m_tag) >= 0;
    // The header's hint counts the tag only while the tag is in it, so its gap and width are added
    // otherwise. With 180 for the header, 6 for the gap and 70 for the tag, 256 is needed: a
    // column of 250 sends the tag below, one of 260 keeps it beside the date.
    const int needed =
        m_header->sizeHint().width() + (inHeader ? 0 : m_header->spacing() + m_tag->sizeHint().width());
    QHBoxLayout *const home = needed <= m_column->geometry().width() ? m_header : m_tagRow;
    // Moving the tag invalidates the layout, so nothing is touched when it is already in place.
    if (home->indexOf(m_tag) >= 0)
        return;
    (home == m_header ? m_tagRow : m_header)->removeWidget(m_tag);
    // In the header the tag goes after the stretch, at the right; on its own line it goes before
    // the stretch, at the left.
    if (home == m_header)
        m_header->addWidget(m_tag);
    else
        m_tagRow->insertWidget(0, m_tag);
}

bool CommentBubble::isNote() const
{
    return ::isNote(m_comment);
}

void CommentBubble::update(const Comment &comment, bool serviceDesk)
{
    if (comment == m_comment && serviceDesk == m_serviceDesk)
        return;
    // Read before m_comment is replaced, like the comparisons below, which need the old comment
    // too.
    const bool wasNote = isNote();
    if (comment.author != m_comment.author) {
        m_avatar->setUser(comment.author);
        m_author->setText(bubbleAuthorName(comment));
    }
    if (comment.created != m_comment.created) {
        m_date->setText(DateTexts::compactRelative(comment.created, QDateTime::currentDateTime()));
        ToolTipText::set(*m_date, fullDate(comment.created));
    }
    const bool bodyChanged = comment.body != m_comment.body || comment.bodyCut != m_comment.bodyCut;
    m_comment = comment;
    m_serviceDesk = serviceDesk;
    m_tag->setComment(comment, serviceDesk);
    // A new name, date or tag changes the width needed without any resize, so the place is worked
    // out again here.
    placeTag();
    m_strip->setComment(comment);
    if (bodyChanged)
        showBody(comment);
    // Only the background depends on this. The call is qualified because the bubble's own update
    // hides the one of QWidget that asks for a repaint.
    if (wasNote != isNote())
        QWidget::update();
}

// An existing view is given the new body in place; it is deleted only when the comment no longer
// has one, and made again if a body returns.
void CommentBubble::showBody(const Comment &comment)
{
    if (!comment.body) {
        delete m_body;
        m_body = nullptr;
        return;
    }
    if (!m_body) {
        // Made empty, then given the body once, with whether it is only its beginning.
        m_body = new ADFContentView(ADFNode(QStringLiteral("doc")), 6, true, m_context);
        m_body->setObjectName(QStringLiteral("commentBody"));
        m_body->setFont(Theme::font(13));
        // Index 0 holds the header rows and the strip follows, so index 1 puts the body between
        // them.
        m_column->insertWidget(1, m_body);
    }
    m_body->setNode(*comment.body, comment.bodyCut);
}

QString CommentBubble::authorText() const
{
    return m_author->text();
}

QString CommentBubble::dateText() const
{
    return m_date->text();
}

QString CommentBubble::dateHelp() const
{
    return fullDate(m_comment.created);
}

QString CommentBubble::fullDate(const QDateTime &date)
{
    // Converted to the reader's time zone first: 23:30 UTC is shown as 00:30 the next day at
    // UTC+1.
    return FrenchDates::longDateTime(date.toLocalTime());
}

void CommentBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = GlassPainter::roundedRect(rect(), bubbleRadius);
    if (isNote()) {
        QColor fill = Theme::internalNote();
        fill.setAlphaF(0.1f);
        painter.fillPath(shape, fill);
        QColor edge = Theme::internalNote();
        edge.setAlphaF(0.45f);
        painter.strokePath(shape, QPen(edge, 1));
    } else {
        // The fill is almost transparent, so what lies behind shows through. The palette is read
        // at each paint, which lets the bubble follow a change of appearance.
        painter.fillPath(shape, Theme::primary(palette(), 0.035));
    }
}
