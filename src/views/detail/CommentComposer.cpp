#include "views/detail/CommentComposer.h"

#include "models/Text.h"
#include "store/AppStore.h"
#include "views/components/BusyIndicator.h"
#include "views/components/FocusRing.h"
#include "views/components/GlassPainter.h"
#include "views/components/ShortcutText.h"
#include "views/components/SymbolView.h"
#include "views/components/ToneLabel.h"
#include "views/detail/AttachmentDialogs.h"
#include "views/mentions/MentionController.h"
#include "views/mentions/MentionSuggestions.h"
#include "views/theme/Motion.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

namespace {

constexpr qreal composerRadius = 22;
constexpr int sendDiameter = 28;

QKeySequence sendShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Return);
}

// The rounded glass the composer writes in, tinted in the internal-note colour while notes are written. The
// tint follows a change of mode with a spring.
class ComposerFrame : public QWidget
{
public:
    ComposerFrame()
        : m_tintMotion(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("composerFrame"));
        connect(m_tintMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_tint = value.toDouble();
            update();
        });
    }

    void setTinted(bool tinted)
    {
        if (tinted == m_tinted)
            return;
        m_tinted = tinted;
        m_tintMotion->stop();
        if (!isVisible()) {
            m_tint = tinted ? 1.0 : 0.0;
            update();
            return;
        }
        m_tintMotion->setStartValue(m_tint);
        m_tintMotion->setEndValue(tinted ? 1.0 : 0.0);
        Motion::start(m_tintMotion, Motion::Spring::composerMode);
    }

    // How much of the note tint is drawn now, 0 to 1.
    qreal tint() const { return m_tint; }

    // The field written in has no frame of its own: the glass wears its ring while it holds the focus,
    // however the focus came there, as this desktop's framed fields do.
    void setRinged(bool ringed)
    {
        if (ringed == m_ringed)
            return;
        m_ringed = ringed;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = GlassPainter::roundedRect(rect(), composerRadius);
        QColor base = palette().color(QPalette::Window);
        base.setAlphaF(0.82f);
        painter.fillPath(shape, base);
        GlassPainter::paint(painter, shape, palette());
        const qreal amount = std::clamp(m_tint, 0.0, 1.0);
        if (amount > 0) {
            QColor tint = Theme::internalNote();
            tint.setAlphaF(float(0.16 * amount));
            painter.fillPath(shape, tint);
            tint.setAlphaF(float(0.42 * amount));
            painter.strokePath(shape, QPen(tint, 1));
        }
        if (m_ringed)
            FocusRing::paint(painter, shape);
    }

private:
    QVariantAnimation *m_tintMotion;
    bool m_ringed = false;
    bool m_tinted = false;
    qreal m_tint = 0;
};

// One of the two modes: its symbol and title in its colour on a faint capsule when chosen, secondary when
// not.
class ComposerModeButton : public QAbstractButton
{
public:
    ComposerModeButton(const QString &title, QString symbol, std::function<QColor()> colour)
        : m_symbol(std::move(symbol))
        , m_colour(std::move(colour))
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setAutoExclusive(true);
        // Tab reaches the mode, the arrows or Space switch it.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(modeFont());
        return QSize(9 + metrics.height() + 4 + metrics.horizontalAdvance(text()) + 9, metrics.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = isChecked() ? m_colour() : Theme::text(palette(), TextStyle::secondary);
        if (isChecked()) {
            QColor fill = m_colour();
            fill.setAlphaF(0.16f);
            painter.fillPath(GlassPainter::capsule(rect()), fill);
        }
        const QFontMetrics metrics(modeFont());
        const int side = metrics.height() - 2;
        Symbols::paint(painter, QRectF(9, (height() - side) / 2.0, side, side), m_symbol, colour);
        painter.setFont(modeFont());
        painter.setPen(colour);
        painter.drawText(QRect(9 + side + 4, 0, width() - side - 22, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        FocusRing::paintIfShown(painter, *this,
                                GlassPainter::capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }

private:
    static QFont modeFont() { return Theme::font(11, QFont::DemiBold); }

    QString m_symbol;
    std::function<QColor()> m_colour;
};

// The round send button: the mode's symbol in white on the mode's colour, a spinner while a comment is sent.
class ComposerSendButton : public QAbstractButton
{
public:
    ComposerSendButton(std::function<QString()> symbol, std::function<QColor()> tint)
        : m_symbol(std::move(symbol))
        , m_tint(std::move(tint))
        , m_spinner(new BusyIndicator(this))
    {
        setObjectName(QStringLiteral("sendButton"));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(sendDiameter, sendDiameter);
        m_spinner->hide();
    }

    void setBusy(bool busy)
    {
        m_spinner->setVisible(busy);
        if (busy) {
            const QSize side = m_spinner->sizeHint().boundedTo(QSize(16, 16));
            m_spinner->setGeometry(
                QRect(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2), side));
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        GlassPainter::Look look;
        look.prominent = true;
        look.state = GlassPainter::stateOf(isDown(), underMouse() && isEnabled());
        if (!isEnabled())
            painter.setOpacity(0.4);
        GlassPainter::paint(painter, GlassPainter::circle(rect()), palette(), look, m_tint());
        if (!m_spinner->isVisible())
            Symbols::paint(painter, QRectF(rect()).adjusted(8, 8, -8, -8), m_symbol(), Qt::white);
    }

private:
    std::function<QString()> m_symbol;
    std::function<QColor()> m_tint;
    BusyIndicator *m_spinner;
};

QToolButton *composerToolButton(const QString &symbol, const QString &help)
{
    auto *button = new QToolButton;
    button->setIcon(Symbols::icon(symbol, TextStyle::secondary, 15));
    button->setIconSize(QSize(15, 15));
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// A name as Markdown link text, kept on its line and inside the link: the characters that would end or
// escape the link text, or open a code span or an HTML tag that reaches past it, are escaped; a line break
// or another control character (which would start a paragraph or heading of the server's choosing) becomes a
// space.
QString escapedLinkText(const QString &name)
{
    QString escaped;
    escaped.reserve(name.size());
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            escaped += u' ';
            continue;
        }
        if (c == u'\\' || c == u'[' || c == u']' || c == u'`' || c == u'<')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

CommentComposer::CommentComposer(AppStore &store, QString key, QString projectKey, bool allowsInternal,
                                 QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_key(std::move(key))
    , m_projectKey(std::move(projectKey))
    , m_allowsInternal(allowsInternal)
    , m_popup(new MentionSuggestions)
    , m_frame(new ComposerFrame)
    , m_modeRow(new QWidget)
    , m_noteButton(new ComposerModeButton(QStringLiteral("Note interne"), QStringLiteral("lock.fill"),
                                          [] { return Theme::internalNote(); }))
    , m_replyButton(new ComposerModeButton(QStringLiteral("Répondre au client"),
                                           QStringLiteral("person.wave.2.fill"),
                                           [] { return Theme::accent(); }))
    , m_hint(new QWidget)
    , m_editor(new QPlainTextEdit)
    , m_mentionButton(composerToolButton(QStringLiteral("at"), QStringLiteral("Mentionner quelqu'un (@)")))
    , m_attachButton(
          composerToolButton(QStringLiteral("paperclip"), QStringLiteral("Joindre des fichiers au ticket")))
    , m_send(
          new ComposerSendButton([this] { return sendSymbol(); },
                                 [this] { return internalMode() ? Theme::internalNote() : Theme::accent(); }))
    , m_mentions(new MentionController(store, m_editor, this))
{
    setObjectName(QStringLiteral("composer"));
    // A click anywhere on the composer (a mode, "@", the paperclip, the send button, a suggestion, the glass
    // around the field) leaves the keyboard in the field: it would otherwise go to the detail around it,
    // where the letters typed next are the list's commands. Its controls take the keyboard by Tab only.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_editor);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // The popup's shadow already spaces it from the frame.
    stack->setSpacing(0);
    m_popup->hide();
    stack->addWidget(m_popup, 0, Qt::AlignLeft);
    stack->addWidget(m_frame);

    auto *chrome = new QVBoxLayout(m_frame);
    chrome->setSpacing(4);

    m_modeRow->setObjectName(QStringLiteral("modeRow"));
    auto *modes = new QHBoxLayout(m_modeRow);
    modes->setContentsMargins(0, 4, 0, 0);
    modes->setSpacing(4);
    m_noteButton->setObjectName(QStringLiteral("noteMode"));
    m_replyButton->setObjectName(QStringLiteral("replyMode"));
    modes->addWidget(m_noteButton);
    modes->addWidget(m_replyButton);
    modes->addStretch(1);
    m_hint->setObjectName(QStringLiteral("customerHint"));
    auto *hint = new QHBoxLayout(m_hint);
    hint->setContentsMargins(0, 0, 4, 0);
    hint->setSpacing(4);
    hint->addWidget(new SymbolView(QStringLiteral("exclamationmark.circle"), TextStyle::secondary, 12));
    auto *hintText =
        new ToneLabel(QStringLiteral("Le client recevra ce message"), TextStyle::secondary, Theme::font(11));
    // Elided in a narrow inspector: shown, it never widens the window.
    hintText->setMinimumWidth(1);
    hint->addWidget(hintText);
    modes->addWidget(m_hint);
    chrome->addWidget(m_modeRow);

    auto *input = new QHBoxLayout;
    input->setSpacing(8);
    m_editor->setObjectName(QStringLiteral("composerEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Theme::font(13));
    m_editor->setTabChangesFocus(true);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The field is drawn on the frame's glass: only its base is see-through, every other colour follows the
    // appearance.
    QPalette clear = m_editor->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(clear);
    m_editor->document()->setDocumentMargin(0);
    m_editor->setContentsMargins(0, 7, 0, 7);
    input->addWidget(m_editor, 1, Qt::AlignBottom);
    for (QToolButton *button : {m_mentionButton, m_attachButton}) {
        auto *lifted = new QVBoxLayout;
        lifted->setContentsMargins(0, 0, 0, 0);
        lifted->addWidget(button);
        lifted->addSpacing(2);
        input->addLayout(lifted);
        input->setAlignment(lifted, Qt::AlignBottom);
    }
    input->addWidget(m_send, 0, Qt::AlignBottom);
    chrome->addLayout(input);

    m_noteButton->setChecked(true);
    m_mentions->setScope(m_key, m_projectKey);
    m_mentions->setPopup(m_popup);

    connect(m_noteButton, &QAbstractButton::clicked, this, [this] { setInternal(true); });
    connect(m_replyButton, &QAbstractButton::clicked, this, [this] { setInternal(false); });
    connect(m_mentionButton, &QToolButton::clicked, this, &CommentComposer::insertMentionTrigger);
    connect(m_attachButton, &QToolButton::clicked, this, [this] { chooseFiles(); });
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(); });
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &CommentComposer::textEdited);
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &CommentComposer::fitHeight);
    // A new width wraps the text again; the focus rings the glass.
    m_editor->installEventFilter(this);
    // Ctrl+Return sends from anywhere in the composer, the suggestions shown or not.
    auto *shortcut = new QShortcut(sendShortcut(), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (m_send->isEnabled())
            send();
    });
    auto *keypad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    keypad->setContext(Qt::WidgetWithChildrenShortcut);
    connect(keypad, &QShortcut::activated, shortcut, &QShortcut::activated);

    // A comment written in an earlier detail of the issue and never sent comes back as it was left, and one
    // written in another view of the issue shows here as it is typed there.
    followDraft();
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &CommentComposer::keepDraft);
    connect(m_mentions, &MentionController::mentionedChanged, this, &CommentComposer::keepDraft);
    connect(&m_store, &AppStore::draftsChanged, this, [this](const QString &key) {
        if (key == m_key)
            followDraft();
    });
    // The draft's send, asked here or in another view of the issue, shows in every view.
    connect(&m_store, &AppStore::commentSendingChanged, this, [this](const QString &key) {
        if (key == m_key)
            showSending();
    });

    modeChanged();
    showSending();
    fitHeight();
}

// The unsent comment while it has words; a sent one leaves the field, and its draft with it.
std::optional<DetailDrafts::Comment> CommentComposer::shownDraft() const
{
    if (Text::trimWhitespace(text()).isEmpty())
        return std::nullopt;
    return DetailDrafts::Comment{text(), m_isInternal, m_mentions->mentioned()};
}

// The store keeps the comment shown here, so that a later detail of the issue, or another one open now,
// shows it too.
void CommentComposer::keepDraft()
{
    if (m_following)
        return;
    // An edit of the text on its way is not the draft's: it is put right, and the draft kept then.
    if (!keepsSentText()) {
        if (!m_restoreQueued) {
            m_restoreQueued = true;
            QMetaObject::invokeMethod(this, &CommentComposer::restoreSentText, Qt::QueuedConnection);
        }
        return;
    }
    m_store.keepCommentDraft(m_key, shownDraft());
}

bool CommentComposer::keepsSentText() const
{
    const std::optional<QString> sent = m_store.commentBeingSent(m_key);
    return !sent || text().startsWith(*sent);
}

// The draft still begins with the text sent. The field's difference from it is taken as one replaced stretch
// (what the keys, a mention or an undo did); what that stretch now holds goes right after the text sent, and
// whatever the draft held after both stays.
void CommentComposer::restoreSentText()
{
    m_restoreQueued = false;
    const std::optional<QString> sent = m_store.commentBeingSent(m_key);
    const std::optional<DetailDrafts::Comment> draft = m_store.drafts(m_key).comment;
    if (!sent || keepsSentText() || !draft || !draft->text.startsWith(*sent)) {
        keepDraft();
        return;
    }
    const QString was = draft->text;
    const QString now = text();
    qsizetype same = 0;
    while (same < was.size() && same < now.size() && was[same] == now[same])
        ++same;
    qsizetype sameEnd = 0;
    while (sameEnd < was.size() - same && sameEnd < now.size() - same &&
           was[was.size() - 1 - sameEnd] == now[now.size() - 1 - sameEnd])
        ++sameEnd;
    const QString added = now.mid(same, now.size() - sameEnd - same);
    const qsizetype keptFrom = std::max(sent->size(), was.size() - sameEnd);
    const QString restored = *sent + added + was.mid(keptFrom);

    // One edit of the field: what comes after the restored part is left as it is, cursor and all.
    const qsizetype tail = was.size() - keptFrom;
    QTextCursor cursor(m_editor->document());
    cursor.setPosition(int(now.size() - tail), QTextCursor::KeepAnchor);
    cursor.insertText(restored.left(restored.size() - tail));
    QTextCursor typing = m_editor->textCursor();
    typing.setPosition(int(sent->size() + added.size()));
    m_editor->setTextCursor(typing);
}

void CommentComposer::followDraft()
{
    const std::optional<DetailDrafts::Comment> draft = m_store.drafts(m_key).comment;
    if (draft == shownDraft())
        return;
    m_following = true;
    // The people mentioned are the draft's, in its order.
    const QList<JiraUser> mentioned = m_mentions->mentioned();
    m_mentions->forget(mentioned);
    if (!draft) {
        m_editor->clear();
        m_mentions->clearDismissed();
    } else {
        if (draft->text != text() && text().endsWith(draft->text)) {
            // A sent beginning left the draft: the text typed meanwhile stays where it is, cursor and all,
            // and no undo brings the posted text back.
            QTextCursor cursor(m_editor->document());
            cursor.setPosition(int(text().size() - draft->text.size()), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            m_editor->document()->clearUndoRedoStacks();
        } else if (draft->text != text()) {
            m_editor->setPlainText(draft->text);
            m_editor->moveCursor(QTextCursor::End);
        }
        if (draft->internal != m_isInternal) {
            m_isInternal = draft->internal;
            (m_isInternal ? m_noteButton : m_replyButton)->setChecked(true);
            modeChanged();
        }
        m_mentions->remember(draft->mentions);
    }
    m_following = false;
}

qreal CommentComposer::noteTint() const
{
    return static_cast<const ComposerFrame *>(m_frame)->tint();
}

QString CommentComposer::text() const
{
    return m_editor->toPlainText();
}

void CommentComposer::setAllowsInternal(bool allowsInternal)
{
    if (allowsInternal == m_allowsInternal)
        return;
    m_allowsInternal = allowsInternal;
    modeChanged();
}

void CommentComposer::setInternal(bool internal)
{
    m_isInternal = internal;
    (internal ? m_noteButton : m_replyButton)->setChecked(true);
    modeChanged();
    keepDraft();
}

QString CommentComposer::placeholder() const
{
    if (!m_allowsInternal)
        return QStringLiteral("Laisser un commentaire… (@ pour mentionner)");
    if (m_isInternal)
        return QStringLiteral("Note interne, invisible pour le client… (@ pour mentionner)");
    return QStringLiteral("Répondre au client…");
}

QString CommentComposer::sendSymbol() const
{
    return internalMode() ? QStringLiteral("lock.fill") : QStringLiteral("arrow.up");
}

QString CommentComposer::sendHelp() const
{
    return ShortcutText::withShortcut(internalMode() ? QStringLiteral("Ajouter la note interne")
                                                     : QStringLiteral("Envoyer"),
                                      sendShortcut());
}

void CommentComposer::modeChanged()
{
    m_modeRow->setVisible(m_allowsInternal);
    m_hint->setVisible(m_allowsInternal && !m_isInternal);
    m_frame->layout()->setContentsMargins(m_allowsInternal ? 10 : 16, 5, 6, 5);
    m_editor->setPlaceholderText(placeholder());
    m_send->setToolTip(sendHelp());
    m_send->setAccessibleName(sendHelp());
    static_cast<ComposerFrame *>(m_frame)->setTinted(internalMode());
    m_send->update();
}

bool CommentComposer::isSending() const
{
    return m_store.isSendingComment(m_key);
}

void CommentComposer::showSending()
{
    static_cast<ComposerSendButton *>(m_send)->setBusy(isSending());
    textEdited();
    Q_EMIT sendingChanged();
}

void CommentComposer::textEdited()
{
    m_send->setEnabled(!isSending() && !Text::trimWhitespace(text()).isEmpty());
}

// As many lines as the text takes at the field's width, up to the most shown. The lines are counted from each
// paragraph laid out here: the layout counts a paragraph not yet laid out (a draft restored before the field
// has its width) as one line, and says nothing when it is laid out later.
void CommentComposer::fitHeight()
{
    const QFontMetrics metrics(m_editor->font());
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(m_editor->document()->documentLayout());
    int lines = 0;
    for (QTextBlock block = m_editor->document()->begin(); block.isValid() && lines < maxLines;
         block = block.next()) {
        if (layout)
            layout->ensureBlockLayout(block);
        lines += std::max(1, block.layout()->lineCount());
    }
    lines = std::clamp(lines, 1, maxLines);
    m_editor->setFixedHeight(lines * metrics.lineSpacing() + 14 + 2 * m_editor->frameWidth() + 2);
}

bool CommentComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        static_cast<ComposerFrame *>(m_frame)->setRinged(m_editor->hasFocus());
    // Measured once the field has wrapped its text to the new width, which it does after this event.
    if (watched == m_editor && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent *>(event)->oldSize().width() != m_editor->width())
        QMetaObject::invokeMethod(this, &CommentComposer::fitHeight, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void CommentComposer::appendText(const QString &addition)
{
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(addition);
    m_editor->setTextCursor(cursor);
}

QCoro::Task<> CommentComposer::send()
{
    if (Text::trimWhitespace(text()).isEmpty() || isSending())
        co_return;
    // The store sends the draft this field shows, and takes what was sent out of it once it is posted: the
    // send outlives this view, and another view of the issue shows it under way.
    co_await m_store.sendComment(m_key, internalMode());
}

QCoro::Task<> CommentComposer::attach(QList<QUrl> files)
{
    const QPointer<CommentComposer> self(this);
    const QList<Attachment> made = co_await m_store.uploadAttachments(std::move(files), m_key);
    if (!self)
        co_return;
    const QString appendix = attachmentAppendix(self->text(), made);
    if (appendix.isEmpty())
        co_return;
    self->appendText(appendix);
    self->m_editor->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<> CommentComposer::chooseFiles()
{
    const QPointer<CommentComposer> self(this);
    // A folder, a device or a pipe is no attachment.
    const QList<QUrl> files = AppStore::regularFiles(co_await AttachmentDialogs::chooseFilesToAttach(this));
    if (self && !files.isEmpty())
        co_await self->attach(files);
}

void CommentComposer::insertMentionTrigger()
{
    const QString current = text();
    const bool bare = current.isEmpty() || current.endsWith(u' ') || current.endsWith(u'\n');
    m_mentions->clearDismissed();
    appendText(bare ? QStringLiteral("@") : QStringLiteral(" @"));
    m_editor->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> CommentComposer::attachmentLine(const Attachment &attachment)
{
    // Only a web address becomes a link: "javascript://host/%0A…" would run in the reader's browser.
    if (!attachment.contentURL || !attachment.contentURL->isValid() ||
        attachment.contentURL->host().isEmpty())
        return std::nullopt;
    const QString scheme = attachment.contentURL->scheme();
    if (scheme != u"https" && scheme != u"http")
        return std::nullopt;
    // Parentheses are legal in an address but would end the Markdown link early.
    QString address = QString::fromLatin1(attachment.contentURL->toEncoded(QUrl::FullyEncoded));
    address.replace(u'(', QStringLiteral("%28")).replace(u')', QStringLiteral("%29"));
    return QStringLiteral("📎 [") + escapedLinkText(attachment.filename) + QStringLiteral("](") + address +
           u')';
}

QString CommentComposer::attachmentAppendix(const QString &text, const QList<Attachment> &attachments)
{
    QStringList lines;
    for (const Attachment &attachment : attachments) {
        if (const std::optional<QString> line = attachmentLine(attachment))
            lines.append(*line);
    }
    if (lines.isEmpty())
        return QString();
    const QString separator = text.isEmpty() || text.endsWith(u'\n') ? QString() : QStringLiteral("\n");
    return separator + lines.join(u'\n');
}
