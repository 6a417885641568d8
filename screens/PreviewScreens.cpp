#include "PreviewScreens.h"

#include "ScreenSession.h"
#include "views/detail/AttachmentDialogs.h"
#include "views/detail/AttachmentPreviewWindow.h"
#include "views/detail/AttachmentPreviewer.h"

#include <QApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Runs the event loop until the condition holds, for at most ten seconds.
template<typename Condition>
void waitUntil(Condition condition)
{
    const QDeadlineTimer deadline(10'000);
    while (!condition() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window showing an attachment, as the issue detail opens it with its own previewer.
std::unique_ptr<QWidget> previewOf(ScreenSession &session, const Attachment &attachment)
{
    auto *previewer = new AttachmentPreviewer(session.store(), std::make_unique<AttachmentDialogs>(nullptr));
    auto window = std::make_unique<AttachmentPreviewWindow>(*previewer);
    previewer->setParent(window.get());
    QCoro::waitFor(previewer->preview(attachment));
    waitUntil([&] { return !window->isDecoding(); });
    return window;
}

// An attachment of the demo's support issue (a screenshot, then a server log).
std::unique_ptr<QWidget> demoAttachment(ScreenSession &session, int index)
{
    session.startDemo();
    const QString key = QStringLiteral("SUP-41");
    QCoro::waitFor(session.store().loadDetails(key));
    const std::optional<Issue> issue = session.store().issue(key);
    if (!issue || issue->attachments.size() <= index)
        return std::make_unique<QWidget>();
    return previewOf(session, issue->attachments.at(index));
}

// A file of the screens' own, attached to the demo's support issue first.
std::unique_ptr<QWidget> uploaded(ScreenSession &session, const QString &name, const QByteArray &content)
{
    session.startDemo();
    QTemporaryDir folder;
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return std::make_unique<QWidget>();
    file.close();
    const QList<Attachment> attached = QCoro::waitFor(
        session.store().uploadAttachments({QUrl::fromLocalFile(file.fileName())}, u"SUP-41"_qs));
    if (attached.isEmpty())
        return std::make_unique<QWidget>();
    return previewOf(session, attached.first());
}

QByteArray longLog()
{
    QByteArray log;
    for (int line = 0; log.size() < 3'000'000; ++line)
        log += "2025-03-20 09:30:" + QByteArray::number(line % 60).rightJustified(2, '0') +
               " INFO export: lot " + QByteArray::number(line) + " envoyé au stockage\n";
    return log;
}

// What a program's file starts with; the rest does not matter to the preview.
QByteArray program()
{
    QByteArray bytes("\x7f"
                     "ELF\x02\x01\x01",
                     7);
    bytes.append(180'000, '\0');
    return bytes;
}

quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(pngCrc(type + data), crc.data());
    return chunk + crc;
}

// A PNG file that declares 20000 × 20000 pixels: the preview refuses it before reading its pixels, so they
// need not be there.
QByteArray hugePicture()
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(20000, header.data());
    qToBigEndian<quint32>(20000, header.data() + 4);
    header[8] = 8;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray(16, '\0')) + pngChunk("IEND", QByteArray());
}

} // namespace

QList<Screen> previewScreens()
{
    return {
        {QStringLiteral("preview-picture"),
         [](ScreenSession &session) { return demoAttachment(session, 0); }},
        {QStringLiteral("preview-text"), [](ScreenSession &session) { return demoAttachment(session, 1); }},
        {QStringLiteral("preview-text-long"),
         [](ScreenSession &session) { return uploaded(session, u"export.log"_qs, longLog()); }},
        {QStringLiteral("preview-file"),
         [](ScreenSession &session) { return uploaded(session, u"outil-de-migration"_qs, program()); }},
        {QStringLiteral("preview-picture-too-large"),
         [](ScreenSession &session) { return uploaded(session, u"plan-du-site.png"_qs, hugePicture()); }},
    };
}
