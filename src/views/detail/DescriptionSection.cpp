#include "views/detail/DescriptionSection.h"

#include "models/Text.h"
#include "services/adf/ADFMarkdown.h"
#include "store/AppStore.h"
#include "views/components/ContentUnavailableWidget.h"
#include "views/components/FocusRing.h"
#include "views/components/GlassButton.h"
#include "views/components/ShortcutText.h"
#include "views/components/SymbolView.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/ADFInline.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int sectionSpacing = 8;
constexpr qreal documentSpacing = 10;
constexpr int bodyFontSize = 14;
constexpr int editorMinimumHeight = 180;
// Past this the editor scrolls its text rather than growing further.
constexpr int editorMaximumHeight = 520;
constexpr int editorPadding = 10;
constexpr qreal editorRadius = 12;
constexpr int editorRowSpacing = 10;
constexpr int captionFontSize = 11;
constexpr int captionSymbolSide = 12;
const QColor warningOrange(255, 149, 0);

// The editor's ground: a faint fill and a thin accent border, read when painting.
class DescriptionEditorFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(bounds, editorRadius, editorRadius);
        painter.fillPath(shape, Theme::primary(palette(), 0.045));
        QColor border = Theme::accent();
        border.setAlphaF(0.4f);
        painter.strokePath(shape, QPen(border, 1));
    }
};

// Three faint bars where the description will be.
class DescriptionPlaceholder : public QWidget
{
public:
    explicit DescriptionPlaceholder(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("descriptionLoading"));
        setFixedHeight(3 * barHeight + 2 * barGap);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(barWidths[0], height()); }
    // A narrow detail cuts the bars rather than growing.
    QSize minimumSizeHint() const override { return QSize(0, height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primary(palette(), 0.06));
        int y = 0;
        for (const int width : barWidths) {
            painter.drawRoundedRect(QRectF(0, y, width, barHeight), 4, 4);
            y += barHeight + barGap;
        }
    }

private:
    static constexpr int barWidths[3] = {320, 260, 180};
    static constexpr int barHeight = 10;
    static constexpr int barGap = 8;
};

// "Ajouter une description…" across the whole row: a click anywhere on it starts an edit.
class DescriptionInvitation : public QAbstractButton
{
public:
    explicit DescriptionInvitation(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("descriptionInvitation"));
        setText(QStringLiteral("Ajouter une description…"));
        setFont(Theme::font(bodyFontSize));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()), metrics.height() + 4);
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(Theme::text(palette(), TextStyle::tertiary));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width()));
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        FocusRing::paintIfShown(painter, *this, ring);
    }
};

// Markdown as a caption shows it: bold and italic as Qt reads them, and code in the look the description
// gives inline code, on the shade of the palette's text colour.
QString captionHtml(const QString &markdown, const QFont &font, const QPalette &palette)
{
    QTextDocument document;
    document.setDefaultFont(font);
    document.setMarkdown(markdown);
    QList<QTextFragment> code;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontFixedPitch())
                code.append(it.fragment());
    const InlineStyle style = InlineStyle::current(palette, std::nullopt);
    for (const QTextFragment &fragment : std::as_const(code)) {
        QTextCharFormat look = fragment.charFormat();
        ADFInline::makeCode(look, style, font.pixelSize());
        QTextCursor cursor(&document);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(look);
    }
    return document.toHtml();
}

// A caption of the editor's row: a symbol, then a text in a fixed colour or a style of the palette, wrapped
// when the detail is narrow.
QWidget *descriptionCaption(const QString &symbol, const QString &text, Qt::TextFormat format, Tone tone,
                            QWidget *parent)
{
    auto *caption = new QWidget(parent);
    auto *row = new QHBoxLayout(caption);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QFont font = Theme::font(captionFontSize);
    auto *glyph = new SymbolView(symbol, tone, captionSymbolSide, caption);
    glyph->setFixedHeight(QFontMetrics(font).height());
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *label = new QLabel(caption);
    label->setTextFormat(format == Qt::MarkdownText ? Qt::RichText : format);
    label->setFont(font);
    label->setWordWrap(true);
    // The label's colour is the tone's now; a change of appearance gives the palette's new one (and
    // Markdown's code its new shade).
    const auto paint = [label, tone, text, format, font] {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, tone.in(QApplication::palette(label)));
        label->setPalette(colours);
        label->setText(format == Qt::MarkdownText ? captionHtml(text, font, QApplication::palette(label))
                                                  : text);
    };
    paint();
    QObject::connect(&Theme::instance(), &Theme::changed, label, paint);
    row->addWidget(label, 1);
    return caption;
}

} // namespace

DescriptionSection::DescriptionSection(AppStore &store, const Issue &issue, DetailContext *context,
                                       QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_context(context)
    , m_issue(issue)
    , m_rendered(makeRendered())
    , m_editButton(new GlassButton(QStringLiteral("Modifier"), GlassButton::Look::floating,
                                   GlassButton::ControlSize::small, m_rendered))
    , m_editFade(new QGraphicsOpacityEffect(m_editButton))
    , m_editorFace(makeEditor())
    , m_loading(new DescriptionPlaceholder(this))
    , m_invitation(new DescriptionInvitation(this))
    , m_unavailable(new ContentUnavailableWidget(this))
{
    setObjectName(QStringLiteral("description-") + issue.key);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);
    for (QWidget *face : {m_rendered, m_editorFace, m_loading, static_cast<QWidget *>(m_invitation),
                          static_cast<QWidget *>(m_unavailable)})
        column->addWidget(face);
    m_unavailable->setObjectName(QStringLiteral("descriptionUnavailable"));
    // The retry is the store's: it runs to its end even when the view goes.
    connect(m_unavailable, &ContentUnavailableWidget::buttonClicked, this,
            [this] { m_store.loadDetails(m_issue.key); });
    connect(&m_store, &AppStore::detailErrorsChanged, this, &DescriptionSection::refresh);

    m_editButton->setObjectName(QStringLiteral("editDescription"));
    m_editButton->setIcon(Symbols::icon(QStringLiteral("pencil"), TextStyle::primary, 12));
    // Always there for the keyboard (Tab reaches it) and for screen readers, but drawn only under the
    // pointer or while the keyboard is on the description or on the button itself.
    m_editButton->setFocusPolicy(Qt::TabFocus);
    m_editFade->setOpacity(0);
    m_editButton->setGraphicsEffect(m_editFade);
    m_editButton->hide();
    connect(m_editButton, &QAbstractButton::clicked, this, &DescriptionSection::startEditing);
    connect(qApp, &QApplication::focusChanged, this, &DescriptionSection::fadeEditButton);
    connect(m_invitation, &QAbstractButton::clicked, this, &DescriptionSection::startEditing);
    // A description edited in an earlier detail of the issue, neither saved nor cancelled, is edited again;
    // one edited in another view of the issue shows here as it is typed there.
    followDraft();
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &DescriptionSection::keepDraft);
    connect(&m_store, &AppStore::draftsChanged, this, [this](const QString &key) {
        if (key == m_issue.key && followDraft())
            refresh();
    });
    // "Modifier" is drawn inside the face, which clips it: a one-line description still holds it whole.
    m_rendered->setMinimumHeight(m_editButton->sizeHint().height());
    refresh();
}

// The editor's text as it holds it: toPlainText() would give the no-break spaces of French typography (before
// ":", "?", "»") as plain spaces, and saving an edit would change them all.
QString DescriptionSection::editorText() const
{
    QString text = m_editor->document()->toRawText();
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

// The text being edited while it differs from the description.
std::optional<QString> DescriptionSection::shownDraft() const
{
    const QString text = editorText();
    return m_editing && text != m_began ? std::optional(text) : std::nullopt;
}

// The store keeps the text edited here, for a later detail and for another one open now.
void DescriptionSection::keepDraft()
{
    if (!m_following)
        m_store.keepDescriptionDraft(m_issue.key, shownDraft());
}

bool DescriptionSection::followDraft()
{
    const std::optional<QString> draft = m_store.drafts(m_issue.key).description;
    if (draft == shownDraft())
        return false;
    m_following = true;
    if (draft) {
        if (!m_editing)
            m_began = markdownToEdit(m_issue.description);
        m_editing = true;
        m_editor->setPlainText(*draft);
    } else {
        // Saved, cancelled, or brought back to the description in the other view: nothing is left to save.
        m_editing = false;
        m_editor->setPlainText(m_began);
    }
    m_following = false;
    return true;
}

QWidget *DescriptionSection::makeRendered()
{
    auto *face = new QWidget(this);
    face->setObjectName(QStringLiteral("descriptionRendered"));
    face->setFont(Theme::font(bodyFontSize));
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    // The pointer over the document, its children included, shows "Modifier".
    face->installEventFilter(this);
    return face;
}

QWidget *DescriptionSection::makeEditor()
{
    auto *face = new QWidget(this);
    face->setObjectName(QStringLiteral("descriptionEditor"));
    // A click beside the text being written (its margin, the hint, the buttons) leaves the keyboard in it,
    // never on the detail around it, where letters are the list's commands.
    face->setFocusPolicy(Qt::ClickFocus);
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionSpacing);

    auto *frame = new DescriptionEditorFrame(face);
    auto *inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
    m_editor = new QTextEdit(frame);
    m_editor->setObjectName(QStringLiteral("descriptionText"));
    // Markdown is plain text: what is pasted arrives without its formatting.
    m_editor->setAcceptRichText(false);
    m_editor->setFont(Theme::font(bodyFontSize));
    m_editor->setFrameShape(QFrame::NoFrame);
    // The frame's fill shows through the editor.
    QPalette clear = m_editor->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(clear);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->document()->setDocumentMargin(0);
    // The editor grows with its text, so the detail scrolls as one rather than a box inside it.
    connect(m_editor->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &DescriptionSection::fitEditor);
    fitEditor();
    inFrame->addWidget(m_editor);
    column->addWidget(frame);
    face->setFocusProxy(m_editor);

    // The hint and the warning before the buttons; in a narrow detail they wrap rather than push the
    // buttons out of sight.
    auto *row = new QHBoxLayout;
    row->setSpacing(editorRowSpacing);
    auto *captions = new QVBoxLayout;
    captions->setSpacing(2);
    QWidget *hintCaption = descriptionCaption(QStringLiteral("text.badge.checkmark"), hint(),
                                              Qt::MarkdownText, TextStyle::tertiary, face);
    hintCaption->setObjectName(QStringLiteral("markdownHint"));
    captions->addWidget(hintCaption);
    m_warning = descriptionCaption(QStringLiteral("exclamationmark.triangle"),
                                   QStringLiteral("Tableaux et médias seront simplifiés"), Qt::PlainText,
                                   warningOrange, face);
    m_warning->setObjectName(QStringLiteral("simplificationWarning"));
    captions->addWidget(m_warning);
    row->addLayout(captions, 1);
    const QKeySequence cancelKey(Qt::Key_Escape);
    const QKeySequence saveKey(Qt::CTRL | Qt::Key_S);
    m_cancel = new GlassButton(QStringLiteral("Annuler"), GlassButton::Look::glass,
                               GlassButton::ControlSize::small, face);
    m_cancel->setToolTip(ShortcutText::withShortcut(QStringLiteral("Annuler"), cancelKey));
    m_save = new GlassButton(QStringLiteral("Enregistrer"), GlassButton::Look::prominent,
                             GlassButton::ControlSize::small, face);
    m_save->setToolTip(ShortcutText::withShortcut(QStringLiteral("Enregistrer"), saveKey));
    for (QAbstractButton *button : {m_cancel, m_save}) {
        button->setFocusPolicy(Qt::TabFocus);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
    connect(m_cancel, &QAbstractButton::clicked, this, &DescriptionSection::cancel);
    connect(m_save, &QAbstractButton::clicked, this, &DescriptionSection::save);

    // The keys act only while the editor is on screen and the focus is in it: another detail's editor, in
    // the inspector or another window, keeps its own.
    for (const auto &[key, button] : {std::pair{cancelKey, m_cancel}, std::pair{saveKey, m_save}}) {
        auto *shortcut = new QShortcut(key, face);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
    return face;
}

QString DescriptionSection::hint()
{
    return QStringLiteral("Markdown : **gras**, *italique*, `code`, - [ ] tâches, @Prénom Nom");
}

void DescriptionSection::update(const Issue &issue)
{
    m_issue = issue;
    refresh();
}

DescriptionSection::Face DescriptionSection::faceFor(bool editing, const Issue &issue)
{
    if (editing)
        return Face::editor;
    if (issue.description && !issue.description->isEmpty())
        return Face::rendered;
    return issue.hasDetails ? Face::invitation : Face::loading;
}

QString DescriptionSection::markdownToEdit(const std::optional<ADFNode> &description)
{
    if (!description)
        return QString();
    return ADFMarkdown::blocks(description->content(), QString()).join(QStringLiteral("\n\n"));
}

void DescriptionSection::startEditing()
{
    if (m_issue.descriptionCut)
        return;
    m_began = markdownToEdit(m_issue.description);
    // Another view of the issue may be editing it already: this one takes up the same text.
    m_following = true;
    m_editor->setPlainText(m_store.drafts(m_issue.key).description.value_or(m_began));
    m_following = false;
    m_editing = true;
    refresh();
    m_editor->moveCursor(QTextCursor::End);
    m_editor->setFocus(Qt::OtherFocusReason);
}

void DescriptionSection::cancel()
{
    closeEditor();
}

void DescriptionSection::save()
{
    if (!m_editing)
        return;
    const QString draft = editorText();
    // The store changes its copies at once, and the detail hands the new issue here before the editor closes.
    if (draft != m_began)
        m_store.setDescription(draft, m_issue.key);
    closeEditor();
}

// The keyboard in the editor goes back to what opened it, "Modifier" or the invitation, rather than on to
// whatever control would follow a hidden one.
void DescriptionSection::closeEditor()
{
    QWidget *focus = window()->focusWidget();
    const bool hadKeyboard = focus && m_editorFace->isAncestorOf(focus);
    if (hadKeyboard)
        focus->clearFocus();
    m_editing = false;
    keepDraft();
    refresh();
    if (!hadKeyboard)
        return;
    if (m_editButton->isVisibleTo(this))
        m_editButton->setFocus(Qt::OtherFocusReason);
    else if (m_invitation->isVisibleTo(this))
        m_invitation->setFocus(Qt::OtherFocusReason);
}

bool DescriptionSection::warnsOfSimplification() const
{
    return m_editing && m_simplifies;
}

// Whether saving the text an edit of the description starts from would give back another document: what the
// Markdown cannot carry (tables, media, status lozenges, dates, emoji, people the store does not know…) comes
// back simplified. Worked out again only when the description changes.
void DescriptionSection::checkSimplification()
{
    if (!m_editing || (m_checked && m_checkedDescription == m_issue.description))
        return;
    m_checked = true;
    m_checkedDescription = m_issue.description;
    const std::optional<ADFNode> &description = m_issue.description;
    if (!description || description->isEmpty()) {
        m_simplifies = false;
        return;
    }
    const QString text = markdownToEdit(description);
    // A blank text removes the description.
    m_simplifies = Text::trimWhitespace(text).isEmpty() ||
                   !ADFMarkdown::sameDocument(*description, m_store.descriptionDocument(text, m_issue));
}

void DescriptionSection::refresh()
{
    m_face = faceFor(m_editing, m_issue);
    const auto failure = m_store.detailErrors().constFind(m_issue.key);
    if (m_face == Face::loading && failure != m_store.detailErrors().cend()) {
        m_face = Face::unavailable;
        m_unavailable->setContent(QStringLiteral("exclamationmark.triangle"),
                                  QStringLiteral("Description indisponible"), *failure,
                                  QStringLiteral("Réessayer"), false);
    }
    if (m_face == Face::rendered) {
        if (!m_document) {
            // Made empty, then given the description once, with whether it is only its beginning.
            m_document = new ADFContentView(ADFNode(QStringLiteral("doc")), documentSpacing, true, m_context,
                                            m_rendered);
            m_document->setObjectName(QStringLiteral("descriptionDocument"));
            m_rendered->layout()->addWidget(m_document);
            m_editButton->raise();
        }
        m_document->setNode(*m_issue.description, m_issue.descriptionCut);
    }
    // Hidden faces take no room; the one shown decides the section's height.
    m_rendered->setVisible(m_face == Face::rendered);
    m_editorFace->setVisible(m_face == Face::editor);
    m_loading->setVisible(m_face == Face::loading);
    m_invitation->setVisible(m_face == Face::invitation);
    m_unavailable->setVisible(m_face == Face::unavailable);
    checkSimplification();
    m_warning->setVisible(warnsOfSimplification());
    // Only the beginning of a description far too long is known: it cannot be edited here.
    if (m_face == Face::rendered && !m_issue.descriptionCut) {
        placeEditButton();
        m_editButton->show();
        m_editButton->raise();
    } else {
        m_editButton->hide();
    }
    fadeEditButton();
}

bool DescriptionSection::showsEditButton() const
{
    return m_editButton->isVisible() && m_editFade->opacity() > 0;
}

void DescriptionSection::fadeEditButton()
{
    const QWidget *focus = QApplication::focusWidget();
    const bool keyboardHere = focus && (focus == m_editButton || m_rendered->isAncestorOf(focus));
    m_editFade->setOpacity(m_pointerOver || keyboardHere ? 1 : 0);
}

void DescriptionSection::fitEditor()
{
    const int text = int(std::ceil(m_editor->document()->size().height()));
    m_editor->setFixedHeight(
        std::clamp(text, editorMinimumHeight - 2 * editorPadding, editorMaximumHeight - 2 * editorPadding));
}

bool DescriptionSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rendered) {
        switch (event->type()) {
        case QEvent::Enter:
            m_pointerOver = true;
            fadeEditButton();
            break;
        case QEvent::Leave:
            m_pointerOver = false;
            fadeEditButton();
            break;
        case QEvent::Resize:
            placeEditButton();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Over the document's top trailing corner, level with its first line: the face clips what would stand
// above it.
void DescriptionSection::placeEditButton()
{
    const QSize size = m_editButton->sizeHint();
    m_editButton->setGeometry(m_rendered->width() - size.width(), 0, size.width(), size.height());
}
