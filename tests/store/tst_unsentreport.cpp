/*
 * Checks the French wording that UnsentReport builds from a list of UnsentWork: heading() counts
 * the works, and details() groups them under their issues. The small builders make works that
 * differ in what they carry, since the kept text and the mayHaveReached flag decide which
 * sentences follow the reason. One test compares the whole text line by line for short lists, and
 * the other checks where a long list stops naming works and starts counting them. Both are fed by
 * data rows and share no state.
 */
#include "store/UnsentReport.h"

#include <QtTest>

namespace {

// First line of the details in the rows of the naming test, which puts it and an empty line before
// a row's own lines.
const QString opening = u"Kestrelux ou ta session a pris fin avant que le site ne les accepte. "
                        u"Rien n'est renvoyé sans toi."_qs;
// Expected only where mayHaveReached is true. The no-break space before the colon is part of the
// compared text, so an ordinary space there would fail.
const QString mayHave =
    u"Le site a peut-être reçu la demande\u00A0: la prochaine lecture montrera la valeur du site."_qs;

// The reason and the flag are set here, before a caller chains withTitle(), withComment() or
// withCreation(), so the rows also rely on those calls carrying both over.
UnsentWork workOf(const QString &key, const QString &what, const QString &reason, bool mayHaveReached)
{
    UnsentWork work(key, what);
    work.reason = reason;
    work.mayHaveReached = mayHaveReached;
    return work;
}

// Carries a title but cannot have reached the site, so its line has the sentence on the waiting
// title and not mayHave.
UnsentWork refusedTitle()
{
    return workOf(u"P0-1"_qs, u"le titre «\u00A0R1A\u00A0»"_qs, u"Composant est obligatoire."_qs, false)
        .withTitle(DetailDrafts::Title{u"R1A"_qs, u"Connexion impossible"_qs});
}

// The flag is true and a comment is kept, so its line has both sentences: mayHave first, then
// where the text waits.
UnsentWork unansweredComment(const QString &key)
{
    return workOf(key, u"un commentaire"_qs, u"L'opération réseau a expiré."_qs, true)
        .withComment(DetailDrafts::Comment{u"Merci"_qs, false, {}});
}

// Nothing is chained on, so no text of the user is kept and the line ends with the reason.
UnsentWork priorityNeverSent()
{
    return workOf(u"P0-1"_qs, u"la priorité «\u00A0Haute\u00A0»"_qs,
                  u"Jamais envoyé\u00A0: Kestrelux s'est fermé avant son tour."_qs, false);
}

} // namespace

// Makes the list known to the meta-type system, through which test columns hold their values.
Q_DECLARE_METATYPE(QList<UnsentWork>)

// The one message of what did not reach the site: each issue named once, what did not reach it and why,
// whether the site may have it, and where the user's text waits.
class UnsentReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The lines column is what follows the opening. In the last row three works on two issues give
    // the heading "3 modifications", as works are counted and not issues, and an empty line parts
    // the two issues.
    void theMessage_namesEachIssueOnce_data()
    {
        QTest::addColumn<QList<UnsentWork>>("works");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("a refused title")
            << QList<UnsentWork>{refusedTitle()} << u"Une modification n'a pas atteint le site"_qs
            << QStringList{u"P0-1"_qs,
                           u"• le titre «\u00A0R1A\u00A0»\u00A0: Composant est obligatoire. Ton titre "
                           u"t'attend dans le ticket, prêt à être enregistré."_qs};
        QTest::newRow("a comment sent and never answered")
            << QList<UnsentWork>{unansweredComment(u"P0-2"_qs)}
            << u"Une modification n'a pas atteint le site"_qs
            << QStringList{u"P0-2"_qs, u"• un commentaire\u00A0: L'opération réseau a expiré. "_qs + mayHave +
                                           u" Ton texte t'attend dans le champ de commentaire du ticket."_qs};
        // The key of a creation is that of a project, shown as "Projet P0". An empty form is
        // enough for the sentence on the waiting text.
        QTest::newRow("a creation")
            << QList<UnsentWork>{workOf(u"P0"_qs, u"le nouveau ticket «\u00A0Export\u00A0»"_qs, u"Refusé."_qs,
                                        false)
                                     .withCreation(CreationForm())}
            << u"Une modification n'a pas atteint le site"_qs
            << QStringList{u"Projet P0"_qs,
                           u"• le nouveau ticket «\u00A0Export\u00A0»\u00A0: Refusé. Ton texte t'attend "
                           u"dans «\u00A0Nouveau ticket\u00A0»."_qs};
        // Issues in the order first met, each with all of its works in the order kept.
        QTest::newRow("two issues, one of them twice")
            << QList<UnsentWork>{refusedTitle(), unansweredComment(u"P0-2"_qs), priorityNeverSent()}
            << u"3 modifications n'ont pas atteint le site"_qs
            << QStringList{
                   u"P0-1"_qs,
                   u"• le titre «\u00A0R1A\u00A0»\u00A0: Composant est obligatoire. Ton titre t'attend "
                   u"dans le ticket, prêt à être enregistré."_qs,
                   u"• la priorité «\u00A0Haute\u00A0»\u00A0: Jamais envoyé\u00A0: Kestrelux s'est fermé "
                   u"avant son tour."_qs,
                   QString(),
                   u"P0-2"_qs,
                   u"• un commentaire\u00A0: L'opération réseau a expiré. "_qs + mayHave +
                       u" Ton texte t'attend dans le champ de commentaire du ticket."_qs};
    }
    // A message holds as many lines as a screen shows: past a dozen works, the rest are counted, whatever
    // issues they are of.
    void aLongMessage_countsWhatItDoesNotName_data()
    {
        // "named" is the number of bulleted works, and "last" is how the final line begins.
        QTest::addColumn<int>("issues");
        QTest::addColumn<int>("worksEach");
        QTest::addColumn<int>("named");
        QTest::addColumn<QString>("last");
        QTest::newRow("a dozen") << 12 << 1 << 12 << u"• un commentaire"_qs;
        // 13 - 12 leaves one work, which takes the singular wording.
        QTest::newRow("thirteen") << 13 << 1 << 12 << u"Et une autre modification."_qs;
        QTest::newRow("thirty issues") << 30 << 1 << 12 << u"Et 18 autres modifications."_qs;
        // The limit is on works, not issues: a single issue with 500 works still names 12 and
        // counts 500 - 12 = 488.
        QTest::newRow("one issue, five hundred works")
            << 1 << 500 << 12 << u"Et 488 autres modifications."_qs;
    }
    void aLongMessage_countsWhatItDoesNotName()
    {
        QFETCH(int, issues);
        QFETCH(int, worksEach);
        QFETCH(int, named);
        QFETCH(QString, last);
        QList<UnsentWork> works;
        for (int issue = 1; issue <= issues; ++issue) {
            for (int n = 0; n < worksEach; ++n)
                works.append(unansweredComment(u"P0-"_qs + QString::number(issue)));
        }
        const QString details = UnsentReport{works}.details();
        // A named work has one bullet and the closing count has none, so the bullets give the
        // number of works named.
        QCOMPARE(details.count(u"• "_qs), named);
        // Only the beginning is compared, because a bulleted last line goes on with its reason. On
        // failure the whole text is printed.
        QVERIFY2(details.split(u'\n').constLast().startsWith(last), qPrintable(details));
        // The heading counts the unnamed works too, such as 30 where 12 are named. The plural is
        // fixed here because the smallest row has 12 works.
        QCOMPARE(UnsentReport{works}.heading(),
                 QString::number(works.size()) + u" modifications n'ont pas atteint le site"_qs);
    }

    void theMessage_namesEachIssueOnce()
    {
        QFETCH(QList<UnsentWork>, works);
        QFETCH(QString, heading);
        QFETCH(QStringList, lines);
        const UnsentReport report{works};
        QCOMPARE(report.heading(), heading);
        // split() keeps empty parts, so a missing or extra blank line between issues fails the
        // comparison.
        QCOMPARE(report.details().split(u'\n'), QStringList({opening, QString()}) + lines);
    }
};

QTEST_GUILESS_MAIN(UnsentReportTest)
#include "tst_unsentreport.moc"
