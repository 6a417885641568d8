#pragma once

#include "models/JiraUser.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AppStore;
class MentionSuggestions;
class QKeyEvent;
class QPlainTextEdit;
class QTextCursor;
class QTextDocument;
class QTextEdit;
class QWidget;

// Mentions in a text editor (plain or rich): it follows the mention being typed at the end of the text,
// offers the store's local candidates and, a quarter of a second after the typing stops, the tracker's
// matches, in a suggestion list it fills (shown by whoever places it). While the editor has the focus and
// people are offered, Return, Tab and Enter pick, the arrows move, Escape dismisses; a key pressed with Ctrl
// goes on. A pick writes "@Name " in place of the query and remembers the person for the text's sending.
class MentionController : public QObject
{
    Q_OBJECT

public:
    MentionController(AppStore &store, QPlainTextEdit *editor, QObject *parent = nullptr);
    MentionController(AppStore &store, QTextEdit *editor, QObject *parent = nullptr);
    ~MentionController() override;

    // Whose people are offered first: those of the issue, or of the project when there is no issue yet.
    void setScope(std::optional<QString> issueKey, std::optional<QString> projectKey);
    // The list this controller fills and shows or hides; it stays the caller's widget.
    void setPopup(MentionSuggestions *popup);
    MentionSuggestions *popup() const { return m_popup; }
    // How long the remote search waits for the typing to stop.
    void setSearchDelay(std::chrono::milliseconds delay) { m_searchDelay = delay; }

    std::optional<QString> query() const;
    QList<JiraUser> suggestions() const;
    int highlighted() const { return m_highlighted; }
    const QList<JiraUser> &remoteMatches() const { return m_remoteMatches; }
    const std::optional<QString> &dismissedQuery() const { return m_dismissed; }
    // The people picked since the last `forget`, each once, in the order picked.
    const QList<JiraUser> &mentioned() const { return m_mentioned; }
    // After a send: those people no longer count (people picked since stay).
    void forget(const QList<JiraUser> &people);
    // The people picked in an earlier editor of the same text (a draft shown again).
    void remember(const QList<JiraUser> &people);
    // Shows again a query dismissed with Escape (the mention button does, before writing "@").
    void clearDismissed();

    void pick(const JiraUser &person);
    // A key pressed in the editor: true when it was used (nothing else then sees it).
    bool handleKey(const QKeyEvent &event);

Q_SIGNALS:
    void suggestionsChanged();
    // The people of mentioned() changed.
    void mentionedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MentionController(AppStore &store, QWidget *editor, QTextDocument *document,
                      std::function<void(const QTextCursor &)> setCursor, QObject *parent);
    QString text() const;
    void textChanged();
    void refresh();
    // Whether the user types in the editor: it has the keyboard.
    bool isTypedIn() const;
    QCoro::Task<> searchRemote(quint64 generation, std::optional<QString> query);

    AppStore &m_store;
    QPointer<QWidget> m_editor;
    QTextDocument *m_document;
    std::function<void(const QTextCursor &)> m_setCursor;
    QPointer<MentionSuggestions> m_popup;
    std::optional<QString> m_issueKey;
    std::optional<QString> m_projectKey;
    std::chrono::milliseconds m_searchDelay{250};

    QList<JiraUser> m_mentioned;
    QList<JiraUser> m_remoteMatches;
    std::optional<QString> m_dismissed;
    std::optional<QString> m_lastQuery;
    int m_highlighted = 0;
    // Bumped whenever the query changes: a search started for another query lands nowhere.
    quint64 m_generation = 0;
};
