#include "views/palette/PaletteModel.h"

#include "models/Text.h"
#include "store/AppStore.h"
#include "views/WindowOpener.h"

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

bool contains(const QString &field, const QString &foldedNeedle)
{
    return Text::fold(field).contains(foldedNeedle);
}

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
    , m_rows(store, opener)
    , m_mode(store.palette())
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

    connect(&m_store, &AppStore::issuesChanged, this, &PaletteModel::invalidate);
    connect(&m_store, &AppStore::myOpenIssuesChanged, this, [this] {
        m_foldedMine.reset();
        invalidate();
    });
    // Everything else the rows are made of: picker options, titles that name the current state, targets.
    for (const auto changed :
         {&AppStore::detailsChanged, &AppStore::projectsChanged, &AppStore::prioritiesChanged,
          &AppStore::meChanged, &AppStore::transitionsChanged, &AppStore::projectStatusesChanged,
          &AppStore::assignablesChanged, &AppStore::projectDetailsChanged, &AppStore::availableLabelsChanged,
          &AppStore::availableAssigneesChanged, &AppStore::layoutChanged, &AppStore::showCompletedChanged,
          &AppStore::appearanceChanged, &AppStore::actionTargetsChanged})
        connect(&m_store, changed, this, &PaletteModel::invalidate);
    connect(&m_store, &AppStore::paletteChanged, this, &PaletteModel::followMode);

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
    return m_store.actionTargets();
}

QList<PaletteSection> PaletteModel::makeSections()
{
    if (!m_mode)
        return {};
    const QString trimmed = Text::trimWhitespace(m_query);
    if (const auto *picker = std::get_if<PaletteMode::Picker>(&m_mode->value))
        return pickerSections(*picker, trimmed);
    return rootSections(trimmed);
}

QList<PaletteSection> PaletteModel::pickerSections(const PaletteMode::Picker &picker, const QString &trimmed)
{
    const QList<OptionItem> options = m_store.options(picker.kind, picker.keys);
    QList<OptionItem> kept;
    if (trimmed.isEmpty()) {
        kept = options;
    } else {
        const QString needle = Text::fold(trimmed);
        std::copy_if(options.cbegin(), options.cend(), std::back_inserter(kept),
                     [&](const OptionItem &option) { return contains(option.title, needle); });
    }
    QList<PaletteSection> sections{{QStringLiteral("options"), std::nullopt, kept}};

    const bool named = std::any_of(options.cbegin(), options.cend(), [&](const OptionItem &option) {
        return option.title.compare(trimmed, Qt::CaseInsensitive) == 0;
    });
    if (picker.kind == PickerKind::labels && !trimmed.isEmpty() && !named) {
        QString label = trimmed;
        label.replace(QLatin1Char(' '), QLatin1Char('-'));
        sections.append({QStringLiteral("create"), std::nullopt, {createLabelItem(label, picker.keys)}});
    }
    return sections;
}

OptionItem PaletteModel::createLabelItem(const QString &label, const QStringList &keys)
{
    const QPointer<AppStore> store(&m_store);
    const QPointer<PaletteModel> self(this);
    return OptionItem{QStringLiteral("create-label"),
                      QStringLiteral("Créer l'étiquette « ") + label + QStringLiteral(" »"),
                      std::nullopt,
                      OptionIcon{OptionIcon::Symbol{QStringLiteral("plus")}},
                      false,
                      std::nullopt,
                      true,
                      [store, self, label, keys] {
                          for (const QString &key : keys) {
                              if (!store)
                                  return;
                              const std::optional<Issue> issue = store->issue(key);
                              if (!issue || issue->labels.contains(label))
                                  continue;
                              store->setLabels(issue->labels + QStringList{label}, key);
                          }
                          if (self)
                              self->setQuery(QString());
                      }};
}

QList<PaletteSection> PaletteModel::rootSections(const QString &trimmed)
{
    const QString needle = Text::fold(trimmed);
    QList<OptionItem> actions = m_rows.actionItems();
    QList<OptionItem> navigation = m_rows.navigationItems();
    if (!trimmed.isEmpty()) {
        actions.removeIf([&](const OptionItem &row) { return !contains(row.title, needle); });
        // Project rows are found by the project's key too, which is their subtitle.
        navigation.removeIf([&](const OptionItem &row) {
            return !contains(row.title, needle) && !(row.subtitle && contains(*row.subtitle, needle));
        });
    } else if (navigation.size() > navigationRowsWithoutQuery) {
        navigation.resize(navigationRowsWithoutQuery);
    }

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
    item.run();
    if (!item.keepsOpen && store)
        store->setPalette(std::nullopt);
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
        else if (root)
            close();
        else
            m_store.setPalette(PaletteMode::root());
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
    if (!mode) {
        // Closed: nothing more is searched for a palette on its way out.
        ++m_searchTicket;
        m_debounce->stop();
        return;
    }
    if (mode == m_mode)
        return;
    m_mode = mode;
    const bool queryWasEmpty = m_query.isEmpty();
    m_query.clear();
    if (!queryWasEmpty)
        Q_EMIT queryChanged(m_query);
    setHighlighted(0);
    setRemote({});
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
