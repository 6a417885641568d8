/*
 * Shows one downloaded attachment at a time in a separate window, as a decoded picture, a text
 * excerpt or a panel describing the file. The previewer holds the state: its URL signal drives
 * follow(), which loads and shows the file or hides the window, and closing the window is reported
 * back to it. The file's MIME type picks the page; pictures and text are read asynchronously
 * behind a spinner, and fall back to the panel when that fails. A generation counter, raised at
 * each change of file, makes late results drop themselves.
 */
#include "views/detail/AttachmentPreviewWindow.h"

#include "views/components/BusyIndicator.h"
#include "views/components/CommandShortcuts.h"
#include "views/components/FileIcon.h"
#include "views/components/ScreenFit.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/FilePreviewPanel.h"
#include "views/detail/PicturePreview.h"
#include "views/detail/TextPreview.h"
#include "views/theme/ByteCountText.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QMimeDatabase>
#include <QScreen>
#include <QShortcut>
#include <QStackedLayout>

namespace {

// Sizes asked for before settleSize() fits them to the screen; a picture asks for its own size
// instead.
const QSize textSize(760, 600);
const QSize panelSize(560, 400);
const QSize waitingSize(640, 480);
// Room the window leaves around itself on the screen.
constexpr qreal screenShare = 0.85;

} // namespace

// Pictures are tested before text because a type can be both: an SVG, where Qt has a reader for
// it, is also XML and so inherits text/plain. Inheritance also brings source code and other
// text-based types to the text page.
AttachmentPreviewWindow::Kind AttachmentPreviewWindow::kindOf(const QMimeType &type)
{
    static const QList<QByteArray> pictures = QImageReader::supportedMimeTypes();
    for (const QByteArray &picture : pictures) {
        if (type.inherits(QString::fromLatin1(picture)))
            return Kind::picture;
    }
    if (type.inherits(QStringLiteral("text/plain")))
        return Kind::text;
    return Kind::file;
}

AttachmentPreviewWindow::AttachmentPreviewWindow(AttachmentPreviewer &previewer, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_previewer(&previewer)
    , m_pages(new QStackedLayout(this))
    , m_picture(new PicturePreview(this))
    , m_text(new TextPreview(this))
    , m_panel(new FilePreviewPanel(this))
    , m_waiting(new QWidget(this))
    , m_spinner(new BusyIndicator(m_waiting))
{
    auto *centre = new QGridLayout(m_waiting);
    centre->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    for (QWidget *page : {static_cast<QWidget *>(m_picture), static_cast<QWidget *>(m_text),
                          static_cast<QWidget *>(m_panel), m_waiting})
        m_pages->addWidget(page);
    // Space and Escape close the preview, as a quick look does, whatever inside the window has the focus, and
    // Ctrl+W as it closes any window.
    for (const QKeySequence &key :
         {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Escape), CommandShortcuts::closeWindow()}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    connect(m_panel, &FilePreviewPanel::openRequested, this, [this] {
        if (m_previewer && m_previewer->previewed())
            m_previewer->open(*m_previewer->previewed());
    });
    connect(m_panel, &FilePreviewPanel::revealRequested, this, [this] {
        if (m_previewer && m_previewer->previewed())
            m_previewer->reveal(*m_previewer->previewed());
    });
    connect(&previewer, &AttachmentPreviewer::urlChanged, this, &AttachmentPreviewWindow::follow);
    // The previewer may already have a URL when the window is made, and no signal would come for
    // it.
    follow();
}

AttachmentPreviewWindow::~AttachmentPreviewWindow() = default;

void AttachmentPreviewWindow::follow()
{
    if (!m_previewer || !m_previewer->url()) {
        // A read still running for the closed file then finds another generation and can't fill
        // the hidden window.
        ++m_generation;
        hide();
        return;
    }
    // The file is loaded before show(), so the first settleSize() still sees a hidden window and
    // centres it over the parent's.
    showFile(*m_previewer->url());
    show();
    raise();
    activateWindow();
}

void AttachmentPreviewWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (m_previewer)
        m_previewer->closePreview();
}

void AttachmentPreviewWindow::showFile(const QUrl &file)
{
    ++m_generation;
    m_decoding = false;
    const QString path = file.toLocalFile();
    const std::optional<Attachment> &attachment = m_previewer->previewed();
    setWindowTitle(attachment ? attachment->filename : QFileInfo(path).fileName());
    // What the file holds decides, not what the tracker called it: nothing shown here ever runs it.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    m_kind = kindOf(type);
    switch (m_kind) {
    case Kind::picture:
        m_decoding = true;
        m_pages->setCurrentWidget(m_waiting);
        settleSize(waitingSize);
        // The returned task is dropped: a QCoro task starts at once and runs on without its
        // handle. The spinner page is set beforehand, so the result can only replace it.
        showPicture(this, m_generation, path, type);
        return;
    case Kind::text:
        m_decoding = true;
        m_pages->setCurrentWidget(m_waiting);
        settleSize(waitingSize);
        showText(this, m_generation, path, type);
        return;
    case Kind::file:
        break;
    }
    showPanel(path, type, QString());
}

// Path and type are taken by value because the coroutine outlives the caller's locals. After the
// wait, `self` is tested before anything is read through it, then the generation: if file 5 is
// still decoding when file 6 is shown, 5 no longer equals 6 and the result is discarded.
QCoro::Task<> AttachmentPreviewWindow::showPicture(QPointer<AttachmentPreviewWindow> self, quint64 generation,
                                                   QString path, QMimeType type)
{
    const PicturePreview::Decoded decoded = co_await PicturePreview::decodeAway(path);
    if (!self || self->m_generation != generation)
        co_return;
    self->m_decoding = false;
    if (decoded.image.isNull()) {
        // The size can be known even when no image came back, so one side over the limit is enough
        // to tell "too large" from "can't be displayed".
        const bool tooLarge =
            decoded.fileSize.isValid() && (decoded.fileSize.width() > PicturePreview::largestSide ||
                                           decoded.fileSize.height() > PicturePreview::largestSide);
        self->showPanel(path, type,
                        tooLarge ? QStringLiteral(u"Cette image est trop grande pour être affichée ici.")
                                 : QStringLiteral(u"Cette image ne peut pas être affichée."));
        co_return;
    }
    self->m_picture->setImage(decoded.image);
    self->m_pages->setCurrentWidget(self->m_picture);
    // Uses the size divided by the image's device pixel ratio: 800×600 pixels at ratio 2 ask for
    // 400×300.
    self->settleSize(decoded.image.deviceIndependentSize().toSize());
}

QCoro::Task<> AttachmentPreviewWindow::showText(QPointer<AttachmentPreviewWindow> self, quint64 generation,
                                                QString path, QMimeType type)
{
    const TextPreview::Excerpt excerpt = co_await TextPreview::readAway(path);
    if (!self || self->m_generation != generation)
        co_return;
    self->m_decoding = false;
    if (!excerpt.readable) {
        self->showPanel(path, type, QString());
        co_return;
    }
    self->m_text->setExcerpt(excerpt);
    self->m_pages->setCurrentWidget(self->m_text);
    self->settleSize(textSize);
}

void AttachmentPreviewWindow::showPanel(const QString &path, const QMimeType &type, const QString &note)
{
    // Also reached when a picture or text could not be shown, so the kind is reset to match the
    // page on screen.
    m_kind = Kind::file;
    const QFileInfo info(path);
    const std::optional<Attachment> &attachment = m_previewer ? m_previewer->previewed() : std::nullopt;
    const QString name = attachment ? attachment->filename : info.fileName();
    m_panel->setFile(FileIcon::icon(type), name,
                     ByteCountText::file(info.size()) + u" · "_qs + type.comment(), note);
    m_pages->setCurrentWidget(m_panel);
    settleSize(panelSize);
}

// The size the content wants, within a share of the screen of the window it previews for, and wholly on that
// screen: centred over that window the first time, over itself after.
void AttachmentPreviewWindow::settleSize(QSize wanted)
{
    const QWidget *over = isVisible() || !parentWidget() ? this : parentWidget()->window();
    const QScreen *on = over->screen();
    if (!on) {
        resize(wanted);
        return;
    }
    const QRect room = on->availableGeometry();
    const QSize share = (QSizeF(room.size()) * screenShare).toSize();
    // Each side is capped separately, then raised to the minimum, which wins on a tiny screen.
    // With 1920×1040 available the cap is 1632×884: a 4000×3000 picture gets 1632×884, a 64×64
    // icon 360×280.
    resize(wanted.boundedTo(share).expandedTo(QSize(360, 280)));
    ScreenFit::place(*this, room, over->geometry().center());
}
