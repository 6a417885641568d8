#pragma once

#include "models/Text.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTimer;

// A text file shown read-only in a fixed-width font. Only its beginning is read when it is long, lines are
// cut past a length no log or source line reaches, and a note above the text says so. A long text is handed
// to the editor in slices over several turns of the event loop, so that the window answers while it fills.
class TextPreview : public QWidget
{
    Q_OBJECT

public:
    // At most this many bytes of a file are read and shown.
    static constexpr qint64 largestShown = 1024 * 1024;
    // A line shows at most this many characters: a line is laid out whole whenever it is drawn, and one of a
    // million characters takes seconds; a window full of lines this long is laid out and drawn in well under
    // a turn's budget.
    static constexpr qsizetype longestLineShown = 2000;
    // A letter shows at most this many combining marks, past which they only pile up on one another.
    static constexpr int mostCombiningMarks = Text::mostCombiningMarks;
    // The editor takes at most this many lines and characters in a turn of the event loop (a line longer than
    // a slice, which the cut above rules out, would be split).
    static constexpr int sliceLines = 1000;
    static constexpr qsizetype sliceCharacters = 64 * 1024;

    struct Excerpt
    {
        // UTF-8 decoded, malformed sequences replaced; a character cut by the limit is left out. Lines and
        // combining marks are bounded as above.
        QString text;
        qint64 shownBytes = 0;
        qint64 fileBytes = 0;
        // False when the file could not be read.
        bool readable = false;
        // True when a line was longer than the editor shows.
        bool linesCut = false;

        bool isTruncated() const { return shownBytes < fileBytes; }
    };

    // Any thread.
    static Excerpt read(const QString &path);
    // The same on a worker thread, so that a slow disk or a large file never holds up the window.
    static QCoro::Task<Excerpt> readAway(QString path);
    // "Seul le début du fichier est affiché : 1 Mo sur 20 Mo. Les lignes de plus de 2 000 caractères sont
    // coupées.", either sentence alone, or empty when the whole file is shown as it is.
    static QString truncationNote(const Excerpt &excerpt);

    explicit TextPreview(QWidget *parent = nullptr);

    void setExcerpt(const Excerpt &excerpt);
    QString text() const;
    // The note shown above the text; empty when the whole file is shown.
    QString note() const;

private:
    void showNextSlice();

    QLabel *m_note;
    QPlainTextEdit *m_text;
    // The text being handed to the editor, and how much of it the editor has.
    QString m_filling;
    qsizetype m_filled = 0;
    QTimer *m_slices;
};
