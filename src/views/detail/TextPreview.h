#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

// A text file shown read-only in a fixed-width font. Only its beginning is read when it is long, and a note
// above the text says so.
class TextPreview : public QWidget
{
    Q_OBJECT

public:
    // At most this many bytes of a file are read and shown.
    static constexpr qint64 largestShown = 1024 * 1024;

    struct Excerpt
    {
        // UTF-8 decoded, malformed sequences replaced; a character cut by the limit is left out.
        QString text;
        qint64 shownBytes = 0;
        qint64 fileBytes = 0;
        // False when the file could not be read.
        bool readable = false;

        bool isTruncated() const { return shownBytes < fileBytes; }
    };

    // Any thread.
    static Excerpt read(const QString &path);
    // The same on a worker thread, so that a slow disk or a large file never holds up the window.
    static QCoro::Task<Excerpt> readAway(QString path);
    // "Seul le début du fichier est affiché : 1 Mo sur 20 Mo."
    static QString truncationNote(const Excerpt &excerpt);

    explicit TextPreview(QWidget *parent = nullptr);

    void setExcerpt(const Excerpt &excerpt);
    QString text() const;
    // The note shown above the text; empty when the whole file is shown.
    QString note() const;

private:
    QLabel *m_note;
    QPlainTextEdit *m_text;
};
