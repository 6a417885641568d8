/*
 * Pins the whole demo data set: the fixed lists of users, statuses, priorities, types and
 * projects, and what `DemoSeed::make()` builds for a given instant, namely issues, a sprint,
 * events, comment threads and a history. A test that needs a seed builds its own, so the tests
 * share no state beyond the time zone set at the start and the constant `now`. Long tables spell
 * out the expected values, and three helpers look up an issue or turn events and documents into
 * strings that can be compared. Dates are checked as distances from `now`, so the data must move
 * with the instant it is made for.
 */
#include "services/adf/ADFNode.h"
#include "services/demo/DemoSeed.h"

#include <QUuid>
#include <QtTest>

#include <cmath>

namespace {

// A Friday morning; in Paris the same calendar day as in UTC, so due days read the same in both.
const QDateTime now(QDate(2026, 3, 20), QTime(10, 0), Qt::UTC);

// Linear search that returns the first match, or null when no issue has the key. The result points
// into `seed.issues`, so the seed must be a named object that outlives it; with a temporary seed
// the pointer would dangle after the statement.
const Issue *findIssue(const DemoSeed::Seed &seed, const QString &key)
{
    for (const Issue &issue : seed.issues) {
        if (issue.key == key)
            return &issue;
    }
    return nullptr;
}

// "author|created" or "author|from>to|position", the position being where the event falls between the
// issue's creation (0) and its last update (1).
QString describe(const ActivityEvent &event, const Issue &issue)
{
    // A dash stands for a missing author, so such an event shows up as a readable difference in a
    // failed comparison.
    const QString author = event.author ? event.author->name : u"—"_qs;
    // The offset is in milliseconds from the issue's creation, so `created|0` means that the event
    // and the creation are the same instant.
    if (std::holds_alternative<ActivityEvent::Created>(event.kind))
        return author + u"|created|"_qs + QString::number(issue.created.msecsTo(event.date));
    const auto *status = std::get_if<ActivityEvent::Status>(&event.kind);
    // An event that is neither a creation nor a status change is written as an assignment, without
    // its date or position.
    if (!status)
        return author + u"|assignee"_qs;
    // The division needs an issue whose last update differs from its creation; in the tables here
    // they are at least three days apart. For an issue with a span of four days, an event 1.2 days
    // after creation gives 0.300.
    const double position = double(issue.created.msecsTo(event.date)) / issue.created.msecsTo(issue.updated);
    // Three decimals hide rounding of the dates to the millisecond: over a span of three days, one
    // step of 0.001 is more than four minutes. A change with no known starting status shows a
    // question mark before the arrow.
    return author + u'|' + status->from.value_or(u"?"_qs) + u'>' + status->to + u'|' +
           QString::number(position, 'f', 3);
}

// Lists the direct children of the document, in order. Nested nodes, such as the items of a list,
// do not appear, so an expected list has one entry per top-level block.
QStringList blockTypes(const ADFNode &document)
{
    QStringList types;
    for (const ADFNode &block : document.content())
        types.append(block.type());
    return types;
}

} // namespace

// A function whose name ends in `_data` fills a table, and QTest then runs the function of the
// same name once per row. The row tag is what a failure report shows, which is why it names the
// issue or the case.
class DemoSeedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before a seed is made, so that local dates do not depend on the machine. The seeded
        // dates run from 26 days before `now` to five days after it, and Paris keeps winter time
        // over that whole stretch, so a day is 86 400 seconds there too.
        qputenv("TZ", "Europe/Paris");
        tzset();
    }

    // One row per issue, in the order of the seed. In these rows two columns follow from the
    // position: `createdDaysBeforeUpdate` is 3 + position % 9, and `reporter` repeats every six
    // rows, with `me()` at places 0, 3 and 5. Position 13 thus gives 3 + 4 = 7 days and the
    // reporter at place 1. Anyone who inserts a row in the middle has to work out both columns
    // again for the rows after it.
    void rows_giveTheirIssueWithDerivedDatesAndReporters_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        // An empty string here, or in the columns for the assignee and the parent, means that the
        // issue has none.
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("assignee");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("inSprint");
        QTest::addColumn<double>("updatedDaysAgo");
        QTest::addColumn<int>("createdDaysBeforeUpdate");
        QTest::addColumn<QString>("reporter");
        QTest::addColumn<QString>("parent");
        // Days after the date of `now`. A negative number means that no due date is expected.
        QTest::addColumn<int>("dueInDays");
        // Updated 0.05 days, or 72 minutes, before `now`, so at 08:48 UTC. Its creation is exactly
        // three days before that, and it is due two days after `now`.
        QTest::newRow("MOB-101") << 0 << u"MOB-101"_qs
                                 << u"Connexion avec Apple : le jeton expire après 24 h"_qs << u"Bug"_qs
                                 << u"En cours"_qs << u"Highest"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"auth"_qs, u"ios"_qs} << true << 0.05 << 3
                                 << u"Yanis Brocard"_qs << u""_qs << 2;
        QTest::newRow("MOB-102") << 1 << u"MOB-102"_qs
                                 << u"Onboarding : nouvelle illustration et animation d'entrée"_qs
                                 << u"Story"_qs << u"En revue"_qs << u"Medium"_qs << u"Maelys Corvin"_qs
                                 << QStringList{u"design"_qs} << true << 0.3 << 4 << u"Basile Trenet"_qs
                                 << u""_qs << -1;
        QTest::newRow("MOB-103") << 2 << u"MOB-103"_qs
                                 << u"Notifications push : regrouper par conversation"_qs << u"Story"_qs
                                 << u"À faire"_qs << u"High"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"notifications"_qs} << true << 1.2 << 5
                                 << u"Oriane Pelcat"_qs << u""_qs << -1;
        QTest::newRow("MOB-104") << 3 << u"MOB-104"_qs << u"Crash au démarrage sur Android 15 (Pixel 8)"_qs
                                 << u"Bug"_qs << u"À faire"_qs << u"Highest"_qs << u"Basile Trenet"_qs
                                 << QStringList{u"android"_qs, u"crash"_qs} << true << 0.6 << 6
                                 << u"Yanis Brocard"_qs << u""_qs << 1;
        // The first of eight `Backlog` rows. Each of them has no assignee and lies outside the
        // sprint.
        QTest::newRow("MOB-105") << 4 << u"MOB-105"_qs << u"Mode hors ligne : file d'attente des actions"_qs
                                 << u"Epic"_qs << u"Backlog"_qs << u"High"_qs << u""_qs
                                 << QStringList{u"offline"_qs} << false << 6.0 << 7 << u"Naima Kerouj"_qs
                                 << u""_qs << -1;
        QTest::newRow("MOB-106") << 5 << u"MOB-106"_qs << u"Mettre à jour React Native vers 0.81"_qs
                                 << u"Tâche"_qs << u"En cours"_qs << u"Medium"_qs << u"Gaspard Velin"_qs
                                 << QStringList{u"tech-debt"_qs} << true << 0.9 << 8 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        QTest::newRow("MOB-107") << 6 << u"MOB-107"_qs << u"Retour haptique sur les actions de swipe"_qs
                                 << u"Tâche"_qs << u"Terminé"_qs << u"Low"_qs << u"Maelys Corvin"_qs
                                 << QStringList{u"ios"_qs} << true << 2.0 << 9 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        QTest::newRow("MOB-108") << 7 << u"MOB-108"_qs
                                 << u"L'envoi de fichiers de plus de 50 Mo échoue en 4G"_qs << u"Bug"_qs
                                 << u"Backlog"_qs << u"Medium"_qs << u""_qs << QStringList{u"upload"_qs}
                                 << false << 9.0 << 10 << u"Basile Trenet"_qs << u""_qs << -1;
        QTest::newRow("MOB-109") << 8 << u"MOB-109"_qs << u"Widget écran d'accueil : prochaines échéances"_qs
                                 << u"Story"_qs << u"Backlog"_qs << u"Low"_qs << u""_qs
                                 << QStringList{u"ios"_qs, u"widget"_qs} << false << 12.0 << 11
                                 << u"Oriane Pelcat"_qs << u""_qs << -1;
        // Position 9 starts the creation ages again at three days, while the reporter is at place
        // 3 of the shorter cycle of six. The two cycles run independently.
        QTest::newRow("MOB-110") << 9 << u"MOB-110"_qs
                                 << u"Accessibilité : libellés VoiceOver manquants sur la timeline"_qs
                                 << u"Tâche"_qs << u"À faire"_qs << u"Medium"_qs << u"Oriane Pelcat"_qs
                                 << QStringList{u"a11y"_qs} << true << 1.5 << 3 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        // The one issue without labels. It has no assignee either, which the event tests use to
        // check who acts in that case.
        QTest::newRow("MOB-111") << 10 << u"MOB-111"_qs << u"Supprimer l'ancien écran de paramètres"_qs
                                 << u"Tâche"_qs << u"Annulé"_qs << u"Lowest"_qs << u""_qs << QStringList{}
                                 << false << 4.0 << 4 << u"Naima Kerouj"_qs << u""_qs << -1;
        QTest::newRow("MOB-112") << 11 << u"MOB-112"_qs
                                 << u"Lien magique : ouvrir l'app au lieu du navigateur"_qs << u"Story"_qs
                                 << u"En cours"_qs << u"High"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"auth"_qs} << true << 0.2 << 5 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        // The epic that three later rows name as their parent: one story and two sub-tasks.
        QTest::newRow("WEB-201") << 12 << u"WEB-201"_qs << u"Refonte de la page de facturation"_qs
                                 << u"Epic"_qs << u"En cours"_qs << u"High"_qs << u"Naima Kerouj"_qs
                                 << QStringList{u"billing"_qs} << true << 0.4 << 6 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        QTest::newRow("WEB-202") << 13 << u"WEB-202"_qs << u"Export CSV des factures avec filtres"_qs
                                 << u"Story"_qs << u"En revue"_qs << u"Medium"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"billing"_qs, u"export"_qs} << true << 0.1 << 7
                                 << u"Basile Trenet"_qs << u"WEB-201"_qs << -1;
        QTest::newRow("WEB-203") << 14 << u"WEB-203"_qs << u"La recherche globale ignore les accents"_qs
                                 << u"Bug"_qs << u"À faire"_qs << u"High"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"search"_qs} << true << 0.8 << 8 << u"Oriane Pelcat"_qs
                                 << u""_qs << -1;
        QTest::newRow("WEB-204") << 15 << u"WEB-204"_qs << u"SSO SAML pour les comptes Entreprise"_qs
                                 << u"Story"_qs << u"À faire"_qs << u"Highest"_qs << u"Basile Trenet"_qs
                                 << QStringList{u"auth"_qs, u"enterprise"_qs} << true << 1.1 << 9
                                 << u"Yanis Brocard"_qs << u""_qs << 5;
        QTest::newRow("WEB-205") << 16 << u"WEB-205"_qs
                                 << u"Tableau de bord : chargement initial supérieur à 3 s"_qs << u"Bug"_qs
                                 << u"En cours"_qs << u"High"_qs << u"Gaspard Velin"_qs
                                 << QStringList{u"perf"_qs} << true << 0.25 << 10 << u"Naima Kerouj"_qs
                                 << u""_qs << -1;
        QTest::newRow("WEB-206") << 17 << u"WEB-206"_qs
                                 << u"Raccourcis clavier dans l'éditeur de documents"_qs << u"Story"_qs
                                 << u"Backlog"_qs << u"Medium"_qs << u""_qs << QStringList{u"editor"_qs}
                                 << false << 15.0 << 11 << u"Yanis Brocard"_qs << u""_qs << -1;
        QTest::newRow("WEB-207") << 18 << u"WEB-207"_qs
                                 << u"Migrer les e-mails transactionnels vers Resend"_qs << u"Tâche"_qs
                                 << u"Terminé"_qs << u"Medium"_qs << u"Naima Kerouj"_qs
                                 << QStringList{u"infra"_qs} << true << 3.0 << 3 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        QTest::newRow("WEB-208") << 19 << u"WEB-208"_qs
                                 << u"Mode sombre : contraste insuffisant sur les badges"_qs << u"Bug"_qs
                                 << u"Terminé"_qs << u"Low"_qs << u"Oriane Pelcat"_qs
                                 << QStringList{u"design"_qs, u"a11y"_qs} << true << 5.0 << 4
                                 << u"Basile Trenet"_qs << u""_qs << -1;
        QTest::newRow("WEB-209") << 20 << u"WEB-209"_qs
                                 << u"Webhooks : signature HMAC et rejeu des évènements"_qs << u"Story"_qs
                                 << u"Backlog"_qs << u"High"_qs << u""_qs << QStringList{u"api"_qs} << false
                                 << 7.0 << 5 << u"Oriane Pelcat"_qs << u""_qs << -1;
        QTest::newRow("WEB-210") << 21 << u"WEB-210"_qs << u"Journal d'audit pour les administrateurs"_qs
                                 << u"Story"_qs << u"Backlog"_qs << u"Medium"_qs << u""_qs
                                 << QStringList{u"enterprise"_qs} << false << 20.0 << 6 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        QTest::newRow("WEB-211") << 22 << u"WEB-211"_qs
                                 << u"API publique : pagination cassée au-delà de 10 000 résultats"_qs
                                 << u"Bug"_qs << u"À faire"_qs << u"Medium"_qs << u"Gaspard Velin"_qs
                                 << QStringList{u"api"_qs} << true << 2.5 << 7 << u"Naima Kerouj"_qs << u""_qs
                                 << -1;
        QTest::newRow("WEB-212") << 23 << u"WEB-212"_qs << u"Maquette de la facture PDF"_qs
                                 << u"Sous-tâche"_qs << u"Terminé"_qs << u"Medium"_qs << u"Maelys Corvin"_qs
                                 << QStringList{u"billing"_qs, u"design"_qs} << true << 2.2 << 8
                                 << u"Yanis Brocard"_qs << u"WEB-201"_qs << -1;
        QTest::newRow("WEB-213") << 24 << u"WEB-213"_qs << u"Calcul de la TVA intracommunautaire"_qs
                                 << u"Sous-tâche"_qs << u"En cours"_qs << u"High"_qs << u"Naima Kerouj"_qs
                                 << QStringList{u"billing"_qs} << true << 0.5 << 9 << u"Yanis Brocard"_qs
                                 << u"WEB-201"_qs << -1;
        QTest::newRow("DS-31") << 25 << u"DS-31"_qs << u"Combobox avec recherche asynchrone"_qs << u"Story"_qs
                               << u"En cours"_qs << u"Medium"_qs << u"Oriane Pelcat"_qs
                               << QStringList{u"components"_qs} << true << 0.7 << 10 << u"Basile Trenet"_qs
                               << u""_qs << -1;
        QTest::newRow("DS-32") << 26 << u"DS-32"_qs << u"Tokens de couleur : palette sémantique v2"_qs
                               << u"Tâche"_qs << u"En revue"_qs << u"High"_qs << u"Maelys Corvin"_qs
                               << QStringList{u"tokens"_qs} << true << 0.35 << 11 << u"Oriane Pelcat"_qs
                               << u""_qs << -1;
        QTest::newRow("DS-33") << 27 << u"DS-33"_qs << u"Documenter les patterns de formulaire"_qs
                               << u"Tâche"_qs << u"À faire"_qs << u"Low"_qs << u"Yanis Brocard"_qs
                               << QStringList{u"docs"_qs} << true << 3.5 << 3 << u"Yanis Brocard"_qs << u""_qs
                               << -1;
        // Unassigned although it is in the sprint; no other row combines the two.
        QTest::newRow("DS-34") << 28 << u"DS-34"_qs
                               << u"Bouton : l'état de chargement décale la mise en page"_qs << u"Bug"_qs
                               << u"À faire"_qs << u"Medium"_qs << u""_qs << QStringList{u"components"_qs}
                               << true << 1.8 << 4 << u"Naima Kerouj"_qs << u""_qs << -1;
        // The one row without a priority, which the totals below check by its key.
        QTest::newRow("DS-35") << 29 << u"DS-35"_qs << u"Icônes : passer à un sprite SVG"_qs << u"Tâche"_qs
                               << u"Backlog"_qs << u""_qs << u""_qs << QStringList{u"icons"_qs} << false
                               << 18.0 << 5 << u"Yanis Brocard"_qs << u""_qs << -1;
        QTest::newRow("DS-36") << 30 << u"DS-36"_qs << u"Migration vers Storybook 9"_qs << u"Tâche"_qs
                               << u"Terminé"_qs << u"Medium"_qs << u"Gaspard Velin"_qs
                               << QStringList{u"tooling"_qs} << true << 6.0 << 6 << u"Yanis Brocard"_qs
                               << u""_qs << -1;
        QTest::newRow("DS-37") << 31 << u"DS-37"_qs << u"DatePicker localisé (fr, de, es)"_qs << u"Story"_qs
                               << u"Backlog"_qs << u"Medium"_qs << u""_qs
                               << QStringList{u"components"_qs, u"i18n"_qs} << false << 11.0 << 7
                               << u"Basile Trenet"_qs << u""_qs << -1;
        QTest::newRow("MOB-113") << 32 << u"MOB-113"_qs << u"Timeline : le défilement saute sur iPad"_qs
                                 << u"Bug"_qs << u"Terminé"_qs << u"High"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"ios"_qs} << true << 3.2 << 8 << u"Oriane Pelcat"_qs
                                 << u""_qs << -1;
        QTest::newRow("WEB-214") << 33 << u"WEB-214"_qs << u"Page 404 personnalisée avec recherche"_qs
                                 << u"Tâche"_qs << u"Terminé"_qs << u"Low"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"design"_qs} << true << 4.6 << 9 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        QTest::newRow("WEB-215") << 34 << u"WEB-215"_qs << u"Limiter les tentatives de connexion par IP"_qs
                                 << u"Story"_qs << u"Terminé"_qs << u"High"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"auth"_qs, u"security"_qs} << true << 8.3 << 10
                                 << u"Naima Kerouj"_qs << u""_qs << -1;
        QTest::newRow("DS-38") << 35 << u"DS-38"_qs << u"Tokens d'espacement et de rayon"_qs << u"Tâche"_qs
                               << u"Terminé"_qs << u"Medium"_qs << u"Yanis Brocard"_qs
                               << QStringList{u"tokens"_qs} << true << 9.4 << 11 << u"Yanis Brocard"_qs
                               << u""_qs << -1;
        // The second cancelled issue. Unlike the first it has an assignee, and like the first it
        // is outside the sprint.
        QTest::newRow("MOB-114") << 36 << u"MOB-114"_qs << u"Analytics : évènements d'onboarding"_qs
                                 << u"Tâche"_qs << u"Annulé"_qs << u"Low"_qs << u"Yanis Brocard"_qs
                                 << QStringList{u"analytics"_qs} << false << 5.5 << 3 << u"Yanis Brocard"_qs
                                 << u""_qs << -1;
        // The support issues are outside the sprint whatever their status, even when work on them
        // is under way.
        QTest::newRow("SUP-41") << 37 << u"SUP-41"_qs
                                << u"Impossible de télécharger la facture de septembre"_qs << u"Bug"_qs
                                << u"En cours"_qs << u"High"_qs << u"Yanis Brocard"_qs
                                << QStringList{u"facturation"_qs} << false << 0.15 << 4 << u"Basile Trenet"_qs
                                << u""_qs << -1;
        QTest::newRow("SUP-42") << 38 << u"SUP-42"_qs << u"Demande d'export RGPD des données du compte"_qs
                                << u"Tâche"_qs << u"En revue"_qs << u"Medium"_qs << u"Naima Kerouj"_qs
                                << QStringList{u"rgpd"_qs} << false << 1.4 << 5 << u"Oriane Pelcat"_qs
                                << u""_qs << -1;
        QTest::newRow("SUP-43") << 39 << u"SUP-43"_qs << u"Notifications e-mail reçues en double"_qs
                                << u"Bug"_qs << u"Terminé"_qs << u"Medium"_qs << u"Yanis Brocard"_qs
                                << QStringList{u"notifications"_qs} << false << 2.8 << 6
                                << u"Yanis Brocard"_qs << u""_qs << -1;
        // The last position, 40: 40 % 9 = 4 gives 3 + 4 = 7 days, and 40 % 6 = 4 gives the same
        // reporter as position 4.
        QTest::newRow("SUP-44") << 40 << u"SUP-44"_qs << u"Changer le propriétaire de l'espace de travail"_qs
                                << u"Story"_qs << u"À faire"_qs << u"Low"_qs << u""_qs
                                << QStringList{u"compte"_qs} << false << 0.6 << 7 << u"Naima Kerouj"_qs
                                << u""_qs << -1;
    }
    void rows_giveTheirIssueWithDerivedDatesAndReporters()
    {
        QFETCH(int, position);
        QFETCH(QString, key);
        QFETCH(QString, summary);
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QString, priority);
        QFETCH(QString, assignee);
        QFETCH(QStringList, labels);
        QFETCH(bool, inSprint);
        QFETCH(double, updatedDaysAgo);
        QFETCH(int, createdDaysBeforeUpdate);
        QFETCH(QString, reporter);
        QFETCH(QString, parent);
        QFETCH(int, dueInDays);

        // Made again for each row, so no row depends on what another one did.
        const DemoSeed::Seed seed = DemoSeed::make(now);
        QCOMPARE(seed.issues.size(), 41);
        // The issue is taken by position and then checked by key, which pins the order of the
        // issues as well as their content.
        const Issue &issue = seed.issues.at(position);
        QCOMPARE(issue.key, key);
        QCOMPARE(issue.id, u"id-"_qs + key);
        QCOMPARE(issue.summary, summary);
        // The project key is the part of the issue key before the first dash: `MOB-101` gives
        // `MOB`.
        QCOMPARE(issue.projectKey, key.section(u'-', 0, 0));
        QVERIFY(issue.type);
        QCOMPARE(issue.type->name, type);
        QCOMPARE(issue.status.name(), status);
        // An absent priority becomes a null string, which `QString` treats as equal to the empty
        // one in the table. The assignee and the parent are compared in the same way.
        QCOMPARE(issue.priority ? issue.priority->name : QString(), priority);
        QCOMPARE(issue.assignee ? issue.assignee->name : QString(), assignee);
        QCOMPARE(issue.labels, labels);
        QCOMPARE(seed.sprint.contains(key), inSprint);
        // The age is a fraction of a day held in a double, so its product with the 86 400 000
        // milliseconds of a day may fall just beside a whole number. One millisecond of difference
        // is allowed for that; 1.2 days give 103 680 000.
        QVERIFY(std::abs(issue.updated.msecsTo(now) - updatedDaysAgo * 86'400'000) <= 1);
        // No tolerance is needed, since the distance is a whole number of days: three days are 259
        // 200 seconds.
        QCOMPARE(issue.created.secsTo(issue.updated), qint64(createdDaysBeforeUpdate) * 86'400);
        QVERIFY(issue.reporter);
        QCOMPARE(issue.reporter->name, reporter);
        QCOMPARE(issue.parent ? issue.parent->key : QString(), parent);
        // Due days are counted from the calendar date of `now`, without its time of day.
        if (dueInDays < 0)
            QCOMPARE(issue.dueDate, std::nullopt);
        else
            QCOMPARE(issue.dueDate, std::optional<QDate>(now.date().addDays(dueInDays)));
        QVERIFY(issue.description);
        QCOMPARE(issue.description->type(), u"doc"_qs);
        QCOMPARE(issue.description->version(), std::optional<qint64>(1));
        // A seeded issue carries no details of its own. Its events are in `seed.events` and its
        // comments in `seed.threads`, both under the issue key.
        QVERIFY(issue.subtasks.isEmpty());
        QVERIFY(!issue.hasDetails);
        QVERIFY(issue.activity.isEmpty());
        QVERIFY(issue.attachments.isEmpty());
    }

    // Counts over the whole seed, worked out without the row table. An issue that is added or
    // changed may have to be counted here too, as well as in its row.
    void fixtures_haveTheExpectedTotals()
    {
        const DemoSeed::Seed seed = DemoSeed::make(now);
        QCOMPARE(DemoSeed::users().size(), 6);
        // Places in the list are part of what is fixed: `me()` comes first and `naima()` is the
        // last of the six.
        QCOMPARE(DemoSeed::users().first(), DemoSeed::me());
        QCOMPARE(DemoSeed::me().id, u"u-me"_qs);
        QCOMPARE(DemoSeed::me().name, u"Yanis Brocard"_qs);
        QVERIFY(DemoSeed::me().email);
        QCOMPARE(DemoSeed::naima().id, u"u-naima"_qs);
        QCOMPARE(DemoSeed::users().at(5), DemoSeed::naima());
        for (const JiraUser &user : DemoSeed::users())
            QCOMPARE(user.avatarURL, std::nullopt);

        QHash<QString, int> perProject;
        QHash<QString, int> perStatus;
        QHash<QString, int> perType;
        QSet<QString> keys;
        QSet<QString> labels;
        int unassigned = 0, due = 0, withoutPriority = 0, withoutLabels = 0, reportedByMe = 0, withParent = 0;
        for (const Issue &issue : seed.issues) {
            keys.insert(issue.key);
            ++perProject[issue.projectKey];
            ++perStatus[issue.status.name()];
            ++perType[issue.type->name];
            for (const QString &label : issue.labels)
                labels.insert(label);
            // A bool adds 0 or 1, so each of these lines counts the issues that meet its
            // condition.
            unassigned += !issue.assignee;
            due += issue.dueDate.has_value();
            withoutPriority += !issue.priority;
            withoutLabels += issue.labels.isEmpty();
            // The reporter is optional; an empty one compares as different from a user and is not
            // counted.
            reportedByMe += issue.reporter == DemoSeed::me();
            withParent += issue.parent.has_value();
        }
        // As many distinct keys as there are issues, so no key is used twice and a lookup by key
        // has one answer.
        QCOMPARE(keys.size(), 41);
        // Comparing the whole map also catches a project that should not be there. The counts add
        // up to the total: 14 + 15 + 8 + 4 = 41.
        QCOMPARE(perProject,
                 (QHash<QString, int>{{u"MOB"_qs, 14}, {u"WEB"_qs, 15}, {u"DS"_qs, 8}, {u"SUP"_qs, 4}}));
        // Again 10 + 9 + 8 + 8 + 4 + 2 = 41. The spelling of the names counts, accents included,
        // because they are the keys of the map.
        QCOMPARE(perStatus, (QHash<QString, int>{{u"Terminé"_qs, 10},
                                                 {u"À faire"_qs, 9},
                                                 {u"En cours"_qs, 8},
                                                 {u"Backlog"_qs, 8},
                                                 {u"En revue"_qs, 4},
                                                 {u"Annulé"_qs, 2}}));
        QCOMPARE(perType, (QHash<QString, int>{{u"Story"_qs, 13},
                                               {u"Tâche"_qs, 13},
                                               {u"Bug"_qs, 11},
                                               {u"Epic"_qs, 2},
                                               {u"Sous-tâche"_qs, 2}}));
        // The 14 issues left out are the eight in the backlog, the two cancelled ones and the four
        // of the support project.
        QCOMPARE(seed.sprint.size(), 27);
        for (const QString &key : seed.sprint)
            QVERIFY2(!key.startsWith(u"SUP-"), qPrintable(key));
        // The eight backlog issues, one of the cancelled ones, one in `DS` and one in `SUP`.
        QCOMPARE(unassigned, 11);
        QCOMPARE(due, 3);
        QCOMPARE(withoutPriority, 1);
        QCOMPARE(findIssue(seed, u"DS-35"_qs)->priority, std::nullopt);
        QCOMPARE(withoutLabels, 1);
        QVERIFY(findIssue(seed, u"MOB-111"_qs)->labels.isEmpty());
        QCOMPARE(labels.size(), 30);
        // Agrees with the cycle of six reporters: three places in each of six full cycles make 18,
        // and positions 36 and 39 bring the count to 20.
        QCOMPARE(reportedByMe, 20);
        QCOMPARE(withParent, 3);
        // Lists are compared in order, so the sequence of the history is fixed along with its
        // members.
        QCOMPARE(seed.history, (QStringList{u"MOB-101"_qs, u"SUP-41"_qs, u"WEB-202"_qs, u"WEB-205"_qs,
                                            u"DS-32"_qs, u"MOB-104"_qs}));
        // One entry per issue, including those whose creation is their only event.
        QCOMPARE(seed.events.size(), 41);
    }

    // `En cours` and `En revue` share a category and differ by their progress, 0.5 against 0.75.
    // The other four have 0.0, and that includes the finished one. The index is part of the
    // contract: the test of the parents takes the epic's status by its place in this list.
    void statuses_takeTheirCategoryFromTheirName_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<StatusCategory>("category");
        QTest::addColumn<double>("progress");
        QTest::newRow("Backlog") << 0 << u"1"_qs << u"Backlog"_qs << StatusCategory::backlog << 0.0;
        QTest::newRow("À faire") << 1 << u"2"_qs << u"À faire"_qs << StatusCategory::todo << 0.0;
        QTest::newRow("En cours") << 2 << u"3"_qs << u"En cours"_qs << StatusCategory::inProgress << 0.5;
        QTest::newRow("En revue") << 3 << u"4"_qs << u"En revue"_qs << StatusCategory::inProgress << 0.75;
        QTest::newRow("Terminé") << 4 << u"5"_qs << u"Terminé"_qs << StatusCategory::done << 0.0;
        QTest::newRow("Annulé") << 5 << u"6"_qs << u"Annulé"_qs << StatusCategory::cancelled << 0.0;
    }
    void statuses_takeTheirCategoryFromTheirName()
    {
        QFETCH(int, index);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(StatusCategory, category);
        QFETCH(double, progress);
        QCOMPARE(DemoSeed::statuses().size(), 6);
        const IssueStatus &status = DemoSeed::statuses().at(index);
        QCOMPARE(status.id(), id);
        QCOMPARE(status.name(), name);
        QCOMPARE(status.category(), category);
        QCOMPARE(status.progress(), progress);
    }

    // Five names give four levels: `Low` and `Lowest` both end up as `low`, while `Highest`
    // becomes `urgent`. The level alone therefore does not lead back to the name.
    void priorities_takeTheirLevelFromTheirName_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<PriorityLevel>("level");
        QTest::newRow("Highest") << 0 << u"1"_qs << u"Highest"_qs << PriorityLevel::urgent;
        QTest::newRow("High") << 1 << u"2"_qs << u"High"_qs << PriorityLevel::high;
        QTest::newRow("Medium") << 2 << u"3"_qs << u"Medium"_qs << PriorityLevel::medium;
        QTest::newRow("Low") << 3 << u"4"_qs << u"Low"_qs << PriorityLevel::low;
        QTest::newRow("Lowest") << 4 << u"5"_qs << u"Lowest"_qs << PriorityLevel::low;
    }
    void priorities_takeTheirLevelFromTheirName()
    {
        QFETCH(int, index);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(PriorityLevel, level);
        QCOMPARE(DemoSeed::priorities().size(), 5);
        // Comparing the whole value pins the id, name and level together at their place in the
        // list.
        QCOMPARE(DemoSeed::priorities().at(index), (IssuePriority{id, name, level}));
    }

    void typesAndProjects_areTheFixedOnes()
    {
        // The flag is set for `Sous-tâche` alone, which also has the lowest last number, -1,
        // against 1 for `Epic` and 0 for the other three.
        const QList<IssueType> types{
            {u"10000"_qs, u"Epic"_qs, false, 1},       {u"10001"_qs, u"Story"_qs, false, 0},
            {u"10002"_qs, u"Tâche"_qs, false, 0},      {u"10003"_qs, u"Bug"_qs, false, 0},
            {u"10004"_qs, u"Sous-tâche"_qs, true, -1},
        };
        QCOMPARE(DemoSeed::types(), types);
        QCOMPARE(DemoSeed::types().at(4).kind(), IssueType::Kind::subtask);
        // The first three projects take the full list of types. The support project takes the
        // three in the middle, without epics and sub-tasks, and is the only one whose last field
        // is true.
        const QList<Project> projects{
            {u"101"_qs, u"MOB"_qs, u"App mobile"_qs, std::nullopt, types, false},
            {u"102"_qs, u"WEB"_qs, u"Plateforme web"_qs, std::nullopt, types, false},
            {u"103"_qs, u"DS"_qs, u"Design System"_qs, std::nullopt, types, false},
            {u"104"_qs,
             u"SUP"_qs,
             u"Support client"_qs,
             std::nullopt,
             {types.at(1), types.at(2), types.at(3)},
             true},
        };
        QCOMPARE(DemoSeed::projects(), projects);
    }

    // The status decides which events an issue has. `Backlog` and `À faire` give the creation
    // alone, `En cours` adds one change, `En revue` and `Terminé` add two, and `Annulé` adds a
    // single change straight from `Backlog`. In these rows the last change falls on the issue's
    // last update, at position 1.000.
    void events_followTheStatusCategory_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("en cours, own user")
            << u"MOB-101"_qs
            << QStringList{u"Yanis Brocard|created|0"_qs, u"Yanis Brocard|À faire>En cours|1.000"_qs};
        // This issue was created four days before its last update, so work starts 0.3 × 4 = 1.2
        // days after the creation and the review begins at the update itself.
        QTest::newRow("en revue") << u"MOB-102"_qs
                                  << QStringList{u"Basile Trenet|created|0"_qs,
                                                 u"Maelys Corvin|À faire>En cours|0.300"_qs,
                                                 u"Maelys Corvin|En cours>En revue|1.000"_qs};
        // For a finished issue work starts at 0.4 instead of 0.3. With nine days between creation
        // and update, that is 3.6 days after the creation.
        QTest::newRow("terminé") << u"MOB-107"_qs
                                 << QStringList{u"Yanis Brocard|created|0"_qs,
                                                u"Maelys Corvin|À faire>En cours|0.400"_qs,
                                                u"Maelys Corvin|En cours>Terminé|1.000"_qs};
        // Status changes are put down to the assignee. Here there is none, so the reporter is the
        // author of both events.
        QTest::newRow("annulé, unassigned: the reporter acts")
            << u"MOB-111"_qs
            << QStringList{u"Naima Kerouj|created|0"_qs, u"Naima Kerouj|Backlog>Annulé|1.000"_qs};
        QTest::newRow("annulé, assigned")
            << u"MOB-114"_qs
            << QStringList{u"Yanis Brocard|created|0"_qs, u"Yanis Brocard|Backlog>Annulé|1.000"_qs};
        QTest::newRow("backlog") << u"MOB-105"_qs << QStringList{u"Naima Kerouj|created|0"_qs};
        QTest::newRow("à faire") << u"MOB-103"_qs << QStringList{u"Oriane Pelcat|created|0"_qs};
        QTest::newRow("en cours, reporter differs")
            << u"WEB-205"_qs
            << QStringList{u"Naima Kerouj|created|0"_qs, u"Gaspard Velin|À faire>En cours|1.000"_qs};
    }
    void events_followTheStatusCategory()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        const DemoSeed::Seed seed = DemoSeed::make(now);
        const Issue *issue = findIssue(seed, key);
        // The pointer is dereferenced in the loop below, so an unknown key has to end the test
        // here.
        QVERIFY(issue);
        QStringList described;
        for (const ActivityEvent &event : seed.events.value(key))
            described.append(describe(event, *issue));
        // The whole list is compared, so a missing, extra or misplaced event fails as well as a
        // wrong one.
        QCOMPARE(described, expected);
    }

    void events_neverSynthesizeAssignments()
    {
        const DemoSeed::Seed seed = DemoSeed::make(now);
        for (const Issue &issue : seed.issues) {
            const QList<ActivityEvent> events = seed.events.value(issue.key);
            // A creation and at most two status changes. The key serves as the message because the
            // loop runs over all issues and the failing line alone would not tell which one it
            // was.
            QVERIFY2(!events.isEmpty() && events.size() <= 3, qPrintable(issue.key));
            // The creation event must carry the issue's own date and reporter, and it must come
            // first.
            QCOMPARE(events.first(),
                     (ActivityEvent{issue.created, issue.reporter, ActivityEvent::Created{}}));
            for (const ActivityEvent &event : events) {
                QVERIFY(!std::holds_alternative<ActivityEvent::Assignee>(event.kind));
                // Keeps the positions worked out by `describe()` between 0 and 1, both ends
                // included.
                QVERIFY(event.date >= issue.created && event.date <= issue.updated);
            }
        }
    }

    void parents_referToTheEpic_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("story") << u"WEB-202"_qs;
        QTest::newRow("first sub-task") << u"WEB-212"_qs;
        QTest::newRow("second sub-task") << u"WEB-213"_qs;
    }
    void parents_referToTheEpic()
    {
        QFETCH(QString, key);
        const DemoSeed::Seed seed = DemoSeed::make(now);
        // A child holds its own summary of the parent: id, key, title, status and type. If the
        // epic gets another title or status in the seed, the expected reference has to change here
        // too. Places 2 and 0 are `En cours` and `Epic`, which the checks below confirm.
        const IssueRef epic{u"id-WEB-201"_qs, u"WEB-201"_qs, u"Refonte de la page de facturation"_qs,
                            DemoSeed::statuses().at(2), DemoSeed::types().at(0)};
        QCOMPARE(findIssue(seed, key)->parent, std::optional<IssueRef>(epic));
        QCOMPARE(epic.status->name(), u"En cours"_qs);
        QCOMPARE(epic.type->name, u"Epic"_qs);
        // The link goes one way: the children name the epic, while the epic's own list of
        // sub-tasks stays empty and it has no parent itself.
        const Issue *parent = findIssue(seed, u"WEB-201"_qs);
        QCOMPARE(parent->parent, std::nullopt);
        QVERIFY(parent->subtasks.isEmpty());
    }

    // The four lists run in parallel, with one entry per comment and the oldest first. Hours of 20
    // and 3 thus describe two comments, the second written 17 hours after the first. The lists of
    // a row must have the same length, because the test reads them with one index.
    void threads_holdTheirNotes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QList<int>>("hoursAgo");
        QTest::addColumn<QList<bool>>("internal");
        QTest::addColumn<QStringList>("restrictedTo");
        QTest::addColumn<QString>("firstText");
        QTest::newRow("MOB-101") << u"MOB-101"_qs << QStringList{u"u-basile"_qs, u"u-me"_qs}
                                 << QList<int>{20, 3} << QList<bool>{false, false}
                                 << QStringList{QString(), QString()}
                                 << u"Je confirme, reproduit sur iOS 26.1 avec un compte de test."_qs;
        QTest::newRow("WEB-202") << u"WEB-202"_qs << QStringList{u"u-naima"_qs, u"u-me"_qs}
                                 << QList<int>{30, 6} << QList<bool>{false, false}
                                 << QStringList{QString(), QString()}
                                 << u"Pense au séparateur point-virgule pour les clients en Excel FR."_qs;
        // Restricted and internal are separate marks: the second comment is limited to
        // `Developers` and still is not internal.
        QTest::newRow("WEB-205 restricted note")
            << u"WEB-205"_qs << QStringList{u"u-gaspard"_qs, u"u-basile"_qs} << QList<int>{8, 5}
            << QList<bool>{false, false} << QStringList{QString(), u"Developers"_qs}
            << u"Le N+1 vient du sérialiseur ProjectSummary. Un prefetch_related règle 80 % du problème."_qs;
        // The customer writes first. The second and fourth comments are internal and the other two
        // are not, so both kinds occur in one thread.
        QTest::newRow("SUP-41 internal notes")
            << u"SUP-41"_qs << QStringList{u"u-client"_qs, u"u-me"_qs, u"u-me"_qs, u"u-naima"_qs}
            << QList<int>{30, 26, 25, 4} << QList<bool>{false, true, false, true}
            << QStringList{QString(), QString(), QString(), QString()}
            << u"Bonjour, depuis ce matin le bouton Télécharger de la facture de septembre ne fait rien. "
               u"Pouvez-vous m'aider ?"_qs;
        QTest::newRow("SUP-42") << u"SUP-42"_qs << QStringList{u"u-client"_qs, u"u-naima"_qs, u"u-naima"_qs}
                                << QList<int>{50, 40, 34} << QList<bool>{false, true, false}
                                << QStringList{QString(), QString(), QString()}
                                << u"Je souhaite obtenir une copie de toutes les données de mon compte, "
                                   u"conformément au RGPD."_qs;
    }
    void threads_holdTheirNotes()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, authors);
        QFETCH(QList<int>, hoursAgo);
        QFETCH(QList<bool>, internal);
        QFETCH(QStringList, restrictedTo);
        QFETCH(QString, firstText);
        const DemoSeed::Seed seed = DemoSeed::make(now);
        // The table has a row for each of the five threads, so a thread added to the seed needs a
        // row there and a new count here.
        QCOMPARE(seed.threads.size(), 5);
        const QList<Comment> thread = seed.threads.value(key);
        // A key without a thread gives an empty list and fails here, before the loop reads the
        // expected lists by index.
        QCOMPARE(thread.size(), authors.size());
        for (qsizetype i = 0; i < thread.size(); ++i) {
            const Comment &comment = thread.at(i);
            QVERIFY(comment.author);
            QCOMPARE(comment.author->id, authors.at(i));
            // The age is exact to the second: 20 hours are 72 000 seconds.
            QCOMPARE(comment.created.secsTo(now), qint64(hoursAgo.at(i)) * 3600);
            QCOMPARE(comment.isInternal, internal.at(i));
            // A null string in the table stands for a comment without restriction.
            QCOMPARE(comment.restrictedTo.value_or(QString()), restrictedTo.at(i));
            QVERIFY(comment.attachmentIDs.isEmpty());
            QVERIFY(comment.body);
            QCOMPARE(comment.body->type(), u"doc"_qs);
            QCOMPARE(comment.body->version(), std::optional<qint64>(1));
            // Just the form of the id is checked, since each call to `make()` gives the comments
            // new ones.
            QVERIFY(!QUuid::fromString(comment.id).isNull());
        }
        // The text is checked for the opening comment alone; the later ones are covered by their
        // author, date and marks.
        QCOMPARE(thread.first().body->plainText(), firstText);
    }

    void customer_isOdileMarchal()
    {
        const DemoSeed::Seed seed = DemoSeed::make(now);
        const JiraUser customer = DemoSeed::customer();
        QCOMPARE(customer.id, u"u-client"_qs);
        QCOMPARE(customer.name, u"Odile Marchal"_qs);
        QVERIFY(customer.email);
        QCOMPARE(customer.avatarURL, std::nullopt);
        QCOMPARE(seed.threads.value(u"SUP-41"_qs).first().author, std::optional<JiraUser>(customer));
        // The customer is the author of comments without belonging to the six `users()`, so code
        // that looks up an author in that list will not find this one.
        QVERIFY(!DemoSeed::users().contains(customer));
    }

    // `blocks` gives the types of the top-level blocks, and `probe` is a zero-based index into
    // them. The plain text of that one block is compared with `probeText`, which shows that the
    // text landed in the right block.
    void descriptions_areMarkdownDocuments_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<int>("probe");
        QTest::addColumn<QString>("probeText");
        // The paragraph at index 1 is the issue's summary with a full stop added.
        QTest::newRow("default text")
            << u"WEB-203"_qs << QStringList{u"heading"_qs, u"paragraph"_qs, u"heading"_qs, u"taskList"_qs}
            << 1 << u"La recherche globale ignore les accents."_qs;
        // Index 6 is the code block. Its plain text is the bare line of code, with quotation marks
        // and the arrow unchanged and without fences or a language name.
        QTest::newRow("code block")
            << u"MOB-101"_qs
            << QStringList{u"heading"_qs, u"paragraph"_qs, u"heading"_qs,   u"orderedList"_qs,
                           u"heading"_qs, u"paragraph"_qs, u"codeBlock"_qs, u"taskList"_qs}
            << 6 << u"let body = [\"refresh_token\": credential.identityToken] // ← suspect"_qs;
        // Index 3 is the quotation: its plain text comes from inside the block and has no
        // quotation sign in front.
        QTest::newRow("quotation and link")
            << u"WEB-201"_qs
            << QStringList{u"paragraph"_qs, u"heading"_qs, u"bulletList"_qs, u"blockquote"_qs,
                           u"paragraph"_qs}
            << 3 << u"Maquettes validées par l'équipe design le 14 octobre."_qs;
        QTest::newRow("acceptance criteria")
            << u"WEB-202"_qs << QStringList{u"paragraph"_qs, u"heading"_qs, u"taskList"_qs} << 1
            << u"Critères d'acceptation"_qs;
        QTest::newRow("measures and plan")
            << u"WEB-205"_qs
            << QStringList{u"paragraph"_qs, u"heading"_qs, u"bulletList"_qs, u"heading"_qs, u"orderedList"_qs}
            << 0 << u"Le chargement initial du tableau de bord dépasse 3 secondes au 75e centile."_qs;
        QTest::newRow("ellipsis") << u"DS-32"_qs << QStringList{u"paragraph"_qs, u"bulletList"_qs} << 0
                                  << u"Passage d'une palette nominale (blue-500) à une palette sémantique "
                                     u"(accent, danger, surface-raised…)."_qs;
    }
    void descriptions_areMarkdownDocuments()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, blocks);
        QFETCH(int, probe);
        QFETCH(QString, probeText);
        const DemoSeed::Seed seed = DemoSeed::make(now);
        const ADFNode &description = *findIssue(seed, key)->description;
        // Compared before the text, because a failure here leaves the function and so the index on
        // the next line stays within the list.
        QCOMPARE(blockTypes(description), blocks);
        QCOMPARE(description.content().at(probe).plainText(), probeText);
    }

    void descriptions_keepCodeLanguageAndLinks()
    {
        const DemoSeed::Seed seed = DemoSeed::make(now);
        const ADFNode &code = findIssue(seed, u"MOB-101"_qs)->description->content().at(6);
        // The language is an attribute of the block and does not show in its plain text, hence a
        // check of its own.
        QCOMPARE(code.attributeText(u"language"_qs), std::optional<QString>(u"swift"_qs));
        const QStringList links = findIssue(seed, u"WEB-201"_qs)->description->linkURLs();
        QCOMPARE(links.size(), 1);
        // One link, of which the scheme alone is checked, so the rest of the address can change
        // without touching the test.
        QVERIFY(links.first().startsWith(u"https://"));
    }

    void make_twiceGivesSameContentWithFreshIdsAndDates()
    {
        const DemoSeed::Seed first = DemoSeed::make(now);
        // With `now` an hour later, each issue's last update must move by the same 3600 seconds.
        const QDateTime later = now.addSecs(3600);
        const DemoSeed::Seed second = DemoSeed::make(later);
        // Equal sizes come first, because the loop reads both lists with one index.
        QCOMPARE(first.issues.size(), second.issues.size());
        for (qsizetype i = 0; i < first.issues.size(); ++i) {
            // An issue id is `id-` followed by the key, so it stays the same from one call to the
            // next and other records can refer to it.
            QCOMPARE(second.issues.at(i).id, first.issues.at(i).id);
            QCOMPARE(second.issues.at(i).summary, first.issues.at(i).summary);
            QCOMPARE(second.issues.at(i).description->plainText(),
                     first.issues.at(i).description->plainText());
            QCOMPARE(first.issues.at(i).updated.secsTo(second.issues.at(i).updated), 3600);
        }
        QSet<QString> ids;
        for (const QString &key : first.threads.keys()) {
            const QList<Comment> a = first.threads.value(key);
            const QList<Comment> b = second.threads.value(key);
            QCOMPARE(a.size(), b.size());
            for (qsizetype i = 0; i < a.size(); ++i) {
                // The bodies are equal as whole documents, while the ids on the next line must
                // differ: a comment is recognised by its text here and not by its id.
                QCOMPARE(b.at(i).body, a.at(i).body);
                QVERIFY(a.at(i).id != b.at(i).id);
                // Ids of both seeds go into one set, so a repeat within a seed or across the two
                // would make it smaller.
                ids.insert(a.at(i).id);
                ids.insert(b.at(i).id);
            }
        }
        // The threads hold 2 + 2 + 2 + 4 + 3 = 13 comments, and two seeds give 26 ids.
        QCOMPARE(ids.size(), 26);
    }
};

// This variant of the macro creates no application object, so a test that needs one, for an event
// loop for example, would require another variant. The moc output is included after it because the
// class is declared in a source file.
QTEST_APPLESS_MAIN(DemoSeedTest)
#include "tst_demoseed.moc"
