#include "views/detail/TextPreview.h"

#include "models/Text.h"
#include "services/WorkerThread.h"
#include "views/theme/ByteCountText.h"
#include "views/theme/Theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

bool isBlockBreak(QChar c)
{
    // The editor starts a new line at each of these; U+2028 breaks a line inside the same block, which is
    // laid out whole, so it does not end what is counted.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

// The text with each line cut after `longest` characters (a surrogate pair is never split); `cut` tells
// whether one was.
QString withLinesCut(const QString &text, qsizetype longest, bool *cut)
{
    *cut = false;
    QString kept;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isBlockBreak(text[end]))
            ++end;
        qsizetype shown = end - start;
        if (shown > longest) {
            shown = longest;
            if (text[start + shown - 1].isHighSurrogate())
                --shown;
            if (!*cut)
                kept = text.left(start);
            *cut = true;
        }
        if (*cut)
            kept.append(QStringView(text).sliced(start, shown));
        start = end;
        // The break itself, CR LF together.
        if (start < text.size()) {
            qsizetype breakLength =
                text[start] == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n' ? 2 : 1;
            if (*cut)
                kept.append(QStringView(text).sliced(start, breakLength));
            start += breakLength;
        }
    }
    return *cut ? kept : text;
}

} // namespace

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
    excerpt.text = withLinesCut(Text::withBoundedCombiningMarks(utf8(bytes), mostCombiningMarks),
                                longestLineShown, &excerpt.linesCut);
    return excerpt;
}

QCoro::Task<TextPreview::Excerpt> TextPreview::readAway(QString path)
{
    return WorkerThread::run(std::function([path] { return read(path); }));
}

QString TextPreview::truncationNote(const Excerpt &excerpt)
{
    QStringList sentences;
    if (excerpt.isTruncated()) {
        sentences.append(QStringLiteral(u"Seul le début du fichier est affiché : ") +
                         ByteCountText::file(excerpt.shownBytes) + QStringLiteral(" sur ") +
                         ByteCountText::file(excerpt.fileBytes) + u'.');
    }
    if (excerpt.linesCut) {
        const QLocale french(QLocale::French, QLocale::France);
        QString longest = french.toString(longestLineShown);
        longest.replace(french.groupSeparator(), QChar(0x00A0));
        sentences.append(QStringLiteral(u"Les lignes de plus de ") + longest +
                         QStringLiteral(u"\u00a0caractères sont coupées."));
    }
    return sentences.join(u' ');
}

TextPreview::TextPreview(QWidget *parent)
    : QWidget(parent)
    , m_note(new QLabel(this))
    , m_text(new QPlainTextEdit(this))
    , m_slices(new QTimer(this))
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
    // Nothing is typed, and the slices added would otherwise be kept for an undo.
    m_text->document()->setUndoRedoEnabled(false);
    column->addWidget(m_text, 1);
    // A timer owned by the preview: the slices stop with it, and paints and keys come in between.
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &TextPreview::showNextSlice);
}

void TextPreview::setExcerpt(const Excerpt &excerpt)
{
    m_slices->stop();
    m_filling = excerpt.text;
    m_filled = 0;
    showNextSlice();
    const QString note = truncationNote(excerpt);
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

void TextPreview::showNextSlice()
{
    // Whole lines, as many as the bounds allow: the editor's work goes mostly by line, then by character.
    const qsizetype reach = std::min(m_filled + sliceCharacters, m_filling.size());
    qsizetype end = m_filled;
    qsizetype lastLineEnd = m_filled;
    int lines = 0;
    while (end < reach && lines < sliceLines) {
        const QChar c = m_filling[end++];
        if (isBlockBreak(c)) {
            // CR LF is one break: cut apart, it would read as two.
            if (c == u'\r' && end < m_filling.size() && m_filling[end] == u'\n')
                ++end;
            ++lines;
            lastLineEnd = end;
        }
    }
    if (end < m_filling.size() && lastLineEnd > m_filled)
        end = lastLineEnd;
    else if (end < m_filling.size() && m_filling[end - 1].isHighSurrogate())
        --end;
    const QString slice = m_filling.sliced(m_filled, end - m_filled);
    if (m_filled == 0) {
        m_text->setPlainText(slice);
    } else {
        // A cursor of its own: the editor's cursor and scrolling stay where the reader left them.
        QTextCursor atEnd(m_text->document());
        atEnd.movePosition(QTextCursor::End);
        atEnd.insertText(slice);
    }
    m_filled = end;
    if (m_filled < m_filling.size()) {
        m_slices->start();
    } else {
        m_slices->stop();
        m_filling.clear();
        m_filled = 0;
    }
}

QString TextPreview::text() const
{
    return m_text->toPlainText();
}

QString TextPreview::note() const
{
    return m_note->text();
}
