/*
 * Shows one of four settings pages under a row of tab buttons and remembers the chosen one.
 * Clicks, arrow keys on a tab and the window's shortcuts all end in showTab(), which selects the
 * button, switches the page, stores the tag and announces a change. Buttons, tags and pages are
 * tied together only by position, so the three must be built in the same order. The constructor
 * selects the first tab itself, after all buttons and pages exist, and so announces nothing for
 * it.
 */
#include "views/settings/SettingsView.h"

#include "store/AppStore.h"
#include "views/components/FocusRing.h"
#include "views/settings/AccountSettings.h"
#include "views/settings/AppearanceSettings.h"
#include "views/settings/ShortcutsSettings.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"
#include "views/update/UpdatesSettings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The tag is the tab's lasting identity, stored in the defaults and used to find its page; the
// label is only what the user reads and can change freely.
struct TabInfo
{
    QString tag;
    QString label;
    QString symbol;
};

// The order here is the order on screen and the index of each page in the stack. A new tab needs a
// row here and a page at the same place in the SettingsView constructor; otherwise a button would
// open the wrong page.
const QList<TabInfo> &tabInfos()
{
    static const QList<TabInfo> all{
        {QStringLiteral("account"), QStringLiteral("Compte"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("appearance"), QStringLiteral("Apparence"), QStringLiteral("paintpalette")},
        {QStringLiteral("shortcuts"), QStringLiteral("Raccourcis"), QStringLiteral("keyboard")},
        {QStringLiteral("updates"), QStringLiteral("Mises à jour"),
         QStringLiteral("arrow.triangle.2.circlepath")},
    };
    return all;
}

// A tab of the window's toolbar: its symbol above its name, the selected one in the accent on a faint
// accent plate.
class SettingsTabButton : public QAbstractButton
{
public:
    // step: shows the tab `by` places away, the ends joined.
    SettingsTabButton(const TabInfo &info, std::function<void(int by)> step, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(info.symbol)
        , m_step(std::move(step))
    {
        setText(info.label);
        setCheckable(true);
        // Reached by Tab like a tab bar, on the selected tab only (SettingsView::showTab); the arrows then
        // move from tab to tab, Ctrl+Tab from anywhere.
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("tab.") + info.tag);
    }

    // The text is measured in the font paintEvent() draws with, so the two must change together. A
    // name 40 points wide gives 60 and is raised to 72, which keeps short tabs even; one of 70
    // gives 90.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(Theme::font(11, QFont::Medium));
        return {std::max(72, metrics.horizontalAdvance(text()) + 20), 52};
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Arrows from the numeric keypad carry the keypad modifier, so it counts as plain. With
        // any other modifier the arrow goes to the base class, as do the remaining keys, such as
        // Space, which clicks the button.
        const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
        if (plain && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up))
            m_step(-1);
        else if (plain && (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down))
            m_step(1);
        else
            QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF plate = QRectF(rect()).adjusted(2, 2, -2, -2);
        // The selected plate wins over the hover one, so the pointer changes nothing on the
        // current tab.
        if (isChecked()) {
            QColor fill = Theme::accent();
            fill.setAlphaF(0.14f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(plate, 7, 7);
        } else if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::primary(palette(), 0.05));
            painter.drawRoundedRect(plate, 7, 7);
        }
        const QColor colour = isChecked() ? Theme::accent() : Theme::text(palette(), TextStyle::secondary);
        const qreal side = 22;
        Symbols::paint(painter, QRectF((width() - side) / 2.0, 6, side, side), m_symbol, colour);
        painter.setFont(Theme::font(11, QFont::Medium));
        painter.setPen(colour);
        // At the hinted height of 52, the symbol takes 6 to 28 and the name starts at 30, with 52
        // - 22 - 8 = 22 points left down to the bottom edge.
        painter.drawText(QRectF(0, 6 + side + 2, width(), height() - side - 8),
                         Qt::AlignHCenter | Qt::AlignTop, text());
        QPainterPath ring;
        ring.addRoundedRect(plate, 7, 7);
        FocusRing::paintIfShown(painter, *this, ring);
    }

private:
    QString m_symbol;
    std::function<void(int by)> m_step;
};

// The toolbar's hairline under the tabs.
class TabsSeparator : public QWidget
{
public:
    explicit TabsSeparator(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Theme::primary(palette(), 0.10));
    }
};

} // namespace

const QStringList &SettingsView::tabs()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const QStringList all = [] {
        QStringList tags;
        for (const TabInfo &info : tabInfos())
            tags.append(info.tag);
        return tags;
    }();
    return all;
}

SettingsView::SettingsView(AppStore &store, Updater &updater, UserDefaults defaults, const QString &tab,
                           QWidget *parent)
    : QWidget(parent)
    , m_defaults(std::move(defaults))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("settingsView"));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 6);
    bar->setSpacing(4);
    bar->addStretch(1);
    // The desktop's keys for the next and the previous tab, from anywhere in the window, round the ends.
    const auto step = [this](int by) {
        // Adding the count keeps the sum from going negative, since % in C++ keeps the sign. With
        // four tabs, back from the first is (0 - 1 + 4) % 4 = 3, the last; forward from the last
        // is (3 + 1 + 4) % 4 = 0. This relies on m_tab being a known tag, which both places that
        // set it check first.
        const qsizetype count = tabs().size();
        showTab(tabs().at((tabs().indexOf(m_tab) + by + count) % count));
    };
    // The exclusive group unchecks the former tab when another is checked, and keeps a click on
    // the selected tab from unchecking it.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const TabInfo &info : tabInfos()) {
        auto *button = new SettingsTabButton(info, step, this);
        group->addButton(button);
        bar->addWidget(button);
        m_buttons.append(button);
        connect(button, &QAbstractButton::clicked, this, [this, tag = info.tag] { showTab(tag); });
    }
    bar->addStretch(1);
    for (const QKeySequence &next :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        connect(new QShortcut(next, this), &QShortcut::activated, this, [step] { step(1); });
    // Tab pressed with Shift usually arrives as Backtab, so both forms are registered.
    for (const QKeySequence &previous :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        connect(new QShortcut(previous, this), &QShortcut::activated, this, [step] { step(-1); });

    // The pages are added in the order of tabInfos(), as they are found by index. m_defaults is
    // passed because the defaults parameter has already been moved from.
    m_pages->addWidget(new AccountSettings(store, m_defaults, m_pages));
    m_pages->addWidget(new AppearanceSettings(store, m_pages));
    m_pages->addWidget(new ShortcutsSettings(m_pages));
    m_pages->addWidget(new UpdatesSettings(updater, m_pages));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(new TabsSeparator(this));
    layout->addWidget(m_pages, 1);

    // Everything inside takes the accent as its highlight: selections, focus and the controls drawn from it.
    connect(&Theme::instance(), &Theme::changed, this, &SettingsView::tint);
    connect(&store, &AppStore::accentChoiceChanged, this, &SettingsView::tint);
    tint();

    // An unknown tag falls back to the default tab, and the tag really shown is what gets stored,
    // so a bad value does not survive. showTab() is not used here: m_tab is still empty, and it
    // would emit tabChanged.
    const QString first = tabs().contains(tab) ? tab : defaultTab();
    m_tab = first;
    m_defaults.setString(tabKey(), first);
    selectButton(int(tabs().indexOf(first)));
    m_pages->setCurrentIndex(int(tabs().indexOf(first)));
    // Its first size, shown in the window or on its own.
    resize(sizeHint());
}

// Takes the larger of the two in each direction, so the usual size grows only where the content
// needs more room.
QSize SettingsView::sizeHint() const
{
    return windowSize.expandedTo(minimumSizeHint());
}

// Showing the current tab again selects and stores it once more but emits nothing. m_tab is
// updated before the signal, so a listener that asks for the same tab again returns early and does
// not loop.
void SettingsView::showTab(const QString &tab)
{
    const QString shown = tabs().contains(tab) ? tab : defaultTab();
    const int index = int(tabs().indexOf(shown));
    selectButton(index);
    m_pages->setCurrentIndex(index);
    m_defaults.setString(tabKey(), shown);
    if (m_tab == shown)
        return;
    m_tab = shown;
    Q_EMIT tabChanged(shown);
}

// As in a tab bar, Tab reaches the selected tab only, and the keyboard on the tabs follows the selection.
void SettingsView::selectButton(int index)
{
    // Focus is looked up before anything changes, and moved only if it was on a tab. A tab chosen
    // by shortcut from inside a page therefore does not pull the focus up to the bar. The index
    // must be valid, which the callers ensure by falling back to the default tab.
    const bool onTheTabs = std::any_of(m_buttons.cbegin(), m_buttons.cend(),
                                       [](const QAbstractButton *button) { return button->hasFocus(); });
    for (int other = 0; other < m_buttons.size(); ++other)
        m_buttons[other]->setFocusPolicy(other == index ? Qt::TabFocus : Qt::NoFocus);
    m_buttons[index]->setChecked(true);
    if (onTheTabs)
        m_buttons[index]->setFocus(Qt::TabFocusReason);
}

// Unlike showTab(), an unknown tag does not fall back to the default tab: the result is null, and
// the caller must check for it.
QWidget *SettingsView::page(const QString &tab) const
{
    const qsizetype index = tabs().indexOf(tab);
    return index < 0 ? nullptr : m_pages->widget(int(index));
}

void SettingsView::tint()
{
    // Only the highlight is set here: every other colour keeps following the application's palette.
    QPalette tinted;
    tinted.setColor(QPalette::Highlight, Theme::accent());
    tinted.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(tinted);
    update();
}
