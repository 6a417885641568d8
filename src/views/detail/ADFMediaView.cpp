#include "views/detail/ADFMediaView.h"

#include "models/Text.h"

#include "views/components/FocusRing.h"
#include "views/components/GlassToolButton.h"
#include "views/components/RemoteImage.h"
#include "views/components/ToneLabel.h"
#include "views/components/ToolTipText.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/DetailContext.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int mediaSpacing = 8;
constexpr int mediaMaximumWidth = 560;
constexpr int mediaMaximumHeight = 340;
constexpr qreal mediaCornerRadius = 10;

// Where a picture shows: its address of full content, else its thumbnail's.
std::optional<QUrl> mediaPictureAddress(const Attachment &attachment)
{
    return attachment.contentURL ? attachment.contentURL : attachment.thumbnailURL;
}

// An attached picture inside a document: as large as its proportions allow within 560 by 340 (and the
// width of the document), in rounded corners with a faint outline; a click previews it. As a picture that is
// a link in a browser, Tab reaches it, it wears the focus ring, and Space or Return previews it.
class ADFMediaPicture : public RemoteImage
{
public:
    ADFMediaPicture(const QUrl &url, QWidget *parent)
        : RemoteImage(url, ContentMode::fit, parent)
    {
        setCornerRadius(mediaCornerRadius);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    std::function<void()> onClick;

    QSize sizeHint() const override
    {
        if (image().isNull())
            return RemoteImage::sizeHint();
        return fitted(mediaMaximumWidth);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (image().isNull())
            return RemoteImage::sizeHint().height();
        return fitted(width).height();
    }

protected:
    // Never drawn larger than its box, whatever room the widget has before the picture arrives.
    ImageLoader::Bound pictureBound() const override
    {
        const QSizeF box(mediaMaximumWidth, mediaMaximumHeight);
        return {(box * devicePixelRatioF()).toSize(), Qt::KeepAspectRatio};
    }

    void paintEvent(QPaintEvent *event) override
    {
        RemoteImage::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::primary(palette(), 0.08), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), mediaCornerRadius - 0.5,
                                mediaCornerRadius - 0.5);
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()), mediaCornerRadius, mediaCornerRadius);
        FocusRing::paintIfShown(painter, *this, edge);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool press =
            event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!press || (event->modifiers() & ~Qt::KeypadModifier) || !onClick) {
            RemoteImage::keyPressEvent(event);
            return;
        }
        onClick();
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->setAccepted(event->button() == Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
            onClick();
    }

private:
    // The picture scaled to fit within the width given (at most 560) and 340 high, keeping its proportions.
    QSize fitted(int width) const
    {
        const QSizeF bounds(std::min(width, mediaMaximumWidth), mediaMaximumHeight);
        const QSizeF placed = QSizeF(image().deviceIndependentSize()).scaled(bounds, Qt::KeepAspectRatio);
        return QSize(std::max(1, static_cast<int>(std::lround(placed.width()))),
                     std::max(1, static_cast<int>(std::lround(placed.height()))));
    }
};

// A media that names no attachment of the issue: its text in a faint capsule, after a paperclip.
class ADFMediaLabel : public QWidget
{
public:
    ADFMediaLabel(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(new ToneLabel(text, TextStyle::secondary, Theme::calloutFont(), this))
    {
        m_text->setObjectName(QStringLiteral("mediaText"));
        // A long name never widens the document: it loses its middle, and the tool tip gives it whole.
        m_text->setElideMode(Qt::ElideMiddle);
        m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QStringLiteral("…")));
        setToolTip(ToolTipText::plain(text));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10 + symbolSide() + 5, 6, 10, 6);
        row->addWidget(m_text);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primary(palette(), 0.05));
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const int side = symbolSide();
        Symbols::paint(painter, QRectF(10, (height() - side) / 2.0, side, side), u"paperclip",
                       Theme::text(palette(), TextStyle::secondary));
    }

private:
    int symbolSide() const { return QFontMetrics(Theme::calloutFont()).height() - 2; }

    ToneLabel *m_text;
};

} // namespace

ADFMediaView::ADFMediaView(const ADFNode &node, DetailContext *context, QWidget *parent)
    : QWidget(parent)
    , m_node(node)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("media"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(mediaSpacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout->addStretch(1);
    build();
    // An upload or a deletion can change what a media stands for.
    if (context)
        connect(context, &DetailContext::attachmentsChanged, this, &ADFMediaView::build);
}

QList<ADFNode> ADFMediaView::mediaOf(const ADFNode &node)
{
    if (node.type() == u"media")
        return {node};
    QList<ADFNode> media;
    for (const ADFNode &child : node.content()) {
        if (child.type() == u"media")
            media.append(child);
    }
    return media;
}

std::optional<Attachment> ADFMediaView::matchMedia(const ADFNode &media, const QList<Attachment> &attachments)
{
    if (!media.attrs())
        return std::nullopt;
    if (const std::optional<QString> id = media.attributeText(QStringLiteral("kestreluxAttachmentID"))) {
        for (const Attachment &attachment : attachments) {
            if (attachment.id == *id)
                return attachment;
        }
    }
    const std::optional<QString> alt = media.attributeText(QStringLiteral("alt"));
    if (!alt || alt->isEmpty())
        return std::nullopt;
    // Attachment names lose their reordering controls when read: the document's name is compared alike.
    const QString name = Text::withoutBidiControls(*alt);
    // An exact name anywhere in the list wins over a name that differs only in case before it.
    for (const Attachment &attachment : attachments) {
        if (attachment.filename == name)
            return attachment;
    }
    for (const Attachment &attachment : attachments) {
        if (attachment.filename.compare(name, Qt::CaseInsensitive) == 0)
            return attachment;
    }
    return std::nullopt;
}

ADFMediaView::Entry ADFMediaView::entryFor(const std::optional<Attachment> &match)
{
    if (!match)
        return Entry::unmatched;
    if (match->mimeType.startsWith(u"image/") && mediaPictureAddress(*match))
        return Entry::picture;
    return Entry::fileButton;
}

QString ADFMediaView::unmatchedText(const ADFNode &media)
{
    return media.attributeText(QStringLiteral("alt"))
        .value_or(QStringLiteral("Pièce jointe (à ouvrir dans Jira)"));
}

QList<QWidget *> ADFMediaView::entryWidgets() const
{
    return m_entryWidgets;
}

void ADFMediaView::build()
{
    const QList<ADFNode> media = mediaOf(m_node);
    const QList<Attachment> noAttachments;
    const QList<Attachment> &attachments = m_context ? m_context->attachments() : noAttachments;
    QList<std::optional<Attachment>> matches;
    for (const ADFNode &one : media)
        matches.append(matchMedia(one, attachments));
    if (matches == m_matches && m_entryWidgets.size() == media.size())
        return;
    m_matches = matches;
    m_entries.clear();
    qDeleteAll(m_entryWidgets);
    m_entryWidgets.clear();
    for (qsizetype i = 0; i < media.size(); ++i) {
        const std::optional<Attachment> &match = matches.at(i);
        const Entry entry = entryFor(match);
        m_entries.append(entry);
        switch (entry) {
        case Entry::picture: {
            auto *picture = new ADFMediaPicture(*mediaPictureAddress(*match), this);
            picture->setObjectName(QStringLiteral("mediaPicture"));
            ToolTipText::set(*picture, match->filename + QStringLiteral(" · clic pour l'aperçu"));
            picture->onClick = [this, attachment = *match] { preview(attachment); };
            addEntry(picture);
            break;
        }
        case Entry::fileButton: {
            // The name is drawn as written: the button reads no mnemonic and no markup.
            auto *button = new GlassToolButton(QStringLiteral("paperclip"), match->filename, this);
            button->setObjectName(QStringLiteral("mediaFile"));
            button->setFont(Theme::font(12));
            // A long name never widens the document: it loses its middle, and the tool tip gives it whole.
            button->setTitleElision(Qt::ElideMiddle);
            button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            button->setToolTip(ToolTipText::plain(match->filename));
            connect(button, &GlassToolButton::clicked, this,
                    [this, attachment = *match] { preview(attachment); });
            addEntry(button);
            break;
        }
        case Entry::unmatched: {
            auto *label = new ADFMediaLabel(unmatchedText(media.at(i)), this);
            label->setObjectName(QStringLiteral("mediaUnmatched"));
            addEntry(label);
            break;
        }
        }
    }
}

void ADFMediaView::addEntry(QWidget *entry)
{
    // Before the stretch that keeps the entries at their own height.
    m_layout->insertWidget(int(m_entryWidgets.size()), entry, 0, Qt::AlignLeft);
    m_entryWidgets.append(entry);
}

void ADFMediaView::preview(const Attachment &attachment)
{
    if (!m_context || !m_context->previewer())
        return;
    // The previewer shows the file, or reports the failed download; it outlives this view's wait.
    m_context->previewer()->preview(attachment);
}
