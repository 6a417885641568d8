/*
 * Builds the form for a new issue and keeps m_form as the one record of what is chosen and typed.
 * Text edits and chip choices write into m_form; refresh() then pushes titles, open lists and the
 * create button's state back out from the form and the store. Submitting turns the form into a
 * draft, locks the two texts and waits for the store in a coroutine that checks the sheet still
 * exists before touching it again. m_submitting blocks a second creation meanwhile, and must
 * change before showSubmitting() and refresh(), which read it.
 */
#include "views/create/CreateIssueView.h"

#include "store/AppStore.h"
#include "views/components/Avatar.h"
#include "views/components/ControlKeys.h"
#include "views/components/FieldRing.h"
#include "views/components/FlowLayout.h"
#include "views/components/GlassButton.h"
#include "views/components/GlassChip.h"
#include "views/components/GlassCircleButton.h"
#include "views/components/OptionListView.h"
#include "views/components/PickerList.h"
#include "views/components/PriorityIcon.h"
#include "views/components/ProjectBadge.h"
#include "views/components/SettingsSwitch.h"
#include "views/components/ShortcutText.h"
#include "views/components/SymbolView.h"
#include "views/components/ToneLabel.h"
#include "views/components/TypeIcon.h"
#include "views/create/CreationTitleField.h"
#include "views/mentions/MentionController.h"
#include "views/mentions/MentionSuggestions.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int formWidth = 680;
constexpr int formMargin = 22;
constexpr int titleMaxLines = 3;
// The description is never shorter or taller than these two heights, in pixels; a longer text
// scrolls inside the field.
constexpr int descriptionMinHeight = 150;
constexpr int descriptionMaxHeight = 280;
constexpr int createLabelWidth = 110;
constexpr qreal fieldRingRadius = 8;

// The shortcut, the hint beside the button and the button's tool tip all take the keys from here,
// so they cannot disagree.
QKeySequence createShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Return);
}

// A text field drawn straight on the sheet: no frame, a see-through base, no margin of its own.
void makeBare(QPlainTextEdit *field, const QFont &font)
{
    field->setFrameShape(QFrame::NoFrame);
    field->setFont(font);
    // Tab leaves the field instead of typing a tab character, so the keyboard can reach the rest
    // of the sheet.
    field->setTabChangesFocus(true);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette clear = field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(clear);
    // Without a document margin, the fit methods can work out a field's height from its lines, its
    // frame and a constant alone.
    field->document()->setDocumentMargin(0);
    field->viewport()->setAutoFillBackground(false);
}

// The colour is read from the widget's palette at each painting, so a palette change shows at the
// next repaint.
void paintSymbol(QPainter &painter, const QRectF &rect, QStringView name, const QWidget &on)
{
    Symbols::paint(painter, rect, name, Theme::text(on.palette(), TextStyle::secondary));
}

// The order of the Chip enumerators is the index into m_chips, m_lists and the tables in
// makeChip() and makeList(), and refresh() casts an index back to a Chip. Reordering the
// enumerators means reordering both tables.
int chipIndex(CreateIssueView::Chip chip)
{
    return int(chip);
}

} // namespace

CreateIssueView::CreateIssueView(AppStore &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_title(new CreationTitleField)
    , m_description(new QPlainTextEdit)
    , m_suggestions(new MentionSuggestions(this))
    , m_mentions(new MentionController(store, m_description, this))
    , m_createMore(new SettingsSwitch(QStringLiteral("Créer d'autres tickets")))
    , m_create(new GlassButton(QStringLiteral("Créer le ticket"), GlassButton::Look::prominent,
                               GlassButton::ControlSize::large))
    , m_close(new GlassCircleButton(
          QStringLiteral("xmark"),
          ShortcutText::withShortcut(QStringLiteral("Fermer"), QKeySequence(Qt::Key_Escape))))
{
    setObjectName(QStringLiteral("createIssue"));
    setWindowTitle(QStringLiteral("Nouveau ticket"));
    setFixedWidth(formWidth);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(formMargin, formMargin, formMargin, formMargin);
    stack->setSpacing(0);
    // The sheet takes the size its layout asks for, so it grows and shrinks as the title and the
    // description change height.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    // The chips are made before any layout, because chip() reads this array and would give null
    // for an empty slot.
    for (const Chip chip : {Chip::project, Chip::type, Chip::priority, Chip::assignee, Chip::labels})
        m_chips[std::size_t(chipIndex(chip))] = makeChip(chip);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(chip(Chip::project));
    header->addWidget(new SymbolView(QStringLiteral("chevron.right"), TextStyle::tertiary, 9));
    header->addWidget(new ToneLabel(QStringLiteral("Nouveau ticket"), TextStyle::secondary,
                                    Theme::font(13, QFont::Medium)));
    header->addStretch(1);
    m_close->setObjectName(QStringLiteral("closeButton"));
    header->addWidget(m_close);
    stack->addLayout(header);
    stack->addSpacing(18);

    m_title->setObjectName(QStringLiteral("titleField"));
    makeBare(m_title, Theme::font(22, QFont::DemiBold));
    m_title->setPlaceholderText(QStringLiteral("Titre du ticket"));
    m_title->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stack->addWidget(m_title);
    stack->addSpacing(10);

    m_description->setObjectName(QStringLiteral("descriptionField"));
    makeBare(m_description, Theme::font(14));
    m_description->setPlaceholderText(QStringLiteral("Ajouter une description… (Markdown accepté)"));
    stack->addWidget(m_description);

    stack->addSpacing(14);
    auto *chipRow = new QWidget;
    chipRow->setObjectName(QStringLiteral("chipRow"));
    auto *flow = new FlowLayout(8, 8, chipRow);
    flow->setContentsMargins(0, 0, 0, 0);
    // The project chip is already in the header. The loop variable hides the method of the same
    // name, hence the explicit this.
    for (const Chip chip : {Chip::type, Chip::priority, Chip::assignee, Chip::labels})
        flow->addWidget(this->chip(chip));
    // This is the room between the margins: 680 - 2 × 22 = 636. Since the sheet's size follows its
    // layout, this row also keeps the sheet at least 680 wide. The fixed width tells the flow
    // where to wrap.
    chipRow->setFixedWidth(formWidth - 2 * formMargin);
    stack->addWidget(chipRow);
    stack->addSpacing(14);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setForegroundRole(QPalette::Mid);
    stack->addWidget(divider);
    stack->addSpacing(14);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(12);
    m_createMore->setObjectName(QStringLiteral("createMoreSwitch"));
    m_createMore->setCheckable(true);
    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(6);
    switchRow->addWidget(m_createMore);
    auto *createMoreLabel =
        new ToneLabel(QStringLiteral("Créer d'autres tickets"), TextStyle::primary, Theme::font(12));
    createMoreLabel->setObjectName(QStringLiteral("createMoreLabel"));
    m_createMore->labelWith(createMoreLabel);
    switchRow->addWidget(createMoreLabel);
    footer->addLayout(switchRow);
    footer->addStretch(1);
    footer->addWidget(
        new ToneLabel(ShortcutText::of(createShortcut()), TextStyle::tertiary, Theme::font(11)));
    m_create->setObjectName(QStringLiteral("createButton"));
    // Plain Return belongs to the fields and lists, and to the button the keyboard is on: from anywhere
    // else, only Ctrl+Return creates.
    m_create->setAutoDefault(false);
    m_create->setDefault(false);
    // A click on it leaves the keyboard in the text being written, where it stays after a refusal; Tab
    // reaches it.
    m_create->setFocusPolicy(Qt::TabFocus);
    m_create->setMinimumWidth(std::max(m_create->sizeHint().width(), createLabelWidth));
    m_create->setToolTip(ShortcutText::withShortcut(QStringLiteral("Créer le ticket"), createShortcut()));
    footer->addWidget(m_create);
    stack->addLayout(footer);

    // The popup is a child of the sheet, so unless hidden here it would appear together with it.
    m_suggestions->hide();
    m_mentions->setPopup(m_suggestions);
    for (QWidget *field : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_description)})
        FieldRing::attach(*field, fieldRingRadius);

    // Tab moves on from the title, which grows from one to three lines and scrolls beyond.
    setTabOrder(m_title, m_description);

    connect(m_title->document(), &QTextDocument::contentsChanged, this, &CreateIssueView::titleEdited);
    // The layout reports a new size for a wrapped line as well as for a typed line break, so the
    // height follows both.
    connect(m_title->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &CreateIssueView::fitTitleHeight);
    // The description is optional, so the create button is not looked at again here, unlike in
    // titleEdited().
    connect(m_description->document(), &QTextDocument::contentsChanged, this,
            [this] { m_form.details = m_description->toPlainText(); });
    connect(m_description->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &CreateIssueView::fitDescriptionHeight);
    // The popup moves for two reasons: new suggestions change its size, and a moving cursor
    // changes the place it hangs from.
    connect(m_mentions, &MentionController::suggestionsChanged, this, &CreateIssueView::placeSuggestions);
    connect(m_description, &QPlainTextEdit::cursorPositionChanged, this, &CreateIssueView::placeSuggestions);
    connect(m_createMore, &QAbstractButton::toggled, this, [this](bool on) { m_form.createMore = on; });
    connect(m_create, &QAbstractButton::clicked, this, &CreateIssueView::submit);
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    for (const QKeySequence &keys : {createShortcut(), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // A shortcut fires even while the create button is disabled, so validity is checked
            // here too.
            if (isValid())
                submit();
        });
    }

    // Return presses the button the keyboard is on, "Créer le ticket" included, as Space does.
    ControlKeys::pressButtonsWithReturn(*this);

    // What the lists offer comes from the store and may arrive while the sheet is open.
    for (const auto signal :
         {&AppStore::projectsChanged, &AppStore::projectDetailsChanged, &AppStore::assignablesChanged,
          &AppStore::availableAssigneesChanged, &AppStore::availableLabelsChanged,
          &AppStore::prioritiesChanged, &AppStore::issuesChanged, &AppStore::meChanged})
        connect(&m_store, signal, this, &CreateIssueView::refresh);

    // The program ends with this sheet open (an update's restart, or the text came back from the site): what
    // is written here comes back in the next start's sheet. A creation on its way is its send's to keep.
    connect(&m_store, &AppStore::whatIsWrittenWanted, this, [this] {
        // A sheet that is closed but not yet destroyed still receives this signal; the visibility
        // check keeps its discarded text from being stored.
        if (isVisible() && !m_submitting)
            m_store.keepCreationBeingWritten(m_form);
    });

    // What the user wrote for a creation that failed once its sheet had closed comes back here.
    if (std::optional<CreationForm> unsent = m_store.takeUnsentCreation()) {
        // The form is replaced whole before the fields are filled, because filling them runs the
        // change handlers, which write into the form. The title's handler then finds its text
        // already there and stops.
        m_form = std::move(*unsent);
        m_title->setPlainText(m_form.summary);
        m_title->moveCursor(QTextCursor::End);
        m_description->setPlainText(m_form.details);
        m_createMore->setChecked(m_form.createMore);
    }

    // The fields get their heights here rather than waiting for a first size change, which an
    // empty document may not report.
    fitTitleHeight();
    fitDescriptionHeight();
    refresh();
}

// Decides both whether the create button is enabled and whether the shortcuts act.
bool CreateIssueView::isValid() const
{
    return m_form.isComplete() && !m_submitting;
}

// Read from the store at each call, so the answer can change once the project's metadata is
// loaded. Without a project there are no types.
QList<IssueType> CreateIssueView::issueTypes() const
{
    if (m_form.projectKey.isEmpty())
        return {};
    return CreationForm::offeredTypes(m_store.project(m_form.projectKey));
}

// The form keeps only the type's id, so the type is looked up among those offered at this moment.
std::optional<IssueType> CreateIssueView::selectedType() const
{
    return m_form.selectedType(issueTypes());
}

QList<JiraUser> CreateIssueView::assignableUsers() const
{
    const auto entry = m_store.assignables().constFind(m_form.projectKey);
    // A project without an entry is passed as nullopt and one with an empty list as that list, so
    // the form can tell "not known" from "nobody".
    const std::optional<QList<JiraUser>> projectAssignables =
        entry != m_store.assignables().cend() ? std::optional<QList<JiraUser>>(*entry) : std::nullopt;
    return CreationForm::assignableUsers(projectAssignables, m_store.availableAssignees(), m_store.me());
}

QStringList CreateIssueView::labelList() const
{
    return CreationForm::labelList(m_store.availableLabels(), m_form.labels);
}

// This getter and the next are defined here because the header only declares the button classes by
// name, and converting to the base class needs their full definition.
QAbstractButton *CreateIssueView::createMoreSwitch() const
{
    return m_createMore;
}

QAbstractButton *CreateIssueView::createButton() const
{
    return m_create;
}

// Builds the rows afresh from the form and the store, marking what is chosen now. It is used both
// to fill a new list and to update an open one from refresh().
QList<OptionItem> CreateIssueView::options(Chip chip)
{
    // The rows are handed to a list and their actions run later, so each checks that the sheet
    // still exists. They also capture copies of the key, id or value, since the loop references
    // are gone by then.
    const QPointer<CreateIssueView> self(this);
    QList<OptionItem> rows;
    switch (chip) {
    case Chip::project:
        for (const Project &project : m_store.projects()) {
            rows.append(OptionItem{project.key, project.name, project.key,
                                   OptionIcon{OptionIcon::Project{project}}, project.key == m_form.projectKey,
                                   std::nullopt, false, [self, key = project.key] {
                                       if (self)
                                           self->setProject(key);
                                   }});
        }
        break;
    case Chip::type:
        for (const IssueType &type : issueTypes()) {
            rows.append(OptionItem{type.id, type.name, std::nullopt, OptionIcon{OptionIcon::Type{type}},
                                   type.id == m_form.typeID, std::nullopt, false, [self, id = type.id] {
                                       if (self)
                                           self->setType(id);
                                   }});
        }
        break;
    case Chip::priority: {
        const QList<IssuePriority> priorities = m_store.priorityOptions();
        for (qsizetype index = 0; index < priorities.size(); ++index) {
            const IssuePriority &priority = priorities[index];
            // The rows are numbered from 1, so the priority at index 0 shows "1".
            rows.append(OptionItem{priority.id, priority.displayName(), std::nullopt,
                                   OptionIcon{OptionIcon::Priority{priority.level}},
                                   m_form.priority && m_form.priority->id == priority.id,
                                   QString::number(index + 1), false, [self, priority] {
                                       if (self)
                                           self->setPriority(priority);
                                   }});
        }
        break;
    }
    case Chip::assignee: {
        // The first row stands for no assignee: it is marked while the form has none, and choosing
        // it clears the form's value.
        rows.append(OptionItem{QStringLiteral("none"), QStringLiteral("Non assigné"), std::nullopt,
                               OptionIcon{OptionIcon::User{std::nullopt}}, !m_form.assignee, std::nullopt,
                               false, [self] {
                                   if (self)
                                       self->setAssignee(std::nullopt);
                               }});
        const std::optional<JiraUser> &me = m_store.me();
        for (const JiraUser &user : assignableUsers()) {
            // With no signed-in user known, no row is marked "Moi".
            const bool isMe = me && me->id == user.id;
            rows.append(OptionItem{
                user.id, user.name, isMe ? std::optional<QString>(QStringLiteral("Moi")) : std::nullopt,
                OptionIcon{OptionIcon::User{user}}, m_form.assignee && m_form.assignee->id == user.id,
                std::nullopt, false, [self, user] {
                    if (self)
                        self->setAssignee(user);
                }});
        }
        break;
    }
    case Chip::labels:
        for (const QString &label : labelList()) {
            // Stays open so that several labels can be chosen in a row.
            rows.append(OptionItem{label, label, std::nullopt, OptionIcon{OptionIcon::Label{label}},
                                   m_form.labels.contains(label), std::nullopt, true, [self, label] {
                                       if (self)
                                           self->toggle(label);
                                   }});
        }
        break;
    }
    return rows;
}

void CreateIssueView::setProject(const QString &key)
{
    // False means there is nothing to update, so the type chosen for the project is left alone and
    // no metadata is loaded.
    if (!m_form.changeProject(key))
        return;
    // Mentions are looked up in the chosen project; an empty key is passed as no project at all.
    m_mentions->setScope(std::nullopt, key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    // The chips show the new project and the cleared type at once; prepareProject() refreshes
    // again when the default type is known. Its task is not awaited: it starts running at the call
    // and carries on by itself.
    refresh();
    prepareProject();
}

void CreateIssueView::setType(const QString &id)
{
    m_form.typeID = id;
    refresh();
}

void CreateIssueView::setPriority(const std::optional<IssuePriority> &priority)
{
    m_form.priority = priority;
    refresh();
}

void CreateIssueView::setAssignee(const std::optional<JiraUser> &user)
{
    m_form.assignee = user;
    refresh();
}

void CreateIssueView::toggle(const QString &label)
{
    m_form.toggle(label);
    refresh();
}

QCoro::Task<> CreateIssueView::prepareProject()
{
    // The copy lives in the coroutine, so it stays the same if another project is chosen during
    // the wait.
    const QString key = m_form.projectKey;
    if (key.isEmpty())
        co_return;
    const QPointer<CreateIssueView> self(this);
    co_await m_store.loadProjectMeta(key);
    // The sheet may have been destroyed during the wait, so from here on the members are reached
    // through the guarded pointer.
    if (!self)
        co_return;
    // A type chosen meanwhile, by the user or by another preparation, is kept.
    if (self->m_form.typeID)
        co_return;
    // The types are those of the project chosen by now, not of the one awaited. If A is chosen and
    // then B, A's answer also looks among B's types, and B's own answer comes later.
    self->m_form.typeID = CreationForm::defaultTypeID(self->issueTypes());
    self->refresh();
}

void CreateIssueView::submit()
{
    if (m_submitting)
        return;
    // The people picked in the suggestions come first, so they win over a candidate of the same name.
    std::optional<IssueDraft> draft =
        m_form.draft(m_mentions->mentioned() + m_store.mentionCandidates(std::nullopt, m_form.projectKey));
    // An incomplete form gives no draft; nothing has been changed yet, so leaving here needs no
    // undoing.
    if (!draft)
        return;
    // Pressed from the keyboard, « Créer le ticket » gets it back once the site has answered: after a
    // refusal, the next Return tries again.
    ControlKeys::holdWhileBusy(*m_create, *this);
    // Set before the next two calls, which read it to lock the texts and to turn the button busy.
    m_submitting = true;
    showSubmitting();
    // isValid() is now false, so this disables the button, and Qt moves the focus off a disabled
    // widget. That is why holdWhileBusy() has to come first.
    refresh();
    // The form is passed by value, so a chip changed during the wait alters m_form but not the
    // copy that goes with the creation.
    create(std::move(*draft), m_form);
}

// The title and the description being sent stay as they were sent: dimmed, they take no typing until the
// creation is answered, so nothing typed meanwhile is emptied with them or closed away.
void CreateIssueView::showSubmitting()
{
    // Index 0 is the title and 1 the description, in the fields as in the saved palettes.
    for (std::size_t index = 0; index < m_typingPalettes.size(); ++index) {
        QPlainTextEdit *field = index == 0 ? m_title : m_description;
        // A field already in the wanted state is skipped. Otherwise a second call during a
        // creation would save the dimmed palette as the one for typing, and the text would stay
        // dimmed afterwards.
        if (field->isReadOnly() == m_submitting)
            continue;
        field->setReadOnly(m_submitting);
        if (!m_submitting) {
            field->setPalette(m_typingPalettes[index]);
            continue;
        }
        m_typingPalettes[index] = field->palette();
        QPalette dimmed = field->palette();
        dimmed.setColor(QPalette::Text, Theme::text(dimmed, TextStyle::tertiary));
        field->setPalette(dimmed);
    }
}

// Not bound to the sheet: closed meanwhile, the issue is still created, announced and focused by the store.
QCoro::Task<> CreateIssueView::create(IssueDraft draft, CreationForm written)
{
    // After the wait this may be gone, so what is needed then is held in locals: the store, a
    // guarded pointer and the people picked.
    AppStore &store = m_store;
    const QPointer<CreateIssueView> self(this);
    const QList<JiraUser> picked = m_mentions->mentioned();
    // The store can ask through this callback whether the sheet is on screen at that moment; a
    // closed or destroyed sheet answers no.
    AppStore::CreationSheet sheet{std::move(written), [self] { return self && self->isVisible(); }};
    const std::optional<QString> key = co_await store.create(std::move(draft), std::move(sheet));
    if (!self)
        co_return;
    // Cleared before anything else, so that the fields unlock and refresh() can enable the button
    // again.
    self->m_submitting = false;
    self->showSubmitting();
    // A key means the issue was created. With the switch off the sheet closes; with it on, only
    // the texts are emptied and the chips keep their values; without a key nothing is emptied.
    if (key && !self->m_form.createMore) {
        self->accept();
        co_return;
    }
    if (key) {
        self->m_form.clearTexts();
        self->m_title->clear();
        self->m_description->clear();
        // Only the people picked before the sending are forgotten, as the text that mentioned them
        // has just been emptied.
        self->m_mentions->forget(picked);
        self->m_title->setFocus(Qt::OtherFocusReason);
    }
    // A refusal keeps every value for another attempt.
    self->refresh();
    // This follows refresh() because a button that is still disabled could not take the keyboard
    // back.
    ControlKeys::giveBackAfterBusy(*self->m_create, *self, *self->m_title);
}

void CreateIssueView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A widget can be shown more than once, for instance after being hidden. The default project
    // and the focus are set the first time only, so a later showing does not disturb what was
    // written.
    if (m_appeared)
        return;
    m_appeared = true;
    // A form brought back from a failed creation may already have its project, and keeps it.
    if (m_form.projectKey.isEmpty())
        setProject(m_store.defaultProjectKey().value_or(QString()));
    m_title->setFocus(Qt::OtherFocusReason);
    // A project that came back with an unsent creation did not pass through setProject(), so it is
    // prepared here. After a default project was just chosen this is a second preparation, which
    // leaves a chosen type alone; without a project it returns at once.
    prepareProject();
}

GlassChip *CreateIssueView::makeChip(Chip which)
{
    auto *chip = new GlassChip(QString(), false, this);
    // The names are in the order of the Chip enumerators.
    static const char *const names[] = {"projectChip", "typeChip", "priorityChip", "assigneeChip",
                                        "labelsChip"};
    chip->setObjectName(QString::fromLatin1(names[chipIndex(which)]));
    // The list is built when the chip calls this, not now, so it starts from the options as they
    // are at that time.
    chip->setContent(
        [this, which](GlassChip::Dismiss dismiss) { return makeList(which, std::move(dismiss)); });
    // The icons read the form when painting: a change only asks for a repaint.
    switch (which) {
    case Chip::project:
        // The icon callbacks use this and the chip without a guard, unlike the rows' actions: the
        // chip holds them and is itself a child of the sheet.
        chip->setIcon(14, [this, chip](QPainter &painter, const QRectF &rect) {
            if (const std::optional<Project> project =
                    m_form.projectKey.isEmpty() ? std::nullopt : m_store.project(m_form.projectKey))
                ProjectBadge::paint(painter, rect, *project);
            else
                paintSymbol(painter, rect, u"folder", *chip);
        });
        break;
    case Chip::type:
        // Drawn in the icon's room of the larger chips, so the titles line up.
        chip->setIcon(13, [this, chip](QPainter &painter, const QRectF &rect) {
            if (const std::optional<IssueType> type = selectedType()) {
                // The square is centred in the room given: for 13 by 13 at the origin the centre
                // is (6.5, 6.5), so it runs from (1, 1) to (12, 12).
                const QRectF square(rect.center() - QPointF(5.5, 5.5), QSizeF(11, 11));
                TypeIcon::paint(painter, square, *type);
            } else {
                paintSymbol(painter, rect, u"square.dashed", *chip);
            }
        });
        break;
    case Chip::priority:
        chip->setIcon(13, [this](QPainter &painter, const QRectF &rect) {
            PriorityIcon::paint(painter, rect,
                                m_form.priority ? m_form.priority->level : PriorityLevel::none);
        });
        break;
    case Chip::assignee:
        chip->setIcon(16, [this](QPainter &painter, const QRectF &rect) {
            Avatar::paint(painter, rect, m_form.assignee,
                          Avatar::photoToPaint(painter, rect, m_form.assignee));
        });
        // An avatar may be painted before its photo is there, so the chip has to be drawn again
        // later.
        Avatar::repaintWhenPhotosArrive(chip);
        break;
    case Chip::labels:
        chip->setIcon(
            13, [chip](QPainter &painter, const QRectF &rect) { paintSymbol(painter, rect, u"tag", *chip); });
        break;
    }
    return chip;
}

QWidget *CreateIssueView::makeList(Chip which, std::function<void()> dismiss)
{
    // These texts too are in the order of the Chip enumerators.
    static const QString placeholders[] = {QStringLiteral("Projet…"), QStringLiteral("Type de ticket…"),
                                           QStringLiteral("Priorité…"), QStringLiteral("Assigner à…"),
                                           QStringLiteral("Étiquettes…")};
    auto *list = new OptionListView(placeholders[chipIndex(which)], options(which), std::move(dismiss));
    // Labels are the only property for which a new value can be typed. toggle() adds it to the
    // form, and as labelList() includes the chosen labels, the next refresh gives it a row.
    if (which == Chip::labels) {
        const QPointer<CreateIssueView> self(this);
        list->offerCreation(
            [self](const QString &label) {
                if (self)
                    self->toggle(label);
            },
            PickerList::createLabelTitle);
    }
    // The weak pointer turns null when the list is destroyed, which is how refresh() tells the
    // lists that still exist. A newer list for the same chip takes the slot over.
    m_lists[std::size_t(chipIndex(which))] = list;
    return list;
}

// Changes nothing in the form, so it can follow any change of the form, the store or m_submitting.
// Each call recomputes everything, which is why typing in the title does not go through it.
void CreateIssueView::refresh()
{
    const std::optional<Project> project =
        m_form.projectKey.isEmpty() ? std::nullopt : m_store.project(m_form.projectKey);
    chip(Chip::project)->setTitle(project ? project->name : QStringLiteral("Projet"));
    const std::optional<IssueType> type = selectedType();
    chip(Chip::type)->setTitle(type ? type->name : QStringLiteral("Type"));
    chip(Chip::priority)
        ->setTitle(m_form.priority ? m_form.priority->displayName() : QStringLiteral("Priorité"));
    chip(Chip::assignee)->setTitle(m_form.assignee ? m_form.assignee->name : QStringLiteral("Non assigné"));
    chip(Chip::labels)->setTitle(m_form.labelsTitle());
    // The titles are set above, but the icons are painted from the form, so each chip needs a
    // repaint even when its title stays the same.
    for (GlassChip *chip : m_chips)
        chip->update();
    for (std::size_t index = 0; index < m_lists.size(); ++index) {
        // Choosing a label leads here through toggle(), so an open list gets its new rows while
        // the action of one of its old rows is still running.
        if (m_lists[index])
            m_lists[index]->setItems(options(Chip(index)));
    }
    m_create->setEnabled(isValid());
    m_create->setBusy(m_submitting);
}

void CreateIssueView::titleEdited()
{
    const QString text = m_title->toPlainText();
    // The document also reports changes that leave the text as it was, and the form may already
    // hold this text.
    if (text == m_form.summary)
        return;
    m_form.summary = text;
    // Only the button depends on the title here, so a keystroke does not rebuild the chips and the
    // lists.
    m_create->setEnabled(isValid());
}

void CreateIssueView::fitTitleHeight()
{
    const QFontMetrics metrics(m_title->font());
    // A plain text document's layout gives its height in lines, not pixels. An empty title counts
    // as 1 line and five lines count as 3, beyond which the field scrolls.
    const int lines = std::clamp(
        int(std::ceil(m_title->document()->documentLayout()->documentSize().height())), 1, titleMaxLines);
    // With a line spacing of 27 and no frame, two lines give 2 × 27 + 0 + 4 = 58 pixels.
    m_title->setFixedHeight(lines * metrics.lineSpacing() + 2 * m_title->frameWidth() + 4);
}

void CreateIssueView::fitDescriptionHeight()
{
    const QFontMetrics metrics(m_description->font());
    const int lines = int(std::ceil(m_description->document()->documentLayout()->documentSize().height()));
    // Here the pixels are limited rather than the lines. With a spacing of 17 and no frame, five
    // lines need 89 and get 150, nine get 157, and twenty need 344 and get 280.
    m_description->setFixedHeight(
        std::clamp(lines * metrics.lineSpacing() + 2 * m_description->frameWidth() + 4, descriptionMinHeight,
                   descriptionMaxHeight));
}

// The suggestions float just below the line being written, inside the sheet.
void CreateIssueView::placeSuggestions()
{
    const QSize size = m_suggestions->sizeHint();
    // The size is settled first, because both corrections below depend on it.
    m_suggestions->resize(size);
    const QRect cursor = m_description->cursorRect();
    // The cursor's rectangle is in the viewport's coordinates, while the popup is placed in the
    // sheet's. It starts 4 pixels under the line.
    QPoint at = m_description->viewport()->mapTo(this, cursor.bottomLeft() + QPoint(0, 4));
    // The popup is kept inside the right edge: 260 wide in a sheet of 680, it starts at 420 at
    // most. The inner max keeps the upper bound from falling below 0 when the popup is wider than
    // the sheet, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - size.width())));
    // Without room below, the popup goes above the line. In a sheet 400 high, a popup of 120 at y
    // 344 would end at 464; with the line's top at 320 it moves to 200. It never starts above the
    // sheet's top.
    if (at.y() + size.height() > height())
        at.setY(std::max(0, m_description->viewport()->mapTo(this, cursor.topLeft()).y() - size.height()));
    m_suggestions->move(at);
    // The popup overlaps its sibling widgets, such as the chip row, and has to be drawn over them.
    m_suggestions->raise();
}
