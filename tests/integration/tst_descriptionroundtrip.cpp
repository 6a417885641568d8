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
};

QTEST_MAIN(DescriptionRoundTripTest)
#include "tst_descriptionroundtrip.moc"
