/*
 * Drives an OptionListView through its query field, keyboard and mouse, and checks which rows it
 * lists, which one is highlighted, what runs and how tall the list gets. A Picker owns the view
 * and records the effects: rows note their title when run, creation notes the text, and done
 * counts the closing callback. Filtering tests need make() and a query; tests that press keys or
 * measure the list call show() as well, since strokes go to the native window and on to the
 * focused field. A filter on that field notes the keys the list did not take.
 */
#include "views/components/OptionListView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

struct KeyStroke
{
    // Key and text are kept apart because the list looks at both: Key_2 can come with "2" or with
    // "é".
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // What the key types; a digit may need Shift, as on a French keyboard.
    QString text;
};
using Strokes = QList<KeyStroke>;

KeyStroke press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {})
{
    return KeyStroke{key, modifiers, std::move(text)};
}

// Qt's key codes for letters and digits equal the upper-case Latin-1 character, so 'x' becomes
// Key_X while the text stays "x"; '3' has no upper case and becomes Key_3.
KeyStroke typed(char c, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return KeyStroke{Qt::Key(QChar::fromLatin1(c).toUpper().unicode()), modifiers, QString(QLatin1Char(c))};
}

// Notes the keys that get past the list to its query field.
class KeysReaching : public QObject
{
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        // Lets the event go on, so noting a key does not change what the field does with it.
        return false;
    }
};

// A list over rows titled as given, with the digits 1, 2, 3… as shortcuts; the rows record what runs.
struct Picker
{
    // The row actions and the view's callbacks capture this Picker by address, so it must outlive
    // the view. The records are declared before view and are therefore destroyed after it.
    QStringList ran;
    QStringList created;
    int done = 0;
    std::unique_ptr<OptionListView> view;
    KeysReaching reaching;

    // The id is made from the title, so rows with different titles get different ids, and a row
    // rebuilt with the same title keeps its id.
    OptionItem row(const QString &title, std::optional<QString> shortcut = std::nullopt,
                   bool keepsOpen = false, std::optional<QString> subtitle = std::nullopt)
    {
        return OptionItem{u"id:"_qs + title,
                          title,
                          std::move(subtitle),
                          OptionIcon{},
                          false,
                          std::move(shortcut),
                          keepsOpen,
                          [this, title] { ran.append(title); }};
    }

    QList<OptionItem> rows(const QStringList &titles)
    {
        QList<OptionItem> made;
        // Only the first nine rows get a digit: the tenth would need "10", which no single key
        // types.
        for (qsizetype i = 0; i < titles.size(); ++i)
            made.append(
                row(titles[i], i < 9 ? std::optional<QString>(QString::number(i + 1)) : std::nullopt));
        return made;
    }

    // Call this before using query(), list() or noResult(), which search inside the view. The key
    // filter goes on last because the field exists only once the view is built.
    void make(QList<OptionItem> items, bool creates)
    {
        view = std::make_unique<OptionListView>(u"Statut…"_qs, std::move(items), [this] { ++done; });
        if (creates)
            view->offerCreation([this](const QString &text) { created.append(text); });
        view->resize(290, 200);
        query()->installEventFilter(&reaching);
    }

    // Gives false if the window does not become active in time or the field lacks the focus.
    // Callers verify it, since strokes would otherwise miss the field and later checks would fail
    // for the wrong reason.
    bool show()
    {
        view->show();
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get()) && query()->hasFocus();
    }

    QLineEdit *query() const { return view->findChild<QLineEdit *>(); }
    QListView *list() const { return view->findChild<QListView *>(); }
    // Finds the label by its text whether or not it is visible, and gives null if no label carries
    // that text.
    QLabel *noResult() const
    {
        for (QLabel *label : view->findChildren<QLabel *>()) {
            if (label->text() == u"Aucun résultat"_qs)
                return label;
        }
        return nullptr;
    }

    void hit(const KeyStroke &stroke)
    {
        QString text = stroke.text;
        // Return is given the text a keyboard sends with it; arrows and Escape stay without text.
        if (text.isEmpty() && stroke.key == Qt::Key_Return)
            text = u"\r"_qs;
        // The window handle exists only once the view has been shown. A click is a press and a
        // release, and for Shift or Ctrl Qt Test first presses the modifier key itself, which is
        // why Key_Shift or Key_Control appears among the expected keys.
        QTest::sendKeyEvent(QTest::Click, view->windowHandle(), stroke.key, text, stroke.modifiers);
    }

    // Reads the model, not the screen, so it works on a view that was never shown. The create row
    // is listed too, under its own title.
    QStringList shownTitles() const
    {
        QStringList titles;
        const OptionListModel &model = view->rows();
        for (int row = 0; row < model.rowCount(); ++row)
            titles.append(model.index(row).data().toString());
        return titles;
    }
};

} // namespace

// Lets the strokes travel through a test data column. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(KeyStroke)

class OptionListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The query is matched as typed apart from outer spaces, case and accents, while the name to
    // create also has its inner spaces turned into hyphens. The two forms can give different
    // answers for one query, as in the "New-Thing" row.
    void typingFiltersAndOffersCreation_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("creates");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");

        const QStringList labels{"bug", "frontend", "Éléphant", "ux"};
        QTest::newRow("spaces only filter nothing and create nothing") << labels << true << "   " << labels;
        QTest::newRow("a trailing space is trimmed; an item in another case is not created again")
            << labels << true << "Bug " << QStringList{"bug"};
        // "ELEPH" finds "Éléphant" but is not its whole title, so creation is still offered, in
        // the case typed.
        QTest::newRow("accents and case are ignored")
            << labels << true << "ELEPH" << QStringList{"Éléphant", "Créer « ELEPH »"};
        QTest::newRow("an accented query finds the plain title")
            << QStringList{"Zoe", "Zoé"} << false << "zoé" << QStringList{"Zoe", "Zoé"};
        // The outer spaces go first, then the inner one is replaced: "  new thing " gives
        // "new-thing", not "--new-thing-".
        QTest::newRow("spaces inside become hyphens")
            << labels << true << "  new thing " << QStringList{"Créer « new-thing »"};
        QTest::newRow("a tab inside stays") << labels << true << "a\tb" << QStringList{"Créer « a\tb »"};
        // "new thing" with a space does not match "New-Thing", so the row is hidden; the name to
        // create, "new-thing", does equal it apart from case, so no create row appears either.
        QTest::newRow("a title taken by an item the query does not show is not created")
            << QStringList{"New-Thing", "bug"} << true << "new thing" << QStringList{};
        QTest::newRow("without a create action, no create row")
            << labels << false << "new thing" << QStringList{};
    }
    void typingFiltersAndOffersCreation()
    {
        QFETCH(QStringList, titles);
        QFETCH(bool, creates);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        Picker picker;
        picker.make(picker.rows(titles), creates);

        // Setting the text filters at once, with no window or focus needed.
        picker.query()->setText(query);

        QCOMPARE(picker.shownTitles(), shown);
    }

    void theSubtitleIsSearchedButNotTheId()
    {
        Picker picker;
        picker.make(
            {picker.row(u"Zoé Marchand"_qs, std::nullopt, false, u"Moi"_qs), picker.row(u"Denis Roy"_qs)},
            false);

        picker.query()->setText(u"moi"_qs);
        QCOMPARE(picker.shownTitles(), QStringList{"Zoé Marchand"});
        // Both ids begin with "id:", so a search that looked at ids would list both rows.
        picker.query()->setText(u"id:"_qs);
        QCOMPARE(picker.shownTitles(), QStringList{});
    }

    void keys_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<Strokes>("strokes");
        QTest::addColumn<int>("highlighted");
        QTest::addColumn<QStringList>("ran");
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("queryAfter");
        QTest::addColumn<QList<int>>("reaching");

        // Rows: alpha (1), beta (2), gamma (3), delta (4, keeps the list open); creation offered.
        const Strokes down5(5, press(Qt::Key_Down));
        // All four titles contain "a", and creation adds a fifth row at index 4. Five presses from
        // row 0 would reach 5 if nothing stopped them, or 0 if the highlight wrapped round.
        QTest::newRow("down stops on the create row after the four rows")
            << "a" << down5 << 4 << QStringList{} << QStringList{} << 0 << "a" << QList<int>{};
        QTest::newRow("up from the first row stays") << "" << Strokes{press(Qt::Key_Up)} << 0 << QStringList{}
                                                     << QStringList{} << 0 << "" << QList<int>{};
        // The highlight goes 0, 1, 2, 1, so beta runs.
        QTest::newRow("return runs the highlighted row, then done")
            << ""
            << Strokes{press(Qt::Key_Down), press(Qt::Key_Down), press(Qt::Key_Up), press(Qt::Key_Return)}
            << 1 << QStringList{"beta"} << QStringList{} << 1 << "" << QList<int>{};
        QTest::newRow("keypad enter too")
            << "" << Strokes{press(Qt::Key_Enter, Qt::KeypadModifier, u"\r"_qs)} << 0 << QStringList{"alpha"}
            << QStringList{} << 1 << "" << QList<int>{};
        // The highlight stays on 0 although row 3 ran: a digit runs its row without moving to it.
        QTest::newRow("a row that keeps the list open runs without done")
            << "" << Strokes{typed('4')} << 0 << QStringList{"delta"} << QStringList{} << 0 << ""
            << QList<int>{};
        // No title matches, so the create row is the only one and sits at index 0, already
        // highlighted. Creating does not count as done, so the list can take another query.
        QTest::newRow("return on the create row creates, empties the query and highlights the first row")
            << "new thing" << Strokes{press(Qt::Key_Return)} << 0 << QStringList{} << QStringList{"new-thing"}
            << 0 << "" << QList<int>{};
        QTest::newRow("a digit with an empty query runs the row with that shortcut")
            << "" << Strokes{typed('3')} << 0 << QStringList{"gamma"} << QStringList{} << 1 << ""
            << QList<int>{};
        // Only the Shift key itself reaches the field; the digit is taken by the list.
        QTest::newRow("a digit typed with Shift, as on a French keyboard")
            << "" << Strokes{typed('2', Qt::ShiftModifier)} << 0 << QStringList{"beta"} << QStringList{} << 1
            << "" << QList<int>{Qt::Key_Shift};
        QTest::newRow("a keypad digit") << "" << Strokes{typed('1', Qt::KeypadModifier)} << 0
                                        << QStringList{"alpha"} << QStringList{} << 1 << "" << QList<int>{};
        // The text decides, not the key: Key_2 that types "é" is ordinary input.
        QTest::newRow("the key of a digit that types another character is no digit")
            << "" << Strokes{press(Qt::Key_2, Qt::NoModifier, u"é"_qs)} << 0 << QStringList{} << QStringList{}
            << 0 << "é" << QList<int>{Qt::Key_2};
        // The stroke carries the text "3", yet Ctrl keeps it from being a shortcut, and the field
        // does not insert it.
        QTest::newRow("ctrl and a digit pass")
            << "" << Strokes{typed('3', Qt::ControlModifier)} << 0 << QStringList{} << QStringList{} << 0
            << "" << QList<int>{Qt::Key_Control, Qt::Key_3};
        QTest::newRow("a digit with a query goes into the query")
            << "a" << Strokes{typed('3')} << 0 << QStringList{} << QStringList{} << 0 << "a3"
            << QList<int>{Qt::Key_3};
        // What counts is the raw text, not the trimmed one: a single space filters nothing but
        // still turns the shortcuts off.
        QTest::newRow("a query of spaces turns the digits off")
            << " " << Strokes{typed('3')} << 0 << QStringList{} << QStringList{} << 0 << " 3"
            << QList<int>{Qt::Key_3};
        // Shortcuts run from 1 to 4 here, so 7 is left to the field.
        QTest::newRow("a digit no row answers to goes into the query")
            << "" << Strokes{typed('7')} << 0 << QStringList{} << QStringList{} << 0 << "7"
            << QList<int>{Qt::Key_7};
        QTest::newRow("zero is no shortcut") << "" << Strokes{typed('0')} << 0 << QStringList{}
                                             << QStringList{} << 0 << "0" << QList<int>{Qt::Key_0};
        QTest::newRow("letters and escape go on")
            << "" << Strokes{typed('x'), press(Qt::Key_Escape)} << 0 << QStringList{} << QStringList{} << 0
            << "x" << QList<int>{Qt::Key_X, Qt::Key_Escape};
    }
    void keys()
    {
        QFETCH(QString, query);
        QFETCH(Strokes, strokes);
        QFETCH(int, highlighted);
        QFETCH(QStringList, ran);
        QFETCH(QStringList, created);
        QFETCH(int, done);
        QFETCH(QString, queryAfter);
        QFETCH(QList<int>, reaching);
        Picker picker;
        QList<OptionItem> items = picker.rows({"alpha", "beta", "gamma"});
        items.append(picker.row(u"delta"_qs, u"4"_qs, true));
        picker.make(items, true);
        QVERIFY(picker.show());
        // Set directly, not typed, so that the recorded keys hold the strokes of the data row
        // alone.
        picker.query()->setText(query);

        for (const KeyStroke &stroke : strokes)
            picker.hit(stroke);

        QCOMPARE(picker.view->rows().highlighted(), highlighted);
        QCOMPARE(picker.ran, ran);
        QCOMPARE(picker.created, created);
        QCOMPARE(picker.done, done);
        QCOMPARE(picker.query()->text(), queryAfter);
        // Compares order as well as content, so a modifier must come before its digit.
        QCOMPARE(picker.reaching.keys, reaching);
    }

    void nothingToShowSaysSoAndSwallowsTheKeys()
    {
        Picker picker;
        picker.make({}, false);
        QVERIFY(picker.show());
        QVERIFY(picker.noResult()->isVisible());
        QVERIFY(!picker.list()->isVisible());

        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return})
            picker.hit(press(key));

        // The highlight is 0 even with no row 0, so code that reads it has to check the row count
        // too.
        QCOMPARE(picker.view->rows().highlighted(), 0);
        QCOMPARE(picker.done, 0);
        QCOMPARE(picker.reaching.keys, QList<int>{});
    }

    void theNoResultTextFollowsTheRows()
    {
        Picker picker;
        picker.make(picker.rows({"bug"}), true);
        QVERIFY(picker.show());
        QVERIFY(!picker.noResult()->isVisible());

        picker.query()->setText(u"bug"_qs);
        QVERIFY(!picker.noResult()->isVisible());
        picker.query()->setText(u"zzz"_qs);
        // No item matches "zzz", but the create row counts as something to show, so the message
        // stays hidden.
        QVERIFY(!picker.noResult()->isVisible());
        QCOMPARE(picker.shownTitles(), QStringList{"Créer « zzz »"});

        // Without creation the same query leaves no row: the message takes over and the list is
        // hidden.
        Picker plain;
        plain.make(plain.rows({"bug"}), false);
        QVERIFY(plain.show());
        plain.query()->setText(u"zzz"_qs);
        QVERIFY(plain.noResult()->isVisible());
        QVERIFY(!plain.list()->isVisible());
    }

    void theListGrowsWithItsRowsUpTo340()
    {
        Picker picker;
        picker.make(picker.rows({"a", "b"}), false);
        QVERIFY(picker.show());
        // A one-line row is 33 high and the list adds 12 around its rows: 2 × 33 + 12 = 78.
        QCOMPARE(picker.list()->height(), 2 * 33 + 12);

        QStringList many;
        for (int i = 0; i < 40; ++i)
            many.append(QString::number(i));
        picker.view->setItems(picker.rows(many));
        picker.query()->setText(u"5"_qs);
        // Of 0 to 39, the titles 5, 15, 25 and 35 contain "5", so four rows give 144.
        QCOMPARE(picker.list()->height(), 4 * 33 + 12);
        picker.query()->clear();
        // Forty rows would need 40 × 33 + 12 = 1332, so the limit applies.
        QCOMPARE(picker.list()->height(), 340);
    }

    // The row that creates a value shows the whole of what was typed, on as many lines as it needs, and the
    // list grows to hold it: the end of a long name is drawn, not cut off.
    void theCreateRowShowsTheWholeName()
    {
        Picker picker;
        picker.make(picker.rows({"bug"}), true);
        QVERIFY(picker.show());
        const OptionListModel &model = picker.view->rows();
        const auto createRow = [&](const QString &name) {
            picker.query()->setText(name);
            const int last = model.rowCount() - 1;
            // If the last row is not the create row, the rectangle is invalid and the check on it
            // fails, instead of some other row being measured.
            return model.isCreateRow(last) ? picker.list()->visualRect(model.index(last)) : QRect();
        };
        const QString name = u"hotfix-urgent-paiements-par-carte-bancaire-dans-toute-l-europe"_qs;
        const QRect row = createRow(name);
        QVERIFY(row.isValid());
        // More than 33 means the name took more than one line.
        QVERIFY(row.height() > 33);
        QVERIFY(picker.list()->viewport()->rect().contains(row));
        // The create row alone: "bug" does not match.
        QCOMPARE(picker.list()->height(), row.height() + 12);
        const QImage drawn = picker.list()->viewport()->grab(row).toImage();
        // Another last letter is another picture.
        QCOMPARE(createRow(name.chopped(1) + u'a'), row);
        QVERIFY(picker.list()->viewport()->grab(row).toImage() != drawn);
    }

    void theHighlightedRowIsKeptInView()
    {
        Picker picker;
        QStringList many;
        for (int i = 0; i < 30; ++i)
            many.append(u"row %1"_qs.arg(i));
        picker.make(picker.rows(many), false);
        QVERIFY(picker.show());
        QListView *list = picker.list();

        // Thirty rows need 1002 in height, well over the limit of 340, so row 20, which starts
        // about 660 down, is out of view until the list scrolls.
        for (int i = 0; i < 20; ++i)
            picker.hit(press(Qt::Key_Down));

        const QRect row = list->visualRect(picker.view->rows().index(20));
        QVERIFY2(list->viewport()->rect().contains(row), "the highlighted row is scrolled into view");
        // Rules out a list that shows the row merely by being tall enough.
        QVERIFY(list->verticalScrollBar()->value() > 0);
    }

    void hoverMovesTheHighlightAndAClickRunsTheRow()
    {
        Picker picker;
        picker.make(picker.rows({"alpha", "beta", "gamma"}), false);
        QVERIFY(picker.show());
        QListView *list = picker.list();
        const QPoint overGamma = list->visualRect(picker.view->rows().index(2)).center();

        QTest::mouseMove(list->viewport(), overGamma);
        // The move is handled through the event loop, so the check waits for it.
        QTRY_COMPARE(picker.view->rows().highlighted(), 2);

        // The highlight is on gamma at this point, so a click that ran the old highlight instead
        // of the row under the pointer would record gamma.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(picker.view->rows().index(1)).center());
        QCOMPARE(picker.ran, QStringList{"beta"});
        QCOMPARE(picker.done, 1);
    }

    void aStaleHighlightAfterTheRowsChangeIsHarmless()
    {
        Picker picker;
        picker.make(picker.rows({"alpha", "beta", "gamma", "delta"}), false);
        QVERIFY(picker.show());
        for (int i = 0; i < 3; ++i)
            picker.hit(press(Qt::Key_Down));

        picker.view->setItems(picker.rows({"alpha"}));
        // New items leave the highlight alone, even at 3 with a single row left. Painting and
        // Return must both cope with an index past the end; the grab below covers painting.
        QCOMPARE(picker.view->rows().highlighted(), 3);
        picker.view->grab();
        picker.hit(press(Qt::Key_Return));
        QCOMPARE(picker.ran, QStringList{});
        picker.hit(press(Qt::Key_Down));
        // The next Down brings the index back to the last row there is, 0, and Return works again.
        QCOMPARE(picker.view->rows().highlighted(), 0);
        picker.hit(press(Qt::Key_Return));
        QCOMPARE(picker.ran, QStringList{"alpha"});
    }

    void newRowsKeepTheQueryAndTheHighlight()
    {
        Picker picker;
        picker.make(picker.rows({"alpha", "beta", "gamma"}), false);
        QVERIFY(picker.show());
        picker.query()->setText(u"a"_qs);
        picker.hit(press(Qt::Key_Down));

        QList<OptionItem> again = picker.rows({"alpha", "beta", "gamma", "alphabet"});
        again[1].isSelected = true;
        // The query is applied to the new items as well: "alphabet" contains "a" and joins the
        // list without any typing.
        picker.view->setItems(again);

        QCOMPARE(picker.query()->text(), QString("a"));
        QCOMPARE(picker.view->rows().highlighted(), 1);
        QCOMPARE(picker.shownTitles(), (QStringList{"alpha", "beta", "gamma", "alphabet"}));
        // The selected flag was set only on the new beta, so this shows the list holds the new
        // items and not the old ones with the same ids.
        QVERIFY(picker.view->rows().index(1).data(OptionListModel::ItemRole).value<OptionItem>().isSelected);
    }
};

QTEST_MAIN(OptionListTest)
#include "tst_optionlist.moc"
