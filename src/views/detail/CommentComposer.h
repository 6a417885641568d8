#pragma once

#include "models/Attachment.h"
#include "models/JiraUser.h"
#include "store/DetailDrafts.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class AppStore;
class MentionController;
class MentionSuggestions;
class QAbstractButton;
class QPlainTextEdit;
class QToolButton;

// Where a comment is written, below the issue's detail: Markdown in a field that grows from one to eight
// lines, with mentions ("@"), files attached as links, and Ctrl+Return to send. In a service-desk project it
// writes internal notes (the mode it starts in) or replies to the customer, each with its own placeholder,
// tint and send symbol. It posts the issue's draft through the store, which shows the new comment, confirms
// or reports failures and takes what was sent out of the draft; a failed send keeps everything for another
// try, and text typed while a comment is being sent stays.
class CommentComposer : public QWidget
{
    Q_OBJECT

public:
    CommentComposer(AppStore &store, QString key, QString projectKey, bool allowsInternal,
                    QWidget *parent = nullptr);

    const QString &key() const { return m_key; }
    bool allowsInternal() const { return m_allowsInternal; }
    // The project became known as a service desk (or not): the mode row follows; the chosen mode stays.
    void setAllowsInternal(bool allowsInternal);
    bool isInternal() const { return m_isInternal; }
    void setInternal(bool internal);
    // Internal notes are written: the project allows them and that mode is chosen.
    bool internalMode() const { return m_allowsInternal && m_isInternal; }
    // The issue's comment draft is being sent, from this view or another.
    bool isSending() const;
    // How much of the internal-note tint the frame draws now, 0 to 1: it follows the mode with a spring.
    qreal noteTint() const;

    QString text() const;
    QString placeholder() const;
    QPlainTextEdit *editor() const { return m_editor; }
    MentionController *mentions() const { return m_mentions; }
    MentionSuggestions *suggestions() const { return m_popup; }
    QAbstractButton *sendButton() const { return m_send; }
    QAbstractButton *noteButton() const { return m_noteButton; }
    QAbstractButton *replyButton() const { return m_replyButton; }
    QToolButton *mentionButton() const { return m_mentionButton; }
    QToolButton *attachButton() const { return m_attachButton; }
    QWidget *modeRow() const { return m_modeRow; }
    QWidget *customerHint() const { return m_hint; }
    // The send button's symbol and help for the current mode.
    QString sendSymbol() const;
    QString sendHelp() const;

    // Sends the issue's draft, the text shown here, trimmed, with the mode's internal flag and the people
    // picked; nothing for a blank text or while the draft is being sent.
    QCoro::Task<> send();
    // Uploads the files to the issue and appends a link line for each new attachment.
    QCoro::Task<> attach(QList<QUrl> files);
    // Writes "@" (after a space when the text ends with a word) and shows the suggestions again.
    void insertMentionTrigger();
    // Asks for files to attach with the chooser of « Joindre », then attaches the regular files chosen.
    QCoro::Task<> chooseFiles();

    // "📎 [name](address)", the name escaped for Markdown on one line and the address fully encoded; none
    // without an http or https address.
    static std::optional<QString> attachmentLine(const Attachment &attachment);
    // What attaching appends to `text`: a line break when the text ends in the middle of a line, then the
    // attachments' lines; empty when no attachment has an address.
    static QString attachmentAppendix(const QString &text, const QList<Attachment> &attachments);

    // Lines the field shows before it scrolls.
    static constexpr int maxLines = 8;

Q_SIGNALS:
    void sendingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSending();
    void modeChanged();
    void fitHeight();
    void textEdited();
    void appendText(const QString &addition);
    std::optional<DetailDrafts::Comment> shownDraft() const;
    void keepDraft();
    // Shows the issue's comment draft as the store holds it, written here or in another view of the issue.
    void followDraft();
    // While a comment is on its way, the text sent stays the field's beginning: an edit that reached into it
    // is put after it instead, and the draft keeps what was typed.
    bool keepsSentText() const;
    void restoreSentText();

    AppStore &m_store;
    QString m_key;
    QString m_projectKey;
    bool m_allowsInternal;
    bool m_isInternal = true;
    // The field is being made to show the store's draft: what it holds then is no new draft.
    bool m_following = false;
    bool m_restoreQueued = false;

    MentionSuggestions *m_popup;
    QWidget *m_frame;
    QWidget *m_modeRow;
    QAbstractButton *m_noteButton;
    QAbstractButton *m_replyButton;
    QWidget *m_hint;
    QPlainTextEdit *m_editor;
    QToolButton *m_mentionButton;
    QToolButton *m_attachButton;
    QAbstractButton *m_send;
    MentionController *m_mentions;
};
