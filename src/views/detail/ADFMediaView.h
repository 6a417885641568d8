#pragma once

#include "models/Attachment.h"
#include "services/adf/ADFNode.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class DetailContext;
class QVBoxLayout;

// The files a document embeds ("media" nodes, alone or in a "mediaSingle" or "mediaGroup"), drawn where the
// document places them: a picture of the issue as a thumbnail, any other attachment as a small button, and
// a plain label for a media that names no attachment of the issue. A click on a thumbnail or a button
// previews the attachment through the detail's previewer; outside a detail (no context) nothing matches and
// nothing reacts. The entries follow the attachments: an upload or a deletion changes them.
class ADFMediaView : public QWidget
{
    Q_OBJECT

public:
    // How one media is drawn.
    enum class Entry
    {
        picture,
        fileButton,
        unmatched,
    };

    ADFMediaView(const ADFNode &node, DetailContext *context, QWidget *parent = nullptr);

    // The media of a block: the node itself when it is a "media", else its direct "media" children in order.
    static QList<ADFNode> mediaOf(const ADFNode &node);
    // The attachment a media stands for: the one whose id the node carries, else the first whose file name
    // equals the node's non-empty alternative text exactly, else the first equal to it ignoring case.
    static std::optional<Attachment> matchMedia(const ADFNode &media, const QList<Attachment> &attachments);
    // How a media with this match is drawn: a picture needs an "image/" type (exactly so written) and an
    // address to show.
    static Entry entryFor(const std::optional<Attachment> &match);
    // The label of a media that matches nothing.
    static QString unmatchedText(const ADFNode &media);

    // The entries drawn, one per media, in order.
    QList<Entry> entries() const { return m_entries; }
    QList<QWidget *> entryWidgets() const;

private:
    void build();
    void addEntry(QWidget *entry);
    void preview(const Attachment &attachment);

    ADFNode m_node;
    QPointer<DetailContext> m_context;
    QVBoxLayout *m_layout;
    // What the entries were made from: they are made again only when a match changes.
    QList<std::optional<Attachment>> m_matches;
    QList<Entry> m_entries;
    QList<QWidget *> m_entryWidgets;
};
