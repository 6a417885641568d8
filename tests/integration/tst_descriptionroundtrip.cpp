#include "services/jira/JiraClient.h"
#include "store/AppStore.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"

#include "support/FakeTracker.h"
#include "support/RecordingOpener.h"
#include "support/StoreHarness.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// What the user types: a heading, marks, a link, inline and fenced code, nested and ordered lists, a quote
// and a mention of someone the store knows, written as the editor writes Markdown back.
const QString typed = uR"(# Export des rapports

Le rapport **mensuel** échoue pour les *gros* comptes, voir [le ticket](https://exemple.fr/t/12) et `export.csv`.

- première étape
  - détail imbriqué
- deuxième étape

1. un
2. deux

```sql
SELECT * FROM rapports;
```

> Signalé par @Anne Martin)"_qs;

QJsonObject text(const QString &value, const QJsonArray &marks = {})
{
    QJsonObject node{{u"type"_qs, u"text"_qs}, {u"text"_qs, value}};
    if (!marks.isEmpty())
        node.insert(u"marks", marks);
    return node;
}

QJsonObject mark(const QString &type)
{
    return QJsonObject{{u"type"_qs, type}};
}

QJsonObject block(const QString &type, const QJsonArray &content)
{
    return QJsonObject{{u"type"_qs, type}, {u"content"_qs, content}};
}

QJsonObject paragraph(const QJsonArray &content)
{
    return block(u"paragraph"_qs, content);
}

QJsonObject item(const QJsonArray &content)
{
    return block(u"listItem"_qs, content);
}

// The document the tracker must receive for `typed`, in the tracker's document format: version 1, blocks
// of the known types with their required attributes, marks as objects, a mention with the person's id.
QJsonObject expectedDocument()
{
    QJsonObject heading = block(u"heading"_qs, {text(u"Export des rapports"_qs)});
    heading.insert(u"attrs", QJsonObject{{u"level"_qs, 1}});
    const QJsonObject link{{u"type"_qs, u"link"_qs},
                           {u"attrs"_qs, QJsonObject{{u"href"_qs, u"https://exemple.fr/t/12"_qs}}}};
    // A list that starts at 1 leaves its optional order out.
    const QJsonObject ordered = block(
        u"orderedList"_qs, {item({paragraph({text(u"un"_qs)})}), item({paragraph({text(u"deux"_qs)})})});
    QJsonObject code = block(u"codeBlock"_qs, {text(u"SELECT * FROM rapports;"_qs)});
    code.insert(u"attrs", QJsonObject{{u"language"_qs, u"sql"_qs}});
    const QJsonObject mention{{u"type"_qs, u"mention"_qs},
                              {u"attrs"_qs, QJsonObject{{u"id"_qs, u"acc-1"_qs},
                                                        {u"text"_qs, u"@Anne Martin"_qs},
                                                        {u"accessLevel"_qs, QString()}}}};
    return QJsonObject{
        {u"type"_qs, u"doc"_qs},
        {u"version"_qs, 1},
        {u"content"_qs,
         QJsonArray{
             heading,
             paragraph({text(u"Le rapport "_qs), text(u"mensuel"_qs, {mark(u"strong"_qs)}),
                        text(u" échoue pour les "_qs), text(u"gros"_qs, {mark(u"em"_qs)}),
                        text(u" comptes, voir "_qs), text(u"le ticket"_qs, {link}), text(u" et "_qs),
                        text(u"export.csv"_qs, {mark(u"code"_qs)}), text(u"."_qs)}),
             block(u"bulletList"_qs,
                   {item({paragraph({text(u"première étape"_qs)}),
                          block(u"bulletList"_qs, {item({paragraph({text(u"détail imbriqué"_qs)})})})}),
                    item({paragraph({text(u"deuxième étape"_qs)})})}),
             ordered,
             code,
             block(u"blockquote"_qs, {paragraph({text(u"Signalé par "_qs), mention})}),
         }},
    };
}

// The description of every issue update the tracker received, in order.
QList<QJsonValue> descriptionsReceived(const FakeTracker &tracker, const QString &key)
{
    QList<QJsonValue> received;
    for (const RecordedRequest &request : tracker.requests()) {
        if (request.method == "PUT" && request.path == u"rest/api/3/issue/"_qs + key)
            received.append(request.jsonBody().value(u"fields").toObject().value(u"description"));
    }
    return received;
}

QJsonObject leaf(const QString &type, const QJsonObject &attrs = {})
{
    QJsonObject node{{u"type"_qs, type}};
    if (!attrs.isEmpty())
        node.insert(u"attrs", attrs);
    return node;
}

QJsonObject doc(const QJsonArray &blocks)
{
    return QJsonObject{{u"type"_qs, u"doc"_qs}, {u"version"_qs, 1}, {u"content"_qs, blocks}};
}

// The document with " ok" typed at the end of its last paragraph.
QJsonObject withOk(QJsonObject document)
{
    QJsonArray blocks = document.value(u"content").toArray();
    QJsonObject last = blocks.last().toObject();
    QJsonArray inlines = last.value(u"content").toArray();
    const QJsonObject end = inlines.isEmpty() ? QJsonObject() : inlines.last().toObject();
    if (end.value(u"type").toString() == u"text" && !end.contains(u"marks"))
        inlines.replace(inlines.size() - 1, text(end.value(u"text").toString() + u" ok"_qs));
    else
        inlines.append(text(u" ok"_qs));
    last.insert(u"content", inlines);
    blocks.replace(blocks.size() - 1, last);
    document.insert(u"content", blocks);
    return document;
}

// A session on the fake tracker whose one issue, P0-1, has the given description; Anne Martin is known.
struct SessionOnTracker
{
    FakeTracker tracker;
    StoreHarness harness;
    std::unique_ptr<AppStore> store;

    bool start(const QJsonObject &description)
    {
        if (!tracker.start())
            return false;
        TrackerState &state = tracker.state();
        const QJsonObject anne = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        state.myself = anne;
        state.users = QJsonArray{anne};
        state.projects = FakeTracker::projectRecords(0, 1);
        QJsonObject record = FakeTracker::issueRecord(u"P0-1"_qs, u"Exporter"_qs);
        QJsonObject fields = record.value(u"fields").toObject();
        fields.insert(u"description", description);
        record.insert(u"fields", fields);
        state.issues = {record};
        StoreEnvironment environment = harness.environment();
        environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
            return std::make_shared<JiraClient>(account);
        };
        store = std::make_unique<AppStore>(environment);
        QCoro::waitFor(store->bootstrap());
        QCoro::waitFor(store->connect(tracker.site().toString(), u"anne@acme.fr"_qs, u"jeton"_qs));
        if (!StoreHarness::waitUntilIdle(*store) || store->phase() != AppStore::Phase::ready)
            return false;
        QCoro::waitFor(store->loadDetails(u"P0-1"_qs));
        return store->issue(u"P0-1"_qs) && store->issue(u"P0-1"_qs)->hasDetails;
    }
};

} // namespace

// The description edited as Markdown in the detail, saved through the store and the REST client to the
// fake tracker over real HTTP, read back, and saved again.
class DescriptionRoundTripTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markdownSavedAndReadBackIsStable()
    {
        FakeTracker tracker;
        QVERIFY(tracker.start());
        TrackerState &state = tracker.state();
        const QJsonObject anne = FakeTracker::userRecord(u"acc-1"_qs, u"Anne Martin"_qs);
        state.myself = anne;
        state.users = QJsonArray{anne};
        state.projects = FakeTracker::projectRecords(0, 1);
        state.issues = {FakeTracker::issueRecord(u"P0-1"_qs, u"Exporter"_qs)};

        StoreHarness harness;
        StoreEnvironment environment = harness.environment();
        environment.makeRestBackend = [](const JiraCredentials &account) -> std::shared_ptr<IssueService> {
            return std::make_shared<JiraClient>(account);
        };
        AppStore store(environment);
        QCoro::waitFor(store.bootstrap());
        QCoro::waitFor(store.connect(tracker.site().toString(), u"anne@acme.fr"_qs, u"jeton"_qs));
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(store.phase(), AppStore::Phase::ready);
        QCoro::waitFor(store.loadDetails(u"P0-1"_qs));
        QVERIFY(store.issue(u"P0-1"_qs)->hasDetails);

        RecordingOpener opener;
        IssueDetailView detail(store, opener, u"P0-1"_qs, false);
        DescriptionSection *section = detail.description();
        QCOMPARE(section->face(), DescriptionSection::Face::invitation);
        section->invitation()->click();
        section->editor()->setPlainText(typed);
        section->saveButton()->click();
        QCOMPARE(section->face(), DescriptionSection::Face::rendered);
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QVERIFY2(store.toasts().isEmpty(), qPrintable(store.toasts().value(0).message));

        QList<QJsonValue> received = descriptionsReceived(tracker, u"P0-1"_qs);
        QCOMPARE(received.size(), 1);
        const QJsonObject expected = expectedDocument();
        QVERIFY2(received.first().toObject() == expected,
                 QJsonDocument(received.first().toObject()).toJson(QJsonDocument::Compact).constData());

        // Read back from the tracker, the editor opens on the text that was typed.
        QCoro::waitFor(store.loadDetails(u"P0-1"_qs));
        section->editButton()->click();
        QCOMPARE(section->editor()->toPlainText(), typed);
        // Unchanged, "Enregistrer" sends nothing; what the editor shows, sent as a change, is the same
        // document.
        section->saveButton()->click();
        QVERIFY(StoreHarness::waitUntilIdle(store));
        QCOMPARE(descriptionsReceived(tracker, u"P0-1"_qs).size(), 1);
        store.setDescription(u"Autre"_qs, u"P0-1"_qs);
        section->editButton()->click();
        section->editor()->setPlainText(typed);
        section->saveButton()->click();
        QVERIFY(StoreHarness::waitUntilIdle(store));
        received = descriptionsReceived(tracker, u"P0-1"_qs);
        QCOMPARE(received.size(), 3);
        QCOMPARE(received.last().toObject(), expected);
    }

    // A description opened in the editor, " ok" typed at its end and saved: the tracker receives the
    // description with " ok" added and nothing else changed, unless the editor warned before any typing that
    // saving simplifies it.
    void unchangedTextComesBackOrWarns_data()
    {
        QTest::addColumn<QJsonObject>("description");
        QTest::addColumn<bool>("warns");
        const QStringList literal{u"2*3*4"_qs,
                                  u"__init__.py et snake_case"_qs,
                                  u"`pas code`"_qs,
                                  u"[pas lien](x)"_qs,
                                  u"# 1 ticket par client"_qs,
                                  u"1. pas une liste"_qs,
                                  u"> x"_qs,
                                  u"~~x~~ et ~/.config"_qs,
                                  u"- pas une puce"_qs,
                                  u"+ pas une puce"_qs,
                                  u"---"_qs,
                                  u"| a | b |"_qs,
                                  u"C:\\temp\\*.log"_qs,
                                  u"<b>gras</b> et a < b"_qs,
                                  u"<https://exemple.fr> et <ana@exemple.fr>"_qs,
                                  u"&amp; &eacute; AT&T"_qs,
                                  u"ligne finie par deux espaces  "_qs,
                                  u"Bravo!"_qs,
                                  u"Note\u00A0: pr\u00EAt\u00A0? \u00AB\u00A0oui\u00A0\u00BB"_qs};
        for (const QString &line : literal)
            QTest::addRow("text %s", qPrintable(line)) << doc({paragraph({text(line)})}) << false;
        QTest::newRow("block markers after a line break")
            << doc({paragraph({text(u"a"_qs), leaf(u"hardBreak"_qs), text(u"- b"_qs), leaf(u"hardBreak"_qs),
                               text(u"## c"_qs)})})
            << false;
        QTest::newRow("marks holding Markdown characters")
            << doc({paragraph({text(u"a*b"_qs, {mark(u"strong"_qs)}), text(u" et "_qs),
                               text(u"x`y"_qs, {mark(u"code"_qs)}), text(u" fin"_qs)})})
            << false;
        QTest::newRow("a known mention")
            << doc({paragraph({text(u"Pour "_qs),
                               leaf(u"mention"_qs, {{u"id"_qs, u"acc-1"_qs},
                                                    {u"text"_qs, u"@Anne Martin"_qs},
                                                    {u"accessLevel"_qs, QString()}}),
                               text(u" : fait"_qs)})})
            << false;
        QTest::newRow("a top-level task list")
            << doc({QJsonObject{{u"type"_qs, u"taskList"_qs},
                                {u"attrs"_qs, QJsonObject{{u"localId"_qs, u"l1"_qs}}},
                                {u"content"_qs,
                                 QJsonArray{QJsonObject{{u"type"_qs, u"taskItem"_qs},
                                                        {u"attrs"_qs, QJsonObject{{u"localId"_qs, u"t1"_qs},
                                                                                  {u"state"_qs, u"DONE"_qs}}},
                                                        {u"content"_qs, QJsonArray{text(u"fait"_qs)}}}}}},
                    paragraph({text(u"fin"_qs)})})
            << false;

        // What the Markdown cannot carry.
        const auto after = [](const QJsonObject &node) {
            return doc({paragraph({text(u"avant "_qs), node, text(u" après"_qs)})});
        };
        QTest::newRow("a status lozenge") << after(leaf(u"status"_qs, {{u"text"_qs, u"FAIT"_qs}})) << true;
        QTest::newRow("a date") << after(leaf(u"date"_qs, {{u"timestamp"_qs, u"1742475600000"_qs}})) << true;
        QTest::newRow("an emoji") << after(leaf(u"emoji"_qs,
                                                {{u"shortName"_qs, u":ok:"_qs}, {u"text"_qs, u"👍"_qs}}))
                                  << true;
        QTest::newRow("a mention of nobody known")
            << after(leaf(u"mention"_qs, {{u"text"_qs, u"@Inconnu"_qs}})) << true;
        QTest::newRow("a card") << after(leaf(u"inlineCard"_qs, {{u"url"_qs, u"https://exemple.fr/x"_qs}}))
                                << true;
        const QJsonObject nestedTasks{
            {u"type"_qs, u"taskList"_qs},
            {u"attrs"_qs, QJsonObject{{u"localId"_qs, u"l2"_qs}}},
            {u"content"_qs, QJsonArray{QJsonObject{{u"type"_qs, u"taskItem"_qs},
                                                   {u"attrs"_qs, QJsonObject{{u"localId"_qs, u"t2"_qs},
                                                                             {u"state"_qs, u"TODO"_qs}}},
                                                   {u"content"_qs, QJsonArray{text(u"t"_qs)}}}}}};
        QTest::newRow("a nested task list")
            << doc({block(u"bulletList"_qs, {item({paragraph({text(u"a"_qs)}), nestedTasks})}),
                    paragraph({text(u"fin"_qs)})})
            << true;
        QTest::newRow("a heading broken over two lines")
            << doc({QJsonObject{
                        {u"type"_qs, u"heading"_qs},
                        {u"attrs"_qs, QJsonObject{{u"level"_qs, 2}}},
                        {u"content"_qs, QJsonArray{text(u"a"_qs), leaf(u"hardBreak"_qs), text(u"b"_qs)}}},
                    paragraph({text(u"fin"_qs)})})
            << true;
        QTest::newRow("an empty paragraph")
            << doc({paragraph({text(u"a"_qs)}), paragraph({}), paragraph({text(u"fin"_qs)})}) << true;
        QTest::newRow("a table")
            << doc({block(u"table"_qs,
                          {block(u"tableRow"_qs, {block(u"tableCell"_qs, {paragraph({text(u"c"_qs)})})})}),
                    paragraph({text(u"fin"_qs)})})
            << true;
    }

    // Descriptions as the tracker's web editor writes them (numbered lists that say they start at 1, empty
    // attributes, bold labels with their space, code holding fences, text cut into runs anywhere) open as the
    // given Markdown without the warning, and with " ok" typed at their end the tracker receives the same
    // document with " ok" added: white space at the edges of bold and italic comes back outside them, and
    // what only repeats a default is left out.
    void aDocumentAsTheWebEditorWritesItComesBack_data()
    {
        QTest::addColumn<QJsonObject>("description");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QJsonObject>("sent");
        const QJsonArray strong{mark(u"strong"_qs)};
        const QJsonArray em{mark(u"em"_qs)};
        const auto identified = [](QJsonObject node, const QString &id) {
            QJsonObject attrs = node.value(u"attrs").toObject();
            attrs.insert(u"localId", id);
            node.insert(u"attrs", attrs);
            return node;
        };
        QJsonObject numbered =
            block(u"orderedList"_qs, {identified(item({paragraph({text(u"un"_qs)})}), u"i1"_qs),
                                      item({paragraph({text(u"deux"_qs)})})});
        numbered.insert(u"attrs", QJsonObject{{u"order"_qs, 1}, {u"localId"_qs, u"l1"_qs}});
        QTest::newRow("a numbered list saying it starts at 1")
            << doc({numbered, paragraph({text(u"fin"_qs)})}) << u"1. un\n2. deux\n\nfin"_qs
            << doc({block(u"orderedList"_qs,
                          {item({paragraph({text(u"un"_qs)})}), item({paragraph({text(u"deux"_qs)})})}),
                    paragraph({text(u"fin ok"_qs)})});
        QJsonObject fenced = block(u"codeBlock"_qs, {text(u"```sh\nls\n```"_qs)});
        fenced.insert(u"attrs", QJsonObject());
        QTest::newRow("a code block holding a fence, with empty attributes")
            << doc({fenced, paragraph({text(u"fin"_qs)})}) << u"````\n```sh\nls\n```\n````\n\nfin"_qs
            << doc({block(u"codeBlock"_qs, {text(u"```sh\nls\n```"_qs)}), paragraph({text(u"fin ok"_qs)})});
        QTest::newRow("a bold label and its space")
            << doc({paragraph({text(u"\u00C9tapes : "_qs, strong), text(u"ouvrir l'app"_qs)})})
            << u"**\u00C9tapes :** ouvrir l'app"_qs
            << doc({paragraph({text(u"\u00C9tapes :"_qs, strong), text(u" ouvrir l'app ok"_qs)})});
        QTest::newRow("italic after its space, bold before a no-break space")
            << doc({paragraph({text(u"un"_qs), text(u" mot"_qs, em), text(u" et "_qs),
                               text(u"\u00AB\u00A0oui\u00A0\u00BB\u00A0"_qs, strong), text(u"!"_qs)})})
            << u"un *mot* et **\u00AB\u00A0oui\u00A0\u00BB**\u00A0!"_qs
            << doc({paragraph({text(u"un "_qs), text(u"mot"_qs, em), text(u" et "_qs),
                               text(u"\u00AB\u00A0oui\u00A0\u00BB"_qs, strong), text(u"\u00A0! ok"_qs)})});
        QTest::newRow("bold ending on punctuation before a letter")
            << doc({paragraph({text(u"Note :"_qs, strong), text(u"voir"_qs)})}) << u"**Note :**&#118;oir"_qs
            << doc({paragraph({text(u"Note :"_qs, strong), text(u"voir ok"_qs)})});
        QTest::newRow("a heading ending on a bold label and its space")
            << doc({QJsonObject{{u"type"_qs, u"heading"_qs},
                                {u"attrs"_qs, QJsonObject{{u"level"_qs, 2}}},
                                {u"content"_qs, QJsonArray{text(u"\u00C9tapes : "_qs, strong)}}},
                    paragraph({text(u"fin"_qs)})})
            << u"## **\u00C9tapes :**&#32;\n\nfin"_qs
            << doc({QJsonObject{
                        {u"type"_qs, u"heading"_qs},
                        {u"attrs"_qs, QJsonObject{{u"level"_qs, 2}}},
                        {u"content"_qs, QJsonArray{text(u"\u00C9tapes :"_qs, strong), text(u" "_qs)}}},
                    paragraph({text(u"fin ok"_qs)})});
        QTest::newRow("block markers after no-break spaces")
            << doc({paragraph({text(u"\u00A0# pas un titre"_qs)}),
                    paragraph({text(u"\u00A0> pas cit\u00E9"_qs)})})
            << u"\u00A0\\# pas un titre\n\n\u00A0\\> pas cit\u00E9"_qs
            << doc({paragraph({text(u"\u00A0# pas un titre"_qs)}),
                    paragraph({text(u"\u00A0> pas cit\u00E9 ok"_qs)})});
        QTest::newRow("two runs that together start a numbered item")
            << doc({paragraph({text(u"2"_qs), text(u"1. pas une liste"_qs)})}) << u"21\\. pas une liste"_qs
            << doc({paragraph({text(u"21. pas une liste ok"_qs)})});
        QTest::newRow("an ampersand that starts no entity")
            << doc({paragraph({text(u"a < b et AT&T"_qs)})}) << u"a < b et AT&T"_qs
            << doc({paragraph({text(u"a < b et AT&T ok"_qs)})});
    }

    void aDocumentAsTheWebEditorWritesItComesBack()
    {
        QFETCH(QJsonObject, description);
        QFETCH(QString, shown);
        QFETCH(QJsonObject, sent);
        SessionOnTracker session;
        QVERIFY(session.start(description));
        AppStore &store = *session.store;
        RecordingOpener opener;
        IssueDetailView detail(store, opener, u"P0-1"_qs, false);
        DescriptionSection *section = detail.description();
        section->editButton()->click();
        // As typed, no-break spaces included.
        QString text = section->editor()->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, u'\n');
        QCOMPARE(text, shown);
        QVERIFY(!section->findChild<QWidget *>(u"simplificationWarning"_qs)->isVisibleTo(section));
        section->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(section->editor(), u" ok"_qs);
        section->saveButton()->click();
        QVERIFY(StoreHarness::waitUntilIdle(store));
        const QList<QJsonValue> received = descriptionsReceived(session.tracker, u"P0-1"_qs);
        QCOMPARE(received.size(), 1);
        QCOMPARE(QString::fromUtf8(QJsonDocument(received.first().toObject()).toJson(QJsonDocument::Compact)),
                 QString::fromUtf8(QJsonDocument(sent).toJson(QJsonDocument::Compact)));
    }

    void unchangedTextComesBackOrWarns()
    {
        QFETCH(QJsonObject, description);
        QFETCH(bool, warns);
        SessionOnTracker session;
        QVERIFY(session.start(description));
        AppStore &store = *session.store;
        RecordingOpener opener;
        IssueDetailView detail(store, opener, u"P0-1"_qs, false);
        DescriptionSection *section = detail.description();
        QCOMPARE(section->face(), DescriptionSection::Face::rendered);
        section->editButton()->click();
        auto *warning = section->findChild<QWidget *>(u"simplificationWarning"_qs);
        QCOMPARE(warning->isVisibleTo(section), warns);
        QTest::keyClicks(section->editor(), u" ok"_qs);
        section->saveButton()->click();
        QVERIFY(StoreHarness::waitUntilIdle(store));
        const QList<QJsonValue> received = descriptionsReceived(session.tracker, u"P0-1"_qs);
        QCOMPARE(received.size(), 1);
        const QJsonObject sent = received.first().toObject();
        const QJsonObject expected = withOk(description);
        // Task identifiers are new on every save.
        const auto withoutIdentifiers = [](const QJsonObject &document) {
            QByteArray json = QJsonDocument(document).toJson(QJsonDocument::Compact);
            static const QRegularExpression localId(u"\"localId\":\"[^\"]*\""_qs);
            return QString::fromUtf8(json).replace(localId, u"\"localId\":\"#\""_qs);
        };
        if (!warns)
            QCOMPARE(withoutIdentifiers(sent), withoutIdentifiers(expected));
        else
            QVERIFY(withoutIdentifiers(sent) != withoutIdentifiers(expected));
    }
};

QTEST_MAIN(DescriptionRoundTripTest)
#include "tst_descriptionroundtrip.moc"
