#include "views/detail/TextPreview.h"

#include "views/theme/ByteCountText.h"
#include "views/theme/Theme.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QStringDecoder>
#include <QTextDocument>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

TextPreview::Excerpt TextPreview::read(const QString &path)
{
    Excerpt excerpt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return excerpt;
    excerpt.fileBytes = file.size();
    const QByteArray bytes = file.read(largestShown);
    excerpt.readable = bytes.size() == std::min(excerpt.fileBytes, largestShown);
    excerpt.shownBytes = bytes.size();
    // Without a final flush the decoder keeps an incomplete last character to itself instead of replacing it.
    QStringDecoder utf8(QStringDecoder::Utf8);
    excerpt.text = utf8(bytes);
    return excerpt;
}

QCoro::Task<TextPreview::Excerpt> TextPreview::readAway(QString path)
{
    // Shared because the pool may copy the job; the copy that runs fulfils the one promise.
    const auto promise = std::make_shared<QPromise<Excerpt>>();
    const QFuture<Excerpt> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        promise->addResult(read(path));
        promise->finish();
    });
    co_return co_await future;
}

QString TextPreview::truncationNote(const Excerpt &excerpt)
{
    return QStringLiteral(u"Seul le début du fichier est affiché : ") +
           ByteCountText::file(excerpt.shownBytes) + QStringLiteral(" sur ") +
           ByteCountText::file(excerpt.fileBytes) + u'.';
}

TextPreview::TextPreview(QWidget *parent)
    : QWidget(parent)
    , m_note(new QLabel(this))
    , m_text(new QPlainTextEdit(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setFont(Theme::calloutFont());
    m_note->setContentsMargins(12, 6, 12, 6);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    m_note->hide();
    column->addWidget(m_note);
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room around the text, so that its first column does not touch the window's edge.
    m_text->document()->setDocumentMargin(10);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(m_text, 1);
}

void TextPreview::setExcerpt(const Excerpt &excerpt)
{
    m_text->setPlainText(excerpt.text);
    m_note->setText(excerpt.isTruncated() ? truncationNote(excerpt) : QString());
    m_note->setVisible(excerpt.isTruncated());
}

QString TextPreview::text() const
{
    return m_text->toPlainText();
}

QString TextPreview::note() const
{
    return m_note->text();
}
