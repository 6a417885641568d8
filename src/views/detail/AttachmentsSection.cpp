/*
 * Lays out an issue's attachments as a grid of tiles under a header with their count and a button
 * to add files. update() and the store's upload signal both end in refresh(), which hands the
 * attachments and the number of running uploads to the grid, or shows a hint when there are
 * neither. The grid takes its cells from gridColumns() and makes tiles only near the visible part
 * of the enclosing scroll area, so place() runs again after a show, resize, scroll or content
 * change. Chosen files and the clipboard's content go to the store.
 */
#include "views/detail/AttachmentsSection.h"

#include "store/AppStore.h"
#include "views/components/BusyIndicator.h"
#include "views/components/GlassToolButton.h"
#include "views/components/Reveal.h"
#include "views/components/ToneLabel.h"
#include "views/components/ToolTipText.h"
#include "views/detail/AttachmentDialogs.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/DetailContext.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Fits as many columns of at least the minimum width as it can, then shares the width among them
// up to the maximum. One spacing is added to the width because n columns have only n - 1 gaps.
// With 132, 220 and a spacing of 10, a width of 500 gives 510 / 142 = 3 columns of (500 - 20) / 3
// = 160; a width of 240 gives one column, capped at 220. Below the minimum there is still one
// column, as narrow as the width, so callers can divide by the count.
GridColumns gridColumns(int width, int minimum, int maximum, int spacing)
{
    const int available = std::max(0, width);
    const int count = std::max(1, (available + spacing) / (minimum + spacing));
    const int shared = (available - spacing * (count - 1)) / count;
    return GridColumns{count, std::min(maximum, shared)};
}

UploadingTile::UploadingTile(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("uploadingTile"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(new BusyIndicator(this), 0, Qt::AlignHCenter);
    column->addWidget(new ToneLabel(QStringLiteral("Envoi…"), TextStyle::secondary, Theme::font(11), this), 0,
                      Qt::AlignHCenter);
    column->addStretch(1);
}

void UploadingTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the outline, one pixel wide, falls on whole pixels and is
    // not cut at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::primary(palette(), 0.04));
    painter.drawRoundedRect(frame, 12, 12);
    QColor accent = Theme::accent();
    accent.setAlphaF(0.4f);
    QPen dashed(accent, 1);
    // Counted in pen widths: with a pen of 1, dashes of 4 pixels and gaps of 3.
    dashed.setDashPattern({4, 3});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 11.5, 11.5);
}

AttachmentGrid::AttachmentGrid(AppStore &store, DetailContext *context, QString issueKey, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_context(context)
    , m_issueKey(std::move(issueKey))
{
    setObjectName(QStringLiteral("attachmentGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes the parent layout ask heightForWidth(), since the number of rows depends on the width
    // given.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int AttachmentGrid::rowHeight() const
{
    return std::max(AttachmentTile::heightFor(font()), int(UploadingTile::tileHeight));
}

int AttachmentGrid::heightForWidth(int width) const
{
    const qsizetype cells = m_attachments.size() + m_uploadingTiles.size();
    // Without cells there are no rows, and the sum below would come out as minus one spacing.
    if (cells == 0)
        return 0;
    const GridColumns columns = gridColumns(width, 132, 220, spacing);
    // Rounds up, so that a last row only partly filled counts: 7 cells in 3 columns give (7 + 2) /
    // 3 = 3 rows.
    const qsizetype rows = (cells + columns.count - 1) / columns.count;
    return int(rows * rowHeight() + (rows - 1) * spacing);
}

QSize AttachmentGrid::sizeHint() const
{
    // Room for three cells of the greatest width, though gridColumns() may fit more and narrower
    // ones into it: with a spacing of 10, the 680 pixels hold 4 columns of 162.
    const int width = 3 * 220 + 2 * spacing;
    return QSize(width, heightForWidth(width));
}

QSize AttachmentGrid::minimumSizeHint() const
{
    return QSize(0, 0);
}

QRect AttachmentGrid::cellRect(int index) const
{
    // The limits must match those in heightForWidth(), or the cells would not fit the height the
    // layout reserved. Cells fill row by row: index 4 in 3 columns is row 1, column 1.
    const GridColumns columns = gridColumns(width(), 132, 220, spacing);
    const int row = index / columns.count;
    const int column = index % columns.count;
    return QRect(column * (columns.cellWidth + spacing), row * (rowHeight() + spacing), columns.cellWidth,
                 rowHeight());
}

void AttachmentGrid::setContent(const QList<Attachment> &attachments, int uploading)
{
    // Compared before m_attachments is replaced, as the old number is lost afterwards.
    const bool resized = attachments.size() != m_attachments.size() || uploading != m_uploadingTiles.size();
    m_attachments = attachments;
    // A tile whose attachment left the issue goes; the others stay, with their state.
    QSet<QString> kept;
    for (const Attachment &attachment : attachments)
        kept.insert(attachment.id);
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!kept.contains(it.key())) {
            // The tile goes at once, its neighbours taking its place; a picture of it fades where it was.
            Reveal::leavePicture(it.value(), Motion::Spring::edit, Reveal::Transition::fade);
            delete it.value();
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (const Attachment &attachment : attachments) {
        // An attachment that has not come near the visible area has no tile yet; place() makes one
        // later from the new list.
        if (AttachmentTile *tile = m_tiles.value(attachment.id))
            tile->setAttachment(attachment);
    }
    // Placeholders stand for no particular upload, so only their number has to match and they come
    // and go at the end.
    while (m_uploadingTiles.size() > uploading)
        delete m_uploadingTiles.takeLast();
    while (m_uploadingTiles.size() < uploading)
        m_uploadingTiles.append(new UploadingTile(this));
    if (resized)
        updateGeometry();
    // Called directly because the content can change without changing the grid's size, and then no
    // resize event would move the tiles.
    place();
}

QRect AttachmentGrid::visibleArea() const
{
    if (!m_scrollArea)
        return rect();
    const QWidget *viewport = m_scrollArea->viewport();
    // The viewport in the grid's own coordinates: when the grid's top is 300 pixels above the
    // viewport's, the area starts at y 300. It is not clipped to the grid and may lie wholly
    // outside it.
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
}

void AttachmentGrid::place()
{
    // Rows near what shows are made ahead, so that scrolling finds them ready, and so that Tab finds them on
    // its way from "Joindre" at the foot of the view: the rows that show, and two more on either side, even
    // where none of the grid shows yet.
    const QRect near = visibleArea().adjusted(0, -rowHeight() * 2, 0, rowHeight() * 2);
    const DetailContext *context = m_context;
    for (qsizetype i = 0; i < m_attachments.size(); ++i) {
        const Attachment &attachment = m_attachments.at(i);
        const QRect cell = cellRect(int(i));
        AttachmentTile *tile = m_tiles.value(attachment.id);
        if (!tile) {
            // Only making a tile depends on visibility; one that exists is moved wherever its cell
            // is. It is also kept after it scrolls away, until its attachment leaves the issue.
            if (!isVisible() || !cell.intersects(near))
                continue;
            tile = new AttachmentTile(m_store, context ? context->previewer() : nullptr, attachment,
                                      m_issueKey, this);
            m_tiles.insert(attachment.id, tile);
            tile->show();
        }
        tile->setGeometry(cell);
    }
    for (qsizetype i = 0; i < m_uploadingTiles.size(); ++i) {
        // Placeholders take the cells after the last attachment, at their own fixed height even
        // where the row is taller.
        const QRect cell = cellRect(int(m_attachments.size() + i));
        m_uploadingTiles.at(i)->setGeometry(cell.x(), cell.y(), cell.width(), UploadingTile::tileHeight);
        m_uploadingTiles.at(i)->show();
    }
}

// Finds the nearest scroll area above the grid, once. It is looked for when the grid is shown,
// because the grid may not yet sit inside one while it is being built.
void AttachmentGrid::watchScrollArea()
{
    if (m_scrollArea)
        return;
    for (QWidget *above = parentWidget(); above; above = above->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(above)) {
            m_scrollArea = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &AttachmentGrid::place);
            area->viewport()->installEventFilter(this);
            return;
        }
    }
}

void AttachmentGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Comes before place(), which would otherwise take the whole grid as visible and make every
    // tile at once.
    watchScrollArea();
    place();
}

void AttachmentGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool AttachmentGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A taller viewport can uncover rows without any scrolling or any resize of the grid. The
    // event is only observed and goes on to the viewport.
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

AttachmentsSection::AttachmentsSection(AppStore &store, DetailContext *context, const Issue &issue,
                                       QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_key(issue.key)
    , m_chooser([this] { return AttachmentDialogs::chooseFilesToAttach(this); })
    , m_count(new ToneLabel(QString(), TextStyle::secondary, Theme::font(12), this))
    , m_attach(new GlassToolButton(QStringLiteral("paperclip"), QStringLiteral("Joindre"), this))
    , m_menu(new QMenu(this))
    , m_grid(new AttachmentGrid(store, context, issue.key, this))
    , m_hint(new ToneLabel(
          QStringLiteral("Aucune pièce jointe. Glisse des fichiers ici ou utilise « Joindre »."),
          TextStyle::tertiary, Theme::font(12), this))
{
    setObjectName(QStringLiteral("attachmentsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *title = new ToneLabel(QStringLiteral("Pièces jointes"), TextStyle::primary,
                                Theme::font(13, QFont::DemiBold), this);
    title->setObjectName(QStringLiteral("attachmentsTitle"));
    m_count->setObjectName(QStringLiteral("attachmentsCount"));
    header->addWidget(title);
    header->addWidget(m_count);
    header->addStretch(1);
    m_attach->setObjectName(QStringLiteral("attachButton"));
    m_attach->setFont(Theme::font(12, QFont::Medium));
    ToolTipText::set(*m_attach, QStringLiteral("Joindre des fichiers (ou glisse-les sur le ticket)"));
    m_menu->setObjectName(QStringLiteral("attachMenu"));
    connect(m_menu->addAction(Symbols::icon(QStringLiteral("folder"), TextStyle::primary),
                              QStringLiteral("Choisir des fichiers…")),
            &QAction::triggered, this, &AttachmentsSection::chooseFiles);
    connect(m_menu->addAction(Symbols::icon(QStringLiteral("doc.on.clipboard"), TextStyle::primary),
                              QStringLiteral("Coller depuis le presse-papiers")),
            &QAction::triggered, this, &AttachmentsSection::pasteFromClipboard);
    m_attach->setMenu(m_menu);
    connect(m_attach, &GlassToolButton::clicked, this, &AttachmentsSection::chooseFiles);
    header->addWidget(m_attach);
    column->addLayout(header);

    column->addWidget(m_grid);
    m_hint->setObjectName(QStringLiteral("attachmentsHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    column->addStretch(1);

    // Uploads of this issue from anywhere show as placeholders while they run.
    connect(&m_store, &AppStore::uploadingChanged, this, &AttachmentsSection::refresh);
    // Comes last, because refresh() uses the count, the grid and the hint set up above.
    update(issue);
}

void AttachmentsSection::update(const Issue &issue)
{
    // The key stays the one given to the constructor, so the issue passed here must be a newer
    // state of the same issue, or the uploads counted would belong to another.
    m_attachments = issue.attachments;
    refresh();
}

void AttachmentsSection::setFileChooser(FileChooser chooser)
{
    m_chooser = std::move(chooser);
}

void AttachmentsSection::refresh()
{
    // An issue with no entry in the store's table gives 0, which means no placeholders.
    const int uploading = std::max(0, m_store.uploading().value(m_key));
    // Attachments only: uploads count once they have succeeded.
    m_count->setText(QString::number(m_attachments.size()));
    m_count->setVisible(!m_attachments.isEmpty());
    const bool grid = !m_attachments.isEmpty() || uploading > 0;
    // Filled before it is shown: a hidden grid makes no tiles, and the show event that follows
    // setVisible(true) makes them from the new list.
    m_grid->setContent(m_attachments, uploading);
    m_grid->setVisible(grid);
    m_hint->setVisible(!grid);
}

void AttachmentsSection::chooseFiles()
{
    // One file dialog at a time: further clicks do nothing until the chooser has answered.
    if (m_importing)
        return;
    importFiles();
}

void AttachmentsSection::pasteFromClipboard()
{
    // The store reports what it attached, or that the clipboard held nothing to attach.
    m_store.uploadFromPasteboard(m_key);
}

QCoro::Task<> AttachmentsSection::importFiles()
{
    const QPointer<AttachmentsSection> self(this);
    // The store and the key are held apart from the section, so that files chosen are still
    // uploaded to this issue if the section is gone by then.
    const QPointer<AppStore> store(&m_store);
    const QString key = m_key;
    m_importing = true;
    const QList<QUrl> chosen = co_await m_chooser();
    if (self)
        self->m_importing = false;
    // A folder, a device or a pipe is no attachment; the store reports how the upload went.
    const QList<QUrl> files = AppStore::regularFiles(chosen);
    // An empty choice, or one with no regular file in it, starts no upload.
    if (store && !files.isEmpty())
        store->uploadAttachments(files, key);
}
