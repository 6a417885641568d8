#pragma once

#include "models/Issue.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class ActivitySection;
class AppStore;
class AttachmentPreviewer;
class AttachmentsSection;
class Breadcrumb;
class DescriptionSection;
class DetailHeaderBar;
class QAbstractButton;
class BusyIndicator;
class CommentComposer;
class ContentUnavailableWidget;
class DetailContext;
class DropOverlay;
class PropertiesBar;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class SubIssuesSection;
class TitleEditor;
class WindowOpener;

// One issue, named by its key, read in full and edited in place: in the main window's inspector, or as the
// content of the issue's own window. It shows the issue as soon as the store knows it (from a list first,
// then in full once its details are loaded), an error with a retry when the store knows nothing of it and
// the load failed, and a spinner meanwhile. It keeps no issue data of its own: the sections are updated in
// place from the store, never made again while the user types in them. Files dropped on it are attached,
// wherever they land: its text fields take dropped text only, never a file's address.
class IssueDetailView : public QWidget
{
    Q_OBJECT

public:
    enum class Body
    {
        loading,
        unavailable,
        content,
    };

    IssueDetailView(AppStore &store, WindowOpener &opener, QString key, bool inWindow,
                    QWidget *parent = nullptr);
    ~IssueDetailView() override;

    const QString &key() const { return m_key; }
    bool isInWindow() const { return m_inWindow; }
    Body body() const;
    DetailContext *context() const { return m_context; }
    AttachmentPreviewer *previewer() const { return m_previewer; }
    // The toolbar's buttons, in order.
    QList<QToolButton *> toolbarButtons() const;
    ContentUnavailableWidget *unavailable() const { return m_unavailable; }
    // Null until the issue is known.
    TitleEditor *titleEditor() const { return m_title; }
    PropertiesBar *properties() const { return m_properties; }
    // Null until the issue is known.
    AttachmentsSection *attachmentsSection() const { return m_attachments; }
    DescriptionSection *description() const { return m_description; }
    SubIssuesSection *subIssues() const { return m_subIssues; }
    ActivitySection *activity() const { return m_activity; }
    CommentComposer *composer() const { return m_composer; }
    Breadcrumb *breadcrumb() const;
    // Null in an issue window, and until the issue is known.
    QAbstractButton *closeButton() const;
    // Whether the comment composer may write internal notes: the issue's project is a known service desk.
    bool allowsInternal() const;
    // Whether a drag of files hovers over the detail, showing the drop overlay.
    bool isDropTargeted() const;

    // What a drop of these addresses attaches: the local regular files, in their order.
    static QList<QUrl> droppedFiles(const QList<QUrl> &urls);

    // The controls Tab reaches in the detail, in the order they are drawn: the toolbar and header, then the
    // scrolled sections from the top down and each row from the left, then the composer below them.
    QList<QWidget *> tabStops() const;

protected:
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeToolbar();
    QWidget *makeContent(const Issue &issue);
    void follow();
    void show(const Issue &issue);
    void setDropTargeted(bool targeted);
    QCoro::Task<> load();

    AppStore &m_store;
    WindowOpener &m_opener;
    QString m_key;
    bool m_inWindow;
    bool m_loadStarted = false;
    DetailContext *m_context;
    AttachmentPreviewer *m_previewer;
    QStackedWidget *m_body;
    BusyIndicator *m_spinner;
    ContentUnavailableWidget *m_unavailable;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
    TitleEditor *m_title = nullptr;
    PropertiesBar *m_properties = nullptr;
    DetailHeaderBar *m_header = nullptr;
    AttachmentsSection *m_attachments = nullptr;
    DescriptionSection *m_description = nullptr;
    SubIssuesSection *m_subIssues = nullptr;
    ActivitySection *m_activity = nullptr;
    CommentComposer *m_composer = nullptr;
    QPointer<DropOverlay> m_overlay;
    QWidget *m_toolbar;
};
