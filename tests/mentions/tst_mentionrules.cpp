/*
 * Checks two rules behind mentions as plain functions on strings and users: finding or replacing
 * the text typed after an @, and ranking the people offered for it. The first part passes text and
 * an optional dismissed query to MentionQuery and compares the optional result. The second turns
 * short ids into users from a fixed table, ranks local and remote candidates with MentionRanking,
 * and turns the answer back into ids, so order, duplicates and cut-offs show up in one list
 * comparison.
 */
#include "views/mentions/MentionQuery.h"
#include "views/mentions/MentionRanking.h"

#include <QtTest>

namespace {

// Without an e-mail argument the user has none, so such a person can be matched by name alone.
JiraUser person(const QString &id, const QString &name, std::optional<QString> email = std::nullopt)
{
    return JiraUser{id, name, std::move(email), std::nullopt};
}

QStringList idsOf(const QList<JiraUser> &users)
{
    QStringList ids;
    for (const JiraUser &user : users)
        ids.append(user.id);
    return ids;
}

// The people of the ranking rows, by id.
QList<JiraUser> peopleOf(const QStringList &ids)
{
    // The names are picked to separate the kinds of match: "Ana Lima" starts with ana, "Marc
    // ANANAS" has it at the start of a later word, and Zoé has it at the start of her e-mail
    // address alone.
    static const QList<JiraUser> everyone{
        person(u"ana"_qs, u"Ana Lima"_qs),
        person(u"anais"_qs, u"Anaïs Durand"_qs),
        person(u"elena"_qs, u"Élena Roux"_qs),
        person(u"hanna"_qs, u"Hanna Berg"_qs, u"h.berg@example.com"_qs),
        person(u"zoe"_qs, u"Zoé Martin"_qs, u"ana.z@example.com"_qs),
        person(u"marc"_qs, u"Marc ANANAS"_qs),
        person(u"a1"_qs, u"Al Un"_qs),
        person(u"a2"_qs, u"Al Deux"_qs),
        person(u"a3"_qs, u"Al Trois"_qs),
        person(u"a4"_qs, u"Al Quatre"_qs),
        person(u"a5"_qs, u"Al Cinq"_qs),
        person(u"a6"_qs, u"Al Six"_qs),
        person(u"a7"_qs, u"Al Sept"_qs),
        person(u"sal"_qs, u"Salomé Alric"_qs),
    };
    QList<JiraUser> found;
    // The outer loop follows the ids, so the result keeps the caller's order, which the stable
    // ranking rows depend on. An id missing from the table adds nobody, without an error.
    for (const QString &id : ids) {
        for (const JiraUser &user : everyone) {
            if (user.id == id)
                found.append(user);
        }
    }
    return found;
}

} // namespace

class MentionRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void query_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("dismissed");
        QTest::addColumn<bool>("hasQuery");
        QTest::addColumn<QString>("query");
        // A null string stands for "nothing dismissed" in the second column, which differs from
        // the empty but non-null string in the last row: that one dismisses the empty query.
        const QString none;
        const QString a30(30, u'a');
        QTest::newRow("no @") << u"bonjour"_qs << none << false << none;
        QTest::newRow("@ alone") << u"@"_qs << none << true << u""_qs;
        QTest::newRow("@ at the start") << u"@Al"_qs << none << true << u"Al"_qs;
        QTest::newRow("after a space") << u"merci @Al"_qs << none << true << u"Al"_qs;
        QTest::newRow("after a line break") << u"merci\n@Al"_qs << none << true << u"Al"_qs;
        QTest::newRow("after a tab") << u"merci\t@"_qs << none << true << u""_qs;
        QTest::newRow("after a no-break space") << u"merci\u00a0@Al"_qs << none << true << u"Al"_qs;
        QTest::newRow("inside a word: an e-mail") << u"ana@example"_qs << none << false << none;
        QTest::newRow("after a digit") << u"1@a"_qs << none << false << none;
        // The last @ follows a letter, so there is no query, even though the first one would
        // qualify. The search doesn't fall back to an earlier @.
        QTest::newRow("the last @ counts") << u"@Ana et x@y"_qs << none << false << none;
        QTest::newRow("an earlier @ ignored") << u"a@b @Zo"_qs << none << true << u"Zo"_qs;
        // Thirty characters is the longest query accepted; the next row adds one and gets none.
        QTest::newRow("30 characters") << u"@"_qs + a30 << none << true << a30;
        QTest::newRow("31 characters") << u"@"_qs + a30 + u"a"_qs << none << false << none;
        // Length is counted in visible characters: 29 letters plus an e with a combining accent
        // are 31 code units but 30 graphemes, so the query still fits.
        QTest::newRow("30 graphemes, more code units") << u"@"_qs + QString(29, u'a') + u"e\u0301"_qs << none
                                                       << true << QString(29, u'a') + u"e\u0301"_qs;
        QTest::newRow("31 graphemes with emoji")
            << u"@"_qs + QString(30, u'a') + u"😀"_qs << none << false << none;
        QTest::newRow("one space") << u"@Ana Li"_qs << none << true << u"Ana Li"_qs;
        // One space leaves room for a first and last name; a second ends the query, even when it
        // is the last character typed.
        QTest::newRow("two spaces") << u"@Ana Lima "_qs << none << false << none;
        QTest::newRow("other white space does not count")
            << u"@Ana\tLi Ma"_qs << none << true << u"Ana\tLi Ma"_qs;
        QTest::newRow("line break after @") << u"@Ana\nLi"_qs << none << false << none;
        QTest::newRow("dismissed") << u"@Al"_qs << u"Al"_qs << false << none;
        // Dismissal compares the whole query, so typing one more letter after dismissing "Al"
        // brings the suggestions back.
        QTest::newRow("dismissed another") << u"@Ali"_qs << u"Al"_qs << true << u"Ali"_qs;
        QTest::newRow("dismissed empty query") << u"@"_qs << u""_qs << false << none;
    }
    void query()
    {
        QFETCH(QString, text);
        QFETCH(QString, dismissed);
        QFETCH(bool, hasQuery);
        QFETCH(QString, query);
        // Turns the null marker into an absent optional; an empty dismissed query stays a real
        // value.
        const std::optional<QString> given = dismissed.isNull() ? std::nullopt : std::optional(dismissed);
        const std::optional<QString> found = MentionQuery::of(text, given);
        QCOMPARE(found.has_value(), hasQuery);
        if (hasQuery)
            QCOMPARE(*found, query);
    }

    void picking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picked");
        // All from the last @ onwards is replaced by @, the full name and a space. That result
        // holds two spaces after the @, so by the query rows above it no longer counts as a query.
        QTest::newRow("replaces the query") << u"merci @an"_qs << u"merci @Ana Lima "_qs;
        QTest::newRow("empty query") << u"@"_qs << u"@Ana Lima "_qs;
        QTest::newRow("after an e-mail") << u"ana@x.fr @An"_qs << u"ana@x.fr @Ana Lima "_qs;
        // With no @ to replace there is no result, which the null expected string marks.
        QTest::newRow("no @") << u"merci"_qs << QString();
    }
    void picking()
    {
        QFETCH(QString, text);
        QFETCH(QString, picked);
        const std::optional<QString> result = MentionQuery::picking(text, person(u"ana"_qs, u"Ana Lima"_qs));
        QCOMPARE(result.has_value(), !picked.isNull());
        if (result)
            QCOMPARE(*result, picked);
    }

    void ranking_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{u"ana"_qs, u"anais"_qs, u"elena"_qs, u"hanna"_qs, u"zoe"_qs, u"marc"_qs};
        // An empty query skips scoring and keeps candidate order, local before remote. Seven
        // people go in, and a6, the seventh, is cut.
        QTest::newRow("empty query: the first six, unscored")
            << u""_qs << QStringList{u"a1"_qs, u"ana"_qs, u"a2"_qs, u"a3"_qs}
            << QStringList{u"a4"_qs, u"a5"_qs, u"a6"_qs}
            << QStringList{u"a1"_qs, u"ana"_qs, u"a2"_qs, u"a3"_qs, u"a4"_qs, u"a5"_qs};
        // Zoé's e-mail starts with ana, but she is left out because better matches exist. Matches
        // inside a name or by e-mail are used only when no name or word starts with the query.
        QTest::newRow("prefix, then word prefix; inside-name and e-mail dropped")
            << u"ana"_qs << all << QStringList() << QStringList{u"ana"_qs, u"anais"_qs, u"marc"_qs};
        QTest::newRow("accents folded in the name")
            << u"ANAIS"_qs << all << QStringList() << QStringList{u"anais"_qs};
        QTest::newRow("accents folded in the query")
            << u"éle"_qs << all << QStringList() << QStringList{u"elena"_qs};
        QTest::newRow("case ignored") << u"eLeNa"_qs << all << QStringList() << QStringList{u"elena"_qs};
        QTest::newRow("only inside a name or an e-mail: all kept in order")
            << u"nn"_qs << all << QStringList() << QStringList{u"hanna"_qs};
        QTest::newRow("e-mail prefix counts as inside")
            << u"h.b"_qs << all << QStringList() << QStringList{u"hanna"_qs};
        // Neither name has a word starting with "an", so the weaker matches are used: Hanna
        // contains it, and Zoé's e-mail starts with it.
        QTest::newRow("inside name and e-mail prefix, in candidate order")
            << u"an"_qs << QStringList{u"hanna"_qs, u"zoe"_qs} << QStringList()
            << QStringList{u"hanna"_qs, u"zoe"_qs};
        QTest::newRow("word prefix beats e-mail")
            << u"ana"_qs << QStringList{u"zoe"_qs, u"marc"_qs} << QStringList() << QStringList{u"marc"_qs};
        QTest::newRow("nothing matches") << u"xyz"_qs << all << QStringList() << QStringList();
        // Merged, the candidates are zoe, ana, anais, with the second ana dropped. Zoé then falls
        // out as a weaker match, leaving ana before anais although the remote list has them the
        // other way round.
        QTest::newRow("local and remote once, at the local place")
            << u"a"_qs << QStringList{u"zoe"_qs, u"ana"_qs} << QStringList{u"anais"_qs, u"ana"_qs}
            << QStringList{u"ana"_qs, u"anais"_qs};
        // Seven names start with "al" and six fit, so a4 is cut. Salomé Alric, listed first,
        // matches on a later word and drops out too: the cap comes after ranking, not before.
        QTest::newRow("capped at six, local first among equals")
            << u"al"_qs << QStringList{u"sal"_qs, u"a5"_qs, u"a6"_qs, u"a7"_qs}
            << QStringList{u"a1"_qs, u"a2"_qs, u"a3"_qs, u"a4"_qs}
            << QStringList{u"a5"_qs, u"a6"_qs, u"a7"_qs, u"a1"_qs, u"a2"_qs, u"a3"_qs};
        QTest::newRow("word prefix after prefixes, stable")
            << u"al"_qs << QStringList{u"sal"_qs, u"a1"_qs} << QStringList()
            << QStringList{u"a1"_qs, u"sal"_qs};
        // The space is part of the text matched against the full name, so "al u" fits "Al Un" but
        // not "Al Deux".
        QTest::newRow("query with a space")
            << u"al u"_qs << QStringList{u"a2"_qs, u"a1"_qs} << QStringList() << QStringList{u"a1"_qs};
    }
    void ranking()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, local);
        QFETCH(QStringList, remote);
        QFETCH(QStringList, expected);
        QCOMPARE(idsOf(MentionRanking::rank(query, peopleOf(local), peopleOf(remote))), expected);
    }
};

// The rules need no widgets, so a core application is enough and no display is required.
QTEST_GUILESS_MAIN(MentionRulesTest)
#include "tst_mentionrules.moc"
