#include "store/UnsentJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const UnsentJournal::Account anne{u"https://acme.atlassian.net"_qs, u"id:acc-1"_qs};

// Everything a kept work can hold: a refused title, a comment never answered, a creation with each field.
QList<UnsentWork> everyKind()
{
    UnsentWork title = UnsentWork(u"P0-1"_qs, u"le titre « Export vide »"_qs)
                           .withTitle(DetailDrafts::Title{u"Export vide"_qs, u"Connexion impossible"_qs});
    title.reason = u"Composant est obligatoire."_qs;
    UnsentWork description = UnsentWork(u"P0-1"_qs, u"la description"_qs)
                                 .withDescription(u"**Étapes :** ouvrir l'app\n\n- un\n- deux"_qs);
    description.reason = u"Refusé."_qs;
    UnsentWork comment = UnsentWork(u"P0-2"_qs, u"une note interne"_qs)
                             .withComment(DetailDrafts::Comment{u"Merci, c'est corrigé"_qs, true, {}});
    comment.reason = u"L'opération réseau a expiré."_qs;
    comment.mayHaveReached = true;
    CreationForm form;
    form.projectKey = u"P0"_qs;
    form.typeID = u"10001"_qs;
    form.summary = u"Rapport « mensuel »"_qs;
    form.details = u"Ligne 1\nLigne 2"_qs;
    form.priority = IssuePriority{u"2"_qs, u"High"_qs, PriorityLevel::high};
    form.assignee = JiraUser{u"acc-2"_qs, u"Bruno Petit"_qs, std::nullopt, QUrl(u"https://a.test/b.png"_qs)};
    form.labels = {u"ops"_qs, u"été"_qs};
    form.createMore = true;
    UnsentWork creation = UnsentWork(u"P0"_qs, u"le nouveau ticket"_qs).withCreation(form);
    creation.reason = u"Jamais envoyé."_qs;
    return {title, description, comment, creation};
}

uint modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0xFFFF;
}

} // namespace

// The file of what did not reach a site: private, per site and account, read back whole, and gone once read.
class UnsentJournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whatIsAdded_isTakenBackWholeOnce()
    {
        QTemporaryDir data;
        const UnsentJournal journal(data.filePath(u"unsent"_qs));
        const QList<UnsentWork> works = everyKind();
        QVERIFY(journal.add(anne, works.mid(0, 2)));
        QVERIFY(journal.add(anne, works.mid(2)));

        QCOMPARE(journal.take(anne), works);
        QVERIFY(!QFileInfo::exists(journal.filePath(anne)));
        QCOMPARE(journal.take(anne), QList<UnsentWork>());
    }

    void theFolderAndFile_areTheUsersAlone_data()
    {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("folder made") << false;
        // Made by someone else with the usual permissions: made private before anything goes in.
        QTest::newRow("folder open to all") << true;
    }
    void theFolderAndFile_areTheUsersAlone()
    {
        QFETCH(bool, folderThere);
        QTemporaryDir data;
        const QString folder = data.filePath(u"share/Kestrelux/unsent"_qs);
        if (folderThere) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                      QFile::ExeOther));
        }
        const UnsentJournal journal(folder);
        QVERIFY(journal.add(anne, everyKind()));
        QCOMPARE(modeOf(folder), 0700u);
        QCOMPARE(modeOf(journal.filePath(anne)), 0600u);
        // Nothing else is left beside it, such as a temporary copy.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }

    // The name tells nothing of the site or account, and no text of theirs can lead outside the folder.
    void theFileName_isDerived_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("user");
        QTest::newRow("plain") << anne.site << anne.user;
        QTest::newRow("path in the account") << anne.site << u"email:../../../.bashrc"_qs;
        QTest::newRow("slashes and NUL") << u"https://h/../x"_qs << u"id:a/b\0c"_qs;
    }
    void theFileName_isDerived()
    {
        QFETCH(QString, site);
        QFETCH(QString, user);
        QTemporaryDir data;
        const QString folder = data.filePath(u"unsent"_qs);
        const UnsentJournal journal(folder);
        const QString path = journal.filePath({site, user});
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(QRegularExpression(u"^[0-9a-f]{64}\\.json$"_qs).match(QFileInfo(path).fileName()).hasMatch());
        QVERIFY(journal.add({site, user}, everyKind().mid(0, 1)));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    // Another site or another account on the same site finds nothing, and leaves the file as it was.
    void anotherAccount_findsNothing_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("user");
        QTest::newRow("another site") << u"https://other.atlassian.net"_qs << anne.user;
        QTest::newRow("another account") << anne.site << u"id:acc-2"_qs;
        QTest::newRow("the same address as an e-mail") << anne.site << u"email:acc-1"_qs;
        QTest::newRow("site and account run together") << anne.site + u"id:"_qs << u"acc-1"_qs;
    }
    void anotherAccount_findsNothing()
    {
        QFETCH(QString, site);
        QFETCH(QString, user);
        QTemporaryDir data;
        const UnsentJournal journal(data.filePath(u"unsent"_qs));
        QVERIFY(journal.add(anne, everyKind()));
        QFile file(journal.filePath(anne));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        QCOMPARE(journal.take({site, user}), QList<UnsentWork>());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // A file that is not one this program wrote for the account gives nothing, and is not read again.
    void aForeignFile_givesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"version\":1,");
        QTest::newRow("another version")
            << QByteArray("{\"version\":2,\"site\":\"https://acme.atlassian.net\","
                          "\"account\":\"id:acc-1\",\"entries\":[]}");
        // Copied from another account's name.
        QTest::newRow("another account's file")
            << QByteArray("{\"version\":1,\"site\":\"https://acme.atlassian.net\",\"account\":\"id:acc-2\","
                          "\"entries\":[{\"key\":\"P0-1\",\"what\":\"x\",\"reason\":\"y\","
                          "\"mayHaveReached\":false}]}");
    }
    void aForeignFile_givesNothing()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir data;
        const UnsentJournal journal(data.filePath(u"unsent"_qs));
        QVERIFY(journal.add(anne, everyKind()));
        QFile file(journal.filePath(anne));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        QCOMPARE(journal.take(anne), QList<UnsentWork>());
        QVERIFY(!file.exists());
    }

    // A file past what this program writes (more entries, or more bytes, than one holds) is not read, so a
    // start never waits on it, and it is gone afterwards; a file just within is read whole.
    void aFilePastTheBound_isNotRead_data()
    {
        QTest::addColumn<qsizetype>("entries");
        QTest::addColumn<qsizetype>("textBytes");
        QTest::addColumn<bool>("read");
        QTest::newRow("as many entries as a file holds")
            << UnsentJournal::mostEntries << qsizetype(100) << true;
        QTest::newRow("one entry more") << UnsentJournal::mostEntries + 1 << qsizetype(100) << false;
        QTest::newRow("thirty thousand entries") << qsizetype(30000) << qsizetype(100) << false;
        QTest::newRow("a few entries past the bytes a file holds")
            << qsizetype(5) << qsizetype(UnsentJournal::mostFileBytes / 4) << false;
    }
    void aFilePastTheBound_isNotRead()
    {
        QFETCH(qsizetype, entries);
        QFETCH(qsizetype, textBytes);
        QFETCH(bool, read);
        QTemporaryDir data;
        const UnsentJournal journal(data.filePath(u"unsent"_qs));
        QVERIFY(journal.add(anne, {everyKind().first()}));
        // Written as this program writes its entries, only more of them.
        QByteArray file = "{\"version\":1,\"site\":\"https://acme.atlassian.net\",\"account\":\"id:acc-1\","
                          "\"entries\":[";
        const QByteArray entry = "{\"key\":\"P0-1\",\"what\":\"un commentaire\",\"reason\":\"Refusé.\","
                                 "\"mayHaveReached\":false,\"comment\":{\"text\":\"" +
                                 QByteArray(textBytes, 'a') + "\",\"internal\":false}}";
        for (qsizetype n = 0; n < entries; ++n) {
            if (n > 0)
                file += ',';
            file += entry;
        }
        file += "]}";
        QFile kept(journal.filePath(anne));
        QVERIFY(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(kept.write(file), file.size());
        kept.close();

        const QList<UnsentWork> works = journal.take(anne);
        QCOMPARE(works.size(), read ? entries : 0);
        QVERIFY(!kept.exists());
    }

    // Past what one file holds, the oldest works give way, and the file stays one a start reads.
    void addingPastTheBound_keepsTheNewest()
    {
        QTemporaryDir data;
        const UnsentJournal journal(data.filePath(u"unsent"_qs));
        QList<UnsentWork> works;
        for (int n = 0; n < UnsentJournal::mostEntries + 20; ++n) {
            UnsentWork work = UnsentWork(u"P0-1"_qs, u"un commentaire"_qs)
                                  .withComment(DetailDrafts::Comment{QString::number(n), false, {}});
            work.reason = u"Refusé."_qs;
            works.append(work);
        }
        // A comment as long as a file holds, made first: it gives way to those after it.
        UnsentWork huge = works.first().withComment(
            DetailDrafts::Comment{QString(UnsentJournal::mostFileBytes, u'a'), false, {}});
        QVERIFY(journal.add(anne, QList<UnsentWork>{huge} + works.mid(0, 300)));
        QVERIFY(journal.add(anne, works.mid(300)));

        QVERIFY(QFileInfo(journal.filePath(anne)).size() <= UnsentJournal::mostFileBytes);
        QCOMPARE(journal.take(anne), works.mid(works.size() - UnsentJournal::mostEntries));
    }

    void withoutAFolder_nothingIsKept()
    {
        const UnsentJournal journal;
        QVERIFY(!journal.add(anne, everyKind()));
        QCOMPARE(journal.take(anne), QList<UnsentWork>());
    }
};

QTEST_GUILESS_MAIN(UnsentJournalTest)
#include "tst_unsentjournal.moc"
