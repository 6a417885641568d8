#pragma once

#include "models/Issue.h"
#include "services/adf/ADFNode.h"

#include <QString>
#include <QWidget>

#include <optional>

class ADFContentView;
class AppStore;
class ContentUnavailableWidget;
class DetailContext;
class QAbstractButton;
class QGraphicsOpacityEffect;
class QLabel;
class QTextEdit;

// The issue's description, read or rewritten as Markdown. It shows the rendered document (with a "Modifier"
// button while the pointer is over it or the keyboard is on it), an invitation to write one when there is
// none, three faint bars while the full issue is still being read (or why it could not be, with "Réessayer"),
// or the Markdown editor. Saving hands the text to the store, which shows the new description at once; the
// editor closes in the same step, without waiting for the tracker. An edit lives as long as the section: a
// detail moved to another issue makes a new section.
class DescriptionSection : public QWidget
{
    Q_OBJECT

public:
    enum class Face
    {
        rendered,
        editor,
        loading,
        invitation,
        // The full issue could not be read: why, and "Réessayer", rather than a placeholder forever.
        unavailable,
    };

    DescriptionSection(AppStore &store, const Issue &issue, DetailContext *context,
                       QWidget *parent = nullptr);

    // The issue as the store holds it now. The editor's text is never touched.
    void update(const Issue &issue);

    Face face() const { return m_face; }
    // The face an issue gets: the editor while editing, else the description unless it is empty, else the
    // placeholder until the full issue is read, else the invitation.
    static Face faceFor(bool editing, const Issue &issue);
    // The Markdown an edit starts from: the document's blocks that give some text, one blank line apart.
    static QString markdownToEdit(const std::optional<ADFNode> &description);

    // "Modifier" and the invitation: the editor, holding the description's Markdown; nothing for a
    // description of which only the beginning is known.
    void startEditing();
    // "Annuler" and Escape: the description as it was; the typed text stays in the editor until the next
    // edit.
    void cancel();
    // "Enregistrer" and Ctrl+S: the text goes to the store as typed, unless it is the text the edit started
    // from, which would only rewrite what the Markdown cannot hold (tables, media) in a simpler form.
    void save();

    QTextEdit *editor() const { return m_editor; }
    // Whether the editor warns that saving the text it started from would not give back the stored
    // description: its tables and media, and whatever else the Markdown cannot carry, come back simplified.
    bool warnsOfSimplification() const;
    QAbstractButton *editButton() const { return m_editButton; }
    // Whether "Modifier" is drawn: under the pointer, or while the keyboard is on the description or on it.
    bool showsEditButton() const;
    QAbstractButton *invitation() const { return m_invitation; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    QAbstractButton *saveButton() const { return m_save; }
    // Null until a description has been shown.
    ADFContentView *document() const { return m_document; }

    // The editor's hint, its sample words marked up as Markdown.
    static QString hint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeRendered();
    QWidget *makeEditor();
    void refresh();
    void closeEditor();
    QString editorText() const;
    std::optional<QString> shownDraft() const;
    void keepDraft();
    // Shows the issue's description draft as the store holds it, edited here or in another view of the
    // issue; true when the section changed.
    bool followDraft();
    void placeEditButton();
    void fadeEditButton();
    void fitEditor();
    void checkSimplification();

    AppStore &m_store;
    DetailContext *m_context;
    Issue m_issue;
    bool m_editing = false;
    // The editor is being made to show the store's draft: what it holds then is no new draft.
    bool m_following = false;
    // The text the current edit started from.
    QString m_began;
    // Whether saving the description's own text would simplify it, for the description last looked at.
    bool m_simplifies = false;
    bool m_checked = false;
    std::optional<ADFNode> m_checkedDescription;
    Face m_face = Face::invitation;

    QWidget *m_rendered;
    ADFContentView *m_document = nullptr;
    QAbstractButton *m_editButton;
    QGraphicsOpacityEffect *m_editFade;
    bool m_pointerOver = false;
    // Made by makeEditor(), which m_editorFace's initialisation runs after them.
    QTextEdit *m_editor = nullptr;
    QWidget *m_warning = nullptr;
    QAbstractButton *m_cancel = nullptr;
    QAbstractButton *m_save = nullptr;
    QWidget *m_editorFace;
    QWidget *m_loading;
    QAbstractButton *m_invitation;
    ContentUnavailableWidget *m_unavailable;
};
