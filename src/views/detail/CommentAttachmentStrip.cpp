/*
 * Works out which of an issue's attachments a comment refers to without already drawing them, and
 * shows them as clickable chips under the comment. The strip passes its comment and the context's
 * current attachments to referencedAttachments, keeps the answer in m_shown and puts one chip per
 * entry in its flow layout. It does so when made, when setComment brings a different comment and
 * when the context signals attachmentsChanged. A chip paints its background, icon and text itself,
 * with a child RemoteImage for a picture, and its click goes to the context's previewer.
 */
#include "views/detail/CommentAttachmentStrip.h"

#include "services/AttachmentRefs.h"
#include "views/components/FileIcon.h"
#include "views/components/FlowLayout.h"
#include "views/components/FocusRing.h"
#include "views/components/RemoteImage.h"
#include "views/components/ToolTipText.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/DetailContext.h"
#include "views/theme/ByteCountText.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace {

// Pixel measures shared by sizeHint, paintEvent and the placing of the picture, which must agree.
// Around its text a chip takes 5 + 28 + 7 + 5 + 4 = 49, so it asks for at most 49 + 180 = 229.
constexpr int chipThumbnail = 28;
constexpr int chipPadding = 5;
constexpr int chipTrailing = 4;
constexpr int chipGap = 7;
constexpr int chipTextMaximum = 180;
constexpr qreal chipRadius = 9;

QFont chipNameFont()
{
    return Theme::font(12, QFont::Medium);
}

QFont chipSizeFont()
{
    return Theme::font(10.5);
}

// Falls back from the thumbnail to the full content. With neither address, or a type that is not
// an image, the result is unset and the chip paints a file icon instead.
std::optional<QUrl> chipPictureAddress(const Attachment &attachment)
{
    if (!attachment.mimeType.startsWith(u"image/"))
        return std::nullopt;
    return attachment.thumbnailURL ? attachment.thumbnailURL : attachment.contentURL;
}

} // namespace

// The result follows the order of the candidates, not that of the issue's list. With own ids 7 and
// 9, a link naming 7 and a media node drawing 9, only 7 comes out, once.
QList<Attachment> referencedAttachments(const Comment &comment, const QList<Attachment> &attachments)
{
    QStringList candidates = comment.attachmentIDs;
    const QStringList links = comment.body ? comment.body->linkURLs() : QStringList();
    for (const QString &link : links) {
        const QStringList named = AttachmentRefs::ids(link);
        // The first id a link names settles it, even if the issue has no such attachment: the
        // address is then not compared at all.
        if (!named.isEmpty()) {
            candidates.append(named.first());
            continue;
        }
        // The composer writes addresses fully encoded; the tracker gives them as it stores them.
        const QString encoded = QUrl(link).toString(QUrl::FullyEncoded);
        // Both sides are encoded the same way before comparing, so a space in one and %20 in the
        // other still match.
        const auto same =
            std::find_if(attachments.cbegin(), attachments.cend(), [&encoded](const Attachment &a) {
                return a.contentURL && a.contentURL->toString(QUrl::FullyEncoded) == encoded;
            });
        if (same != attachments.cend())
            candidates.append(same->id);
    }
    const QStringList inlineIds = comment.body ? comment.body->mediaAttachmentIDs() : QStringList();
    // Starts with the ids the body draws itself, then takes each candidate as it is met, so one
    // set serves both to leave out inline media and to drop repeats.
    QSet<QString> skipped(inlineIds.cbegin(), inlineIds.cend());
    QList<Attachment> referenced;
    for (const QString &id : std::as_const(candidates)) {
        if (skipped.contains(id))
            continue;
        skipped.insert(id);
        const auto found = std::find_if(attachments.cbegin(), attachments.cend(),
                                        [&id](const Attachment &a) { return a.id == id; });
        if (found != attachments.cend())
            referenced.append(*found);
    }
    return referenced;
}

AttachmentChip::AttachmentChip(const Attachment &attachment, QWidget *parent)
    : QAbstractButton(parent)
    , m_attachment(attachment)
{
    setObjectName(QStringLiteral("attachmentChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ToolTipText::set(*this, attachment.filename + QStringLiteral(" · clic pour l'aperçu"));
    if (const std::optional<QUrl> address = chipPictureAddress(attachment)) {
        m_picture = new RemoteImage(*address, RemoteImage::ContentMode::fill, this);
        m_picture->setCornerRadius(6);
        // Without this the picture would take the presses made on it, and the chip would not be
        // clicked there.
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The chip has no layout for its picture and no final size yet, so the picture is centred in
    // the height the chip will ask for.
    const QSize size = sizeHint();
    if (m_picture)
        m_picture->setGeometry(chipPadding, (size.height() - chipThumbnail) / 2, chipThumbnail,
                               chipThumbnail);
}

// The wider of the two lines plus one pixel, capped: a name of 96 over a size of 40 gives 97, and
// a name of 250 gives 180 and is elided when painted.
int AttachmentChip::textWidth() const
{
    const int name = QFontMetrics(chipNameFont()).horizontalAdvance(m_attachment.filename);
    const int size = QFontMetrics(chipSizeFont()).horizontalAdvance(ByteCountText::attachment(m_attachment));
    return std::min(chipTextMaximum, std::max(name, size) + 1);
}

QSize AttachmentChip::sizeHint() const
{
    const int text = QFontMetrics(chipNameFont()).height() + QFontMetrics(chipSizeFont()).height();
    const int height = std::max(chipThumbnail, text) + 2 * chipPadding;
    return QSize(chipPadding + chipThumbnail + chipGap + textWidth() + chipPadding + chipTrailing, height);
}

bool AttachmentChip::hitButton(const QPoint &pos) const
{
    // The chip is the rounded shape drawn, not its rectangle: a click in a cut corner misses it.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), chipRadius, chipRadius);
    return shape.contains(QPointF(pos));
}

void AttachmentChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::primary(palette(), isDown() ? 0.1 : 0.06));
    painter.drawRoundedRect(QRectF(rect()), chipRadius, chipRadius);
    const QRect thumbnail(chipPadding, (height() - chipThumbnail) / 2, chipThumbnail, chipThumbnail);
    if (!m_picture)
        FileIcon::icon(m_attachment).paint(&painter, thumbnail);

    const int left = thumbnail.right() + 1 + chipGap;
    // A chip made narrower than its hint shortens the text, not the margins: at 150 wide, 150 - 40
    // - 5 - 4 leaves 101 for the name.
    const int width = std::min(textWidth(), this->width() - left - chipPadding - chipTrailing);
    const QFontMetrics nameMetrics(chipNameFont());
    const QFontMetrics sizeMetrics(chipSizeFont());
    // A size the site did not give leaves the name alone, in the middle.
    const QString size = ByteCountText::attachment(m_attachment);
    int y = (height() - nameMetrics.height() - (size.isEmpty() ? 0 : sizeMetrics.height())) / 2;
    painter.setFont(chipNameFont());
    painter.setPen(Theme::text(palette(), TextStyle::primary));
    painter.drawText(QRect(left, y, width, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     nameMetrics.elidedText(m_attachment.filename, Qt::ElideMiddle, width));
    y += nameMetrics.height();
    painter.setFont(chipSizeFont());
    painter.setPen(Theme::text(palette(), TextStyle::secondary));
    painter.drawText(QRect(left, y, width, sizeMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, size);
    // Painted last, over the rest, and one pixel inside the edge so that the widget's bounds do
    // not cut it.
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), chipRadius, chipRadius);
    FocusRing::paintIfShown(painter, *this, ring);
}

CommentAttachmentStrip::CommentAttachmentStrip(const Comment &comment, DetailContext *context,
                                               QWidget *parent)
    : QWidget(parent)
    , m_comment(comment)
    , m_context(context)
    , m_flow(new FlowLayout(6, 6, this))
{
    setObjectName(QStringLiteral("commentAttachmentStrip"));
    m_flow->setContentsMargins(0, 0, 0, 0);
    // Without a context there is nothing to follow, and build finds no attachments.
    if (context)
        connect(context, &DetailContext::attachmentsChanged, this, &CommentAttachmentStrip::build);
    build();
}

void CommentAttachmentStrip::setComment(const Comment &comment)
{
    if (comment == m_comment)
        return;
    m_comment = comment;
    build();
}

QList<AttachmentChip *> CommentAttachmentStrip::chips() const
{
    QList<AttachmentChip *> chips;
    for (int i = 0; i < m_flow->count(); ++i) {
        if (auto *chip = qobject_cast<AttachmentChip *>(m_flow->itemAt(i)->widget()))
            chips.append(chip);
    }
    return chips;
}

// Also runs after the context is gone, since m_context then reads as null: the strip ends up empty
// and hidden.
void CommentAttachmentStrip::build()
{
    const QList<Attachment> shown =
        m_context ? referencedAttachments(m_comment, m_context->attachments()) : QList<Attachment>();
    // A comment edit or an attachment change that leaves the same list keeps the chips, and with
    // them the keyboard focus and loaded pictures.
    if (shown == m_shown && m_flow->count() == shown.size()) {
        showIfAny();
        return;
    }
    m_shown = shown;
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Attachment &attachment : shown) {
        auto *chip = new AttachmentChip(attachment, this);
        // The attachment is captured by value, so the click does not depend on m_shown. The
        // context and its previewer are looked up at the click, as either may be missing by then.
        connect(chip, &AttachmentChip::clicked, this, [this, attachment] {
            if (m_context && m_context->previewer())
                m_context->previewer()->preview(attachment);
        });
        m_flow->addWidget(chip);
    }
    showIfAny();
}

// A child that was never shown also counts as hidden, so isHidden alone cannot tell it from a
// strip hidden here. The explicit show/hide attribute can; a new strip is left to appear with its
// parent.
void CommentAttachmentStrip::showIfAny()
{
    // Nothing to show takes no room. Shown again only where it had been hidden for that: a strip without a
    // parent is never made a window of its own.
    if (m_shown.isEmpty())
        setVisible(false);
    else if (isHidden() && parentWidget() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        setVisible(true);
}
