#include "views/detail/TitleEditor.h"

#include "models/Text.h"
#include "store/AppStore.h"
#include "views/theme/Theme.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>

TitleEditor::TitleEditor(AppStore &store, const Issue &issue, QWidget *parent)
    : QTextEdit(parent)
    , m_store(store)
    , m_key(issue.key)
    , m_summary(issue.summary)
    , m_began(issue.summary)
{
    setObjectName(QStringLiteral("title-") + issue.key);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setFont(Theme::font(22, QFont::DemiBold));
    setPlaceholderText(QStringLiteral("Titre du ticket"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    connect(document(), &QTextDocument::contentsChanged, this, &TitleEditor::fitHeight);
    // A title typed in an earlier detail of the issue, never committed, takes up where it was left; one typed
    // in another view of the issue shows here as it is typed there.
    show(issue.summary);
    followDraft();
    connect(document(), &QTextDocument::contentsChanged, this, &TitleEditor::keepDraft);
    connect(&m_store, &AppStore::draftsChanged, this, [this](const QString &key) {
        if (key == m_key)
            followDraft();
    });
}

// The title being typed while it differs from the summary.
std::optional<DetailDrafts::Title> TitleEditor::shownDraft() const
{
    if (!m_editing || toPlainText() == m_summary)
        return std::nullopt;
    return DetailDrafts::Title{toPlainText(), m_began};
}

// The store keeps the title shown here, so that a later detail, or another one open now, shows it too.
void TitleEditor::keepDraft()
{
    if (!m_following)
        m_store.keepTitleDraft(m_key, shownDraft());
}

void TitleEditor::followDraft()
{
    const std::optional<DetailDrafts::Title> draft = m_store.drafts(m_key).title;
    if (draft == shownDraft())
        return;
    m_following = true;
    if (draft) {
        m_began = draft->began;
        m_editing = true;
        m_editedElsewhere = true;
        show(draft->text);
    } else {
        // Sent, or typed back to the summary, in the other view.
        m_editing = false;
        if (toPlainText() != m_summary)
            show(m_summary);
    }
    m_following = false;
}

void TitleEditor::update(const Issue &issue)
{
    m_summary = issue.summary;
    if (!m_editing && toPlainText() != m_summary)
        show(m_summary);
}

void TitleEditor::commit()
{
    m_editing = false;
    m_store.keepTitleDraft(m_key, std::nullopt);
    const QString typed = toPlainText().trimmed();
    // Unchanged since the edit began: the summary may have changed meanwhile, and then it is shown.
    if (typed.isEmpty() || typed == m_summary || typed == m_began) {
        if (toPlainText() != m_summary)
            show(m_summary);
        return;
    }
    // The field keeps what was typed until the renamed summary comes back once it has no focus.
    m_store.rename(m_key, typed, m_began);
}

void TitleEditor::viewGoes()
{
    if (m_editing && !m_editedElsewhere)
        commit();
}

void TitleEditor::cancel()
{
    m_editing = false;
    m_editedElsewhere = false;
    m_store.keepTitleDraft(m_key, std::nullopt);
    if (toPlainText() != m_summary)
        show(m_summary);
}

// Escape belongs to the field while it has the keyboard, before any shortcut of the window.
bool TitleEditor::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->keyCombination() == QKeyCombination(Qt::Key_Escape)) {
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void TitleEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        clearFocus();
        return;
    }
    if (event->keyCombination() == QKeyCombination(Qt::Key_Escape)) {
        cancel();
        clearFocus();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TitleEditor::focusInEvent(QFocusEvent *event)
{
    // Coming back from a popup or another window continues the same edit, and so does coming to a title
    // restored from a draft: only a new edit starts from the text shown.
    if (!m_editing)
        m_began = toPlainText();
    m_editing = true;
    m_editedElsewhere = false;
    QTextEdit::focusInEvent(event);
}

void TitleEditor::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    commit();
    // What the store holds now, the rename just sent included.
    if (const std::optional<Issue> issue = m_store.issue(m_key))
        update(*issue);
}

void TitleEditor::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    if (window() == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window();
    m_window->installEventFilter(this);
}

// A closing window takes the focus away as any change of the active window does, which keeps the edit for
// when the window comes back; it never comes back, so the edit ends here as leaving the field ends it.
bool TitleEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        viewGoes();
    return QTextEdit::eventFilter(watched, event);
}

void TitleEditor::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fitHeight();
}

// A title is one paragraph: pasted line breaks become spaces.
void TitleEditor::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    insertPlainText(Text::oneLine(source->text()));
}

void TitleEditor::show(const QString &summary)
{
    setPlainText(summary);
    moveCursor(QTextCursor::End);
}

void TitleEditor::fitHeight()
{
    const QSize hint = sizeHint();
    if (height() != hint.height())
        setFixedHeight(hint.height());
}

QSize TitleEditor::sizeHint() const
{
    QTextDocument *text = document();
    // Setting a width lays the whole text out again, even the width it has: the field lays it out at its own
    // width already, and layouts ask for this hint many times a turn.
    const qreal width = std::max(1, viewport()->width());
    if (text->textWidth() != width)
        text->setTextWidth(width);
    const int lines = static_cast<int>(std::ceil(text->size().height()));
    const int least = fontMetrics().lineSpacing();
    const QMargins frame = contentsMargins();
    return {QTextEdit::sizeHint().width(), std::max(lines, least) + frame.top() + frame.bottom()};
}

QSize TitleEditor::minimumSizeHint() const
{
    return {80, sizeHint().height()};
}
