#include "app/IssueWindowFrame.h"
#include "app/MainWindow.h"
#include "app/SettingsWindow.h"
#include "services/demo/DemoService.h"
#include "store/AppStore.h"
#include "support/AppUnderTest.h"
#include "support/JourneySteps.h"
#include "support/RealInput.h"
#include "support/StoreHarness.h"
#include "support/TestSigner.h"
#include "support/ToastsShown.h"
#include "views/components/Avatar.h"
#include "views/components/TextFocus.h"
#include "views/create/CreateIssueView.h"
#include "views/detail/ADFContentView.h"
#include "views/detail/ADFTextBlock.h"
#include "views/detail/ActivitySection.h"
#include "views/detail/AttachmentsSection.h"
#include "views/detail/Breadcrumb.h"
#include "views/detail/CommentBubble.h"
#include "views/detail/CommentComposer.h"
#include "views/detail/DescriptionSection.h"
#include "views/detail/IssueDetailView.h"
#include "views/detail/TitleEditor.h"
#include "views/issues/BoardCardList.h"
#include "views/issues/BoardColumn.h"
#include "views/issues/BoardView.h"
#include "views/palette/CommandPalette.h"
#include "views/shell/RootView.h"
#include "views/update/UpdatesSettings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <optional>
#include <set>

namespace {

// A point of the widget where it is the one under the pointer (no child of it, nothing drawn over it), and
// where `allowed` agrees; none when the widget is covered everywhere it shows.
std::optional<QPoint> bareSpot(QWidget *widget, const std::function<bool(QPoint)> &allowed = {})
{
    QWidget *window = widget->window();
    const QRect shown = widget->visibleRegion().boundingRect();
    if (shown.isEmpty())
        return std::nullopt;
    // Every few pixels, the middle first: the gaps between children are a few pixels wide.
    const int columns = std::clamp(shown.width() / 4, 1, 60);
    const int rows = std::clamp(shown.height() / 4, 1, 60);
    for (int row = 0; row <= rows; ++row) {
        for (int column = 0; column <= columns; ++column) {
            const int r = (row + rows / 2) % (rows + 1);
            const int c = (column + columns / 2) % (columns + 1);
            const QPoint at(shown.left() + (shown.width() - 1) * c / columns,
                            shown.top() + (shown.height() - 1) * r / rows);
            const QPoint inWindow = widget->mapTo(window, at);
            if (!window->rect().contains(inWindow) || window->childAt(inWindow) != widget)
                continue;
            if (!allowed || allowed(at))
                return at;
        }
    }
    return std::nullopt;
}

// What a widget is, for a message: its class and name, and those of its nearest parents.
QString described(const QWidget *widget)
{
    QStringList chain;
    for (const QWidget *part = widget; part && !part->isWindow() && chain.size() < 3;
         part = part->parentWidget())
        chain.append(QString::fromLatin1(part->metaObject()->className()) +
                     (part->objectName().isEmpty() ? QString() : u'#' + part->objectName()));
    return chain.join(u" < ");
}

bool insideAButton(const QWidget *widget)
{
    for (const QWidget *part = widget; part && !part->isWindow(); part = part->parentWidget())
        if (qobject_cast<const QAbstractButton *>(part))
            return true;
    return false;
}

bool isField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget);
}

// A field or a part of one (the viewport of a text view, the glass drawn around it that hands a click to it):
// a control that takes the keyboard.
bool insideAField(const QWidget *widget)
{
    for (const QWidget *part = widget; part && !part->isWindow(); part = part->parentWidget()) {
        const bool face = part->focusProxy() && isField(part->focusProxy()) &&
                          (part->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
        if (isField(part) || face)
            return true;
    }
    return false;
}

// Widgets of the window that take no keyboard themselves and do nothing when clicked, as a person sees them:
// labels, headings, pictures, frames, scroll bars, splitter handles, the space around and between controls,
// read-only text, the background of a list. Buttons (and their parts), what points with a hand (a click there
// opens something), and what Tab reaches are controls, left out.
QList<QPointer<QWidget>> bareWidgets(QWidget *within)
{
    QList<QPointer<QWidget>> found;
    QList<QWidget *> all = within->findChildren<QWidget *>();
    if (!within->isWindow())
        all.prepend(within);
    for (QWidget *widget : all) {
        if (widget->isWindow() || !widget->isVisible() || insideAButton(widget) || insideAField(widget))
            continue;
        // Read-only text and a board's column are clicked off their links and their button.
        const bool bare = qobject_cast<ADFTextBlock *>(widget) || qobject_cast<BoardColumn *>(widget);
        if (!bare &&
            (widget->focusPolicy() != Qt::NoFocus || widget->cursor().shape() == Qt::PointingHandCursor))
            continue;
        found.append(widget);
    }
    return found;
}

// Where a click on the widget lands on nothing that acts: off the links of a text, off the rows of a list
// that can be chosen, off the new issue button of a board's column.
std::optional<QPoint> bareSpotOf(QWidget *widget)
{
    if (auto *text = qobject_cast<ADFTextBlock *>(widget))
        return bareSpot(widget, [text](QPoint at) { return text->linkAt(at).isEmpty(); });
    if (auto *column = qobject_cast<BoardColumn *>(widget))
        return bareSpot(
            widget, [column](QPoint at) { return !column->plusRect().adjusted(-4, -4, 4, 4).contains(at); });
    if (auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget());
        view && view->viewport() == widget)
        return bareSpot(widget,
                        [view](QPoint at) { return !view->indexAt(at).flags().testFlag(Qt::ItemIsEnabled); });
    return bareSpot(widget);
}

// As bareSpotOf, once the widget is scrolled into view in the area that holds it.
std::optional<QPoint> bareSpotInView(QWidget *widget)
{
    if (const std::optional<QPoint> at = bareSpotOf(widget))
        return at;
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent); area && area->widget()->isAncestorOf(widget)) {
            area->ensureWidgetVisible(widget, 0, 0);
            QCoreApplication::processEvents();
            return bareSpotOf(widget);
        }
    }
    return std::nullopt;
}

} // namespace

// Where the pointer leaves the keyboard, in the demo: a click on what takes no keyboard (a scroll bar, a
// splitter, a label or heading, the header row, blank space, a picture, read-only text) leaves it in the text
// being written, in the inspector, an issue window, the creation sheet, the palette, the settings and the
// sign-in form alike; a click on a row or a card still takes it, and read-only text selected with the mouse
// takes it for Ctrl+C to copy.
class PointerJourneyTest : public QObject
{
    Q_OBJECT

    RealInput m_input;
    QTemporaryDir m_installed;
    std::shared_ptr<DemoService> m_demo;
    std::unique_ptr<AppUnderTest> m_app;
    // A service desk's request with comments, files and a description.
    QString m_key;

    AppStore &store() { return m_app->store(); }
    RootView *root() { return m_app->rootView(); }

    bool activate(QWidget *window) { return JourneySteps::activate(window); }

    // The issue's detail in the inspector or in its own window, loaded, with its window active.
    IssueDetailView *shownIn(bool inWindow)
    {
        IssueDetailView *detail = JourneySteps::showDetail(*m_app, m_key, inWindow);
        if (!detail)
            return nullptr;
        // Its files, and a bubble for each of its comments.
        const auto whole = [detail] {
            return detail->attachmentsSection()->isVisible() && !detail->activity()->bubbles().isEmpty() &&
                   detail->activity()->isComplete();
        };
        return QTest::qWaitFor(whole) ? detail : nullptr;
    }

    // The text of the state named, holding the keyboard, with what is written in it; null when the state
    // could not be reached.
    QWidget *writtenText(const QString &state)
    {
        if (state == u"comment, inspector" || state == u"comment, window") {
            IssueDetailView *detail = shownIn(state == u"comment, window");
            if (!detail)
                return nullptr;
            QPlainTextEdit *editor = detail->composer()->editor();
            editor->setFocus(Qt::MouseFocusReason);
            editor->insertPlainText(u"abc"_qs);
            return editor;
        }
        if (state == u"title") {
            IssueDetailView *detail = shownIn(false);
            if (!detail)
                return nullptr;
            detail->titleEditor()->setFocus(Qt::MouseFocusReason);
            detail->titleEditor()->moveCursor(QTextCursor::End);
            detail->titleEditor()->insertPlainText(u" abc"_qs);
            return detail->titleEditor();
        }
        if (state == u"description") {
            IssueDetailView *detail = shownIn(false);
            if (!detail)
                return nullptr;
            detail->description()->startEditing();
            detail->description()->editor()->insertPlainText(u"abc"_qs);
            return detail->description()->editor();
        }
        if (state == u"search" || state == u"search, board") {
            store().setInspectorKey(std::nullopt);
            store().setLayout(state == u"search" ? LayoutMode::list : LayoutMode::board);
            if (!activate(m_app->mainWindow()) || !StoreHarness::waitUntilIdle(store()))
                return nullptr;
            QLineEdit *search = nullptr;
            for (QLineEdit *field : root()->findChildren<QLineEdit *>())
                if (field->placeholderText() == u"Filtrer" && field->isVisible())
                    search = field;
            if (!search)
                return nullptr;
            search->setFocus(Qt::MouseFocusReason);
            return search;
        }
        if (state == u"palette") {
            if (!activate(m_app->mainWindow()))
                return nullptr;
            store().setPalette(PaletteMode::root());
            CommandPalette *palette = nullptr;
            if (!QTest::qWaitFor([&] {
                    return (palette = qobject_cast<CommandPalette *>(root()->commandPalette())) &&
                           palette->isVisible() && palette->field()->hasFocus();
                }))
                return nullptr;
            palette->field()->insert(u"abc"_qs);
            return palette->field();
        }
        if (state == u"settings") {
            m_app->windows().openSettings(u"updates"_qs);
            QWidget *window = m_app->windows().settingsWindow();
            if (!window || !activate(window))
                return nullptr;
            auto *updates = window->findChild<UpdatesSettings *>();
            if (!updates || !QTest::qWaitFor([updates] { return updates->feedField().isVisible(); }))
                return nullptr;
            updates->feedField().setFocus(Qt::MouseFocusReason);
            return &updates->feedField();
        }
        if (state == u"sign-in") {
            store().signOut();
            QLineEdit *site = nullptr;
            if (!QTest::qWaitFor([&] {
                    return (site = JourneySteps::signInField(root(), "site")) && site->isVisible();
                }) ||
                !activate(m_app->mainWindow()))
                return nullptr;
            site->setFocus(Qt::MouseFocusReason);
            site->insert(u"abc"_qs);
            return site;
        }
        if (state == u"sheet") {
            if (!activate(m_app->mainWindow()))
                return nullptr;
            store().newIssue();
            CreateIssueView *sheet = nullptr;
            if (!QTest::qWaitFor([&] {
                    return (sheet = qobject_cast<CreateIssueView *>(root()->creationSheet())) &&
                           sheet->isVisible() && sheet->titleField()->hasFocus() &&
                           !sheet->form().projectKey.isEmpty();
                }) ||
                !StoreHarness::waitUntilIdle(store()))
                return nullptr;
            sheet->titleField()->insertPlainText(u"abc"_qs);
            return sheet->titleField();
        }
        return nullptr;
    }

    // Clicks, with the window's own pointer events, every widget of the area that takes no keyboard, where it
    // is the one under the pointer; answers those after whose click the text no longer had the keyboard. The
    // text gets it back after each. Widgets shown meanwhile (a scroll bar once the comments are laid out) are
    // clicked in a second round.
    QStringList takersAmong(QWidget *area, QWidget *text, int &clicked)
    {
        QWidget *window = area->window();
        const QString written = textOf(text);
        const QPointer<QWidget> held(text);
        QStringList takers;
        QSet<QWidget *> seen;
        clicked = 0;
        for (int round = 0; round < 2; ++round) {
            for (const QPointer<QWidget> &widget : bareWidgets(area)) {
                if (!widget || !widget->isVisible() || seen.contains(widget))
                    continue;
                const std::optional<QPoint> at = bareSpotInView(widget);
                if (!at)
                    continue;
                seen.insert(widget);
                const QString what = described(widget);
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, *at));
                ++clicked;
                QCoreApplication::processEvents();
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                if (!held) {
                    takers.append(what + u" took the text away"_qs);
                    return takers;
                }
                if (window->focusWidget() != text) {
                    takers.append(what + u" → "_qs +
                                  (window->focusWidget() ? described(window->focusWidget()) : u"none"_qs));
                    text->setFocus(Qt::OtherFocusReason);
                }
                if (textOf(text) != written)
                    takers.append(what + u" changed the text"_qs);
            }
        }
        return takers;
    }

    // The thing of that name the table clicks, scrolled into view, and where to click it; a null widget when
    // the place shows no such thing.
    std::pair<QWidget *, QPoint> target(const QString &name, QWidget *text)
    {
        QWidget *window = text->window();
        if (auto *sheet = qobject_cast<CreateIssueView *>(window)) {
            if (name == u"blank") {
                // The sheet itself, beside its heading, where no control stands.
                const QPoint at = bareSpotOfWindow(sheet);
                return {at.isNull() ? nullptr : sheet, at};
            }
            for (QWidget *widget : sheet->findChildren<QWidget *>()) {
                const bool heading = name == u"heading" && qobject_cast<QLabel *>(widget) &&
                                     static_cast<QLabel *>(widget)->text() == u"Nouveau ticket";
                const bool picture = name == u"picture" && widget->inherits("SymbolView") &&
                                     widget->isVisible() && !insideAButton(widget);
                if (heading || picture)
                    return {widget, bareSpot(widget).value_or(QPoint())};
            }
            return {};
        }
        auto *detail = window->findChild<IssueDetailView *>();
        for (IssueDetailView *candidate : window->findChildren<IssueDetailView *>())
            if (candidate->key() == m_key && candidate->isVisible())
                detail = candidate;
        if (!detail)
            return {};
        CommentBubble *bubble =
            detail->activity()->bubbles().isEmpty() ? nullptr : detail->activity()->bubbles().constFirst();
        QWidget *widget = nullptr;
        if (name == u"scroll bar")
            widget = detail->findChild<QScrollArea *>(u"detailScroll"_qs)->verticalScrollBar();
        else if (name == u"splitter")
            widget = window->findChild<QSplitter *>() ? window->findChild<QSplitter *>()->handle(2) : nullptr;
        else if (name == u"header row")
            widget = detail->breadcrumb() ? detail->breadcrumb()->parentWidget() : nullptr;
        else if (name == u"heading")
            widget = detail->findChild<QLabel *>(u"activityTitle"_qs);
        else if (name == u"picture" && bubble)
            widget = bubble->findChild<Avatar *>();
        else if (name == u"comment text" && bubble)
            widget = bubble->body()->findChild<ADFTextBlock *>();
        else if (name == u"description text")
            widget = detail->description()->findChild<ADFTextBlock *>();
        else if (name == u"blank")
            widget = detail->findChild<QWidget *>(u"sections"_qs);
        if (!widget || !widget->isVisible())
            return {};
        // Beside the heading of the files, for the blank of the column.
        QWidget *inView = name == u"blank" ? static_cast<QWidget *>(detail->attachmentsSection()) : widget;
        if (name != u"scroll bar" && name != u"splitter" && name != u"header row" &&
            !m_input.scrollIntoView(inView))
            return {};
        const std::optional<QPoint> at = bareSpotOf(widget);
        return {at ? widget : nullptr, at.value_or(QPoint())};
    }

    static QPoint bareSpotOfWindow(QWidget *window)
    {
        for (int y = 4; y < window->height(); y += 8)
            for (int x = window->width() / 2; x < window->width(); x += 8)
                if (!window->childAt(QPoint(x, y)))
                    return QPoint(x, y);
        return QPoint();
    }

    static QString textOf(const QWidget *text)
    {
        if (const auto *plain = qobject_cast<const QPlainTextEdit *>(text))
            return plain->toPlainText();
        if (const auto *rich = qobject_cast<const QTextEdit *>(text))
            return rich->toPlainText();
        if (const auto *line = qobject_cast<const QLineEdit *>(text))
            return line->text();
        return QString();
    }

    // What a command typed by mistake would have changed, in the window and on the site.
    struct Effects
    {
        std::optional<QString> focused;
        std::optional<QString> inspected;
        bool palette = false;
        bool creating = false;
        std::set<QString> checked;
        bool popup = false;
        QString summary;
        std::optional<QString> assignee;
        QString status;
        qsizetype comments = 0;

        bool operator==(const Effects &) const = default;
    };
    Effects effects()
    {
        const Issue issue = QCoro::waitFor(m_demo->issue(m_key));
        return {store().focusedKey(),
                store().inspectorKey(),
                store().palette().has_value(),
                store().isCreating(),
                store().checked(),
                QApplication::activePopupWidget() != nullptr,
                issue.summary,
                issue.assignee ? std::optional(issue.assignee->id) : std::nullopt,
                issue.status.name(),
                QCoro::waitFor(m_demo->comments(m_key)).size()};
    }

    // Clicks into the text with the X server's pointer, after what it already holds, and waits until it has
    // the keyboard.
    bool clickInto(QWidget *text)
    {
        if (!m_input.scrollIntoView(text))
            return false;
        m_input.click(text, QPoint(text->width() - 12, text->height() / 2));
        if (!QTest::qWaitFor([text] { return text->hasFocus(); }))
            return false;
        m_input.press(Qt::CTRL | Qt::Key_End);
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QVERIFY(m_input.isAvailable());
        QVERIFY(m_installed.isValid());
        // The demo answers at once (each table row reads it twice, to see that nothing was written there),
        // and the copy updates itself, so that its settings show the feed field.
        m_app = std::make_unique<AppUnderTest>(
            [this](StoreEnvironment &environment) {
                environment.makeDemoBackend = [this] {
                    DemoService::Environment quick;
                    quick.delay = [] { return std::chrono::milliseconds(5); };
                    m_demo = DemoService::make(std::move(quick));
                    return m_demo;
                };
            },
            [this](UpdaterConfiguration &updates) {
                updates.bundlePath = m_installed.filePath(u"Kestrelux.app"_qs);
                QDir().mkpath(*updates.bundlePath);
                updates.publicKey = TestSigner().publicKey();
            });
        QVERIFY(m_app->startInRememberedDemo());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        for (const QString &key : store().flatVisibleKeys()) {
            const Issue issue = QCoro::waitFor(m_demo->issue(key));
            const std::optional<Project> project = store().project(issue.projectKey);
            if (!issue.attachments.isEmpty() && issue.description && project && project->isServiceDesk &&
                !QCoro::waitFor(m_demo->comments(key)).isEmpty()) {
                m_key = key;
                break;
            }
        }
        QVERIFY2(!m_key.isEmpty(), "the demo has no service desk request with files and comments");
    }

    void cleanup()
    {
        // What a failed step left open must not take the next one's clicks.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        store().setPalette(std::nullopt);
        store().setFilterText(QString());
        store().keepCommentDraft(m_key, std::nullopt);
        store().keepDescriptionDraft(m_key, std::nullopt);
        store().keepTitleDraft(m_key, std::nullopt);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<IssueWindowFrame *>(window) || qobject_cast<SettingsWindow *>(window))
                window->close();
        QTest::qWait(0);
    }

    // A first part of a text typed, a click on what takes no keyboard, the rest typed: the text holds the
    // whole of it, and no letter ran a command (j, c, i, a and Space are the issues' own) or wrote to the
    // site.
    void theRestOfATextTypedAfterAClickBesideItStaysInIt_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("target");
        for (const char *place : {"comment, inspector", "comment, window", "description", "title"}) {
            for (const char *target :
                 {"scroll bar", "blank", "heading", "picture", "comment text", "header row", "splitter"}) {
                if (QByteArray(target) == "splitter" && QByteArray(place) == "comment, window")
                    continue;
                QTest::addRow("%s, %s", target, place)
                    << QString::fromLatin1(place) << QString::fromLatin1(target);
            }
        }
        for (const char *target : {"blank", "heading", "picture"})
            QTest::addRow("%s, sheet", target) << u"sheet"_qs << QString::fromLatin1(target);
    }
    void theRestOfATextTypedAfterAClickBesideItStaysInIt()
    {
        QFETCH(QString, place);
        QFETCH(QString, target);
        // The text has the keyboard, its caret after what it holds.
        QWidget *text = writtenText(place);
        QVERIFY(text);
        QTRY_VERIFY(text->hasFocus());
        const QString start = textOf(text);
        m_input.type(u"je vais "_qs);
        QTRY_COMPARE(textOf(text), start + u"je vais "_qs);
        const auto [widget, at] = this->target(target, text);
        QVERIFY2(widget, "no such thing to click");
        const Effects before = effects();
        const ToastsShown toasts(store());

        m_input.click(widget, at);
        m_input.type(u"corriger, c'est noté"_qs);
        QTRY_COMPARE(textOf(text), start + u"je vais corriger, c'est noté"_qs);
        QVERIFY(text->hasFocus());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QVERIFY(effects() == before);
        QCOMPARE(toasts.messages(), QStringList());
        // The title was being renamed: Escape leaves it as it was.
        if (place == u"title") {
            m_input.press(Qt::Key_Escape);
            QTRY_VERIFY(!text->hasFocus());
        }
    }

    // A click on another issue's row or card is a click on a control: the keyboard leaves the comment for the
    // issues, where the next letter is a command.
    void aClickOnARowOrACardTakesTheKeyboard_data()
    {
        QTest::addColumn<LayoutMode>("layout");
        QTest::newRow("list row") << LayoutMode::list;
        QTest::newRow("board card") << LayoutMode::board;
    }
    void aClickOnARowOrACardTakesTheKeyboard()
    {
        QFETCH(LayoutMode, layout);
        store().setLayout(layout);
        const QPointer<QWidget> text = writtenText(u"comment, inspector"_qs);
        QVERIFY(text);
        QVERIFY(clickInto(text));
        const QString other = store().flatVisibleKeys().constFirst() == m_key
                                  ? store().flatVisibleKeys().at(1)
                                  : store().flatVisibleKeys().constFirst();
        if (layout == LayoutMode::list) {
            QVERIFY(JourneySteps::clickRow(m_input, root(), other));
        } else {
            auto *board = root()->findChild<BoardView *>();
            QVERIFY(board && board->isVisible());
            BoardColumn *column = board->columnOf(other);
            QVERIFY(column);
            QVERIFY(m_input.scrollIntoView(column));
            BoardCardList &cards = column->cards();
            m_input.click(cards.viewport(), cards.cardRect(other).center());
        }
        QTRY_COMPARE(store().focusedKey(), std::optional(other));
        // The inspector may have gone on to the issue clicked, with a detail of its own.
        QVERIFY(!text || !text->hasFocus());
        QVERIFY(!TextFocus::takesText(QApplication::focusWidget()));
        m_input.press(Qt::Key_J);
        QTRY_VERIFY(store().focusedKey() != std::optional(other));
        store().setLayout(LayoutMode::list);
    }

    // Comment text dragged over with the mouse takes the keyboard, from a text being written too, and Ctrl+C
    // or the text's menu copies it: the right click that opens the menu leaves the selection as it is.
    void aCommentsTextSelectedWithTheMouseIsCopied_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::addColumn<bool>("byMenu");
        for (const bool writing : {true, false}) {
            for (const bool byMenu : {false, true})
                QTest::addRow("%s, %s", writing ? "a comment being written" : "nothing written",
                              byMenu ? "menu" : "Ctrl+C")
                    << writing << byMenu;
        }
    }
    void aCommentsTextSelectedWithTheMouseIsCopied()
    {
        QFETCH(bool, writing);
        QFETCH(bool, byMenu);
        QWidget *text = writtenText(u"comment, inspector"_qs);
        QVERIFY(text);
        if (writing)
            QVERIFY(clickInto(text));
        else
            text->clearFocus();
        const auto [widget, at] = target(u"comment text"_qs, text);
        auto *block = qobject_cast<ADFTextBlock *>(widget);
        QVERIFY(block);
        QGuiApplication::clipboard()->clear();
        const int line = block->height() < 30 ? block->height() / 2 : 10;
        m_input.drag(block, QPoint(2, line), block, QPoint(block->width() - 2, line));
        const QString selected = block->selectedText();
        QVERIFY(!selected.isEmpty());
        QTRY_VERIFY(block->hasFocus());
        if (byMenu) {
            // A greyed « Copier » would leave the menu open: it is closed after a while, for the check below
            // to fail rather than wait for ever.
            QTimer::singleShot(5000, block, [] {
                if (QWidget *menu = QApplication::activePopupWidget())
                    menu->close();
            });
            m_input.chooseFromMenu(
                [&] { m_input.click(block, QPoint(block->width() / 2, line), Qt::RightButton); },
                {u"Copier"_qs});
        } else {
            m_input.press(Qt::CTRL | Qt::Key_C);
        }
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), selected);
        QCOMPARE(textOf(text), u"abc"_qs);
    }

    // Read-only text selected with the mouse, dragged over or double-clicked while a comment is being
    // written, holds the keyboard for Ctrl+C: the words typed next, meant for the comment, are no commands
    // (every letter of the issues' own, digits, spaces) and write nothing, and Ctrl+C still copies the
    // selection.
    void wordsTypedAfterASelectionInReadOnlyTextRunNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("doubleClick");
        for (const char *text : {"comment text", "description text"}) {
            for (const bool doubleClick : {false, true})
                QTest::addRow("%s, %s", text, doubleClick ? "double click" : "drag")
                    << QString::fromLatin1(text) << doubleClick;
        }
    }
    void wordsTypedAfterASelectionInReadOnlyTextRunNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, doubleClick);
        QWidget *comment = writtenText(u"comment, inspector"_qs);
        QVERIFY(comment);
        QVERIFY(clickInto(comment));
        const auto [widget, at] = target(text, comment);
        auto *block = qobject_cast<ADFTextBlock *>(widget);
        QVERIFY(block);
        const int line = block->height() < 30 ? block->height() / 2 : 10;
        if (doubleClick) {
            // On a word of the first line, wherever the line's first word begins.
            for (int x = 6; x < block->width() && block->selectedText().trimmed().isEmpty(); x += 14) {
                m_input.doubleClick(block, QPoint(x, line));
                QTest::qWait(50);
            }
        } else {
            m_input.drag(block, QPoint(2, line), block, QPoint(block->width() - 2, line));
        }
        const QString selected = block->selectedText();
        QVERIFY(!selected.trimmed().isEmpty());
        QTRY_VERIFY(block->hasFocus());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        const Effects before = effects();
        const ToastsShown toasts(store());

        QGuiApplication::clipboard()->clear();
        m_input.type(u"oui, je regarde ça 42 : jkcspailx 12"_qs);
        // Copied once every key typed before has been handled.
        m_input.press(Qt::CTRL | Qt::Key_C);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), selected);
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        QVERIFY(effects() == before);
        QCOMPARE(toasts.messages(), QStringList());
        QVERIFY(block->hasFocus());
        QCOMPARE(block->selectedText(), selected);
        QCOMPARE(textOf(comment), u"abc"_qs);
    }

    // Ctrl+F takes the keyboard to « Filtrer » from the list, the board, the inspector and a comment being
    // written, its text selected: the word typed next replaces it and filters the issues, and none of its
    // letters runs a command or writes anything.
    void ctrlFTakesTheKeyboardToTheFilter_data()
    {
        QTest::addColumn<QString>("from");
        for (const char *from : {"list", "board", "inspector", "comment"})
            QTest::newRow(from) << QString::fromLatin1(from);
    }
    void ctrlFTakesTheKeyboardToTheFilter()
    {
        QFETCH(QString, from);
        // The issue's own key filters the issues down to it: its row, its card and its detail stay.
        store().setFilterText(m_key);
        store().setLayout(from == u"board" ? LayoutMode::board : LayoutMode::list);
        QPointer<QWidget> comment;
        if (from == u"list" || from == u"board") {
            // A click on the issue's row or card: the window's keys act on it, as letters would.
            store().setInspectorKey(std::nullopt);
            store().setFocusedKey(std::nullopt);
            QVERIFY(activate(m_app->mainWindow()));
            QVERIFY(StoreHarness::waitUntilIdle(store()));
        }
        if (from == u"list") {
            QVERIFY(JourneySteps::clickRow(m_input, root(), m_key));
        } else if (from == u"board") {
            auto *board = root()->findChild<BoardView *>();
            QTRY_VERIFY(board && board->isVisible() && board->columnOf(m_key));
            BoardCardList &cards = board->columnOf(m_key)->cards();
            QVERIFY(m_input.scrollIntoView(&cards));
            m_input.click(cards.viewport(), cards.cardRect(m_key).center());
        } else if (from == u"inspector") {
            IssueDetailView *detail = shownIn(false);
            QVERIFY(detail);
            // With no text being written, a click on the detail's blank space gives it the keyboard.
            if (QWidget *focus = QApplication::focusWidget())
                focus->clearFocus();
            const auto [widget, at] = target(u"blank"_qs, detail);
            QVERIFY(widget);
            m_input.click(widget, at);
            QTRY_COMPARE(QApplication::focusWidget(), detail);
        } else {
            comment = writtenText(u"comment, inspector"_qs);
            QVERIFY(comment);
            QVERIFY(clickInto(comment));
        }
        if (from == u"list" || from == u"board") {
            QTRY_COMPARE(store().focusedKey(), std::optional(m_key));
            QVERIFY(!TextFocus::takesText(QApplication::focusWidget()));
        }
        QLineEdit *search = nullptr;
        for (QLineEdit *field : root()->findChildren<QLineEdit *>())
            if (field->placeholderText() == u"Filtrer" && field->isVisible())
                search = field;
        QVERIFY(search);
        QCOMPARE(search->text(), m_key);
        QVERIFY(!search->hasFocus());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        const Effects before = effects();
        const ToastsShown toasts(store());

        m_input.press(Qt::CTRL | Qt::Key_F);
        QTRY_VERIFY(search->hasFocus());
        QCOMPARE(search->selectedText(), m_key);
        m_input.type(u"imprimante"_qs);
        QTRY_COMPARE(store().filterText(), u"imprimante"_qs);
        QCOMPARE(search->text(), u"imprimante"_qs);
        QVERIFY(search->hasFocus());
        QVERIFY(StoreHarness::waitUntilIdle(store()));
        // The issues shown change with the filter; nothing else does, on the site or in the window.
        Effects after = effects();
        after.focused = before.focused;
        after.inspected = before.inspected;
        QVERIFY(after == before);
        QCOMPARE(toasts.messages(), QStringList());
        if (comment)
            QCOMPARE(textOf(comment), u"abc"_qs);
        // Escape empties the field, and again gives the keyboard back to the issues.
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(store().filterText().isEmpty());
        m_input.press(Qt::Key_Escape);
        QTRY_VERIFY(!search->hasFocus());
        store().setLayout(LayoutMode::list);
    }

    // Where no text is being written, a click on the detail's blank space gives it the keyboard, for the
    // letters to act on the issue shown.
    void aClickOnTheDetailWithNoTextWrittenGivesItTheKeyboard()
    {
        const QPointer<QWidget> text = writtenText(u"comment, inspector"_qs);
        QVERIFY(text);
        QVERIFY(JourneySteps::clickRow(m_input, root(), m_key));
        QVERIFY(text);
        QTRY_VERIFY(!text->hasFocus());
        const auto [widget, at] = target(u"blank"_qs, text);
        QVERIFY(widget);
        m_input.click(widget, at);
        IssueDetailView *detail = JourneySteps::shownDetail(root(), m_key);
        QVERIFY(detail);
        QTRY_COMPARE(QApplication::focusWidget(), detail);
    }

    // Every widget of the window that takes no keyboard, clicked where it is under the pointer, leaves the
    // keyboard in the text being written.
    void noClickOnWhatTakesNoKeyboardMovesIt_data()
    {
        QTest::addColumn<QString>("state");
        // The sign-in form comes last: the demo ends for it.
        for (const char *state : {"comment, inspector", "comment, window", "title", "description", "search",
                                  "search, board", "sheet", "palette", "settings", "sign-in"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }
    void noClickOnWhatTakesNoKeyboardMovesIt()
    {
        QFETCH(QString, state);
        QWidget *text = writtenText(state);
        QVERIFY(text);
        QTRY_VERIFY(text->hasFocus());
        // The palette closes on a click beside its panel, as a popup does.
        auto *palette = qobject_cast<CommandPalette *>(root()->commandPalette());
        QWidget *area =
            state == u"palette" ? palette->findChild<QWidget *>(u"palettePanel"_qs) : text->window();
        QVERIFY(area);
        const QPointer<QWidget> held(text);
        int clicked = 0;
        const QStringList takers = takersAmong(area, text, clicked);
        QVERIFY2(clicked >= 5, "next to nothing was clicked");
        for (const QString &taker : takers)
            qInfo("%s", qPrintable(taker));
        QVERIFY2(takers.isEmpty(), qPrintable(u"%1 widgets took the keyboard"_qs.arg(takers.size())));
        QVERIFY(held && held->hasFocus());
    }
};

QTEST_MAIN(PointerJourneyTest)
#include "tst_pointerjourney.moc"
