#include "views/palette/PaletteRows.h"

#include "models/ActivityPeriod.h"
#include "models/AppearanceMode.h"
#include "models/IssueScope.h"
#include "store/AppStore.h"
#include "store/PaletteMode.h"
#include "views/WindowOpener.h"
#include "views/components/CommandShortcuts.h"
#include "views/components/ShortcutText.h"

#include <QKeySequence>
#include <QPointer>

namespace {

OptionIcon symbol(const QString &name)
{
    return OptionIcon{OptionIcon::Symbol{name}};
}

OptionItem row(QString id, QString title, const QString &symbolName, std::optional<QString> shortcut,
               bool keepsOpen, std::function<void()> run)
{
    return OptionItem{std::move(id), std::move(title),    std::nullopt, symbol(symbolName),
                      false,         std::move(shortcut), keepsOpen,    std::move(run)};
}

// The key of a menu command, written as this desktop writes it.
std::optional<QString> keys(const QKeySequence &sequence)
{
    return ShortcutText::of(sequence);
}

std::optional<QString> letter(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

PaletteRows::PaletteRows(AppStore &store, WindowOpener &opener)
    : m_store(store)
    , m_opener(opener)
{
}

OptionItem PaletteRows::issueItem(const Issue &issue) const
{
    const QPointer<AppStore> store(&m_store);
    return OptionItem{QStringLiteral("issue:") + issue.key,
                      issue.summary,
                      issue.key,
                      OptionIcon{OptionIcon::Status{issue.status}},
                      false,
                      std::nullopt,
                      false,
                      [store, key = issue.key] {
                          if (!store)
                              return;
                          store->setFocusedKey(key);
                          store->setInspectorKey(key);
                      }};
}

QList<OptionItem> PaletteRows::actionItems() const
{
    const QPointer<AppStore> store(&m_store);
    WindowOpener *opener = &m_opener;
    const QStringList targets = m_store.actionTargets();
    const auto picker = [store, targets](PickerKind kind) {
        return [store, targets, kind] {
            if (store)
                store->setPalette(PaletteMode::picker(kind, targets));
        };
    };

    QList<OptionItem> rows;
    rows.append(row(QStringLiteral("new"), QStringLiteral("Nouveau ticket"),
                    QStringLiteral("square.and.pencil"), letter("C"), false, [store] {
                        if (store)
                            store->newIssue();
                    }));
    if (!targets.isEmpty()) {
        rows.append(row(QStringLiteral("status"), QStringLiteral("Changer le statut…"),
                        QStringLiteral("circle.dashed"), letter("S"), true, picker(PickerKind::status)));
        rows.append(row(QStringLiteral("priority"), QStringLiteral("Changer la priorité…"),
                        QStringLiteral("chart.bar.fill"), letter("P"), true, picker(PickerKind::priority)));
        rows.append(row(QStringLiteral("assignee"), QStringLiteral("Assigner à…"),
                        QStringLiteral("person.crop.circle"), letter("A"), true,
                        picker(PickerKind::assignee)));
        rows.append(row(QStringLiteral("me"), QStringLiteral("M'assigner"),
                        QStringLiteral("person.fill.checkmark"), letter("I"), false, [store, targets] {
                            // Before the signed-in user is known, assigning "me" would unassign the issues.
                            if (store && store->me())
                                store->assign(store->me(), targets);
                        }));
        rows.append(row(QStringLiteral("labels"), QStringLiteral("Étiquettes…"), QStringLiteral("tag"),
                        letter("L"), true, picker(PickerKind::labels)));
        rows.append(row(QStringLiteral("copy-key"), QStringLiteral("Copier la clé"), QStringLiteral("number"),
                        keys(CommandShortcuts::copyKey()), false, [store, targets] {
                            if (store)
                                store->copyKeys(targets);
                        }));
    }
    if (targets.size() == 1) {
        const QString key = targets.first();
        rows.append(row(QStringLiteral("copy-branch"), QStringLiteral("Copier le nom de branche git"),
                        QStringLiteral("arrow.triangle.branch"), keys(CommandShortcuts::copyBranch()), false,
                        [store, key] {
                            if (store)
                                store->copyBranch(key);
                        }));
        rows.append(row(QStringLiteral("copy-link"), QStringLiteral("Copier le lien"), QStringLiteral("link"),
                        keys(CommandShortcuts::copyLink()), false, [store, key] {
                            if (store)
                                store->copyLink(key);
                        }));
        rows.append(row(QStringLiteral("browser"), QStringLiteral("Ouvrir dans Jira"),
                        QStringLiteral("safari"), keys(CommandShortcuts::openInBrowser()), false,
                        [store, key] {
                            if (store)
                                store->openInBrowser(key);
                        }));
        rows.append(row(QStringLiteral("window"), QStringLiteral("Ouvrir dans une nouvelle fenêtre"),
                        QStringLiteral("macwindow.on.rectangle"),
                        keys(QKeySequence(Qt::CTRL | Qt::Key_Return)), false,
                        [opener, key] { opener->openIssueWindow(key); }));
    }

    const bool board = m_store.layout() == LayoutMode::board;
    const LayoutMode other = board ? LayoutMode::list : LayoutMode::board;
    rows.append(row(QStringLiteral("layout"),
                    board ? QStringLiteral("Afficher en liste") : QStringLiteral("Afficher en tableau"),
                    board ? QStringLiteral("list.bullet") : QStringLiteral("rectangle.split.3x1"),
                    letter(board ? "1" : "2"), false, [store, other] {
                        if (store)
                            store->setLayout(other);
                    }));
    rows.append(row(QStringLiteral("completed"),
                    m_store.showCompleted() ? QStringLiteral("Masquer les tickets terminés")
                                            : QStringLiteral("Afficher les tickets terminés"),
                    QStringLiteral("checkmark.circle"), std::nullopt, false, [store] {
                        if (store)
                            store->setShowCompleted(!store->showCompleted());
                    }));
    rows.append(
        row(QStringLiteral("appearance"),
            QStringLiteral("Changer l'apparence (") + label(m_store.appearance()) + QStringLiteral(")"),
            QStringLiteral("circle.lefthalf.filled"), std::nullopt, false, [store] {
                if (store)
                    store->cycleAppearance();
            }));
    rows.append(row(QStringLiteral("reload"), QStringLiteral("Actualiser"), QStringLiteral("arrow.clockwise"),
                    keys(CommandShortcuts::reload()), false, [store] {
                        // The reload runs on by itself and never fails.
                        if (store)
                            store->reload();
                    }));
    rows.append(row(QStringLiteral("settings"), QStringLiteral("Réglages"), QStringLiteral("gear"),
                    keys(CommandShortcuts::settings()), false, [opener] { opener->openSettings(); }));
    return rows;
}

QList<OptionItem> PaletteRows::navigationItems() const
{
    const QPointer<AppStore> store(&m_store);
    const auto go = [store](IssueScope scope) {
        return [store, scope] {
            if (store)
                store->select(scope);
        };
    };
    // The team-wide preference is read when the row runs, not when it was built.
    const auto activity = [store](ActivityRange range, int offset) {
        return [store, range, offset] {
            if (store)
                store->select(IssueScope::activity(ActivityPeriod{range, offset, store->activityTeamWide()}));
        };
    };

    QList<OptionItem> rows{
        row(QStringLiteral("go-mine"), QStringLiteral("Mes tickets"), QStringLiteral("tray.full"),
            std::nullopt, false, go(IssueScope::myIssues())),
        row(QStringLiteral("go-recent"), QStringLiteral("Récemment consultés"), QStringLiteral("clock"),
            std::nullopt, false, go(IssueScope::recent())),
        row(QStringLiteral("go-reported"), QStringLiteral("Créés par moi"),
            QStringLiteral("square.and.pencil"), std::nullopt, false, go(IssueScope::reported())),
        row(QStringLiteral("go-this-week"), QStringLiteral("Activité · Cette semaine"),
            QStringLiteral("calendar"), std::nullopt, false, activity(ActivityRange::week, 0)),
        row(QStringLiteral("go-last-week"), QStringLiteral("Activité · Semaine dernière"),
            QStringLiteral("calendar.badge.clock"), std::nullopt, false, activity(ActivityRange::week, -1)),
        row(QStringLiteral("go-this-month"), QStringLiteral("Activité · Ce mois-ci"),
            QStringLiteral("calendar"), std::nullopt, false, activity(ActivityRange::month, 0)),
        row(QStringLiteral("go-last-month"), QStringLiteral("Activité · Le mois dernier"),
            QStringLiteral("calendar"), std::nullopt, false, activity(ActivityRange::month, -1)),
    };
    for (const Project &project : m_store.projects()) {
        rows.append(OptionItem{QStringLiteral("go-") + project.key, project.name, project.key,
                               OptionIcon{OptionIcon::Project{project}}, false, std::nullopt, false,
                               go(IssueScope::project(project.key, ProjectView::all))});
        rows.append(OptionItem{QStringLiteral("go-") + project.key + QStringLiteral("-sprint"),
                               project.name + QStringLiteral(" · Sprint actif"), project.key,
                               symbol(QStringLiteral("arrow.triangle.2.circlepath")), false, std::nullopt,
                               false, go(IssueScope::project(project.key, ProjectView::active))});
    }
    return rows;
}
