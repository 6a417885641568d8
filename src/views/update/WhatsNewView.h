#pragma once

#include "services/update/ReleaseInfo.h"

#include <QDialog>

class QScrollArea;

// The release notes shown once after an update, over the main window: the application's glyph, "Nouveautés
// de Kestrelux V", the notes drawn as rich text (at most 340 pixels high, scrolling beyond) or a plain line
// when there are none, and "Continuer", which Return presses too.
class WhatsNewView : public QDialog
{
    Q_OBJECT

public:
    explicit WhatsNewView(const ReleaseInfo &release, QWidget *parent = nullptr);

    static constexpr int sheetWidth = 520;
    static constexpr int notesMaximumHeight = 340;

    QScrollArea *notesArea() const { return m_notes; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The notes area as high as its content, up to its maximum.
    void fitNotes();

    QScrollArea *m_notes;
};
