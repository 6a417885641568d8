#include "views/palette/PaletteModel.h"

#include "models/Text.h"
#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "views/WindowOpener.h"
#include "views/components/OptionListModel.h"
#include "views/components/PickerList.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// The modifiers the palette's keys look at; Caps Lock and the keypad do not count.
constexpr Qt::KeyboardModifiers consideredModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

const QString issuePrefix = QStringLiteral("issue:");

QList<FoldedIssue> foldAll(const QList<Issue> &issues)
{
    QList<FoldedIssue> folded;
    folded.reserve(issues.size());
    for (const Issue &issue : issues)
        folded.append(FoldedIssue::of(issue));
    return folded;
}

} // namespace

PaletteModel::PaletteModel(AppStore &store, WindowOpener &opener, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_opener(opener)
    , m_issueWindow(store.palette() ? store.palette()->issueWindow : std::nullopt)
    , m_rows(store, opener, m_issueWindow)
    , m_mode(store.palette())
    , m_rootShown(m_mode && std::holds_alternative<PaletteMode::Root>(m_mode->value))
    , m_options(new OptionListModel({}, OptionListModel::Match::titles, this))
    , m_notify(new QTimer(this))
    , m_debounce(new QTimer(this))
{
    m_notify->setSingleShot(true);
    m_notify->setInterval(0);
    connect(m_notify, &QTimer::timeout, this, &PaletteModel::sectionsChanged);
    m_debounce->setSingleShot(true);
    // Never early: a query must stay unchanged for the whole delay before it reaches the tracker.
    m_debounce->setTimerType(Qt::PreciseTimer);
    m_debounce->setInterval(searchDelay);
    connect(m_debounce, &QTimer::timeout, this, &PaletteModel::searchNow);

    // The issues the root list finds, and the picker rows.
    connect(&m_store, &AppStore::pickerOptionsChanged, this, &PaletteModel::invalidate);
    connect(&m_store, &AppStore::myOpenIssuesChanged, this, [this] { m_foldedMine.reset(); });
    // The root list's other rows: the places to go, titles that name the current state, the targets.
    for (const auto changed :
         {&AppStore::projectsChanged, &AppStore::layoutChanged, &AppStore::showCompletedChanged,
          &AppStore::appearanceChanged, &AppStore::actionTargetsChanged})
        connect(&m_store, changed, this, &PaletteModel::invalidate);
    connect(&m_store, &AppStore::paletteChanged, this, &PaletteModel::followMode);

    offerCreation();
    restartSearch();
}

void PaletteModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged(m_query);
    setHighlighted(0);
    restartSearch();
    invalidate();
}

void PaletteModel::setHighlighted(int row)
{
    if (row == m_highlighted)
        return;
    m_highlighted = row;
    Q_EMIT highlightedChanged(row);
}

const QList<PaletteSection> &PaletteModel::sections()
{
    if (m_stale) {
        m_sections = makeSections();
        m_stale = false;
    }
    return m_sections;
}

QList<OptionItem> PaletteModel::rows()
{
    QList<OptionItem> flat;
    for (const PaletteSection &section : sections())
        flat.append(section.items);
    return flat;
}

QStringList PaletteModel::targetKeys() const
{
    if (m_mode) {
        if (const auto *picker = std::get_if<PaletteMode::Picker>(&m_mode->value))
            return picker->keys;
    }
    return CommandTable::targetsIn(m_issueWindow, m_store);
}

QList<PaletteSection> PaletteModel::makeSections()
{
    if (!m_mode)
        return {};
    if (const auto *picker = std::get_if<PaletteMode::Picker>(&m_mode->value))
        return pickerSections(*picker);
    return rootSections(Text::trimWhitespace(m_query));
}

QList<PaletteSection> PaletteModel::pickerSections(const PaletteMode::Picker &picker)
{
    m_options->setItems(m_store.options(picker.kind, picker.keys));
    m_options->setQuery(m_query);
    QList<PaletteSection> sections{{QStringLiteral("options"), std::nullopt, m_options->filtered()}};
    const int createRow = int(m_options->filtered().size());
    if (m_options->isCreateRow(createRow))
        sections.append({QStringLiteral("create"), std::nullopt, {*m_options->itemAt(createRow)}});
    return sections;
}

void PaletteModel::offerCreation()
{
    const auto *picker = m_mode ? std::get_if<PaletteMode::Picker>(&m_mode->value) : nullptr;
    if (!picker || picker->kind != PickerKind::labels) {
        m_options->offerCreation({});
        return;
    }
    const QPointer<AppStore> store(&m_store);
    const QPointer<PaletteModel> self(this);
    // The new label goes on the picker's issues; the palette then lists every label again, still open.
    m_options->offerCreation(
        [store, self, keys = picker->keys](const QString &label) {
            if (store)
                store->addLabel(label, keys);
            if (self)
                self->setQuery(QString());
        },
        PickerList::createLabelTitle, QStringLiteral("create-label"));
}

QList<PaletteSection> PaletteModel::rootSections(const QString &trimmed)
{
    // Actions are found by their title; places by their subtitle too, so that a project is found by its key.
    QList<OptionItem> actions =
        OptionListModel::matching(m_rows.actionItems(), trimmed, OptionListModel::Match::titles);
    QList<OptionItem> navigation = OptionListModel::matching(m_rows.navigationItems(), trimmed,
                                                             OptionListModel::Match::titlesAndSubtitles);
    if (trimmed.isEmpty() && navigation.size() > navigationRowsWithoutQuery)
        navigation.resize(navigationRowsWithoutQuery);

    QList<PaletteSection> sections;
    if (!trimmed.isEmpty()) {
        QList<OptionItem> issues = issueRows(trimmed);
        if (!issues.isEmpty())
            sections.append({QStringLiteral("issues"), QStringLiteral("Tickets"), std::move(issues)});
    }
    if (!actions.isEmpty())
        sections.append({QStringLiteral("actions"), QStringLiteral("Actions"), std::move(actions)});
    if (!navigation.isEmpty())
        sections.append({QStringLiteral("navigation"), QStringLiteral("Aller à"), std::move(navigation)});
    return sections;
}

// The scope's issues, then the user's open issues, then the tracker's results, each issue once where it
// first appears, twelve at most.
QList<OptionItem> PaletteModel::issueRows(const QString &trimmed)
{
    const QString needle = Text::fold(trimmed);
    QList<OptionItem> rows;
    QSet<QString> taken;
    const auto take = [&](const Issue &issue) {
        if (rows.size() >= maximumIssueRows || taken.contains(issue.key))
            return;
        taken.insert(issue.key);
        rows.append(m_rows.issueItem(issue));
    };
    // The scope's texts are folded once per loaded issue by the store, whenever the palette opens.
    const QList<Issue> &scope = m_store.issues();
    for (qsizetype index = 0; index < scope.size() && rows.size() < maximumIssueRows; ++index) {
        if (m_store.loadedIssueMatches(index, needle))
            take(scope[index]);
    }
    const QList<Issue> &mine = m_store.myOpenIssues();
    const QList<FoldedIssue> &foldedMine = this->foldedMine();
    for (qsizetype index = 0; index < mine.size() && rows.size() < maximumIssueRows; ++index) {
        if (foldedMine[index].matches(needle))
            take(mine[index]);
    }
    for (const Issue &issue : std::as_const(m_remote))
        take(issue);
    return rows;
}

const QList<FoldedIssue> &PaletteModel::foldedMine()
{
    if (!m_foldedMine)
        m_foldedMine = foldAll(m_store.myOpenIssues());
    return *m_foldedMine;
}

void PaletteModel::activate(int row)
{
    const QList<OptionItem> flat = rows();
    if (row < 0 || row >= flat.size())
        return;
    const OptionItem item = flat[row];
    // The row may replace the palette's list, or close it and this model with it.
    const QPointer<AppStore> store(&m_store);
    const QPointer<PaletteModel> self(this);
    const std::optional<PaletteMode> mode = m_mode;
    item.run();
    if (!item.keepsOpen && store)
        store->setPalette(std::nullopt);
    // A row toggled in a list that stays open (a label, say) starts the next search afresh: what was typed
    // for it must not run into the next name.
    else if (item.keepsOpen && self && store && store->palette() == mode)
        setQuery(QString());
}

bool PaletteModel::handleKey(const KeyPress &press)
{
    const Qt::KeyboardModifiers held = press.modifiers & consideredModifiers;
    const bool root = m_mode && std::holds_alternative<PaletteMode::Root>(m_mode->value);
    switch (press.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QList<OptionItem> flat = rows();
        if (m_highlighted < 0 || m_highlighted >= flat.size())
            return true;
        const QString &id = flat[m_highlighted].id;
        if (held == Qt::ControlModifier && id.startsWith(issuePrefix)) {
            m_opener.openIssueWindow(id.mid(issuePrefix.size()));
            close();
            return true;
        }
        activate(m_highlighted);
        return true;
    }
    case Qt::Key_Escape:
        if (!m_query.isEmpty())
            setQuery(QString());
        else if (root || !m_rootShown)
            close();
        else
            m_store.setPalette(PaletteMode::root(m_issueWindow));
        return true;
    case Qt::Key_Down:
        setHighlighted(std::max(0, std::min(m_highlighted + 1, int(rows().size()) - 1)));
        return true;
    case Qt::Key_Up:
        setHighlighted(std::max(m_highlighted - 1, 0));
        return true;
    default:
        break;
    }

    // Digits choose a picker's values while nothing is typed; everything else goes to the field. The typed
    // character decides, whatever Shift the keyboard layout needs for a digit.
    if (root || !m_query.isEmpty() || (held & commandModifiers))
        return false;
    const std::optional<qint64> digit = Text::parseInteger(press.text);
    if (!digit || *digit < 1 || *digit > 9)
        return false;
    const QList<OptionItem> flat = rows();
    const QString shortcut = QString::number(*digit);
    const auto found = std::find_if(flat.cbegin(), flat.cend(),
                                    [&](const OptionItem &item) { return item.shortcut == shortcut; });
    if (found == flat.cend())
        return false;
    activate(int(found - flat.cbegin()));
    return true;
}

void PaletteModel::invalidate()
{
    m_stale = true;
    m_notify->start();
}

void PaletteModel::followMode()
{
    const std::optional<PaletteMode> &mode = m_store.palette();
    if (!mode || mode->issueWindow != m_issueWindow) {
        // Closed, or gone to another window: nothing more is searched for a palette on its way out.
        m_rootShown = false;
        ++m_searchTicket;
        m_debounce->stop();
        return;
    }
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_rootShown = m_rootShown || std::holds_alternative<PaletteMode::Root>(m_mode->value);
    const bool queryWasEmpty = m_query.isEmpty();
    m_query.clear();
    if (!queryWasEmpty)
        Q_EMIT queryChanged(m_query);
    setHighlighted(0);
    setRemote({});
    offerCreation();
    restartSearch();
    invalidate();
    Q_EMIT modeChanged();
}

void PaletteModel::restartSearch()
{
    ++m_searchTicket;
    m_debounce->stop();
    const QString trimmed = Text::trimWhitespace(m_query);
    const bool root = m_mode && std::holds_alternative<PaletteMode::Root>(m_mode->value);
    if (root && Text::graphemes(trimmed).size() >= 2) {
        // The previous results and spinner stay until this search ends.
        m_pendingSearch = trimmed;
        m_debounce->start();
        return;
    }
    setRemote({});
    setSearching(false);
}

void PaletteModel::searchNow()
{
    search(m_searchTicket, m_pendingSearch);
}

QCoro::Task<> PaletteModel::search(quint64 ticket, QString text)
{
    const QPointer<PaletteModel> self(this);
    setSearching(true);
    const std::optional<QList<Issue>> found = co_await m_store.searchRemote(text);
    // A newer query owns the results and the spinner now.
    if (!self || ticket != m_searchTicket)
        co_return;
    setRemote(found.value_or(QList<Issue>()));
    setSearching(false);
}

void PaletteModel::setRemote(QList<Issue> remote)
{
    if (remote.isEmpty() && m_remote.isEmpty())
        return;
    m_remote = std::move(remote);
    invalidate();
}

void PaletteModel::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    Q_EMIT searchingChanged(searching);
    // The empty list says whether it is still searching.
    invalidate();
}

void PaletteModel::close()
{
    m_store.setPalette(std::nullopt);
}
