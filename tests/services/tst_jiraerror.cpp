/*
 * Checks the French texts that JiraError shows and the data it keeps behind them. For HTTP errors
 * the status and the tracker's message together choose the text: the message may be ignored,
 * appended or shown alone. Further tests cover the errors without a status, catching one through
 * its base Failure, and equality.
 */
#include "services/JiraError.h"

#include <QtTest>

class JiraErrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void httpTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // Shared by two rows, because a 401 shows this same text with or without a message from
        // the tracker.
        const QString refused401 =
            u"Jira a refusé les identifiants (401). Vérifie l'e-mail et le token API."_qs;
        QTest::newRow("401 ignores its message") << 401 << u"Bad credentials"_qs << refused401;
        QTest::newRow("401 without message") << 401 << QString() << refused401;
        QTest::newRow("403 without message has no trailing space")
            << 403 << QString() << u"Accès refusé par Jira (403)."_qs;
        // The fixed sentence stays in front and a single space joins the message. The row without
        // a message proves that this space is added only when something follows.
        QTest::newRow("403 appends the message after one space")
            << 403 << u"Pas le droit"_qs << u"Accès refusé par Jira (403). Pas le droit"_qs;
        // Messages aren't trimmed: the joining space plus the two of the message make three at the
        // end.
        QTest::newRow("403 with a blank message keeps it")
            << 403 << u"  "_qs << u"Accès refusé par Jira (403).   "_qs;
        QTest::newRow("404 with message shows it alone")
            << 404 << u"Issue does not exist"_qs << u"Issue does not exist"_qs;
        QTest::newRow("404 without message")
            << 404 << QString() << u"Ressource introuvable dans Jira (404)."_qs;
        // Emptiness decides, not nullness: an empty string that isn't null also brings the fixed
        // text.
        QTest::newRow("404 with an empty, not null, message")
            << 404 << u""_qs << u"Ressource introuvable dans Jira (404)."_qs;
        QTest::newRow("502 without message") << 502 << QString() << u"Erreur Jira 502."_qs;
        // The message is shown as received, markup included.
        QTest::newRow("500 with message shows it alone") << 500 << u"<html>boom"_qs << u"<html>boom"_qs;
        QTest::newRow("400 with three spaces keeps them") << 400 << u"   "_qs << u"   "_qs;
        // The status isn't checked for range, so a value that HTTP doesn't know still gets the
        // general text.
        QTest::newRow("negative status written in decimal") << -1 << QString() << u"Erreur Jira -1."_qs;
    }
    void httpTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const JiraError error = JiraError::http(status, message);
        QCOMPARE(error.errorDescription(), expected);
        QCOMPARE(error.localizedDescription(), expected);
        QCOMPARE(error.kind(), JiraError::Kind::Http);
        QCOMPARE(error.status(), status);
        // The message is kept even where the text leaves it out, as in the 401 row.
        QCOMPARE(error.payload(), message);
    }

    void otherTexts_data()
    {
        // An index into the array built in otherTexts(), so the order there and the numbers here
        // must change together.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decoding") << 0 << u"Réponse Jira illisible : issues[3].key manquant"_qs;
        // The guillemets are padded with ordinary spaces, not the no-break ones usual in French,
        // so a change of either kind breaks the match.
        QTest::newRow("transition unavailable with guillemets and plain spaces")
            << 1
            << u"Le workflow Jira ne permet pas de passer à \u00AB Terminé \u00BB depuis le statut actuel."_qs;
        QTest::newRow("invalid response") << 2 << u"Réponse inattendue de Jira."_qs;
        QTest::newRow("invalid site names a cloud example")
            << 3 << u"Adresse du site Jira invalide. Exemple : https://ton-equipe.atlassian.net"_qs;
    }
    void otherTexts()
    {
        QFETCH(int, which);
        QFETCH(QString, expected);
        // Positions 0 to 3 answer the index column. Only the first two take a detail, which must
        // show up in their text.
        const JiraError errors[] = {JiraError::decoding(u"issues[3].key manquant"_qs),
                                    JiraError::transitionUnavailable(u"Terminé"_qs),
                                    JiraError::invalidResponse(), JiraError::invalidSite()};
        QCOMPARE(errors[which].errorDescription(), expected);
        QCOMPARE(errors[which].localizedDescription(), expected);
    }

    void thrownAsFailure_keepsItsText()
    {
        try {
            throw JiraError::http(404, u"Issue does not exist"_qs);
        } catch (const Failure &failure) {
            // Read through a reference to the base, so the text must come from the derived error
            // and not be lost on the way.
            QCOMPARE(failure.localizedDescription(), u"Issue does not exist"_qs);
            return;
        }
        // Reached only if the throw is passed over; an error that didn't derive from Failure would
        // leave the function instead.
        QFAIL("a JiraError must be caught as a Failure");
    }

    void equality_comparesKindAndPayload()
    {
        QCOMPARE(JiraError::http(404, u"x"_qs), JiraError::http(404, u"x"_qs));
        // Same message, other status: the status takes part in the comparison.
        QVERIFY(JiraError::http(404, u"x"_qs) != JiraError::http(403, u"x"_qs));
        // Same payload, other kind: the text carried alone doesn't make two errors equal.
        QVERIFY(JiraError::decoding(u"x"_qs) != JiraError::transitionUnavailable(u"x"_qs));
        // Neither is given any detail, so only the kind can separate them.
        QVERIFY(JiraError::invalidSite() != JiraError::invalidResponse());
    }
};

QTEST_APPLESS_MAIN(JiraErrorTest)
#include "tst_jiraerror.moc"
