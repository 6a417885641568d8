#pragma once

#include "models/Attachment.h"
#include "models/Issue.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class AppStore;
class AttachmentTile;
class DetailContext;
class GlassToolButton;
class QAbstractScrollArea;
class QLabel;
class QMenu;

// The columns of the attachments grid for a width: as many as fit cells of at least `minimum` with
// `spacing` between them (one at least), each as wide as they share, at most `maximum`; the cells start at
// the left. A width narrower than the minimum gives one cell of that width.
struct GridColumns
{
    int count = 1;
    int cellWidth = 0;

    bool operator==(const GridColumns &) const = default;
};
GridColumns gridColumns(int width, int minimum = 132, int maximum = 220, int spacing = 10);

// The placeholder of a file being uploaded: a turning indicator over "Envoi…" in a dashed frame.
class UploadingTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tileHeight = 140;

    explicit UploadingTile(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The grid of the issue's attachment tiles, followed by one placeholder per file being uploaded. Its height
// follows its width. Tiles are made only once their row comes near the visible part of the scroll area the
// grid is in, so an issue with hundreds of attachments builds only what is looked at (and loads only those
// pictures); a tile once made is kept and moved.
class AttachmentGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 10;

    AttachmentGrid(AppStore &store, DetailContext *context, QString issueKey, QWidget *parent = nullptr);

    void setContent(const QList<Attachment> &attachments, int uploading);
    const QList<Attachment> &attachments() const { return m_attachments; }
    int uploadingCount() const { return int(m_uploadingTiles.size()); }

    // The tile made for an attachment; null while its row has not been near the visible part.
    AttachmentTile *tile(const QString &id) const { return m_tiles.value(id); }
    int builtTileCount() const { return int(m_tiles.size()); }
    QList<UploadingTile *> uploadingTiles() const { return m_uploadingTiles; }
    // The place of the cell at this index (attachments first, then uploads).
    QRect cellRect(int index) const;
    int rowHeight() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    // What the scroll area around shows, in the grid's coordinates: it may lie wholly above or below the
    // grid.
    QRect visibleArea() const;
    void watchScrollArea();

    AppStore &m_store;
    QPointer<DetailContext> m_context;
    QString m_issueKey;
    QList<Attachment> m_attachments;
    QHash<QString, AttachmentTile *> m_tiles;
    QList<UploadingTile *> m_uploadingTiles;
    QPointer<QAbstractScrollArea> m_scrollArea;
};

// The "Pièces jointes" section of an issue detail: a header with the number of attachments and the
// "Joindre" button (a click chooses files; its menu chooses files or pastes the clipboard), then the grid of
// the issue's attachments and of the files being uploaded, or a hint when there is neither. Every upload of
// the issue, from here or elsewhere (a drop, the composer), shows as placeholders while it runs.
class AttachmentsSection : public QWidget
{
    Q_OBJECT

public:
    using FileChooser = std::function<QCoro::Task<QList<QUrl>>()>;

    AttachmentsSection(AppStore &store, DetailContext *context, const Issue &issue,
                       QWidget *parent = nullptr);

    // Follows the issue: its attachments, in place.
    void update(const Issue &issue);
    // What chooses the files to attach; the desktop's file chooser unless a test sets another.
    void setFileChooser(FileChooser chooser);

    QLabel *countLabel() const { return m_count; }
    QLabel *hintLabel() const { return m_hint; }
    GlassToolButton *attachButton() const { return m_attach; }
    QMenu *attachMenu() const { return m_menu; }
    AttachmentGrid *grid() const { return m_grid; }
    // Whether the file chooser is open.
    bool isImporting() const { return m_importing; }

    // Chooses files and uploads them to the issue.
    void chooseFiles();
    // Uploads what the clipboard holds.
    void pasteFromClipboard();

private:
    void refresh();
    QCoro::Task<> importFiles();

    AppStore &m_store;
    QString m_key;
    QList<Attachment> m_attachments;
    bool m_importing = false;
    FileChooser m_chooser;
    QLabel *m_count;
    GlassToolButton *m_attach;
    QMenu *m_menu;
    AttachmentGrid *m_grid;
    QLabel *m_hint;
};
