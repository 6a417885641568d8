#include "app/TrayMenuBuilder.h"

#include "store/AppStore.h"
#include "views/WindowOpener.h"
#include "views/components/CommandShortcuts.h"
#include "views/components/MenuText.h"
#include "views/components/StatusIcon.h"

#include <QCoreApplication>
#include <QMenu>

namespace TrayMenuBuilder {

void build(QMenu &menu, AppStore &store, WindowOpener &opener)
{
    menu.clear();
    if (store.phase() == AppStore::Phase::ready) {
        const QList<Issue> &issues = store.myOpenIssues();
        if (issues.isEmpty()) {
            menu.addAction(QStringLiteral("Aucun ticket ouvert"))->setEnabled(false);
        } else {
            // A plain title rather than a menu section: desktops that draw the tray's menu themselves may
            // show a section as a bare line.
            QAction *title = menu.addAction(QStringLiteral("Mes tickets ouverts"));
            title->setEnabled(false);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            for (const Issue &issue : issues.mid(0, issueLimit)) {
                QAction *item =
                    menu.addAction(StatusIcon::menuImage(issue.status),
                                   MenuText::plain(issue.key + QStringLiteral("  ") + issue.summary));
                QObject::connect(item, &QAction::triggered, &menu,
                                 [&opener, key = issue.key] { opener.openIssueWindow(key); });
            }
        }
        menu.addSeparator();
        QObject::connect(menu.addAction(QStringLiteral("Nouveau ticket…")), &QAction::triggered, &menu,
                         [&store, &opener] {
                             // The creation sheet belongs to the main window.
                             opener.showMainWindow();
                             store.newIssue();
                         });
        // The store runs the refresh to its end and never lets it fail.
        QObject::connect(menu.addAction(QStringLiteral("Actualiser")), &QAction::triggered, &menu,
                         [&store] { store.refreshMyIssues(); });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("Ouvrir Kestrelux")), &QAction::triggered, &menu,
                     [&opener] { opener.showMainWindow(); });
    QAction *quit = menu.addAction(QStringLiteral("Quitter"));
    quit->setShortcut(CommandShortcuts::quit());
    QObject::connect(quit, &QAction::triggered, &menu, [] { QCoreApplication::quit(); });
}

} // namespace TrayMenuBuilder
