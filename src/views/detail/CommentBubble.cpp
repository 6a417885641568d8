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

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    m_author->setObjectName(QStringLiteral("author"));
    m_date->setObjectName(QStringLiteral("date"));
    header->addWidget(m_author);
    header->addWidget(m_date);
    header->addStretch(1);
    header->addSpacing(6);
    header->addWidget(m_tag);
    m_column->addLayout(header);

    // Hidden while the comment refers to no attachment.
    m_strip->setObjectName(QStringLiteral("attachmentStrip"));
    m_column->addWidget(m_strip);

    m_date->setText(DateTexts::compactRelative(comment.created, QDateTime::currentDateTime()));
    ToolTipText::set(*m_date, fullDate(comment.created));
    m_tag->setComment(comment, serviceDesk);
    showBody(comment.body);
}

bool CommentBubble::isNote() const
{
    return ::isNote(m_comment);
}

void CommentBubble::update(const Comment &comment, bool serviceDesk)
{
    if (comment == m_comment && serviceDesk == m_serviceDesk)
        return;
    const bool wasNote = isNote();
    if (comment.author != m_comment.author) {
        m_avatar->setUser(comment.author);
        m_author->setText(bubbleAuthorName(comment));
    }
    if (comment.created != m_comment.created) {
        m_date->setText(DateTexts::compactRelative(comment.created, QDateTime::currentDateTime()));
        ToolTipText::set(*m_date, fullDate(comment.created));
    }
    const bool bodyChanged = comment.body != m_comment.body;
    m_comment = comment;
    m_serviceDesk = serviceDesk;
    m_tag->setComment(comment, serviceDesk);
    m_strip->setComment(comment);
    if (bodyChanged)
        showBody(comment.body);
    if (wasNote != isNote())
        QWidget::update();
}

void CommentBubble::showBody(const std::optional<ADFNode> &body)
{
    if (!body) {
        delete m_body;
        m_body = nullptr;
        return;
    }
    if (m_body) {
        m_body->setNode(*body);
        return;
    }
    m_body = new ADFContentView(*body, 6, true, m_context);
    m_body->setObjectName(QStringLiteral("commentBody"));
    m_body->setFont(Theme::font(13));
    m_column->insertWidget(1, m_body);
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
        painter.fillPath(shape, Theme::primary(palette(), 0.035));
    }
}
