/*
 * Shows the session of the store as an account section, a sign-in section or both. The constructor
 * builds every widget once, without session data, and follow() then fills in the texts and shows
 * or hides the two sections. Five store signals lead to that same method, so each change rereads
 * the whole session instead of patching one label. The buttons change nothing here directly:
 * signing out goes to the store, and the page changes when its signals come back.
 */
#include "views/settings/AccountSettings.h"

#include "services/IssueService.h"
#include "views/components/Avatar.h"
#include "views/components/SettingsPage.h"
#include "views/components/SettingsSection.h"
#include "views/components/ToneLabel.h"
#include "views/onboarding/ConnectForm.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The red of a button that ends something, readable on light and dark alike.
const QColor destructiveRed = QColor(0xe5, 0x3e, 0x3e);

} // namespace

// At least one section is shown in every case, so the tab cannot be blank: the account is hidden
// only before the session is ready or in a demo without a user, and both cases show the
// connection. A ready demo with a user shows both; a ready session outside the demo shows the
// account alone.
AccountSettings::Sections AccountSettings::sectionsFor(AppStore::Phase phase, bool isDemo,
                                                       bool hasCurrentUser)
{
    const bool ready = phase == AppStore::Phase::ready;
    return {ready && (hasCurrentUser || !isDemo), !ready || isDemo};
}

AccountSettings::AccountSettings(AppStore &store, const UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("accountSettings"));
    QVBoxLayout *column = SettingsPage::scrollingColumn(this);
    // The sections are children of the widget that carries the scrolling column, not of this page,
    // so that they scroll with it.
    QWidget *content = column->parentWidget();

    m_account = new SettingsSection(QString(), content);
    m_account->setObjectName(QStringLiteral("accountSection"));
    auto *identity = new QWidget(m_account);
    auto *identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->setSpacing(12);
    m_avatar = new Avatar(std::nullopt, 36, identity);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ToneLabel(QString(), TextStyle::primary, Theme::font(13, QFont::DemiBold), identity);
    m_name->setObjectName(QStringLiteral("name"));
    m_detail = new ToneLabel(QString(), TextStyle::secondary, Theme::font(12), identity);
    m_detail->setObjectName(QStringLiteral("detail"));
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    m_signOut = new QPushButton(identity);
    m_signOut->setObjectName(QStringLiteral("signOut"));
    // Only the text colour is replaced in a copy of the button's own palette; its other colours
    // stay as they were.
    QPalette red = m_signOut->palette();
    red.setColor(QPalette::ButtonText, destructiveRed);
    m_signOut->setPalette(red);
    identityRow->addWidget(m_avatar, 0, Qt::AlignVCenter);
    identityRow->addLayout(texts);
    identityRow->addStretch(1);
    identityRow->addWidget(m_signOut, 0, Qt::AlignVCenter);
    m_account->addRow(identity);
    m_site = new ToneLabel(QString(), TextStyle::secondary, Theme::font(13), m_account);
    m_site->setObjectName(QStringLiteral("site"));
    m_account->addRow(QStringLiteral("Site"), m_site);
    m_projects = new ToneLabel(QString(), TextStyle::secondary, Theme::font(13), m_account);
    m_projects->setObjectName(QStringLiteral("projects"));
    m_account->addRow(QStringLiteral("Projets"), m_projects);
    column->addWidget(m_account);
    // The same call ends a real session and a demo; only the button's text differs between them,
    // set in follow().
    connect(m_signOut, &QPushButton::clicked, this, [this] { m_store.signOut(); });

    m_connection = new SettingsSection(QStringLiteral("Connexion Jira Cloud"), content);
    m_connection->setObjectName(QStringLiteral("connectionSection"));
    m_form = new ConnectForm(store, defaults, m_connection);
    m_form->setContentsMargins(0, 6, 0, 6);
    m_connection->addRow(m_form);
    m_connection->setFooter(QStringLiteral(
        "Utilise l'e-mail de ton compte Atlassian et un token API. Pour Jira Data Center, laisse l'e-mail "
        "vide et colle un token d'accès personnel."));
    column->addWidget(m_connection);
    column->addStretch(1);

    // The signals are taken as member pointers in one list, which works only while they all have
    // the same signature.
    for (auto changed : {&AppStore::phaseChanged, &AppStore::isDemoChanged, &AppStore::meChanged,
                         &AppStore::serviceChanged, &AppStore::projectsChanged})
        connect(&store, changed, this, &AccountSettings::follow);
    // The signals tell of later changes only, so the session as it stands is read once here;
    // without this call the labels would stay empty until the first change.
    follow();
}

void AccountSettings::follow()
{
    const std::optional<JiraUser> &me = m_store.me();
    const Sections shown = sectionsFor(m_store.phase(), m_store.isDemo(), me.has_value());
    // There may be no service, for instance while signed out, and the site name is then empty.
    const QString siteName = m_store.service() ? m_store.service()->siteName() : QString();

    // The header depends on the demo flag alone: Cloud and Data Center sessions read the same.
    m_account->title().setText(m_store.isDemo() ? QStringLiteral("Mode démo")
                                                : QStringLiteral("Connecté à Jira Cloud"));
    // This method also runs for changes that leave the user alone, so the avatar is given a user
    // only when it differs from the one it has.
    if (m_avatar->user() != me)
        m_avatar->setUser(me);
    m_avatar->setVisible(me.has_value());
    m_name->setText(me ? me->name : QString());
    m_name->setVisible(me.has_value());
    // A user without an e-mail, or no user at all, gives an empty string here, and the line under
    // the name then falls back to the site name.
    const QString email = me && me->email ? *me->email : QString();
    m_detail->setText(email.isEmpty() ? siteName : email);
    m_signOut->setText(m_store.isDemo() ? QStringLiteral("Quitter la démo")
                                        : QStringLiteral("Se déconnecter"));
    m_site->setText(siteName);
    m_projects->setText(QString::number(m_store.projects().size()));
    m_account->setVisible(shown.account);
    m_connection->setVisible(shown.connection);
}
