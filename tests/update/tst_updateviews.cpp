/*
 * Puts the sidebar badge, the release notes sheet and the settings tab in front of an updater and
 * checks what they show and what their controls do. The tables by state call static functions that
 * turn a state into a card, a status or an action, with no widget involved. The other tests build
 * widgets, and those that need a real check queue replies on a local server. A click or check()
 * then moves the updater from state to state, and the views follow its announcements. The views
 * refer to the updater, so each test creates it before them and destroys it after them.
 */
#include "services/update/Updater.h"
#include "support/FixtureBundle.h"
#include "support/ReleaseServer.h"
#include "support/Settled.h"
#include "support/TestSigner.h"
#include "support/TestZip.h"
#include "support/TimeBudget.h"
#include "support/UpdaterFixture.h"
#include "views/components/BusyIndicator.h"
#include "views/components/SettingsSection.h"
#include "views/components/SettingsSwitch.h"
#include "views/components/SymbolView.h"
#include "views/components/ToneLabel.h"
#include "views/detail/ADFContentView.h"
#include "views/theme/Motion.h"
#include "views/theme/Theme.h"
#include "views/update/ReleaseNotesDocument.h"
#include "views/update/UpdateBadge.h"
#include "views/update/UpdatesSettings.h"
#include "views/update/WhatsNewView.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include <time.h>

using Card = UpdateBadge::Card;
using Status = UpdatesSettings::Status;

// The update views: the sidebar's card by state, the release notes after an update, and the settings tab,
// down to a real check and download from a release server on 127.0.0.1.
class UpdateViewsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;

    // A released copy; its key checks the signatures of the publisher whose key is given.
    std::unique_ptr<Updater> updater(std::optional<QString> bundledFeed,
                                     std::optional<QString> publicKey = {})
    {
        UpdaterConfiguration setup = TestUpdater::releasedCopy(m_folder->path());
        setup.bundledFeed = std::move(bundledFeed);
        // Left out, the key that releasedCopy() has set stays in place; an empty optional does not
        // mean a copy without a key.
        if (publicKey)
            setup.publicKey = std::move(*publicKey);
        return std::make_unique<Updater>(std::move(setup));
    }

private Q_SLOTS:
    // Runs once, before the first test. With motion off, the sizes and visibility read right after
    // a change are the final ones and not those of a moment within an animation.
    void initTestCase() { Motion::setEnabled(false); }
    void init()
    {
        // A new folder for each row too, so that a feed typed or a switch clicked in one does not
        // reach the next.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { m_folder.reset(); }

    void badge_byState_data();
    void badge_byState();
    void badge_inAnIdleUpdater_takesNoRoom();
    void badge_atTheSidebarsWidths_showsItsTextsWhole_data();
    void badge_atTheSidebarsWidths_showsItsTextsWhole();
    void notesDocument_data();
    void notesDocument();
    void whatsNew_withoutNotes_saysSo();
    void whatsNew_longNotes_scrollWithinTheirArea();
    void whatsNew_return_continues();
    void status_byState_data();
    void status_byState();
    void footerAndCheckButton_data();
    void footerAndCheckButton();
    void aCopyUpdatedByHand_saysSoAndOffersNoCheck_data();
    void aCopyUpdatedByHand_saysSoAndOffersNoCheck();
    void switches_downloadsGreyedWhileChecksAreOff();
    void checkNow_againstAReleaseServer_endsReadyWithTheBadge();
    void badgeClick_whenAvailable_downloads();
    void longNotes_areCutAndDrawnWithoutHoldingTheWindow();
};

namespace {

// A release 2.0, build 20, that has no digest yet. That is enough for a view handed a state
// directly; a test that sends the release through a feed fills in the digest first.
ReleaseInfo release(std::optional<QString> notes = std::nullopt)
{
    ReleaseInfo info;
    info.version = QStringLiteral("2.0");
    info.build = QStringLiteral("20");
    info.url = QStringLiteral("Kestrelux-2.0.zip");
    info.notes = std::move(notes);
    return info;
}

// Serves a release 2.0 signed by the publisher whose key the running 1.0 holds: its feed, archive and
// signature, once each.
ReleaseInfo publish(ReleaseServer &server, const TestSigner &signer)
{
    // The archive comes first because both the digest in the feed and the signature are computed
    // over its bytes. Its bundle, the feed and the signed comment all name build 20.
    const QByteArray archive = zipArchive(FixtureBundle::entries(u"2.0"_qs, u"20"_qs));
    ReleaseInfo published = release(u"Une **nouvelle** palette"_qs);
    published.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    server.enqueue(u"latest.json"_qs, ScriptedReply::json(200, published.toJson()));
    // The address in the release is a bare file name, so the archive and its signature are queued
    // next to latest.json. The signature goes by the archive's name with .minisig added.
    server.enqueue(published.url, ScriptedReply::bytes(200, archive, "application/zip"));
    server.enqueue(published.url + u".minisig"_qs,
                   ScriptedReply::bytes(200, signer.sign(archive, "kestrelux build=20"), "text/plain"));
    return published;
}

// The longest turn of the event loop, in the main thread's own processor time (so that other processes on a
// busy machine do not count), from the moment the updater announces a state the condition accepts. Made
// before the views, so that it hears the announcement first: what it measures is what the views do for the
// new state, not what the updater did before announcing it.
class TurnsAfterState
{
public:
    // The timer's callback captures this, so the object has to stay where it was built. Its QTimer
    // member already rules out copying and moving.
    TurnsAfterState(Updater &updater, std::function<bool()> accepts)
        : m_accepts(std::move(accepts))
    {
        // Together with the interval of 0 used below, the timer fires once per turn of the event
        // loop, so the time between two timeouts is the length of a turn.
        m_turns.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_turns, &QTimer::timeout, [this] {
            const qint64 now = threadMilliseconds();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        // The timer is the context of the connection, so the connection ends with this object even
        // if the updater lives on.
        QObject::connect(&updater, &Updater::stateChanged, &m_turns, [this] {
            // Measuring starts once. Another announcement during the measurement must not set
            // m_last again, as that would hide the part of a long turn already spent.
            if (m_accepts() && !m_turns.isActive()) {
                // Read at the announcement itself, so the first turn measured includes the slots
                // of the views, which are connected later and therefore called later.
                m_last = threadMilliseconds();
                m_turns.start(0);
            }
        });
    }

    // Waits for the state, then for what it set off to be laid out and drawn; -1 when it never came.
    qint64 longest()
    {
        if (!QTest::qWaitFor(m_accepts, 20000))
            return -1;
        // Leaves the timer running for a while after the state has come, so that turns spent on
        // layout and painting are counted as well.
        QTest::qWait(200);
        return m_longest;
    }

private:
    static qint64 threadMilliseconds()
    {
        // The clock of the calling thread. It has to be read from the main thread, as the timer
        // and the signal handler here do, for two readings to be comparable.
        timespec now = {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // Fractions of a millisecond are dropped, so the difference between two readings can be
        // off by just under one.
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    // Called at each announcement and again and again during the wait, so it should do no more
    // than read the state.
    std::function<bool()> m_accepts;
    QTimer m_turns;
    qint64 m_last = 0;
    // Remains 0 when no turn took a whole millisecond, which differs from the -1 that longest()
    // returns for a state that never came.
    qint64 m_longest = 0;
};

// Every text a widget's labels show, in order.
QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    // The search goes through all levels of children. isHidden() speaks for the label alone, so a
    // label inside a hidden parent is still listed.
    for (const QLabel *label : widget.findChildren<QLabel *>())
        if (!label->isHidden())
            texts.append(label->text());
    return texts;
}

} // namespace

void UpdateViewsTest::badge_byState_data()
{
    QTest::addColumn<UpdaterState>("state");
    QTest::addColumn<std::optional<Card>>("card");
    // No card at all, as opposed to an empty one: the badge then hides itself.
    const std::optional<Card> none;
    QTest::newRow("idle") << UpdaterState::idle() << none;
    QTest::newRow("checking") << UpdaterState::checking() << none;
    QTest::newRow("up to date") << UpdaterState::upToDate() << none;
    // A failure gets no card in the sidebar; the settings tab is where its text is shown.
    QTest::newRow("failed") << UpdaterState::failed(u"Le serveur a répondu 500."_qs) << none;
    QTest::newRow("installing") << UpdaterState::installing() << none;
    // The symbol, title and subtitle are followed by whether the card is tinted and whether it is
    // busy. The release has notes, but the tool tip stays empty until the update is ready.
    QTest::newRow("available") << UpdaterState::available(release(u"Des **notes**"_qs))
                               << std::optional(
                                      Card{{u"arrow.down.circle.fill"_qs, u"Kestrelux 2.0 disponible"_qs,
                                            u"Télécharger"_qs, false, false},
                                           UpdateBadge::Action::download,
                                           {}});
    // A busy card has no symbol and no action, so clicking it during the download does nothing.
    QTest::newRow("downloading")
        << UpdaterState::downloading(release())
        << std::optional(
               Card{{{}, u"Téléchargement de 2.0…"_qs, u"Vérification de la signature"_qs, false, true},
                    UpdateBadge::Action::none,
                    {}});
    // The tool tip drops the bold marks and the link's address but keeps the line break and the
    // list marker.
    QTest::newRow("ready, notes as plain text")
        << UpdaterState::ready(release(u"Une **nouvelle** palette\n- et [un lien](https://exemple.fr)"_qs))
        << std::optional(Card{
               {u"sparkles"_qs, u"Mise à jour 2.0 prête"_qs, u"Redémarrer pour installer"_qs, true, false},
               UpdateBadge::Action::install,
               u"Une nouvelle palette\n- et un lien"_qs});
    // The carriage return counts as a blank too, so these notes are treated as none and no empty
    // tool tip pops up.
    QTest::newRow("ready, blank notes: no tool tip")
        << UpdaterState::ready(release(u"  \r\n "_qs))
        << std::optional(Card{
               {u"sparkles"_qs, u"Mise à jour 2.0 prête"_qs, u"Redémarrer pour installer"_qs, true, false},
               UpdateBadge::Action::install,
               {}});
}

void UpdateViewsTest::badge_byState()
{
    QFETCH(UpdaterState, state);
    QFETCH(std::optional<Card>, card);
    QCOMPARE(UpdateBadge::cardFor(state), card);
}

void UpdateViewsTest::badge_inAnIdleUpdater_takesNoRoom()
{
    const std::unique_ptr<Updater> idle = updater(std::nullopt);
    QWidget column;
    // Declared after its parent and so destroyed before it. The other way round, the parent would
    // try to delete an object that lives on the stack.
    UpdateBadge badge(*idle, &column);
    column.show();
    // Showing the column shows its children except those hidden explicitly, so this proves that
    // the badge hid itself.
    QVERIFY(badge.isHidden());
    // A height of 0 keeps a layout from reserving a gap for a badge with nothing to say.
    QCOMPARE(badge.sizeHint().height(), 0);
}

void UpdateViewsTest::badge_atTheSidebarsWidths_showsItsTextsWhole_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("sidebar's default width") << 240;
    QTest::newRow("sidebar's least width") << 210;
}

void UpdateViewsTest::badge_atTheSidebarsWidths_showsItsTextsWhole()
{
    QFETCH(int, width);
    // Two digits after the dot make the title longer than "2.0" would, which is what pushes it
    // past one line.
    ReleaseInfo twoDigits = release();
    twoDigits.version = u"1.15"_qs;
    const std::optional<Card> downloading = UpdateBadge::cardFor(UpdaterState::downloading(twoDigits));
    QVERIFY(downloading);
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    // The card is filled directly with the content made for the state, so no updater has to be
    // brought to a download.
    auto *card = new SidebarCard(0, &column);
    card->setContent(downloading->content);
    layout->addWidget(card);
    // Takes up what is left of the 400 pixels. Without it the layout could stretch the card, and
    // its height would prove nothing about its texts.
    layout->addStretch(1);
    column.resize(width, 400);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));

    // On one line the title runs past what the card leaves its texts (its glass, padding and symbol take
    // 70 pixels): it must take a second line, and the card grow to hold it, rather than end in an ellipsis.
    const QFontMetricsF title(Theme::font(12, QFont::DemiBold));
    const QFontMetricsF subtitle(Theme::font(11));
    // Makes sure that the row tests something: if the title fitted on one line, the height checked
    // below would not have to include a second one. At width 210 the texts have 140 pixels.
    QVERIFY(title.horizontalAdvance(downloading->content.title) > width - 70);
    const qreal oneLineEach = title.height() + subtitle.height();
    QCOMPARE(card->width(), width);
    // Two lines of title and one of subtitle, plus 26 pixels. A card that cut its title at one
    // line would fall short of this.
    QVERIFY2(card->height() >= oneLineEach + title.height() + 2 * 8 + 10,
             qPrintable(QString::number(card->height())));
    // The layout has to have asked for the height that goes with this width; a fixed height would
    // clip the texts or leave a gap at the other width.
    QCOMPARE(card->height(), card->heightForWidth(width));
}

void UpdateViewsTest::notesDocument_data()
{
    QTest::addColumn<std::optional<QString>>("notes");
    // Other notes that must give the same document. It is not read in the rows where nothing is
    // drawn.
    QTest::addColumn<std::optional<QString>>("sameAs");
    QTest::addColumn<bool>("drawn");
    const std::optional<QString> none;
    QTest::newRow("none") << none << none << false;
    // Notes made of blanks and line breaks alone give no document, just like absent ones.
    QTest::newRow("blanks and line breaks") << std::optional(u" \r\n\t\n "_qs) << none << false;
    QTest::newRow("Windows line ends read as plain ones")
        << std::optional(u"## Nouveau\r\n\r\n- **un**\r\n- deux"_qs)
        << std::optional(u"## Nouveau\n\n- **un**\n- deux"_qs) << true;
}

void UpdateViewsTest::notesDocument()
{
    QFETCH(std::optional<QString>, notes);
    QFETCH(std::optional<QString>, sameAs);
    QFETCH(bool, drawn);
    const std::optional<ADFNode> document = releaseNotesDocument(notes);
    QCOMPARE(document.has_value(), drawn);
    // Without a document there is nothing further to compare, and reading the optional below would
    // be an error.
    if (!drawn)
        return;
    QCOMPARE(document->type(), u"doc"_qs);
    QCOMPARE(document->version(), std::optional<qint64>(1));
    QCOMPARE(document->content().size(), 2);
    QCOMPARE(document->content().at(0).type(), u"heading"_qs);
    QCOMPARE(document->content().at(1).type(), u"bulletList"_qs);
    // The whole trees are compared, so a carriage return left at the end of any text would show up
    // here.
    QCOMPARE(document, releaseNotesDocument(sameAs));
}

void UpdateViewsTest::whatsNew_withoutNotes_saysSo()
{
    // Blank notes rather than absent ones: the sheet has to recognise that they hold nothing to
    // draw and fall back on its general sentence.
    WhatsNewView view(release(u" \n "_qs));
    view.show();
    const QStringList texts = labelTexts(view);
    QVERIFY2(texts.contains(u"Nouveautés de Kestrelux 2.0"_qs), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(u"L'app a été mise à jour, ta connexion Jira est conservée."_qs));
    QVERIFY(texts.contains(u"Améliorations et corrections."_qs));
    // The sentence is a plain label. An empty content view would take up room without showing
    // anything.
    QVERIFY(!view.findChild<ADFContentView *>());
    QCOMPARE(view.width(), WhatsNewView::sheetWidth);
}

void UpdateViewsTest::whatsNew_longNotes_scrollWithinTheirArea()
{
    QStringList lines;
    // Eighty lines are far more than the notes area can show, so the height limit and the scroll
    // bar both come into play.
    for (int line = 0; line < 80; ++line)
        lines.append(u"- Correction numéro %1 d'un défaut ancien"_qs.arg(line));
    WhatsNewView view(release(lines.join(u'\n')));
    view.show();
    // The heights below are settled once the window has been laid out, so they are not read before
    // it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.findChild<ADFContentView *>());
    QCOMPARE(view.notesArea()->height(), WhatsNewView::notesMaximumHeight);
    // The content keeps its full height inside the area; what does not fit is reached by scrolling
    // and is not cut off.
    QVERIFY(view.notesArea()->widget()->height() > WhatsNewView::notesMaximumHeight);
    QCOMPARE(view.notesArea()->verticalScrollBar()->value(), 0);
    // Bounds the sheet as a whole: the notes at their greatest height and at most 250 pixels for
    // the rest, however long the notes are.
    QVERIFY(view.height() < WhatsNewView::notesMaximumHeight + 250);

    // Short notes take only the room they need.
    WhatsNewView shortNotes(release(u"Une **seule** ligne"_qs));
    shortNotes.show();
    QVERIFY(shortNotes.notesArea()->height() < 60);
}

void UpdateViewsTest::whatsNew_return_continues()
{
    WhatsNewView view(release(u"Des notes"_qs));
    QSignalSpy finished(&view, &QDialog::finished);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The key goes to the dialog itself and not to a button, so this relies on a default button
    // that answers to Return.
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(view.result(), int(QDialog::Accepted));
}

void UpdateViewsTest::status_byState_data()
{
    QTest::addColumn<UpdaterState>("state");
    QTest::addColumn<Status>("status");
    QTest::addColumn<UpdatesSettings::Action>("action");
    using Action = UpdatesSettings::Action;
    // Nothing has been checked yet, so the tab offers to check.
    QTest::newRow("idle") << UpdaterState::idle()
                          << Status{u"Pas encore vérifié"_qs, u"clock"_qs, TextStyle::primary}
                          << Action::check;
    // A state that is at work gives the action busy, for which the tab shows its spinner instead
    // of a button.
    QTest::newRow("checking") << UpdaterState::checking()
                              << Status{u"Recherche…"_qs, u"magnifyingglass"_qs, TextStyle::primary}
                              << Action::busy;
    QTest::newRow("up to date") << UpdaterState::upToDate()
                                << Status{u"Kestrelux est à jour"_qs, u"checkmark.seal.fill"_qs,
                                          Tone(Theme::review())}
                                << Action::check;
    // The tab offers another check here and not the download, which is the badge's action in the
    // same state.
    QTest::newRow("available") << UpdaterState::available(release())
                               << Status{u"Version 2.0 disponible"_qs, u"arrow.down.circle"_qs,
                                         TextStyle::primary}
                               << Action::check;
    QTest::newRow("downloading") << UpdaterState::downloading(release())
                                 << Status{u"Téléchargement de 2.0…"_qs, u"arrow.down.circle"_qs,
                                           TextStyle::primary}
                                 << Action::busy;
    QTest::newRow("ready") << UpdaterState::ready(release())
                           << Status{u"Version 2.0 prête"_qs, u"sparkles"_qs, Tone::accent()}
                           << Action::install;
    // The text of a failure is passed on character for character, so asterisks, underscores and
    // brackets in it are not taken for formatting.
    QTest::newRow("failed, Markdown shown as written")
        << UpdaterState::failed(u"**Échec** : _signature_ [refusée](x)"_qs)
        << Status{u"**Échec** : _signature_ [refusée](x)"_qs, u"exclamationmark.triangle"_qs,
                  Tone(Theme::color(AccentChoice::orange))}
        << Action::check;
    QTest::newRow("installing") << UpdaterState::installing()
                                << Status{u"Installation…"_qs, u"gearshape"_qs, TextStyle::primary}
                                << Action::busy;
}

void UpdateViewsTest::status_byState()
{
    QFETCH(UpdaterState, state);
    QFETCH(Status, status);
    QFETCH(UpdatesSettings::Action, action);
    QCOMPARE(UpdatesSettings::statusFor(state), status);
    QCOMPARE(UpdatesSettings::actionFor(state), action);
}

void UpdateViewsTest::footerAndCheckButton_data()
{
    QTest::addColumn<std::optional<QString>>("bundled");
    QTest::addColumn<QString>("custom");
    // Whether some feed has been given, usable or not. It decides the footer, while canCheck,
    // which needs a real address, decides the button.
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("canCheck");
    // The hint in the empty field: the built-in feed when there is one, otherwise a sample
    // address.
    QTest::addColumn<QString>("prompt");
    const std::optional<QString> none;
    const QString builtIn = u"https://exemple.fr/stable/latest.json"_qs;
    QTest::newRow("no feed at all") << none << QString() << false << false
                                    << UpdatesSettings::placeholderFeed();
    // Something was typed, so the footer no longer asks for a feed, but the words are no address
    // and the button stays disabled.
    QTest::newRow("a custom feed without a scheme")
        << none << u"des mots simples"_qs << true << false << UpdatesSettings::placeholderFeed();
    QTest::newRow("a custom feed") << none << u"https://exemple.fr/beta/latest.json"_qs << true << true
                                   << UpdatesSettings::placeholderFeed();
    // The spaces leave the built-in feed in force, so a check is possible and the hint still shows
    // that feed.
    QTest::newRow("spaces over a built-in feed")
        << std::optional(builtIn) << u"   "_qs << true << true << builtIn;
    QTest::newRow("the built-in feed") << std::optional(builtIn) << QString() << true << true << builtIn;
}

void UpdateViewsTest::footerAndCheckButton()
{
    QFETCH(std::optional<QString>, bundled);
    QFETCH(QString, custom);
    QFETCH(bool, configured);
    QFETCH(bool, canCheck);
    QFETCH(QString, prompt);
    const std::unique_ptr<Updater> shown = updater(bundled);
    UpdatesSettings tab(*shown);
    // Typed into the field, as the user would.
    tab.feedField().setFocus();
    QTest::keyClicks(&tab.feedField(), custom);
    // Each key typed reaches the updater, and the field keeps the text as typed. Writing a trimmed
    // text back would swallow a space as soon as it was entered.
    QCOMPARE(shown->customFeed(), custom);
    QCOMPARE(tab.feedField().text(), custom);
    QCOMPARE(tab.feedField().placeholderText(), prompt);

    const QString footer = tab.automaticSection().findChild<QLabel *>(u"sectionFooter"_qs)->text();
    // Compares just the beginning of the footer, and in both directions: the sentence has to be
    // absent when no feed is configured.
    QCOMPARE(footer.startsWith(u"Chaque mise à jour est vérifiée (empreinte SHA-256 et signature du même "
                               u"développeur) avant installation."_qs),
             configured);
    if (!configured)
        QCOMPARE(footer, u"Aucun canal configuré : colle l'adresse du fichier latest.json publié par "
                         u"scripts/release.sh."_qs);
    QCOMPARE(tab.checkButton().isEnabled(), canCheck);
    // The tab is not shown in this test, so isVisible() would be false for every widget in it.
    // isHidden() tells whether the button itself was hidden.
    QVERIFY(!tab.checkButton().isHidden());
    QCOMPARE(tab.statusTitle().text(), u"Pas encore vérifié"_qs);
}

void UpdateViewsTest::aCopyUpdatedByHand_saysSoAndOffersNoCheck_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<QString>("said");
    QTest::newRow("run from its build tree")
        << false << TestSigner().publicKey()
        << u"Lancée depuis son dossier de compilation, cette copie se met à jour à la main."_qs;
    QTest::newRow("installed, built without a key")
        << true << QString()
        << u"Construite sans clé de publication, cette copie se met à jour à la main."_qs;
}

// Such a copy could install nothing it finds: a feed typed or built in changes nothing of that.
void UpdateViewsTest::aCopyUpdatedByHand_saysSoAndOffersNoCheck()
{
    QFETCH(bool, installed);
    QFETCH(QString, publicKey);
    QFETCH(QString, said);
    // The two configurations differ in whether the copy counts as installed. The key is then
    // replaced in both, an empty one standing for a copy built without it.
    UpdaterConfiguration setup =
        installed ? TestUpdater::releasedCopy(m_folder->path()) : updaterTestConfiguration(m_folder->path());
    setup.publicKey = publicKey;
    setup.bundledFeed = u"https://exemple.fr/kestrelux/latest.json"_qs;
    // A check that a released copy sharing the preferences made.
    setup.settings.setDateTime(u"updates.lastCheck"_qs, updaterTestNow());
    // The configuration is moved into the updater, so the stored date and the feed have to be set
    // before this line.
    Updater byHand(std::move(setup));
    // With a built-in and a custom feed both valid, a missing address cannot be what keeps the
    // check button away.
    byHand.setCustomFeed(u"https://exemple.fr/autre/latest.json"_qs);
    UpdatesSettings tab(byHand);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));

    QCOMPARE(tab.statusTitle().text(), said);
    QVERIFY(tab.statusTitle().isVisible());
    QVERIFY(!tab.checkButton().isVisible());
    QVERIFY(!tab.installButton().isVisible());
    QVERIFY(!tab.spinner().isVisible());
    QVERIFY(!tab.automaticSection().isVisible());
    QVERIFY(tab.versionSection().isVisible());
    // The date of the last check is in the preferences, but it belongs to another copy and is not
    // shown.
    QVERIFY(!tab.findChild<QLabel *>(u"lastCheck"_qs)->isVisibleTo(&tab));
    // Showing no control, the page itself takes the keyboard, so that what it says can be reached.
    auto *page = tab.findChild<QScrollArea *>();
    QVERIFY(page);
    // The policy is a set of flags, so the bit for the Tab key is tested on its own and the page
    // may accept the mouse as well.
    QCOMPARE(page->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

void UpdateViewsTest::switches_downloadsGreyedWhileChecksAreOff()
{
    const std::unique_ptr<Updater> shown = updater(std::nullopt);
    UpdatesSettings tab(*shown);
    tab.show();
    // Before any check, no date of the last one.
    QVERIFY(!tab.findChild<QLabel *>(u"lastCheck"_qs)->isVisibleTo(&tab));
    // Downloads are on by default, which gives the checks below something to preserve.
    QVERIFY(tab.downloadsSwitch().isChecked());

    QTest::mouseClick(&tab.checksSwitch(), Qt::LeftButton);
    QVERIFY(!shown->automaticChecks());
    // The switch is disabled but keeps its position, and the preference behind it is untouched, so
    // turning the checks on again restores the earlier choice.
    QVERIFY(!tab.downloadsSwitch().isEnabled());
    QVERIFY(tab.downloadsSwitch().isChecked());
    QVERIFY(shown->automaticDownloads());

    QTest::mouseClick(&tab.checksSwitch(), Qt::LeftButton);
    QVERIFY(shown->automaticChecks());
    QVERIFY(tab.downloadsSwitch().isEnabled());
    // Once enabled again, the switch has to act on the preference, which a disabled one would not
    // do.
    QTest::mouseClick(&tab.downloadsSwitch(), Qt::LeftButton);
    QVERIFY(!shown->automaticDownloads());
}

void UpdateViewsTest::checkNow_againstAReleaseServer_endsReadyWithTheBadge()
{
    ReleaseServer server;
    QVERIFY(server.start());
    // One signer both signs the archive and supplies the updater's public key; with two different
    // ones the signature would be refused.
    TestSigner signer;
    const ReleaseInfo published = publish(server, signer);
    const std::unique_ptr<Updater> running =
        updater(server.url(u"latest.json"_qs).toString(), signer.publicKey());
    // A check asked for with the button goes on to the download all the same, as the ready state
    // below shows. check(false) in the next test stops at the available state.
    running->setAutomaticDownloads(false);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tab = new UpdatesSettings(*running, &window);
    auto *badge = new UpdateBadge(*running, &window);
    layout->addWidget(tab);
    layout->addWidget(badge);
    window.resize(600, 700);
    window.show();
    QVERIFY(badge->isHidden());
    QVERIFY(!tab->notesView());

    QTest::mouseClick(&tab->checkButton(), Qt::LeftButton);
    // The check has begun: a spinner stands for the button.
    QCOMPARE(tab->statusTitle().text(), u"Recherche…"_qs);
    QVERIFY(tab->checkButton().isHidden());
    QVERIFY(!tab->spinner().isHidden());

    QTRY_VERIFY_WITH_TIMEOUT(running->state().is<UpdaterState::Ready>(), 20000);
    // The feed, the archive and its signature, each asked for once.
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(tab->statusTitle().text(), u"Version 2.0 prête"_qs);
    QVERIFY(!tab->installButton().isHidden());
    QVERIFY(tab->checkButton().isHidden());
    QVERIFY(tab->spinner().isHidden());
    // Unlike before any check, there is now a date to show.
    QVERIFY(tab->findChild<QLabel *>(u"lastCheck"_qs)->isVisibleTo(tab));
    // The notes below the state, their bold word drawn bold.
    QVERIFY(tab->notesView());
    QVERIFY(tab->notesView()->isVisibleTo(tab));
    // The document can be read from its optional because the published notes are not blank.
    QCOMPARE(tab->notesView()->node(), *releaseNotesDocument(published.notes));

    QVERIFY(badge->isVisible());
    QVERIFY(badge->height() > 0);
    QCOMPARE(badge->content().title, u"Mise à jour 2.0 prête"_qs);
    QVERIFY(badge->content().tinted);
    QCOMPARE(badge->toolTip().isEmpty(), false);
}

void UpdateViewsTest::badgeClick_whenAvailable_downloads()
{
    ReleaseServer server;
    QVERIFY(server.start());
    TestSigner signer;
    // The returned release is not needed here; the call is made for the replies it queues.
    publish(server, signer);
    const std::unique_ptr<Updater> running =
        updater(server.url(u"latest.json"_qs).toString(), signer.publicKey());
    running->setAutomaticDownloads(false);
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *badge = new UpdateBadge(*running, &column);
    layout->addWidget(badge);
    column.resize(240, 200);
    column.show();

    // Waits for the check to end and verifies that it ended without an error. With automatic
    // downloads off, it stops once the release is found.
    QVERIFY(!settle(running->check(false), 20000).error);
    QVERIFY(running->state().is<UpdaterState::Available>());
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->content().title, u"Kestrelux 2.0 disponible"_qs);
    // Just the feed has been read so far, so the requests counted at the end can be put down to
    // the click.
    QCOMPARE(server.requests().size(), 1);

    // The card has come in: it takes its room once the layout has run.
    QTRY_VERIFY(badge->height() > 0);
    QTest::mouseClick(badge, Qt::LeftButton);
    // The download has begun before the click returns: a second click cannot start another.
    QVERIFY(running->state().is<UpdaterState::Downloading>());
    QVERIFY(badge->content().busy);
    // The card's action is none by now. Had the click started a second download, the count of
    // three requests below would be exceeded.
    QTest::mouseClick(badge, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(running->state().is<UpdaterState::Ready>(), 20000);
    QCOMPARE(server.requests().size(), 3);
    QCOMPARE(badge->content().title, u"Mise à jour 2.0 prête"_qs);
}

void UpdateViewsTest::longNotes_areCutAndDrawnWithoutHoldingTheWindow()
{
    // Notes ten times as long as those kept, each line with marks, a link and code to lay out.
    const QString line =
        u"- La **palette** trouve [les tickets](https://exemple.fr/aide) par `clé` et par titre\n"_qs;
    QString notes;
    while (notes.size() < 40 * 1024)
        notes += line;
    ReleaseServer server;
    QVERIFY(server.start());
    // A first release with short notes of the same marks: the fonts they use are loaded once per process,
    // which is not the notes' cost.
    ReleaseInfo first = release(line);
    // No archive has this digest, and none needs to: both checks stop at the available state, so
    // nothing is downloaded or verified.
    first.sha256 = u"00ff"_qs;
    ReleaseInfo published = release(notes);
    // A different version and build make the second release a new state, which the updater
    // announces and the views draw.
    published.version = u"2.1"_qs;
    published.build = u"21"_qs;
    published.sha256 = u"00ff"_qs;
    server.enqueue(u"latest.json"_qs, ScriptedReply::json(200, first.toJson()));
    // Queued under the same name, so the first check gets the short notes and the second gets the
    // long ones.
    server.enqueue(u"latest.json"_qs, ScriptedReply::json(200, published.toJson()));
    const std::unique_ptr<Updater> running = updater(server.url(u"latest.json"_qs).toString());
    // Keeps the updater in the available state, which the condition below and the reading of the
    // kept notes both depend on.
    running->setAutomaticDownloads(false);
    // Leaves out the first release, so that loading the fonts for it is not measured. Created
    // before the tab, so its slot runs ahead of the tab's.
    TurnsAfterState turns(*running, [&] {
        return running->state().is<UpdaterState::Available>() &&
               running->state() != UpdaterState::available(first);
    });
    UpdatesSettings tab(*running);
    tab.resize(600, 700);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    std::move(settle(running->check(false))).result();
    QTRY_VERIFY(tab.notesView() && tab.notesView()->isVisible());
    // Lets the drawing of the first notes come to an end, so that none of it falls into the
    // measured turns.
    QTest::qWait(100);

    // Not waited for here: longest() turns the event loop, and the check proceeds in it.
    running->check(false);
    const qint64 longest = turns.longest();

    const std::optional<QString> kept =
        std::get<UpdaterState::Available>(running->state().value).release.notes;
    // 3000 characters of notes at most, and three more for the two line breaks and the ellipsis.
    QVERIFY(kept->size() <= 3003);
    QVERIFY(kept->endsWith(u"\n\n…"_qs));
    // The tab draws the shortened notes held by the state and not the full text that the feed
    // sent.
    QCOMPARE(tab.notesView()->node(), *releaseNotesDocument(kept));
    const qint64 budget = TimeBudget::ms(50);
    // The lower bound matters: -1 means that the second release never came, and it would otherwise
    // pass as a very short time.
    QVERIFY2(longest >= 0 && longest < budget, qPrintable(QString::number(longest) + u" ms"_qs));
}

// Widgets need a full QApplication, unlike the updater's own tests, which do without a display.
QTEST_MAIN(UpdateViewsTest)
#include "tst_updateviews.moc"
