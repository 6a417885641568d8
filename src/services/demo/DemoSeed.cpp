/*
 * Builds the demo's fixed data: users, statuses, priorities, types and projects from small tables,
 * and issues with descriptions, comment threads and a change history. Fixture rows name table
 * entries by enum position and at() turns that position into an index, so an enum and its table
 * must keep the same order. make() walks the rows, resolves the positions, sets the dates relative
 * to the moment it is given, then adds the threads and derives the history from the finished
 * issues. The tables are function-local statics built on first call, so one can use another
 * whatever the start-up order. Issue keys alone tie notes, descriptions and viewing history to the
 * rows.
 */
#include "services/demo/DemoSeed.h"

#include "services/adf/ADFMarkdownDocument.h"

#include <QUuid>

#include <cmath>
#include <optional>

namespace DemoSeed {

namespace {

// Positions in the tables below; the fixture rows name everything by position.
enum class Status
{
    // Position 0 is the first entry of statuses() and Cancelled, at 5, the last. A status added
    // here needs its entry at the same place there, or rows silently take a neighbour's status.
    Backlog,
    ToDo,
    InProgress,
    InReview,
    Done,
    Cancelled
};
enum class Priority
{
    // Same order as priorities(), whose ids run one ahead of the positions: High is position 1 and
    // has id "2".
    Highest,
    High,
    Medium,
    Low,
    Lowest
};
enum class Type
{
    // Same order as types(), where the names are partly French: Task is "Tâche" and Subtask is
    // "Sous-tâche".
    Epic,
    Story,
    Task,
    Bug,
    Subtask
};
// The six users in the order of users(), then the customer.
enum class Person
{
    // Position 0, which users() fills with me().
    Yanis,
    Maelys,
    Basile,
    Oriane,
    Gaspard,
    Naima,
    // Position 6, one past the end of users(). It must go through person() and never index users()
    // directly.
    Customer
};

// Scoped enums do not convert to integers by themselves, so each table lookup spells the
// conversion out through this helper.
template<typename Position>
qsizetype at(Position position)
{
    return static_cast<qsizetype>(position);
}

// One issue as written by hand. What is not here is computed in make(): the id, the project key,
// the reporter and the creation date.
struct Row
{
    // Must be unique, since threads and events are filed under it. Notes, descriptions, the
    // viewing history, parents and the records of DemoFiles::seed() refer to issues by this text,
    // so renaming a key means changing it there too.
    QString key;
    QString title;
    Status status;
    // Absent leaves the issue without a priority, as for DS-35.
    std::optional<Priority> priority;
    // Must not be Customer: make() uses the position directly in users(), which has no entry for
    // it.
    std::optional<Person> assignee;
    QStringList labels;
    Type type;
    // False for the backlog, cancelled and SUP rows of the table, true for the others.
    bool inSprint;
    // Fractions set the time of day apart: 0.05 is 72 minutes, 0.25 is six hours.
    double updatedDaysAgo;
    // The key of another row, as WEB-202, WEB-212 and WEB-213 name WEB-201.
    std::optional<QString> parent;
    // Days after now.
    std::optional<int> due;
};

// The order is part of the data: a row's position decides its creation date and its reporter.
const QList<Row> &rows()
{
    // clang-format off
    static const QList<Row> table{
        {u"MOB-101"_qs, u"Connexion avec Apple : le jeton expire après 24 h"_qs, Status::InProgress, Priority::Highest, Person::Yanis, {u"auth"_qs, u"ios"_qs}, Type::Bug, true, 0.05, std::nullopt, 2},
        {u"MOB-102"_qs, u"Onboarding : nouvelle illustration et animation d'entrée"_qs, Status::InReview, Priority::Medium, Person::Maelys, {u"design"_qs}, Type::Story, true, 0.3, std::nullopt, std::nullopt},
        {u"MOB-103"_qs, u"Notifications push : regrouper par conversation"_qs, Status::ToDo, Priority::High, Person::Yanis, {u"notifications"_qs}, Type::Story, true, 1.2, std::nullopt, std::nullopt},
        {u"MOB-104"_qs, u"Crash au démarrage sur Android 15 (Pixel 8)"_qs, Status::ToDo, Priority::Highest, Person::Basile, {u"android"_qs, u"crash"_qs}, Type::Bug, true, 0.6, std::nullopt, 1},
        {u"MOB-105"_qs, u"Mode hors ligne : file d'attente des actions"_qs, Status::Backlog, Priority::High, std::nullopt, {u"offline"_qs}, Type::Epic, false, 6, std::nullopt, std::nullopt},
        {u"MOB-106"_qs, u"Mettre à jour React Native vers 0.81"_qs, Status::InProgress, Priority::Medium, Person::Gaspard, {u"tech-debt"_qs}, Type::Task, true, 0.9, std::nullopt, std::nullopt},
        {u"MOB-107"_qs, u"Retour haptique sur les actions de swipe"_qs, Status::Done, Priority::Low, Person::Maelys, {u"ios"_qs}, Type::Task, true, 2, std::nullopt, std::nullopt},
        {u"MOB-108"_qs, u"L'envoi de fichiers de plus de 50 Mo échoue en 4G"_qs, Status::Backlog, Priority::Medium, std::nullopt, {u"upload"_qs}, Type::Bug, false, 9, std::nullopt, std::nullopt},
        {u"MOB-109"_qs, u"Widget écran d'accueil : prochaines échéances"_qs, Status::Backlog, Priority::Low, std::nullopt, {u"ios"_qs, u"widget"_qs}, Type::Story, false, 12, std::nullopt, std::nullopt},
        {u"MOB-110"_qs, u"Accessibilité : libellés VoiceOver manquants sur la timeline"_qs, Status::ToDo, Priority::Medium, Person::Oriane, {u"a11y"_qs}, Type::Task, true, 1.5, std::nullopt, std::nullopt},
        {u"MOB-111"_qs, u"Supprimer l'ancien écran de paramètres"_qs, Status::Cancelled, Priority::Lowest, std::nullopt, {}, Type::Task, false, 4, std::nullopt, std::nullopt},
        {u"MOB-112"_qs, u"Lien magique : ouvrir l'app au lieu du navigateur"_qs, Status::InProgress, Priority::High, Person::Yanis, {u"auth"_qs}, Type::Story, true, 0.2, std::nullopt, std::nullopt},
        {u"WEB-201"_qs, u"Refonte de la page de facturation"_qs, Status::InProgress, Priority::High, Person::Naima, {u"billing"_qs}, Type::Epic, true, 0.4, std::nullopt, std::nullopt},
        {u"WEB-202"_qs, u"Export CSV des factures avec filtres"_qs, Status::InReview, Priority::Medium, Person::Yanis, {u"billing"_qs, u"export"_qs}, Type::Story, true, 0.1, u"WEB-201"_qs, std::nullopt},
        {u"WEB-203"_qs, u"La recherche globale ignore les accents"_qs, Status::ToDo, Priority::High, Person::Yanis, {u"search"_qs}, Type::Bug, true, 0.8, std::nullopt, std::nullopt},
        {u"WEB-204"_qs, u"SSO SAML pour les comptes Entreprise"_qs, Status::ToDo, Priority::Highest, Person::Basile, {u"auth"_qs, u"enterprise"_qs}, Type::Story, true, 1.1, std::nullopt, 5},
        {u"WEB-205"_qs, u"Tableau de bord : chargement initial supérieur à 3 s"_qs, Status::InProgress, Priority::High, Person::Gaspard, {u"perf"_qs}, Type::Bug, true, 0.25, std::nullopt, std::nullopt},
        {u"WEB-206"_qs, u"Raccourcis clavier dans l'éditeur de documents"_qs, Status::Backlog, Priority::Medium, std::nullopt, {u"editor"_qs}, Type::Story, false, 15, std::nullopt, std::nullopt},
        {u"WEB-207"_qs, u"Migrer les e-mails transactionnels vers Resend"_qs, Status::Done, Priority::Medium, Person::Naima, {u"infra"_qs}, Type::Task, true, 3, std::nullopt, std::nullopt},
        {u"WEB-208"_qs, u"Mode sombre : contraste insuffisant sur les badges"_qs, Status::Done, Priority::Low, Person::Oriane, {u"design"_qs, u"a11y"_qs}, Type::Bug, true, 5, std::nullopt, std::nullopt},
        {u"WEB-209"_qs, u"Webhooks : signature HMAC et rejeu des évènements"_qs, Status::Backlog, Priority::High, std::nullopt, {u"api"_qs}, Type::Story, false, 7, std::nullopt, std::nullopt},
        {u"WEB-210"_qs, u"Journal d'audit pour les administrateurs"_qs, Status::Backlog, Priority::Medium, std::nullopt, {u"enterprise"_qs}, Type::Story, false, 20, std::nullopt, std::nullopt},
        {u"WEB-211"_qs, u"API publique : pagination cassée au-delà de 10 000 résultats"_qs, Status::ToDo, Priority::Medium, Person::Gaspard, {u"api"_qs}, Type::Bug, true, 2.5, std::nullopt, std::nullopt},
        {u"WEB-212"_qs, u"Maquette de la facture PDF"_qs, Status::Done, Priority::Medium, Person::Maelys, {u"billing"_qs, u"design"_qs}, Type::Subtask, true, 2.2, u"WEB-201"_qs, std::nullopt},
        {u"WEB-213"_qs, u"Calcul de la TVA intracommunautaire"_qs, Status::InProgress, Priority::High, Person::Naima, {u"billing"_qs}, Type::Subtask, true, 0.5, u"WEB-201"_qs, std::nullopt},
        {u"DS-31"_qs, u"Combobox avec recherche asynchrone"_qs, Status::InProgress, Priority::Medium, Person::Oriane, {u"components"_qs}, Type::Story, true, 0.7, std::nullopt, std::nullopt},
        {u"DS-32"_qs, u"Tokens de couleur : palette sémantique v2"_qs, Status::InReview, Priority::High, Person::Maelys, {u"tokens"_qs}, Type::Task, true, 0.35, std::nullopt, std::nullopt},
        {u"DS-33"_qs, u"Documenter les patterns de formulaire"_qs, Status::ToDo, Priority::Low, Person::Yanis, {u"docs"_qs}, Type::Task, true, 3.5, std::nullopt, std::nullopt},
        {u"DS-34"_qs, u"Bouton : l'état de chargement décale la mise en page"_qs, Status::ToDo, Priority::Medium, std::nullopt, {u"components"_qs}, Type::Bug, true, 1.8, std::nullopt, std::nullopt},
        {u"DS-35"_qs, u"Icônes : passer à un sprite SVG"_qs, Status::Backlog, std::nullopt, std::nullopt, {u"icons"_qs}, Type::Task, false, 18, std::nullopt, std::nullopt},
        {u"DS-36"_qs, u"Migration vers Storybook 9"_qs, Status::Done, Priority::Medium, Person::Gaspard, {u"tooling"_qs}, Type::Task, true, 6, std::nullopt, std::nullopt},
        {u"DS-37"_qs, u"DatePicker localisé (fr, de, es)"_qs, Status::Backlog, Priority::Medium, std::nullopt, {u"components"_qs, u"i18n"_qs}, Type::Story, false, 11, std::nullopt, std::nullopt},
        {u"MOB-113"_qs, u"Timeline : le défilement saute sur iPad"_qs, Status::Done, Priority::High, Person::Yanis, {u"ios"_qs}, Type::Bug, true, 3.2, std::nullopt, std::nullopt},
        {u"WEB-214"_qs, u"Page 404 personnalisée avec recherche"_qs, Status::Done, Priority::Low, Person::Yanis, {u"design"_qs}, Type::Task, true, 4.6, std::nullopt, std::nullopt},
        {u"WEB-215"_qs, u"Limiter les tentatives de connexion par IP"_qs, Status::Done, Priority::High, Person::Yanis, {u"auth"_qs, u"security"_qs}, Type::Story, true, 8.3, std::nullopt, std::nullopt},
        {u"DS-38"_qs, u"Tokens d'espacement et de rayon"_qs, Status::Done, Priority::Medium, Person::Yanis, {u"tokens"_qs}, Type::Task, true, 9.4, std::nullopt, std::nullopt},
        {u"MOB-114"_qs, u"Analytics : évènements d'onboarding"_qs, Status::Cancelled, Priority::Low, Person::Yanis, {u"analytics"_qs}, Type::Task, false, 5.5, std::nullopt, std::nullopt},
        {u"SUP-41"_qs, u"Impossible de télécharger la facture de septembre"_qs, Status::InProgress, Priority::High, Person::Yanis, {u"facturation"_qs}, Type::Bug, false, 0.15, std::nullopt, std::nullopt},
        {u"SUP-42"_qs, u"Demande d'export RGPD des données du compte"_qs, Status::InReview, Priority::Medium, Person::Naima, {u"rgpd"_qs}, Type::Task, false, 1.4, std::nullopt, std::nullopt},
        {u"SUP-43"_qs, u"Notifications e-mail reçues en double"_qs, Status::Done, Priority::Medium, Person::Yanis, {u"notifications"_qs}, Type::Bug, false, 2.8, std::nullopt, std::nullopt},
        {u"SUP-44"_qs, u"Changer le propriétaire de l'espace de travail"_qs, Status::ToDo, Priority::Low, std::nullopt, {u"compte"_qs}, Type::Story, false, 0.6, std::nullopt, std::nullopt},
    };
    // clang-format on
    return table;
}

// Hand-written descriptions in Markdown, one line per entry; every other issue gets defaultDescription().
const QHash<QString, QStringList> &descriptions()
{
    // A comma ends an entry, and so a line of Markdown. Neighbouring literals without a comma are
    // joined by the compiler into one long line, so a dropped comma would merge two lines of the
    // text. An entry whose key matches no row is never looked up.
    static const QHash<QString, QStringList> table{
        {u"MOB-101"_qs,
         {
             u"## Contexte"_qs,
             u"Depuis la mise à jour **4.12**, les utilisateurs connectés avec *Sign in with Apple* sont "
             u"déconnectés au bout de 24 h. Le refresh token n'est jamais échangé."_qs,
             u""_qs,
             u"## Étapes pour reproduire"_qs,
             u"1. Se connecter avec Apple sur un iPhone neuf"_qs,
             u"2. Fermer l'app, avancer l'horloge de 25 h"_qs,
             u"3. Rouvrir l'app : retour à l'écran de connexion"_qs,
             u""_qs,
             u"## Piste"_qs,
             u"L'appel à `/auth/apple/refresh` renvoie `invalid_grant`. On envoie probablement le "
             u"`identityToken` au lieu du `refreshToken`."_qs,
             u""_qs,
             u"```swift"_qs,
             u"let body = [\"refresh_token\": credential.identityToken] // ← suspect"_qs,
             u"```"_qs,
             u""_qs,
             u"- [x] Reproduire en local"_qs,
             u"- [ ] Corriger l'échange de jetons"_qs,
             u"- [ ] Ajouter un test d'intégration"_qs,
         }},
        {u"WEB-201"_qs,
         {
             u"Refonte complète de la page **Facturation** pour les comptes Pro et Entreprise."_qs,
             u""_qs,
             u"### Objectifs"_qs,
             u"- Lisibilité des montants (HT, TVA, TTC)"_qs,
             u"- Téléchargement des factures en un clic"_qs,
             u"- Moyens de paiement multiples"_qs,
             u""_qs,
             u"> Maquettes validées par l'équipe design le 14 octobre."_qs,
             u""_qs,
             u"Voir aussi la [documentation Stripe Billing](https://docs.stripe.com/billing)."_qs,
         }},
        {u"WEB-202"_qs,
         {
             u"En tant qu'**administrateur**, je veux exporter mes factures en CSV en conservant les filtres "
             u"actifs (période, statut, client)."_qs,
             u""_qs,
             u"## Critères d'acceptation"_qs,
             u"- [x] Bouton « Exporter » dans la barre d'outils"_qs,
             u"- [x] Respect des filtres actifs"_qs,
             u"- [ ] Encodage UTF-8 avec BOM pour Excel"_qs,
             u"- [ ] Limite de 50 000 lignes, au-delà export asynchrone par e-mail"_qs,
         }},
        {u"WEB-205"_qs,
         {
             u"Le chargement initial du tableau de bord dépasse **3 secondes** au 75e centile."_qs,
             u""_qs,
             u"## Mesures"_qs,
             u"- TTFB : 420 ms"_qs,
             u"- Requête `widgets/summary` : **1,9 s** (N+1 sur les projets)"_qs,
             u"- Hydratation : 600 ms"_qs,
             u""_qs,
             u"## Plan"_qs,
             u"1. Précharger les agrégats côté serveur"_qs,
             u"2. Paginer la liste des projets"_qs,
             u"3. Différer les widgets sous la ligne de flottaison"_qs,
         }},
        {u"DS-32"_qs,
         {
             u"Passage d'une palette nominale (`blue-500`) à une palette **sémantique** (`accent`, `danger`, "
             u"`surface-raised`…)."_qs,
             u""_qs,
             u"- Les anciens tokens restent disponibles en alias pendant 2 versions"_qs,
             u"- Le thème sombre est généré automatiquement"_qs,
         }},
    };
    return table;
}

// Uses the title as the context sentence, so issues without a text of their own still differ from
// one another.
QStringList defaultDescription(const QString &title)
{
    return {
        u"## Contexte"_qs,
        title + u'.',
        u""_qs,
        u"## Critères d'acceptation"_qs,
        u"- [ ] Comportement validé sur tous les environnements"_qs,
        u"- [ ] Tests ajoutés"_qs,
    };
}

// One comment of a thread. The text is a single Markdown string rather than a list of lines,
// unlike the descriptions.
struct Note
{
    // The row the comment belongs to. make() does not check that it exists.
    QString key;
    Person author;
    // Seconds before now.
    qint64 age;
    // In this table, set just on notes of the SUP issues.
    bool isInternal;
    // A name such as "Developers", copied as it is into the comment. It is separate from
    // isInternal: the one note that has it is not internal.
    std::optional<QString> restrictedTo;
    QString text;
};

// Comment threads, each oldest first.
const QList<Note> &notes()
{
    // Nothing sorts the notes later, so within a key the ages must go down: SUP-41 runs 108000,
    // 93600, 90000, 14400, that is from 30 hours ago to 4 hours ago.
    static const QList<Note> table{
        {u"MOB-101"_qs, Person::Basile, 72000, false, std::nullopt,
         u"Je confirme, reproduit sur iOS 26.1 avec un compte de test."_qs},
        {u"MOB-101"_qs, Person::Yanis, 10800, false, std::nullopt,
         u"Trouvé : on envoie l'`identityToken`. Correctif en cours, PR dans la journée."_qs},
        {u"WEB-202"_qs, Person::Naima, 108000, false, std::nullopt,
         u"Pense au **séparateur point-virgule** pour les clients en Excel FR."_qs},
        {u"WEB-202"_qs, Person::Yanis, 21600, false, std::nullopt,
         u"C'est noté, je l'ajoute en option dans la modale d'export."_qs},
        {u"WEB-205"_qs, Person::Gaspard, 28800, false, std::nullopt,
         u"Le N+1 vient du sérialiseur `ProjectSummary`. Un `prefetch_related` règle 80 % du problème."_qs},
        {u"WEB-205"_qs, Person::Basile, 18000, false, u"Developers"_qs,
         u"Attention, le cache Redis de prod est partagé avec la préprod : ne pas le vider pendant les tests "
         u"de charge."_qs},
        {u"SUP-41"_qs, Person::Customer, 108000, false, std::nullopt,
         u"Bonjour, depuis ce matin le bouton **Télécharger** de la facture de septembre ne fait rien. "
         u"Pouvez-vous m'aider ?"_qs},
        {u"SUP-41"_qs, Person::Yanis, 93600, true, std::nullopt,
         u"Reproduit : le PDF de septembre n'a pas été généré à cause d'un timeout du worker. Lié à "
         u"WEB-201."_qs},
        {u"SUP-41"_qs, Person::Yanis, 90000, false, std::nullopt,
         u"Bonjour Odile, merci pour votre signalement. Nous avons identifié le problème et régénérons votre "
         u"facture."_qs},
        {u"SUP-41"_qs, Person::Naima, 14400, true, std::nullopt,
         u"Worker relancé, le PDF est en cours de génération. Ne pas encore prévenir la cliente."_qs},
        {u"SUP-42"_qs, Person::Customer, 180000, false, std::nullopt,
         u"Je souhaite obtenir une copie de toutes les données de mon compte, conformément au RGPD."_qs},
        {u"SUP-42"_qs, Person::Naima, 144000, true, std::nullopt,
         u"Délai légal : 1 mois. Export lancé via le back-office, vérifier qu'il ne contient pas les notes "
         u"internes."_qs},
        {u"SUP-42"_qs, Person::Naima, 122400, false, std::nullopt,
         u"Bonjour, votre demande est bien prise en compte. Vous recevrez l'archive par e-mail sous 72 h."_qs},
    };
    return table;
}

// Keys of existing rows, in the order make() hands them over.
const QStringList &viewingHistory()
{
    static const QStringList keys{u"MOB-101"_qs, u"SUP-41"_qs, u"WEB-202"_qs,
                                  u"WEB-205"_qs, u"DS-32"_qs,  u"MOB-104"_qs};
    return keys;
}

constexpr qint64 msecsPerDay = 86'400'000;

// Takes fractions and negative values, which go back in time. A day here is exactly 24 hours, not
// a calendar day: -0.05 gives -4,320,000 ms, or 72 minutes earlier. Rounding rather than
// truncating keeps a product that falls just short of a whole millisecond from losing one.
QDateTime daysAfter(const QDateTime &date, double days)
{
    return date.addMSecs(std::llround(days * msecsPerDay));
}

// The only place the fixtures' Markdown becomes a document.
ADFNode document(const QStringList &lines)
{
    // Joined before parsing because lists and fenced code run over several entries and could not
    // be recognised line by line.
    return ADFMarkdown::document(lines.join(u'\n'));
}

// Returns a reference either into the static user list or to the caller's own `customer`, which
// must therefore outlive the use of the result. The customer is tested first because its position
// is outside users().
const JiraUser &person(Person who, const JiraUser &customer)
{
    return who == Person::Customer ? customer : users().at(at(who));
}

// A plausible history for an issue that only knows its current status: the creation, then the moves
// that lead to its status, dated between its creation and its last update.
QList<ActivityEvent> history(const Issue &issue)
{
    // The moves are credited to the assignee, or to the reporter when there is none: MOB-111 has
    // no assignee, so its cancellation goes to its reporter.
    const std::optional<JiraUser> performer = issue.assignee ? issue.assignee : issue.reporter;
    // Positive for the issues of make(), which dates creation at least three days before the
    // update. The intermediate moves are fractions of this span below 1, so they always fall
    // between the two dates.
    const qint64 span = issue.created.msecsTo(issue.updated);
    // The names are read from statuses() rather than repeated here, so the events keep matching
    // the issues if a name is changed.
    const QString &backlog = statuses().at(at(Status::Backlog)).name();
    const QString &toDo = statuses().at(at(Status::ToDo)).name();
    const QString &inProgress = statuses().at(at(Status::InProgress)).name();
    const QString &current = issue.status.name();

    // The creation comes first and the moves are appended in date order, so the list is oldest
    // first without sorting.
    QList<ActivityEvent> events{{issue.created, issue.reporter, ActivityEvent::Created{}}};
    const auto move = [&](const QDateTime &date, const QString &from, const QString &to) {
        events.append({date, performer, ActivityEvent::Status{from, to}});
    };
    switch (issue.status.category()) {
    // Nothing has moved yet, so the creation stays the one event, even though the issue was
    // updated later.
    case StatusCategory::backlog:
    case StatusCategory::todo:
        break;
    case StatusCategory::inProgress:
        // Both active stages share this category, and progress tells them apart. Past the halfway
        // mark the issue is given an earlier stop in the in-progress status; otherwise it comes
        // straight from to-do.
        if (issue.status.progress() > 0.5) {
            move(issue.created.addMSecs(std::llround(0.3 * span)), toDo, inProgress);
            // The last move carries the update date, so the history ends exactly when the issue
            // says it last changed.
            move(issue.updated, inProgress, current);
        } else {
            move(issue.updated, toDo, current);
        }
        break;
    case StatusCategory::done:
        // With a span of 9 days, as for MOB-107, work starts 3.6 days after creation and the issue
        // is finished at its update.
        move(issue.created.addMSecs(std::llround(0.4 * span)), toDo, inProgress);
        move(issue.updated, inProgress, current);
        break;
    case StatusCategory::cancelled:
        // A cancelled issue is shown as dropped straight from the backlog, since its row does not
        // tell how far it had come.
        move(issue.updated, backlog, current);
        break;
    }
    return events;
}

IssueRef reference(const Row &row)
{
    // The id must be formed as in make(), or a parent reference would not lead to the parent
    // issue's id.
    return {u"id-"_qs + row.key, row.key, row.title, statuses().at(at(row.status)), types().at(at(row.type))};
}

// Searches the rows rather than the issues built so far, so a parent may stand before or after its
// child in the table. A key that matches no row gives no parent.
std::optional<IssueRef> parentOf(const Row &row)
{
    if (!row.parent)
        return std::nullopt;
    for (const Row &candidate : rows()) {
        if (candidate.key == *row.parent)
            return reference(candidate);
    }
    return std::nullopt;
}

// The project key of an issue key: "MOB-101" gives "MOB". A key with no piece beside its dashes
// gives an empty string instead of reading past the list.
QString firstKeyPiece(const QString &key)
{
    const QStringList pieces = key.split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

} // namespace

// The first of users(), and also the reporter of every third row in make().
const JiraUser &me()
{
    static const JiraUser user{u"u-me"_qs, u"Yanis Brocard"_qs, u"yanis.brocard@example.com"_qs,
                               std::nullopt};
    return user;
}

const JiraUser &maelys()
{
    static const JiraUser user{u"u-maelys"_qs, u"Maelys Corvin"_qs, std::nullopt, std::nullopt};
    return user;
}

const JiraUser &basile()
{
    static const JiraUser user{u"u-basile"_qs, u"Basile Trenet"_qs, std::nullopt, std::nullopt};
    return user;
}

const JiraUser &oriane()
{
    static const JiraUser user{u"u-oriane"_qs, u"Oriane Pelcat"_qs, std::nullopt, std::nullopt};
    return user;
}

const JiraUser &gaspard()
{
    static const JiraUser user{u"u-gaspard"_qs, u"Gaspard Velin"_qs, std::nullopt, std::nullopt};
    return user;
}

const JiraUser &naima()
{
    static const JiraUser user{u"u-naima"_qs, u"Naima Kerouj"_qs, std::nullopt, std::nullopt};
    return user;
}

// The order is that of Person, and its length takes part in the choice of reporters in make(), so
// adding a user changes who reported many of the issues.
const QList<JiraUser> &users()
{
    // Holds copies of the users, which compare by content with the single accessors but are
    // separate objects.
    static const QList<JiraUser> list{me(), maelys(), basile(), oriane(), gaspard(), naima()};
    return list;
}

// Kept out of users(), so the customer writes comments but is never picked as a reporter. Returned
// by value, unlike the users above.
JiraUser customer()
{
    return {u"u-client"_qs, u"Odile Marchal"_qs, u"odile.marchal@example.org"_qs, std::nullopt};
}

// Indexed by Status, so the order matters as much as the content.
const QList<IssueStatus> &statuses()
{
    // "Backlog" and "Annulé" are what put the first and the last in the backlog and cancelled categories.
    static const QList<IssueStatus> list{
        {u"1"_qs, u"Backlog"_qs, u"new"_qs},
        {u"2"_qs, u"À faire"_qs, u"new"_qs},
        {u"3"_qs, u"En cours"_qs, u"indeterminate"_qs},
        {u"4"_qs, u"En revue"_qs, u"indeterminate"_qs},
        {u"5"_qs, u"Terminé"_qs, u"done"_qs},
        {u"6"_qs, u"Annulé"_qs, u"done"_qs},
    };
    return list;
}

const QList<IssuePriority> &priorities()
{
    // The lambda is called at once, so the list is built a single time, on first use.
    static const QList<IssuePriority> list = [] {
        const auto priority = [](const QString &id, const QString &name) {
            // The level is worked out from the name, so changing a name here can change the level
            // too.
            return IssuePriority{id, name, priorityLevelFromJiraName(name)};
        };
        return QList<IssuePriority>{
            priority(u"1"_qs, u"Highest"_qs), priority(u"2"_qs, u"High"_qs),
            priority(u"3"_qs, u"Medium"_qs),  priority(u"4"_qs, u"Low"_qs),
            priority(u"5"_qs, u"Lowest"_qs),
        };
    }();
    return list;
}

// Indexed by Type. projects() also cuts a slice out of this list by position, so a reordering must
// be checked there as well.
const QList<IssueType> &types()
{
    static const QList<IssueType> list{
        {u"10000"_qs, u"Epic"_qs, false, 1},       {u"10001"_qs, u"Story"_qs, false, 0},
        {u"10002"_qs, u"Tâche"_qs, false, 0},      {u"10003"_qs, u"Bug"_qs, false, 0},
        {u"10004"_qs, u"Sous-tâche"_qs, true, -1},
    };
    return list;
}

const QList<Project> &projects()
{
    // The second field must match the prefix of the issue keys, since make() takes an issue's
    // project from it. The SUP project gets positions 1 to 3 of types(), namely Story, Tâche and
    // Bug, without Epic and Sous-tâche; its rows keep to those three.
    static const QList<Project> list{
        {u"101"_qs, u"MOB"_qs, u"App mobile"_qs, std::nullopt, types(), false},
        {u"102"_qs, u"WEB"_qs, u"Plateforme web"_qs, std::nullopt, types(), false},
        {u"103"_qs, u"DS"_qs, u"Design System"_qs, std::nullopt, types(), false},
        {u"104"_qs, u"SUP"_qs, u"Support client"_qs, std::nullopt, types().mid(1, 3), true},
    };
    return list;
}

// Builds a fresh set on each call, with dates counted from `now`. The same moment gives the same
// issues and dates, apart from due days, which depend on the local time zone, and comment ids,
// which are random.
Seed make(const QDateTime &now)
{
    Seed seed;
    const QList<Row> &table = rows();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Row &row = table.at(i);
        Issue issue;
        issue.id = u"id-"_qs + row.key;
        issue.key = row.key;
        issue.summary = row.title;
        issue.status = statuses().at(at(row.status));
        if (row.priority)
            issue.priority = priorities().at(at(*row.priority));
        if (row.assignee)
            issue.assignee = users().at(at(*row.assignee));
        // Spreads the reporters by row position. Rows 0 and 3 get me(); rows 1, 2, 4 and 5 get
        // users 2, 3, 5 and, as 6 % 6 is 0, me() again. The pattern then repeats, so users 1 and 4
        // never report an issue.
        issue.reporter = i % 3 == 0 ? me() : users().at((i + 1) % users().size());
        issue.labels = row.labels;
        issue.type = types().at(at(row.type));
        issue.projectKey = firstKeyPiece(row.key);
        issue.updated = daysAfter(now, -row.updatedDaysAgo);
        // Counts back from the update, not from now, so creation always precedes it, by 3 to 11
        // days. Row 0 was updated 0.05 days ago and so created 3.05 days ago; row 10, updated 4
        // days ago, goes back 4 more.
        issue.created = daysAfter(issue.updated, -((i % 9) + 3));
        // The due day is the calendar day, where the user is, of that many days from now.
        if (row.due)
            issue.dueDate = daysAfter(now, *row.due).toLocalTime().date();
        // The fallback is an argument and so is built for every row, even when a hand-written
        // description is found.
        issue.description = document(descriptions().value(row.key, defaultDescription(row.title)));
        issue.parent = parentOf(row);
        seed.issues.append(issue);
        if (row.inSprint)
            seed.sprint.insert(row.key);
    }

    // Made once and kept for the whole loop, because person() may return a reference to it.
    const JiraUser client = customer();
    for (const Note &note : notes()) {
        Comment comment;
        // New on each call, so unlike the issue ids, which follow from the key, a comment id
        // cannot be relied on from one seed to the next.
        comment.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        comment.author = person(note.author, client);
        // The braces wrap the text in a list of one line, the form document() takes.
        comment.body = document({note.text});
        comment.created = now.addSecs(-note.age);
        comment.isInternal = note.isInternal;
        comment.restrictedTo = note.restrictedTo;
        // The first note of a key creates its thread. Appending keeps the order of the table, so
        // notes of different issues could be mixed without harm.
        seed.threads[note.key].append(comment);
    }

    seed.history = viewingHistory();
    // Needs the issues complete, as history() reads their status, people and both dates. The const
    // view keeps the loop from detaching the shared list and copying it.
    for (const Issue &issue : std::as_const(seed.issues))
        seed.events.insert(issue.key, history(issue));
    return seed;
}

} // namespace DemoSeed
