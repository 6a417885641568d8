#include "ScreenList.h"

#include "ScreenSession.h"
#include "views/WindowOpener.h"
#include "views/shell/AppGlyph.h"
#include "views/shell/RootView.h"
#include "views/theme/Motion.h"

#include <QHBoxLayout>

namespace {

// The pictures show single windows: whatever they would open is left closed.
class NoWindows final : public WindowOpener
{
public:
    void openIssueWindow(const QString &) override {}
    void showMainWindow() override {}
    void openSettings(const QString &) override {}
};

NoWindows noWindows;

// The main window's content at the window's default size. The session is not started by showing it, so
// each screen is drawn in the phase its maker left the store in.
std::unique_ptr<QWidget> mainWindow(ScreenSession &session)
{
    auto root = std::make_unique<RootView>(session.store(), noWindows);
    root->resize(1320, 840);
    return root;
}

std::unique_ptr<QWidget> glyphs(ScreenSession &)
{
    auto sheet = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(sheet.get());
    row->setSpacing(24);
    for (const qreal size : {64.0, 76.0, 100.0})
        row->addWidget(new AppGlyph(size), 0, Qt::AlignCenter);
    return sheet;
}

} // namespace

QList<Screen> screenList()
{
    return {
        {QStringLiteral("glyph"), glyphs},
        {QStringLiteral("launch"), mainWindow},
        {QStringLiteral("onboarding"),
         [](ScreenSession &session) {
             session.signOut();
             return mainWindow(session);
         }},
        {QStringLiteral("workspace"),
         [](ScreenSession &session) {
             session.startDemo();
             return mainWindow(session);
         }},
        {QStringLiteral("workspace-inspector-toasts"),
         [](ScreenSession &session) {
             session.startDemo();
             auto window = mainWindow(session);
             AppStore &store = session.store();
             if (!store.myOpenIssues().isEmpty())
                 store.setInspectorKey(store.myOpenIssues().first().key);
             // The toasts are drawn where they settle, not on their way in.
             Motion::setEnabled(false);
             store.toast(QStringLiteral("KX-142 créé"), QStringLiteral("checkmark.circle.fill"), false);
             store.toast(QStringLiteral("Lien copié"), QStringLiteral("doc.on.doc.fill"), false);
             store.toast(
                 QStringLiteral("Le serveur a refusé la modification : le champ « Priorité » n'est pas "
                                "modifiable dans l'état actuel du ticket, ou vous n'avez pas la "
                                "permission de le changer. Réessaie après avoir rechargé le ticket, ou "
                                "demande à un administrateur du projet."),
                 QStringLiteral("exclamationmark.triangle.fill"), true);
             Motion::setEnabled(true);
             return window;
         }},
    };
}
