/*
 * Turns the text after an editor's last "@" into a list of people and writes the chosen one back.
 * A change of the document reaches textChanged(), which starts a delayed remote search when the
 * query differs from the last one, then calls refresh() to fill the popup. Keys come through
 * eventFilter() and handleKey(), clicks through the popup's picked signal, and both can lead to
 * pick(). suggestions() is worked out anew at each call, so m_highlighted can point past its end.
 */
#include "views/mentions/MentionController.h"

#include "models/Text.h"
#include "store/AppStore.h"
#include "views/components/Reveal.h"
#include "views/mentions/MentionQuery.h"
#include "views/mentions/MentionRanking.h"
#include "views/mentions/MentionSuggestions.h"

#include <QCoroTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// The keys the suggestions take, whatever else the editor or the window would do with them.
bool isSuggestionKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

MentionController::MentionController(AppStore &store, QPlainTextEdit *editor, QObject *parent)
    : MentionController(
          store, editor, editor->document(),
          [editor](const QTextCursor &cursor) { editor->setTextCursor(cursor); }, parent)
{
}

MentionController::MentionController(AppStore &store, QTextEdit *editor, QObject *parent)
    : MentionController(
          store, editor, editor->document(),
          [editor](const QTextCursor &cursor) { editor->setTextCursor(cursor); }, parent)
{
}

MentionController::MentionController(AppStore &store, QWidget *editor, QTextDocument *document,
                                     std::function<void(const QTextCursor &)> setCursor, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_editor(editor)
    , m_document(document)
    , m_setCursor(std::move(setCursor))
{
    editor->installEventFilter(this);
    connect(document, &QTextDocument::contentsChanged, this, &MentionController::textChanged);
    // As when the editor first shows: a search for the text it starts with (none for an empty text).
    m_lastQuery = query();
    // The task runs at once up to its first wait, so this search uses the default delay:
    // setSearchDelay() can only be called later.
    searchRemote(m_generation, m_lastQuery);
}

MentionController::~MentionController()
{
    // The editor may be destroyed first; the QPointer is then null.
    if (m_editor)
        m_editor->removeEventFilter(this);
}

void MentionController::setScope(std::optional<QString> issueKey, std::optional<QString> projectKey)
{
    m_issueKey = std::move(issueKey);
    m_projectKey = std::move(projectKey);
    refresh();
}

void MentionController::setPopup(MentionSuggestions *popup)
{
    // The former list must stop calling pick(), or a click on it would still write into this
    // editor.
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    m_popup = popup;
    if (popup)
        connect(popup, &MentionSuggestions::picked, this, &MentionController::pick);
    refresh();
}

QString MentionController::text() const
{
    return m_document->toPlainText();
}

std::optional<QString> MentionController::query() const
{
    return MentionQuery::of(text(), m_dismissed);
}

QList<JiraUser> MentionController::suggestions() const
{
    const std::optional<QString> typed = query();
    if (!typed)
        return {};
    // Remote matches of the previous query can still be here while a new search runs; ranking them
    // against the new query drops those that no longer match.
    return MentionRanking::rank(*typed, m_store.mentionCandidates(m_issueKey, m_projectKey), m_remoteMatches);
}

void MentionController::forget(const QList<JiraUser> &people)
{
    m_mentioned.removeIf([&people](const JiraUser &person) {
        return std::any_of(people.cbegin(), people.cend(),
                           [&person](const JiraUser &sent) { return sent.id == person.id; });
    });
    Q_EMIT mentionedChanged();
}

void MentionController::remember(const QList<JiraUser> &people)
{
    for (const JiraUser &person : people) {
        // People are told apart by id alone, and an entry already held is kept as it is.
        if (std::none_of(m_mentioned.cbegin(), m_mentioned.cend(),
                         [&person](const JiraUser &known) { return known.id == person.id; }))
            m_mentioned.append(person);
    }
    Q_EMIT mentionedChanged();
}

void MentionController::clearDismissed()
{
    // The query can change though the text does not: with "@jo" dismissed query() gives none, and
    // after the reset "jo", which textChanged() takes for a new query.
    m_dismissed.reset();
    textChanged();
}

void MentionController::pick(const JiraUser &person)
{
    const QString current = text();
    const qsizetype at = current.lastIndexOf(u'@');
    if (at < 0)
        return;
    QTextCursor cursor(m_document);
    // The selection runs from the last "@" to the end, so the insertion replaces it: "hi @an" with
    // Ann Lee is selected from 3 and becomes "hi @Ann Lee ". The two spaces after that "@" end the
    // query.
    cursor.setPosition(int(at));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(u'@' + person.name + u' ');
    if (std::none_of(m_mentioned.cbegin(), m_mentioned.cend(),
                     [&person](const JiraUser &known) { return known.id == person.id; }))
        m_mentioned.append(person);
    Q_EMIT mentionedChanged();
    m_remoteMatches.clear();
    m_highlighted = 0;
    cursor.movePosition(QTextCursor::End);
    // The cursor that made the edit is not the editor's own, which must be moved for typing to go
    // on after the name.
    m_setCursor(cursor);
    if (m_editor)
        m_editor->setFocus(Qt::OtherFocusReason);
    refresh();
}

bool MentionController::handleKey(const QKeyEvent &event)
{
    if (!m_editor || !m_editor->hasFocus() || event.modifiers().testFlag(Qt::ControlModifier))
        return false;
    const QList<JiraUser> offered = suggestions();
    if (offered.isEmpty())
        return false;
    const int last = int(offered.size()) - 1;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // The list may have shrunk since the highlight was set: with m_highlighted at 5 and three
        // people left, the third is picked.
        pick(offered.at(std::min(m_highlighted, last)));
        return true;
    case Qt::Key_Up:
        m_highlighted = std::max(m_highlighted - 1, 0);
        refresh();
        return true;
    case Qt::Key_Down:
        m_highlighted = std::min(m_highlighted + 1, last);
        refresh();
        return true;
    case Qt::Key_Escape:
        // Only this exact query is dismissed: after Escape on "jo", typing "jon" can open the list
        // again. textChanged() is called because the text itself has not changed.
        m_dismissed = query();
        textChanged();
        return true;
    default:
        return false;
    }
}

bool MentionController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // A window shortcut on the same key (Escape closing the inspector) must leave it to the list.
        const auto *key = static_cast<QKeyEvent *>(event);
        // These conditions match those of handleKey(), so a key claimed here is used when it
        // arrives as a key press. Accepting the override makes Qt send that key press instead of
        // running the shortcut.
        if (isSuggestionKey(key->key()) && !key->modifiers().testFlag(Qt::ControlModifier) &&
            m_editor->hasFocus() && !suggestions().isEmpty()) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        if (handleKey(*static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void MentionController::textChanged()
{
    const std::optional<QString> typed = query();
    // An edit before the "@" leaves the query equal, which keeps the highlight and a search under
    // way.
    if (typed != m_lastQuery) {
        m_lastQuery = typed;
        m_highlighted = 0;
        ++m_generation;
        // Another view of the same draft, made to show what is typed elsewhere, does not search: only the
        // editor the user types in asks the site.
        searchRemote(m_generation, isTypedIn() ? typed : std::nullopt);
    }
    refresh();
}

bool MentionController::isTypedIn() const
{
    return m_editor && m_editor->hasFocus();
}

void MentionController::refresh()
{
    const QList<JiraUser> offered = suggestions();
    if (m_popup) {
        // Sinking away, the popup keeps drawing the people it offered last.
        if (!offered.isEmpty() || !Motion::isEnabled())
            m_popup->setUsers(offered, m_highlighted);
        Reveal::setShown(m_popup, !offered.isEmpty() && isTypedIn(), Motion::Spring::mentionPopup);
    }
    Q_EMIT suggestionsChanged();
}

QCoro::Task<> MentionController::searchRemote(quint64 generation, std::optional<QString> typed)
{
    // "j" and "jo m" are not searched, "jo" is. Matches are cleared at once here, while a query
    // that is searched keeps the old ones until its answer comes.
    if (!typed || Text::graphemes(*typed).size() < 2 || typed->contains(u' ')) {
        if (!m_remoteMatches.isEmpty()) {
            m_remoteMatches.clear();
            refresh();
        }
        co_return;
    }
    // The controller can be destroyed while the coroutine waits, so members are reached through
    // this pointer afterwards. The parameters are taken by value because the caller has long
    // returned by then.
    const QPointer<MentionController> self(this);
    co_await QCoro::sleepFor(m_searchDelay);
    // The query changed, or the editor went, during the wait: this search is no longer wanted.
    if (!self || self->m_generation != generation)
        co_return;
    const QList<JiraUser> found = co_await self->m_store.searchUsers(*typed);
    // Checked again because the answer for "jo" may arrive after "jon" was typed, and would
    // replace newer matches.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_remoteMatches = found;
    self->refresh();
}
