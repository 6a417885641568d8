#pragma once

#include <QCoroTask>
#include <QMimeType>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class AttachmentPreviewer;
class BusyIndicator;
class FilePreviewPanel;
class PicturePreview;
class QStackedLayout;
class TextPreview;

// The window that previews the file of an attachment, in place of a desktop-wide quick look: a picture, a
// text, or for any other file a panel with its icon, name, size and kind and buttons to open it or show it in
// the file manager. The kind is taken from the file itself, not from what the tracker said of it. It follows
// the previewer: shown with the file the previewer previews, hidden when there is none; closing it (Space,
// Escape or the window's own button) ends the previewer's preview.
class AttachmentPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        picture,
        text,
        file,
    };

    // Pictures the program can decode, texts (JSON, XML, CSV, scripts and code among them, shown as text,
    // never run), anything else.
    static Kind kindOf(const QMimeType &type);

    AttachmentPreviewWindow(AttachmentPreviewer &previewer, QWidget *parent = nullptr);
    ~AttachmentPreviewWindow() override;

    // What the window shows for its current file.
    Kind kind() const { return m_kind; }
    // Whether a picture is still being decoded or a text read.
    bool isDecoding() const { return m_decoding; }
    PicturePreview *picture() const { return m_picture; }
    TextPreview *text() const { return m_text; }
    FilePreviewPanel *panel() const { return m_panel; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void follow();
    void showFile(const QUrl &file);
    void showPanel(const QString &path, const QMimeType &type, const QString &note);
    void settleSize(QSize wanted);
    static QCoro::Task<> showPicture(QPointer<AttachmentPreviewWindow> self, quint64 generation, QString path,
                                     QMimeType type);
    static QCoro::Task<> showText(QPointer<AttachmentPreviewWindow> self, quint64 generation, QString path,
                                  QMimeType type);

    QPointer<AttachmentPreviewer> m_previewer;
    QStackedLayout *m_pages;
    PicturePreview *m_picture;
    TextPreview *m_text;
    FilePreviewPanel *m_panel;
    QWidget *m_waiting;
    BusyIndicator *m_spinner;
    Kind m_kind = Kind::file;
    bool m_decoding = false;
    // Bumped for every file shown, so that a picture decoded or a text read for an earlier file is dropped.
    quint64 m_generation = 0;
};
