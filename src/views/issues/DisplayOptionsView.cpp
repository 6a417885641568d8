/*
 * Builds the panel's controls and binds them to the store in both directions. A user's change goes
 * straight to a store setter, and the store's change signals lead to follow(), which reads all the
 * controls back from the store. While it does so the controls' own signals are blocked, so a value
 * coming from the store is not written to it again. Pickers and toggles are matched to their
 * values by position, so their order must stay that of the lists they were built from.
 */
#include "views/issues/DisplayOptionsView.h"

#include "store/AppStore.h"
#include "views/components/FlowLayout.h"
#include "views/components/FocusRing.h"
#include "views/theme/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *secondaryText(const QString &text, const QFont &font, QWidget *parent)
{
    // Plain text keeps a label from being read as rich text when it happens to contain markup.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::text(palette, TextStyle::secondary));
    label->setPalette(palette);
    return label;
}

QString rgba(const QColor &color)
{
    // Red, green and blue go from 0 to 255 but alpha is a fraction: opaque black gives "rgba(0, 0,
    // 0, 1)".
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// A bordered button that stays pressed, tinted with the accent, while its property shows. The panel is made
// anew at each opening, so the accent read here is the one chosen now.
QString toggleStyle(const QPalette &palette)
{
    // The accent, %4, serves as both border and background of a checked button, so its edge melts
    // into the fill. All four colours are passed to one arg() call, which replaces them in a
    // single pass.
    return QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 5px; padding: 2px 8px; "
                          "background: %2; color: %3; }"
                          "QToolButton:checked { border-color: %4; background: %4; color: white; }")
        .arg(rgba(Theme::primary(palette, 0.16)), rgba(Theme::primary(palette, 0.03)),
             rgba(Theme::text(palette, TextStyle::primary)), rgba(Theme::accent()));
}

// A property's toggle: the style sheet draws it, and it wears the focus ring when the keyboard reached it,
// white on the accent while pressed.
class PropertyToggle : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The button is drawn first so that the ring lies on top of it. The corner radius of 5
        // repeats the style sheet's border-radius, and the two must change together.
        QToolButton::paintEvent(event);
        QPainter painter(this);
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()), 5, 5);
        FocusRing::paintIfShown(painter, *this, edge, isChecked());
    }
};

// Rows are added in the order of the cases, so a row's index is also the index of its value in the
// list. The activation handlers and follow() depend on that. Each enum used here needs its own
// label() overload.
template<typename Case>
QComboBox *picker(const QString &name, const QList<Case> &cases, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setAccessibleName(name);
    for (const Case value : cases)
        box->addItem(label(value));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

} // namespace

DisplayOptionsView::DisplayOptionsView(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("displayOptions"));
    setFont(Theme::font(13));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    m_grouping = picker(QStringLiteral("Regrouper par"), allGroupings(), this);
    m_ordering = picker(QStringLiteral("Trier par"), allOrderings(), this);
    grid->addWidget(secondaryText(QStringLiteral("Regrouper par"), font(), this), 0, 0);
    grid->addWidget(m_grouping, 0, 1, Qt::AlignLeft);
    grid->addWidget(secondaryText(QStringLiteral("Trier par"), font(), this), 1, 0);
    grid->addWidget(m_ordering, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    // QComboBox emits activated only when the user picks a row, not when the index is set from
    // code, and it does so even if the same row is picked again.
    connect(m_grouping, &QComboBox::activated, this,
            [this](int index) { m_store.setGrouping(allGroupings().at(index)); });
    connect(m_ordering, &QComboBox::activated, this,
            [this](int index) { m_store.setOrdering(allOrderings().at(index)); });

    m_showCompleted = new QCheckBox(QStringLiteral("Afficher les tickets terminés"), this);
    m_showCompleted->setFont(Theme::font(12));
    column->addWidget(m_showCompleted);
    // Unlike activated, toggled is also emitted when code changes the state, hence the blocker in
    // follow().
    connect(m_showCompleted, &QCheckBox::toggled, this, [this](bool on) { m_store.setShowCompleted(on); });

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    // A plain frame draws its line in the palette's WindowText colour, which is why that role is
    // changed below.
    divider->setFrameShadow(QFrame::Plain);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, Theme::primary(dividerPalette, 0.12));
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    column->addWidget(
        secondaryText(QStringLiteral("Propriétés affichées"), Theme::font(12, QFont::Medium), this));
    auto *flags = new FlowLayout(6, 6);
    const QString style = toggleStyle(palette());
    for (const DisplayProperties::Field &property : DisplayProperties::fields()) {
        auto *toggle = new PropertyToggle(this);
        toggle->setText(property.title);
        toggle->setCheckable(true);
        toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toggle->setFont(Theme::font(12));
        toggle->setStyleSheet(style);
        flags->addWidget(toggle);
        // The flag is a pointer to a member, captured by value because the loop's reference does
        // not outlive the loop. The handler changes that one field in a copy of the current
        // properties and hands the whole back, so the other fields keep their values.
        connect(toggle, &QToolButton::toggled, this, [this, flag = property.flag](bool on) {
            DisplayProperties display = m_store.display();
            display.*flag = on;
            m_store.setDisplay(display);
        });
        // Appended in the order of fields(), which follow() uses to find the flag of each toggle.
        m_toggles.append(toggle);
    }
    column->addLayout(flags);

    // The braced list compiles only while these signals share one signature, since its elements
    // must have the same type.
    for (auto changed :
         {&AppStore::groupingChanged, &AppStore::orderingChanged, &AppStore::showCompletedChanged,
          &AppStore::displayChanged, &AppStore::layoutChanged})
        connect(&store, changed, this, &DisplayOptionsView::follow);
    // The controls have no values of their own until this first call, which must come after the
    // toggles are made.
    follow();
}

void DisplayOptionsView::follow()
{
    {
        const QSignalBlocker blocker(m_grouping);
        // A value missing from the list gives -1, which leaves the picker with no row selected.
        m_grouping->setCurrentIndex(int(allGroupings().indexOf(m_store.grouping())));
    }
    // The board's columns are always the statuses: grouping means nothing there, but keeps its value.
    m_grouping->setEnabled(m_store.layout() != LayoutMode::board);
    {
        const QSignalBlocker blocker(m_ordering);
        m_ordering->setCurrentIndex(int(allOrderings().indexOf(m_store.ordering())));
    }
    {
        const QSignalBlocker blocker(m_showCompleted);
        // Without the blocker, a change of state here would call setShowCompleted() on the store
        // that has just reported it.
        m_showCompleted->setChecked(m_store.showCompleted());
    }
    const DisplayProperties &display = m_store.display();
    for (qsizetype index = 0; index < m_toggles.size(); ++index) {
        // Unblocked, a toggle that changes would call setDisplay() from the middle of this loop,
        // before the later toggles have caught up.
        const QSignalBlocker blocker(m_toggles[index]);
        m_toggles[index]->setChecked(display.*(DisplayProperties::fields()[index].flag));
    }
}
