#include "FocusScreens.h"

#include "ScreenSession.h"
#include "store/AppStore.h"
#include "store/PaletteMode.h"
#include "views/components/GlassButton.h"
#include "views/components/GlassChip.h"
#include "views/components/GlassToolButton.h"
#include "views/components/ScreenFit.h"
#include "views/components/SegmentedPicker.h"
#include "views/components/SettingsSwitch.h"
#include "views/detail/ADFMediaView.h"
#include "views/detail/ADFTextBlock.h"
#include "views/detail/AttachmentTile.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/DueDateChip.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/SubIssueRows.h"
#include "views/detail/TitleEditor.h"
#include "views/issues/DisplayOptionsView.h"
#include "views/issues/IssueListView.h"
#include "views/issues/IssuesView.h"
#include "views/settings/ThemeTile.h"
#include "views/shell/RootView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

#include <functional>

namespace {

// The control drawn as the keyboard leaves it after a Tab: alone in a window of its own, focused, its
// window in keyboard navigation. The window takes the control and deletes it with itself.
QPixmap focused(QWidget *control)
{
    QWidget host;
    host.setAutoFillBackground(true);
    control->setParent(&host);
    control->resize(control->sizeHint());
    control->move(6, 6);
    host.resize(control->width() + 12, control->height() + 12);
    host.show();
    host.activateWindow();
    QApplication::processEvents();
    host.setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    return host.grab();
}

// One picture of every kind of control, each ringed as the keyboard reached it, captioned.
std::unique_ptr<QWidget> controlRings(ScreenSession &session)
{
    session.startDemo();
    AppStore &store = session.store();
    Attachment file;
    file.id = QStringLiteral("a1");
    file.filename = QStringLiteral("devis-2025.pdf");
    file.mimeType = QStringLiteral("application/pdf");
    file.size = 48'000;
    file.created = store.calendar().now().addDays(-2);
    auto *rows = new SubIssueRows;
    rows->setSubtasks({IssueRef{QStringLiteral("s1"), QStringLiteral("WEB-12"), QStringLiteral("Maquette"),
                                std::nullopt, std::nullopt},
                       IssueRef{QStringLiteral("s2"), QStringLiteral("WEB-13"), QStringLiteral("Relecture"),
                                std::nullopt, std::nullopt}});
    rows->setFixedWidth(280);
    // The plain tool buttons of the toolbars, drawn by the style ("Tout effacer", the composer's @).
    auto *clearAll = new QToolButton;
    clearAll->setText(QStringLiteral("Tout effacer"));
    clearAll->setAutoRaise(true);
    clearAll->setFocusPolicy(Qt::TabFocus);
    auto *switchedOn = new SettingsSwitch(QStringLiteral("Interrupteur"));
    switchedOn->setChecked(true);
    // The display menu's toggles, one of each state, taken from the menu itself.
    DisplayOptionsView display(store);
    QAbstractButton *shown = display.propertyToggles().at(0);
    QAbstractButton *hidden = display.propertyToggles().at(1);
    shown->setChecked(true);
    hidden->setChecked(false);
    const QList<std::pair<QString, QWidget *>> controls{
        {QStringLiteral("Bouton d'outil"), clearAll},
        {QStringLiteral("Bouton"), new GlassButton(QStringLiteral("Annuler"), GlassButton::Look::glass,
                                                   GlassButton::ControlSize::regular)},
        {QStringLiteral("Bouton principal"),
         new GlassButton(QStringLiteral("Créer le ticket"), GlassButton::Look::prominent,
                         GlassButton::ControlSize::regular)},
        {QStringLiteral("Puce"), new GlassChip(QStringLiteral("Échéance"), false)},
        {QStringLiteral("Bouton à menu"),
         new GlassToolButton(QStringLiteral("paperclip"), QStringLiteral("Joindre"))},
        {QStringLiteral("Interrupteur"), new SettingsSwitch(QStringLiteral("Interrupteur"))},
        {QStringLiteral("Interrupteur activé"), switchedOn},
        {QStringLiteral("Propriété affichée"), shown},
        {QStringLiteral("Propriété masquée"), hidden},
        {QStringLiteral("Choix segmenté"),
         new SegmentedPicker(QStringLiteral("Vue"), {QStringLiteral("Liste"), QStringLiteral("Tableau")})},
        {QStringLiteral("Vignette"), new AttachmentTile(store, nullptr, file, QStringLiteral("WEB-1"))},
        {QStringLiteral("Thème"), new ThemeTile(AppearanceMode::dark)},
        {QStringLiteral("Sous-tickets"), rows},
    };
    auto picture = std::make_unique<QWidget>();
    picture->setAutoFillBackground(true);
    auto *grid = new QGridLayout(picture.get());
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    int at = 0;
    for (const auto &[caption, control] : controls) {
        auto *name = new QLabel(caption);
        auto *drawn = new QLabel;
        drawn->setPixmap(focused(control));
        grid->addWidget(name, at, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(drawn, at, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++at;
    }
    return picture;
}

// The inspected issue with the keyboard on the widget `target` picks, reached by Tab: the issue named, else
// the first with a due date.
std::unique_ptr<QWidget> detailWithKeyboardOn(ScreenSession &session,
                                              const std::function<QWidget *(IssueDetailView &)> &target,
                                              QString key = QString())
{
    session.startDemo();
    AppStore &store = session.store();
    const QList<Issue> issues = store.issues();
    for (const Issue &issue : issues) {
        if (key.isEmpty() && issue.dueDate) {
            key = issue.key;
            break;
        }
    }
    if (key.isEmpty() && !issues.isEmpty())
        key = issues.first().key;
    QCoro::waitFor(store.loadDetails(key));
    store.setFocusedKey(key);
    store.setInspectorKey(key);
    auto root = std::make_unique<RootView>(store, session.windows(), session.updater());
    root->resize(1320, 840);
    root->show();
    root->activateWindow();
    QApplication::processEvents();
    if (auto *detail = root->findChild<IssueDetailView *>()) {
        if (QWidget *control = target(*detail)) {
            root->setAttribute(Qt::WA_KeyboardFocusChange);
            control->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
        }
    }
    return root;
}

// The workspace, an issue inspected, with the keyboard on the widget `target` picks, brought there by the
// keys (Tab, else a list key for the issues' rows).
std::unique_ptr<QWidget> workspaceWithKeyboardOn(ScreenSession &session,
                                                 const std::function<QWidget *(RootView &)> &target,
                                                 Qt::FocusReason reason = Qt::TabFocusReason)
{
    session.startDemo();
    AppStore &store = session.store();
    const QString key = store.issues().isEmpty() ? QString() : store.issues().first().key;
    QCoro::waitFor(store.loadDetails(key));
    store.setFocusedKey(key);
    store.setInspectorKey(key);
    auto root = std::make_unique<RootView>(store, session.windows(), session.updater());
    root->resize(1320, 840);
    root->show();
    root->activateWindow();
    QApplication::processEvents();
    if (QWidget *control = target(*root)) {
        root->setAttribute(Qt::WA_KeyboardFocusChange);
        control->setFocus(reason);
        QApplication::processEvents();
    }
    return root;
}

// The workspace with an issue inspected on the screen named, in the room it leaves below the title bar and
// the menu bar: every column fits (the sidebar gives way to the inspector), nothing runs past the edges.
std::unique_ptr<QWidget> smallScreenWorkspace(ScreenSession &session, const QString &screenName)
{
    session.startDemo();
    AppStore &store = session.store();
    const QString key = store.issues().isEmpty() ? QString() : store.issues().first().key;
    QCoro::waitFor(store.loadDetails(key));
    store.setFocusedKey(key);
    store.setInspectorKey(key);
    auto root = std::make_unique<RootView>(store, session.windows(), session.updater());
    QScreen *small = QGuiApplication::primaryScreen();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == screenName)
            small = screen;
    }
    root->setScreen(small);
    constexpr int menuBar = 30;
    const QRect room = small->availableGeometry();
    root->move(room.topLeft());
    root->resize(ScreenFit::fits(room) - QSize(0, menuBar));
    return root;
}

} // namespace

QList<Screen> focusScreens()
{
    return {
        {QStringLiteral("focus-rings"), controlRings},
        {QStringLiteral("main-small-screen"),
         [](ScreenSession &session) { return smallScreenWorkspace(session, QStringLiteral("small")); }},
        {QStringLiteral("main-tiny-screen"),
         [](ScreenSession &session) { return smallScreenWorkspace(session, QStringLiteral("tiny")); }},
        // The palette's whole list in that room: it scrolls between the header and the footer.
        {QStringLiteral("palette-small-screen"),
         [](ScreenSession &session) {
             auto root = smallScreenWorkspace(session, QStringLiteral("small"));
             session.store().setPalette(PaletteMode::root());
             return root;
         }},
        {QStringLiteral("focus-workspace-button"),
         [](ScreenSession &session) {
             return workspaceWithKeyboardOn(session, [](RootView &root) {
                 return root.findChild<QWidget *>(QStringLiteral("workspaceMenuButton"));
             });
         }},
        {QStringLiteral("focus-sidebar-list"),
         [](ScreenSession &session) {
             return workspaceWithKeyboardOn(session, [](RootView &root) {
                 return root.findChild<QWidget *>(QStringLiteral("sidebarList"));
             });
         }},
        // The focused issue's row, where a list key leaves the keyboard.
        {QStringLiteral("focus-issue-row"),
         [](ScreenSession &session) {
             return workspaceWithKeyboardOn(
                 session,
                 [](RootView &root) -> QWidget * {
                     auto *issues = root.findChild<IssuesView *>();
                     return issues ? &issues->list() : nullptr;
                 },
                 Qt::OtherFocusReason);
         }},
        {QStringLiteral("focus-detail-title"),
         [](ScreenSession &session) {
             return detailWithKeyboardOn(session,
                                         [](IssueDetailView &detail) { return detail.titleEditor(); });
         }},
        {QStringLiteral("focus-detail-due-date"),
         [](ScreenSession &session) {
             return detailWithKeyboardOn(
                 session, [](IssueDetailView &detail) { return detail.findChild<DueDateChip *>(); });
         }},
        // The description's link to the payment provider's documentation.
        {QStringLiteral("focus-detail-link"),
         [](ScreenSession &session) {
             return detailWithKeyboardOn(
                 session,
                 [](IssueDetailView &detail) -> QWidget * {
                     const QList<ADFTextBlock *> texts = detail.description()->findChildren<ADFTextBlock *>();
                     for (ADFTextBlock *text : texts) {
                         if (!text->links().isEmpty())
                             return text;
                     }
                     return nullptr;
                 },
                 QStringLiteral("WEB-201"));
         }},
        // The customer's screenshot at the top of the support issue's description.
        {QStringLiteral("focus-detail-picture"),
         [](ScreenSession &session) {
             return detailWithKeyboardOn(
                 session,
                 [](IssueDetailView &detail) -> QWidget * {
                     ADFMediaView *media = detail.description()->findChild<ADFMediaView *>();
                     return media ? media->entryWidgets().value(0) : nullptr;
                 },
                 QStringLiteral("SUP-41"));
         }},
        // The comment field, whose glass wears the ring while it has the keyboard.
        {QStringLiteral("focus-comment-field"),
         [](ScreenSession &session) {
             return detailWithKeyboardOn(session, [](IssueDetailView &detail) -> QWidget * {
                 return detail.composer() ? detail.composer()->editor() : nullptr;
             });
         }},
        // "Modifier" over the first line of a description that runs the whole width below it.
        {QStringLiteral("focus-detail-edit-description"),
         [](ScreenSession &session) {
             return detailWithKeyboardOn(
                 session,
                 [](IssueDetailView &detail) -> QWidget * {
                     DescriptionSection *description = detail.description();
                     return description ? description->editButton() : nullptr;
                 },
                 QStringLiteral("WEB-202"));
         }},
    };
}
