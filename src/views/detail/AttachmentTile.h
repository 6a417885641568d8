#pragma once

#include "models/Attachment.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppStore;
class AttachmentPreviewer;
class BusyIndicator;
class QMenu;
class RemoteImage;

// One attachment of the issue in the attachments grid: a picture of the file (the picture itself for
// pictures, else the icon of its type), its name cut in the middle so that its extension shows, and its size
// and age. A single click previews the file, a double click opens it (and does not preview it too); the
// context menu previews, opens, saves, shows it in the file manager or deletes it after a confirmation. The
// keyboard reaches it with Tab and does the same with Space, Return, the menu key and Delete.
// While the previewer fetches this attachment's file the picture is dimmed under a small indicator.
class AttachmentTile : public QWidget
{
    Q_OBJECT

public:
    // What the picture box shows.
    enum class Picture
    {
        remote,
        fileIcon,
    };

    AttachmentTile(AppStore &store, AttachmentPreviewer *previewer, Attachment attachment, QString issueKey,
                   QWidget *parent = nullptr);

    const Attachment &attachment() const { return m_attachment; }
    // The same attachment with new details (its id stays): redrawn in place.
    void setAttachment(const Attachment &attachment);

    // The picture of a tile: the remote picture for an "image/" type (exactly so written) with a thumbnail
    // address, or else a content address; otherwise the file-type icon.
    static Picture pictureFor(const Attachment &attachment);
    static std::optional<QUrl> pictureAddress(const Attachment &attachment);
    // The details line: size, " · ", then age; the age alone when the size is not known.
    static QString detailsText(const Attachment &attachment, const QDateTime &now);
    // The two-line tool tip's text.
    static QString helpText(const Attachment &attachment);
    // Height of every tile in the font given.
    static int heightFor(const QFont &font);

    bool isHovered() const { return m_hovered; }
    bool showsLoading() const;
    // How long a click waits for a second one before it previews; the desktop's double-click interval unless
    // a test sets another.
    void setDoubleClickInterval(int milliseconds);
    // The context menu, made anew; the caller owns it.
    QMenu *makeContextMenu();
    // Asks for the confirmation and deletes the attachment when the user confirms.
    void askToDelete();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showContextMenu(const QPoint &globalPos);
    void showPicture();
    void followLoading();
    QRect pictureBox() const;
    bool hitsTile(QPointF point) const;
    void preview();
    void open();
    static QCoro::Task<> confirmAndDelete(QPointer<AttachmentTile> self, QPointer<AppStore> store,
                                          Attachment attachment, QString key);

    AppStore &m_store;
    QPointer<AttachmentPreviewer> m_previewer;
    Attachment m_attachment;
    QString m_issueKey;
    bool m_hovered = false;
    bool m_confirmingDelete = false;
    // A release that ends a double click previews nothing.
    bool m_releaseEndsDoubleClick = false;
    QTimer m_singleClick;
    RemoteImage *m_picture = nullptr;
    QWidget *m_loadingOverlay;
    BusyIndicator *m_loadingIndicator;
};
