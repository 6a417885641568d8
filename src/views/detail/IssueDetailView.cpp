#include "views/detail/IssueDetailView.h"

#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "views/WindowOpener.h"
#include "views/components/BusyIndicator.h"
#include "views/components/ContentUnavailableWidget.h"
#include "views/components/FieldRing.h"
#include "views/components/GlassCircleButton.h"
#include "views/components/ShortcutText.h"
#include "views/components/TabOrder.h"
#include "views/components/TextFocus.h"
#include "views/detail/ActivitySection.h"
#include "views/detail/AttachmentDialogs.h"
#include "views/detail/AttachmentPreviewWindow.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/detail/AttachmentsSection.h"
#include "views/detail/Breadcrumb.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/DetailContext.h"
#include "views/detail/DetailHeaderBar.h"
#include "views/detail/DropOverlay.h"
#include "views/detail/PropertiesBar.h"
#include "views/detail/SubIssuesSection.h"
#include "views/detail/TitleEditor.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int columnMaximum = 860;
constexpr qreal fieldRingRadius = 8;

QToolButton *detailToolButton(const QString &symbol, const QString &title, const QString &help,
                              QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, TextStyle::primary, 16));
    button->setText(title);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

IssueDetailView::IssueDetailView(AppStore &store, WindowOpener &opener, QString key, bool inWindow,
                                 QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_opener(opener)
    , m_key(std::move(key))
    , m_inWindow(inWindow)
    , m_context(new DetailContext(&store, this))
    , m_previewer(new AttachmentPreviewer(store, std::make_unique<AttachmentDialogs>(this), this))
    , m_body(new QStackedWidget(this))
    , m_spinner(new BusyIndicator)
    , m_unavailable(new ContentUnavailableWidget)
{
    setAcceptDrops(true);
    // The detail itself takes the focus first (an issue window's opening, a click on its blank space), so
    // that the title field is edited only when the user goes there: a focused title stops following the
    // issue's summary. It is no Tab stop: it draws no focus, and Tab goes from control to control; the
    // keyboard it holds while the issue loads goes on to its first control once the issue shows. It takes a
    // click's keyboard in its own press handler (see mousePressEvent), never through Qt's focus policy.
    setFocusPolicy(Qt::NoFocus);
    m_context->setPreviewer(m_previewer);
    // The preview window follows the previewer: shown with the file it previews, gone when there is none.
    new AttachmentPreviewWindow(*m_previewer, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = makeToolbar();
    column->addWidget(m_toolbar);
    column->addWidget(m_body, 1);

    auto *waiting = new QWidget;
    waiting->setObjectName(QStringLiteral("loading"));
    auto *centre = new QGridLayout(waiting);
    centre->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    m_body->addWidget(waiting);
    m_unavailable->setObjectName(QStringLiteral("unavailable"));
    m_body->addWidget(m_unavailable);
    // The retry is the store's: it runs to its end even when the view goes.
    connect(m_unavailable, &ContentUnavailableWidget::buttonClicked, this,
            [this] { m_store.loadDetails(m_key); });

    for (auto signal : {&AppStore::issuesChanged, &AppStore::detailsChanged, &AppStore::myOpenIssuesChanged,
                        &AppStore::detailErrorsChanged, &AppStore::projectsChanged})
        connect(&m_store, signal, this, &IssueDetailView::follow);
    follow();
}

IssueDetailView::~IssueDetailView() = default;

QWidget *IssueDetailView::makeToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("detailToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 2);
    row->setSpacing(4);
    row->addStretch(1);

    const auto help = [](const QString &text, CommandId id) {
        return ShortcutText::withShortcut(text, CommandTable::of(id).shortcut);
    };
    QToolButton *branch =
        detailToolButton(QStringLiteral("arrow.triangle.branch"), QStringLiteral("Copier le nom de branche"),
                         help(QStringLiteral("Copier le nom de branche git"), CommandId::copyBranch), bar);
    connect(branch, &QToolButton::clicked, this, [this] {
        if (const std::optional<Issue> issue = m_store.issue(m_key))
            m_store.copy(issue->branchName(), QStringLiteral("Nom de branche"));
    });
    QToolButton *link = detailToolButton(QStringLiteral("link"), QStringLiteral("Copier le lien"),
                                         help(QStringLiteral("Copier le lien"), CommandId::copyLink), bar);
    connect(link, &QToolButton::clicked, this, [this] { m_store.copyLink(m_key); });
    QToolButton *browser =
        detailToolButton(QStringLiteral("safari"), QStringLiteral("Ouvrir dans Jira"),
                         help(QStringLiteral("Ouvrir dans Jira"), CommandId::openInBrowser), bar);
    connect(browser, &QToolButton::clicked, this, [this] { m_store.openInBrowser(m_key); });
    for (QToolButton *button : {branch, link, browser})
        row->addWidget(button);
    if (!m_inWindow) {
        QToolButton *window = detailToolButton(
            QStringLiteral("macwindow.on.rectangle"), QStringLiteral("Nouvelle fenêtre"),
            help(QStringLiteral("Ouvrir dans une nouvelle fenêtre"), CommandId::openInWindow), bar);
        connect(window, &QToolButton::clicked, this, [this] { m_opener.openIssueWindow(m_key); });
        row->addWidget(window);
    }
    return bar;
}

QList<QToolButton *> IssueDetailView::toolbarButtons() const
{
    return m_toolbar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
}

IssueDetailView::Body IssueDetailView::body() const
{
    if (m_content && m_body->currentWidget() == m_content)
        return Body::content;
    return m_body->currentWidget() == m_unavailable ? Body::unavailable : Body::loading;
}

Breadcrumb *IssueDetailView::breadcrumb() const
{
    return m_header ? m_header->breadcrumb() : nullptr;
}

QAbstractButton *IssueDetailView::closeButton() const
{
    return m_header ? m_header->closeButton() : nullptr;
}

bool IssueDetailView::allowsInternal() const
{
    const std::optional<Issue> issue = m_store.issue(m_key);
    if (!issue)
        return false;
    const std::optional<Project> project = m_store.project(issue->projectKey);
    return project && project->isServiceDesk;
}

// The body moves between its states only by what the store holds.
void IssueDetailView::follow()
{
    if (const std::optional<Issue> issue = m_store.issue(m_key)) {
        show(*issue);
        return;
    }
    if (const auto error = m_store.detailErrors().constFind(m_key); error != m_store.detailErrors().cend()) {
        m_unavailable->setContent(QStringLiteral("exclamationmark.triangle"),
                                  QStringLiteral("Ticket indisponible"), *error, QStringLiteral("Réessayer"),
                                  false);
        m_body->setCurrentWidget(m_unavailable);
        return;
    }
    m_body->setCurrentWidget(m_body->widget(0));
}

void IssueDetailView::show(const Issue &issue)
{
    const bool made = !m_content;
    if (made) {
        m_content = makeContent(issue);
        m_body->addWidget(m_content);
    }
    m_title->update(issue);
    m_properties->update(issue);
    m_description->update(issue);
    m_subIssues->update(issue);
    m_header->breadcrumb()->update(issue);
    m_context->setAttachments(issue.attachments);
    m_attachments->update(issue);
    m_attachments->setVisible(issue.hasDetails);
    m_subIssues->setVisible(!issue.subtasks.isEmpty());
    m_activity->update(issue);
    m_composer->setAllowsInternal(allowsInternal());
    m_body->setCurrentWidget(m_content);
    // The keyboard given to the detail while it loaded goes on to its first control, which shows it; in a
    // window a sheet covers, once the window has it back.
    if (made && window()->focusWidget() == this) {
        if (const QList<QWidget *> stops = tabStops(); !stops.isEmpty())
            stops.constFirst()->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *IssueDetailView::makeContent(const Issue &issue)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new DetailHeaderBar(m_store, issue, !m_inWindow);
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(10, 6, 10, 4);
    headerRow->addWidget(m_header);
    layout->addLayout(headerRow);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("detailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from control to control and the area brings each into view; the area itself draws no focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *sections = new QWidget;
    sections->setObjectName(QStringLiteral("sections"));
    sections->setMaximumWidth(columnMaximum);
    // The column takes the width up to its maximum; the margins share the rest, so it stays centred.
    centring->addStretch(1);
    centring->addWidget(sections, 1000);
    centring->addStretch(1);
    auto *stack = new QVBoxLayout(sections);
    stack->setContentsMargins(24, 4, 24, 24);
    stack->setSpacing(20);

    m_title = new TitleEditor(m_store, issue);
    FieldRing::attach(*m_title, fieldRingRadius);
    m_properties = new PropertiesBar(m_store, issue);
    m_attachments = new AttachmentsSection(m_store, m_context, issue);
    m_description = new DescriptionSection(m_store, issue, m_context);
    m_subIssues = new SubIssuesSection(m_store, issue);
    m_activity = new ActivitySection(m_store, issue, m_context);
    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    for (QWidget *section : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_properties),
                             static_cast<QWidget *>(m_description), static_cast<QWidget *>(m_attachments),
                             static_cast<QWidget *>(m_subIssues), static_cast<QWidget *>(divider),
                             static_cast<QWidget *>(m_activity)})
        stack->addWidget(section);
    stack->addStretch(1);
    m_scroll->setWidget(canvas);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    // The composer stays below the scrolling sections.
    m_composer = new CommentComposer(m_store, issue.key, issue.projectKey, allowsInternal());
    auto *composerRow = new QHBoxLayout;
    composerRow->setContentsMargins(16, 0, 16, 14);
    composerRow->addWidget(m_composer);
    layout->addLayout(composerRow);
    // A text field takes every drop that lands on it and would type a file's address: files are the
    // detail's to attach.
    for (QAbstractScrollArea *field : content->findChildren<QAbstractScrollArea *>()) {
        if (qobject_cast<QTextEdit *>(field) || qobject_cast<QPlainTextEdit *>(field))
            field->viewport()->installEventFilter(this);
    }
    return content;
}

QList<QWidget *> IssueDetailView::tabStops() const
{
    QWidget *canvas = m_scroll ? m_scroll->widget() : nullptr;
    QList<TabOrder::Place> places;
    for (QWidget *widget : findChildren<QWidget *>()) {
        // A window of the detail's own (the attachment preview) keeps its controls to itself.
        if (!TabOrder::isStop(*widget, *window()))
            continue;
        // Sections below the fold are read in the order of the scrolled canvas, above the composer.
        if (canvas && canvas->isAncestorOf(widget))
            places.append({widget, 1, QRect(widget->mapTo(canvas, QPoint()), widget->size())});
        else if (m_composer && m_composer->isAncestorOf(widget))
            places.append({widget, 2, QRect(widget->mapTo(this, QPoint()), widget->size())});
        else
            places.append({widget, 0, QRect(widget->mapTo(this, QPoint()), widget->size())});
    }
    return TabOrder::ordered(std::move(places));
}

// Tab and Maj+Tab follow the screen, not the order the controls were made in (tiles, comments and their
// links arrive after the composer). In the inspector the window goes on past either end of the detail; in
// the issue's own window, where the detail is all there is, they come round to its other end.
bool IssueDetailView::focusNextPrevChild(bool next)
{
    if (m_inWindow && TabOrder::step(tabStops(), next, true))
        return true;
    return QWidget::focusNextPrevChild(next);
}

// A click on what takes no keyboard (a label, a heading, the space between sections, the header row)
// reaches here; it gives the detail the keyboard, for letters to act on the issue shown, unless a text is
// being written: its title, description or comment, or a field beside the detail.
void IssueDetailView::mousePressEvent(QMouseEvent *event)
{
    TextFocus::takeOnClick(*this);
    QWidget::mousePressEvent(event);
}

void IssueDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    load();
}

QCoro::Task<> IssueDetailView::load()
{
    const QPointer<IssueDetailView> self(this);
    // The store applies the answer; this view follows it through the store's signals, if it still exists.
    co_await m_store.loadDetails(m_key);
    if (!self)
        co_return;
    self->follow();
}

QList<QUrl> IssueDetailView::droppedFiles(const QList<QUrl> &urls)
{
    return AppStore::regularFiles(urls);
}

void IssueDetailView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls() || !m_store.issue(m_key)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void IssueDetailView::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void IssueDetailView::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    setDropTargeted(false);
}

void IssueDetailView::dropEvent(QDropEvent *event)
{
    setDropTargeted(false);
    const QList<QUrl> files = droppedFiles(event->mimeData()->urls());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Progress, the new attachments and failures are the store's; the upload goes on if the view goes.
    m_store.uploadAttachments(files, m_key);
}

bool IssueDetailView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave) {
        // The field saw the drag too; the overlay goes with it.
        if (isDropTargeted())
            setDropTargeted(false);
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    const QList<QUrl> urls = drop->mimeData()->urls();
    // Text, and links to pages, are the field's to insert.
    if (std::none_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); }))
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::DragEnter)
        dragEnterEvent(static_cast<QDragEnterEvent *>(drop));
    else if (type == QEvent::DragMove)
        dragMoveEvent(static_cast<QDragMoveEvent *>(drop));
    else
        dropEvent(drop);
    return true;
}

bool IssueDetailView::isDropTargeted() const
{
    return m_overlay && m_overlay->isShown();
}

void IssueDetailView::setDropTargeted(bool targeted)
{
    if (targeted && !m_overlay) {
        m_overlay = new DropOverlay(m_key, this);
        m_overlay->setGeometry(rect());
    }
    if (!m_overlay)
        return;
    m_overlay->setShown(targeted);
}

void IssueDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_overlay)
        m_overlay->setGeometry(rect());
}
