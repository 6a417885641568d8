#include "services/JiraError.h"
#include "services/adf/ADFMarkdownDocument.h"
#include "store/AppStore.h"
#include "support/StoreHarness.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

// Random sequences of what a user does to two issues' titles, descriptions and comments and to new issues
// (write, send, send again, write more while a send is on its way, close the sheet, end the program in each
// way, sign out, restart for an update, start again), against a backend that accepts, refuses or never
// answers each write, in any order. After every step: each field shows the user's last act, the site holds
// the last one it accepted and never an older one over a newer, and what did not reach the site comes back
// once, in the order written, to its account alone.

namespace {

const QString site = u"https://acme.atlassian.net"_qs;
const JiraUser anne{u"acc-anne"_qs, u"Anne Martin"_qs, std::nullopt, std::nullopt};
const JiraUser bruno{u"acc-bruno"_qs, u"Bruno Petit"_qs, std::nullopt, std::nullopt};
const QStringList keys{u"P0-1"_qs, u"P0-2"_qs};

enum class TextField
{
    title,
    description,
};

QStringList wordsOf(const QString &text)
{
    static const QRegularExpression space(u"\\s+"_qs);
    return text.split(space, Qt::SkipEmptyParts);
}

// Whether `part` is `whole` less some of its words, the rest in the same order.
bool isInOrderWithin(const QStringList &part, const QStringList &whole)
{
    qsizetype at = 0;
    for (const QString &word : part) {
        at = whole.indexOf(word, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

// The site, as far as the user's writes made it.
struct SiteState
{
    std::map<std::pair<QString, TextField>, QString> values;
    // The act each field's value came from: a later accepted write must come from a later act.
    std::map<std::pair<QString, TextField>, int> acts;
    QStringList commentWords;
    QStringList created;
};

class Run
{
public:
    explicit Run(quint32 seed)
        : m_random(seed)
    {
        for (const QString &key : keys) {
            m_site.values[{key, TextField::title}] = key + u" titre"_qs;
            m_site.values[{key, TextField::description}] = key + u" description"_qs;
            m_site.acts[{key, TextField::title}] = 0;
            m_site.acts[{key, TextField::description}] = 0;
        }
        m_last = m_site.values;
    }

    // The first fault found, with the acts that led to it; empty when none.
    QString play(int steps)
    {
        if (!startAs(anne))
            return fault(u"the first sign-in did not end"_qs);
        for (int step = 0; step < steps && m_fault.isEmpty(); ++step) {
            act();
            drain();
            if (m_fault.isEmpty() && m_store)
                checkInSession();
        }
        return m_fault;
    }

private:
    QString fault(const QString &what)
    {
        if (m_fault.isEmpty())
            m_fault = what + u"\n  after: "_qs + m_log.join(u"; "_qs);
        return m_fault;
    }

    int pick(int bound) { return int(m_random.bounded(bound)); }
    QString anyKey() { return keys.at(pick(int(keys.size()))); }

    // Lets every answer given so far arrive, and what follows it go out.
    void drain()
    {
        qsizetype calls = -1;
        int quiet = 0;
        while (quiet < 3) {
            QCoreApplication::processEvents();
            qsizetype now = 0;
            for (const std::shared_ptr<FakeIssueService> &fake : m_fakes)
                now += fake->calls().size() * 2 + fake->held().size();
            quiet = now == calls ? quiet + 1 : 0;
            calls = now;
        }
    }

    bool startAs(const JiraUser &user)
    {
        m_store.reset();
        StoreEnvironment environment = m_harness.environment();
        environment.unsentFolder = m_folder.filePath(u"unsent"_qs);
        m_store = std::make_unique<AppStore>(environment);
        QObject::connect(m_store.get(), &AppStore::whatIsWrittenWanted, m_store.get(), [this] {
            if (m_sheet && !m_sheetSending)
                m_store->keepCreationBeingWritten(*m_sheet);
        });
        m_sheet.reset();
        m_sheetSending = false;
        m_sheetCameBack = false;
        return signIn(user);
    }

    bool signIn(const JiraUser &user)
    {
        m_harness.backend = std::make_shared<FakeIssueService>();
        m_fakes.append(m_harness.backend);
        FakeIssueService &backend = *m_harness.backend;
        backend.willAnswer(u"currentUser"_qs, user);
        Project project;
        project.id = u"10000"_qs;
        project.key = u"P0"_qs;
        project.name = u"Portail"_qs;
        backend.willAnswer(u"projects"_qs, QList<Project>{project});
        backend.willAnswer(u"priorities"_qs, QList<IssuePriority>());
        backend.willAnswer(u"issues"_qs, siteIssues());
        backend.willAnswer(u"issues"_qs, siteIssues());
        m_signedInAs = user;
        QCoro::waitFor(m_store->connect(site, user.id + u"@acme.fr"_qs, u"jeton"_qs));
        drain();
        return m_store->phase() == AppStore::Phase::ready && m_store->me() == user;
    }

    QList<Issue> siteIssues() const
    {
        QList<Issue> issues;
        for (const QString &key : keys) {
            Issue issue;
            issue.id = u"id-"_qs + key;
            issue.key = key;
            issue.projectKey = u"P0"_qs;
            issue.summary = m_site.values.at({key, TextField::title});
            issue.description = ADFMarkdown::document(m_site.values.at({key, TextField::description}));
            issue.hasDetails = true;
            issues.append(issue);
        }
        return issues;
    }

    // What the field shows: the draft, else the issue.
    QString shown(const QString &key, TextField field) const
    {
        const DetailDrafts drafts = m_store->drafts(key);
        const std::optional<Issue> issue = m_store->issue(key);
        if (field == TextField::title)
            return drafts.title ? drafts.title->text : issue ? issue->summary : QString();
        if (drafts.description)
            return *drafts.description;
        return issue && issue->description ? issue->description->plainText().trimmed() : QString();
    }

    QStringList commentShown(const QString &key) const
    {
        const std::optional<DetailDrafts::Comment> comment = m_store->drafts(key).comment;
        return comment ? wordsOf(comment->text) : QStringList();
    }

    void act()
    {
        const int roll = pick(100);
        if (roll < 14)
            writeText(anyKey(), TextField::title);
        else if (roll < 22)
            writeText(anyKey(), TextField::description);
        else if (roll < 25)
            leaveTitle(anyKey());
        else if (roll < 28)
            cancelText(anyKey(), pick(2) == 0 ? TextField::title : TextField::description);
        else if (roll < 40)
            typeComment(anyKey());
        else if (roll < 48)
            sendComment(anyKey());
        else if (roll < 53)
            sheetAct();
        else if (roll < 88)
            settleOne();
        else if (roll < 91)
            signOutAndIn();
        else
            end(roll < 94 ? u"quit"_qs : roll < 97 ? u"update relaunch"_qs : u"sign-out, then quit"_qs);
    }

    // Typed in the field and committed, as the title editor and the description's « Enregistrer » do.
    void writeText(const QString &key, TextField field)
    {
        const int id = ++m_acts;
        const QString text = (field == TextField::title ? u"T"_qs : u"D"_qs) + QString::number(id);
        m_log.append(key + (field == TextField::title ? u" rename "_qs : u" describe "_qs) + text);
        m_actOf[text] = id;
        m_last[{key, field}] = text;
        if (field == TextField::title) {
            const std::optional<DetailDrafts::Title> draft = m_store->drafts(key).title;
            const QString began = draft ? draft->began : shown(key, field);
            m_store->keepTitleDraft(key, std::nullopt);
            m_store->rename(key, text, began);
        } else {
            m_store->keepDescriptionDraft(key, std::nullopt);
            m_store->setDescription(text, key);
        }
    }

    // A click in the title and Tab, nothing typed: the title shown is committed when it is a draft.
    void leaveTitle(const QString &key)
    {
        m_log.append(key + u" leave title"_qs);
        const std::optional<DetailDrafts::Title> draft = m_store->drafts(key).title;
        if (!draft)
            return;
        m_store->keepTitleDraft(key, std::nullopt);
        m_store->rename(key, draft->text, draft->began);
    }

    // Escape in the field: a text that came back there goes, and the field shows the issue again.
    void cancelText(const QString &key, TextField field)
    {
        m_log.append(key + (field == TextField::title ? u" cancel title"_qs : u" cancel description"_qs));
        if (field == TextField::title)
            m_store->keepTitleDraft(key, std::nullopt);
        else
            m_store->keepDescriptionDraft(key, std::nullopt);
        m_last[{key, field}] = shown(key, field);
    }

    void typeComment(const QString &key)
    {
        const QString word = u"w"_qs + QString::number(++m_acts);
        m_log.append(key + u" type "_qs + word);
        std::optional<DetailDrafts::Comment> comment = m_store->drafts(key).comment;
        if (!comment)
            comment = DetailDrafts::Comment{QString(), false, {}};
        comment->text += (comment->text.isEmpty() ? QString() : u" "_qs) + word;
        m_store->keepCommentDraft(key, comment);
        m_pendingWords[key].append(word);
    }

    void sendComment(const QString &key)
    {
        m_log.append(key + u" send comment"_qs);
        const std::optional<DetailDrafts::Comment> comment = m_store->drafts(key).comment;
        if (!comment || m_store->isSendingComment(key))
            return;
        m_sentWords[key].append(wordsOf(comment->text));
        m_store->sendComment(key, false);
    }

    // Opens the sheet (taking what came back), writes in it, sends it, or closes it.
    void sheetAct()
    {
        if (!m_sheet) {
            m_log.append(u"open sheet"_qs);
            m_store->setIsCreating(true);
            m_sheet = m_store->takeUnsentCreation();
            m_sheetCameBack = m_sheet.has_value();
            if (m_sheet) {
                if (m_site.created.contains(m_sheet->summary))
                    fault(u"the sheet opened on "_qs + m_sheet->summary + u", created already"_qs);
                m_creationsOwed.removeOne(m_sheet->summary);
            } else {
                m_sheet.emplace();
                m_sheet->projectKey = u"P0"_qs;
            }
            return;
        }
        if (m_sheetSending)
            return;
        const int roll = pick(3);
        if (roll == 0) {
            const QString word = u"N"_qs + QString::number(++m_acts);
            m_log.append(u"write new issue "_qs + word);
            m_sheet->summary = word;
        } else if (roll == 1 && !m_sheet->summary.isEmpty()) {
            m_log.append(u"create "_qs + m_sheet->summary);
            sendSheet();
        } else {
            m_log.append(u"close sheet"_qs);
            closeSheet();
        }
    }

    void closeSheet()
    {
        m_sheet.reset();
        m_sheetCameBack = false;
        m_sheetSending = false;
        ++m_sheetRun;
        m_store->setIsCreating(false);
    }

    // Whether the sheet of that opening is still open. Made outside the coroutine that uses it: GCC 12
    // mishandles a lambda's captures built inside a coroutine frame.
    std::function<bool()> sheetOpen(quint64 run)
    {
        return [this, alive = QPointer<AppStore>(m_store.get()), run] {
            return alive && m_sheetRun == run && m_sheet.has_value();
        };
    }

    // As the sheet does: it stays open with its text when the site refuses it, and closes once created.
    static QCoro::Task<> createFromSheet(Run *self, AppStore *store, IssueDraft draft,
                                         AppStore::CreationSheet sheet)
    {
        const std::function<bool()> open = sheet.isOpen;
        const QString summary = sheet.written.summary;
        const std::optional<QString> key = co_await store->create(std::move(draft), std::move(sheet));
        if (key)
            self->m_creationsOwed.removeAll(summary);
        if (!open()) {
            // Gone from the sheet: it waits for the next one.
            if (!key)
                self->m_creationsOwed.append(summary);
            co_return;
        }
        self->m_sheetSending = false;
        if (key)
            self->closeSheet();
        else
            self->m_sheetCameBack = true;
    }

    void sendSheet()
    {
        std::optional<IssueDraft> draft = m_sheet->draft({});
        if (!draft)
            return;
        m_sheetSending = true;
        m_sheetCameBack = false;
        createFromSheet(this, m_store.get(), std::move(*draft),
                        AppStore::CreationSheet{*m_sheet, sheetOpen(m_sheetRun)});
    }

    // The sheet goes with the windows at an end: what it shows is owed when it came back, or at the
    // update's restart; a creation on its way is owed unless the site takes it.
    void sheetEnds(bool restart)
    {
        if (m_sheet && m_sheetSending)
            m_creationsOwed.append(m_sheet->summary);
        else if (m_sheet && (m_sheetCameBack || restart) && !m_sheet->summary.isEmpty())
            m_creationsOwed.append(m_sheet->summary);
    }

    // The backend answers one write waiting for it: accepted, or refused.
    void settleOne()
    {
        QList<std::pair<FakeIssueService *, int>> waiting;
        for (const std::shared_ptr<FakeIssueService> &fake : std::as_const(m_fakes)) {
            for (const QString &operation : {u"update"_qs, u"addComment"_qs, u"create"_qs}) {
                for (const int call : fake->held(operation))
                    waiting.append({fake.get(), call});
            }
        }
        if (waiting.isEmpty())
            return;
        const auto [fake, call] = waiting.at(pick(int(waiting.size())));
        const FakeIssueService::Call &made = fake->calls().at(call);
        const bool accepted = pick(100) < 55;
        m_log.append((accepted ? u"accept "_qs : u"refuse "_qs) + describeCall(made));
        if (!accepted) {
            fake->fail(call, JiraError::http(400, u"Refusé"_qs));
            return;
        }
        if (made.operation == u"update") {
            const QString key = made.arguments.at(0).toString();
            const auto update = made.arguments.at(1).value<IssueFieldUpdate>();
            std::pair<QString, TextField> field{key, TextField::title};
            QString value;
            if (const auto *summary = std::get_if<IssueFieldUpdate::Summary>(&update.change)) {
                value = summary->summary;
            } else if (const auto *text = std::get_if<IssueFieldUpdate::Description>(&update.change)) {
                field.second = TextField::description;
                value = text->description ? text->description->plainText().trimmed() : QString();
            }
            const int act = m_actOf.value(value);
            if (act < m_site.acts[field])
                fault(u"the site was given "_qs + value + u" over the newer "_qs + m_site.values[field]);
            m_site.values[field] = value;
            m_site.acts[field] = act;
            fake->answer(call);
        } else if (made.operation == u"addComment") {
            const QStringList words = wordsOf(made.arguments.at(1).value<ADFNode>().plainText());
            for (const QString &word : words) {
                if (m_site.commentWords.contains(word))
                    fault(u"the site was given "_qs + word + u" twice"_qs);
            }
            m_site.commentWords.append(words);
            for (QStringList &pending : m_pendingWords) {
                for (const QString &word : words)
                    pending.removeAll(word);
            }
            Comment posted;
            posted.id = u"c"_qs + QString::number(call);
            fake->answer(call, posted);
        } else {
            const QString summary = made.arguments.at(0).value<IssueDraft>().summary;
            if (m_site.created.contains(summary))
                fault(u"the site created "_qs + summary + u" twice"_qs);
            m_site.created.append(summary);
            fake->answer(call, u"P0-"_qs + QString::number(100 + call));
        }
    }

    static QString describeCall(const FakeIssueService::Call &call)
    {
        if (call.operation == u"update") {
            const auto update = call.arguments.at(1).value<IssueFieldUpdate>();
            if (const auto *summary = std::get_if<IssueFieldUpdate::Summary>(&update.change))
                return call.arguments.at(0).toString() + u" title "_qs + summary->summary;
            if (const auto *text = std::get_if<IssueFieldUpdate::Description>(&update.change))
                return call.arguments.at(0).toString() + u" description "_qs +
                       (text->description ? text->description->plainText().trimmed() : QString());
        }
        if (call.operation == u"addComment")
            return call.arguments.at(0).toString() + u" comment "_qs +
                   call.arguments.at(1).value<ADFNode>().plainText().trimmed();
        return u"creation "_qs + call.arguments.at(0).value<IssueDraft>().summary;
    }

    // Every write of the ended session is answered before the next sign-in, one way or the other.
    void settleEnded()
    {
        for (int round = 0; round < 200 && hasHeldWrites(); ++round) {
            settleOne();
            drain();
        }
    }

    bool hasHeldWrites() const
    {
        for (const std::shared_ptr<FakeIssueService> &fake : m_fakes) {
            for (const QString &operation : {u"update"_qs, u"addComment"_qs, u"create"_qs}) {
                if (!fake->held(operation).isEmpty())
                    return true;
            }
        }
        return false;
    }

    void signOutAndIn()
    {
        m_log.append(u"sign out, sign in again"_qs);
        sheetEnds(false);
        m_store->signOut();
        closeSheet();
        drain();
        settleEnded();
        if (!signIn(m_signedInAs)) {
            fault(u"the sign-in did not end"_qs);
            return;
        }
        drain();
        cameBack(false);
    }

    // The program ends in that way while its writes wait or are on their way; some are answered during the
    // end, the rest are let go at its bound. Then it starts again, sometimes first as another account.
    void end(const QString &way)
    {
        m_log.append(way);
        if (way == u"update relaunch")
            m_store->keepWhatIsWritten();
        sheetEnds(way == u"update relaunch");
        if (way == u"sign-out, then quit")
            m_store->signOut();
        m_store->beginEnding();
        // The windows go, the sheet with them.
        m_sheet.reset();
        ++m_sheetRun;
        m_sheetSending = false;
        drain();
        for (int answered = pick(4); answered > 0; --answered) {
            settleOne();
            drain();
        }
        m_store->abandonUnsent();
        drain();
        m_store.reset();
        m_fakes.clear();

        if (pick(4) == 0) {
            m_log.append(u"start as Bruno"_qs);
            if (!startAs(bruno)) {
                fault(u"Bruno's sign-in did not end"_qs);
                return;
            }
            for (const QString &key : keys) {
                if (!m_store->drafts(key).isEmpty())
                    fault(u"Bruno was given Anne's texts on "_qs + key);
            }
            if (m_store->hasUnsentReport() || m_store->takeUnsentCreation())
                fault(u"Bruno was told of Anne's texts"_qs);
        }
        m_log.append(u"start as Anne"_qs);
        if (!startAs(anne)) {
            fault(u"the next start's sign-in did not end"_qs);
            return;
        }
        cameBack(way == u"update relaunch");
    }

    // After an end or a sign-out: what did not reach the site is back once, in the order written.
    void cameBack(bool everything)
    {
        std::optional<UnsentReport> report = m_store->takeUnsentReport();
        for (const QString &key : keys) {
            const QStringList back = commentShown(key);
            const QStringList pending = m_pendingWords.value(key);
            if (QStringList(back).removeDuplicates() > 0)
                fault(u"a word came back twice on "_qs + key + u": "_qs + back.join(u' '));
            if (!isInOrderWithin(back, pending))
                fault(u"the comment of "_qs + key + u" came back as « "_qs + back.join(u' ') +
                      u" » where « "_qs + pending.join(u' ') + u" » was written"_qs);
            // Everything written that did not reach the site, when the restart keeps what is being written;
            // at least what went out and did not reach it otherwise.
            for (const QString &word : pending) {
                const bool wentOut = m_sentWords.value(key).contains(word);
                if ((everything || wentOut) && !back.contains(word))
                    fault(u"the word "_qs + word + u" of "_qs + key + u" did not come back"_qs);
            }
            m_pendingWords[key] = back;
            m_sentWords[key] = back;
        }
        // The creations that did not reach the site wait for the next sheets, each once.
        QStringList told;
        if (report) {
            for (const UnsentWork &work : std::as_const(report->works)) {
                if (work.creation)
                    told.append(work.creation->summary);
            }
        }
        for (const QString &summary : std::as_const(told)) {
            if (m_site.created.contains(summary))
                fault(u"the creation "_qs + summary + u", on the site, came back"_qs);
        }
        if (QStringList(told).removeDuplicates() > 0)
            fault(u"a creation came back twice: "_qs + told.join(u", "_qs));
        for (const QString &summary : std::as_const(m_creationsOwed)) {
            if (!m_site.created.contains(summary) && !told.contains(summary))
                fault(u"the creation "_qs + summary + u" did not come back"_qs);
        }
        m_creationsOwed = told;
    }

    void checkInSession()
    {
        for (const QString &key : keys) {
            for (const TextField field : {TextField::title, TextField::description}) {
                const QString last = m_last.at({key, field});
                if (shown(key, field) != last)
                    fault(key + (field == TextField::title ? u" title"_qs : u" description"_qs) +
                          u" shows « "_qs + shown(key, field) + u" », the user's last act being « "_qs +
                          last + u" »"_qs);
            }
            if (commentShown(key) != m_pendingWords.value(key))
                fault(key + u" comment shows « "_qs + commentShown(key).join(u' ') + u" » for « "_qs +
                      m_pendingWords.value(key).join(u' ') + u" »"_qs);
        }
    }

    QRandomGenerator m_random;
    QTemporaryDir m_folder;
    StoreHarness m_harness;
    std::unique_ptr<AppStore> m_store;
    QList<std::shared_ptr<FakeIssueService>> m_fakes;
    JiraUser m_signedInAs = anne;
    SiteState m_site;
    // The user's last act on each text field, and the act each text was written in.
    std::map<std::pair<QString, TextField>, QString> m_last;
    QHash<QString, int> m_actOf;
    int m_acts = 0;
    // The words of each issue's comment not on the site yet, in the order written, and those sent.
    QHash<QString, QStringList> m_pendingWords;
    QHash<QString, QStringList> m_sentWords;
    // The open sheet's form, whether it is sending, whether what it shows came back from the site, and
    // which opening of it this is.
    std::optional<CreationForm> m_sheet;
    bool m_sheetSending = false;
    bool m_sheetCameBack = false;
    quint64 m_sheetRun = 0;
    // The creations that did not reach the site and that no sheet shows: they must come back.
    QStringList m_creationsOwed;
    QStringList m_log;
    QString m_fault;
};

} // namespace

class WhatComesBackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // Seeds that found a fault, kept as cases of their own, then a few hundred new ones.
    void everySequence_givesBackTheUsersLastAct_data()
    {
        QTest::addColumn<quint32>("first");
        QTest::addColumn<int>("runs");
        QTest::newRow("a refused rename came back over a later one") << quint32(4) << 1;
        QTest::newRow("a creation refused in its open sheet was lost at the end") << quint32(3929) << 1;
        QTest::newRow("a comment on its way came back after what followed it") << quint32(81) << 1;
        QTest::newRow("a few hundred sequences") << quint32(1000) << 200;
    }
    void everySequence_givesBackTheUsersLastAct()
    {
        QFETCH(quint32, first);
        QFETCH(int, runs);
        for (quint32 seed = first; seed < first + quint32(runs); ++seed) {
            Run run(seed);
            const QString found = run.play(30);
            QVERIFY2(found.isEmpty(), qPrintable(u"seed "_qs + QString::number(seed) + u": "_qs + found));
        }
    }
};

QTEST_GUILESS_MAIN(WhatComesBackTest)
#include "tst_whatcomesback.moc"
