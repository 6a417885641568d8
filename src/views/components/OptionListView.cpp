/*
 * Joins a query field, a list and a "no result" note around one OptionListModel. Typed text goes
 * to the model, whose resets bring the list back to a fitting height; the pointer and the arrows
 * only move the model's highlight, and the list scrolls after it. Clicks, Return and digits all
 * end in activate(), which runs the row's action and then either clears the query or tells the
 * host it is done. The model is the one holder of the rows, the query and the highlight.
 */
#include "views/components/OptionListView.h"

#include "models/Text.h"
#include "views/components/Avatar.h"
#include "views/components/KeyMonitor.h"
#include "views/components/OptionRowDelegate.h"
#include "views/components/SymbolView.h"
#include "views/components/ToneLabel.h"
#include "views/theme/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int listPadding = 6;
constexpr int searchSymbolSide = 16;
constexpr int noResultPadding = 18;

// The rows' list, padded on every side inside its scroll area.
class PaddedListView : public QListView
{
public:
    // A subclass is needed because setViewportMargins() is protected in QAbstractScrollArea.
    explicit PaddedListView(QWidget *parent)
        : QListView(parent)
    {
        setViewportMargins(listPadding, listPadding, listPadding, listPadding);
    }
};

} // namespace

OptionListView::OptionListView(const QString &placeholder, QList<OptionItem> items,
                               std::function<void()> onDone, QWidget *parent)
    : QWidget(parent)
    , m_model(new OptionListModel(std::move(items), OptionListModel::Match::titlesAndSubtitles, this))
    , m_query(new QLineEdit(this))
    , m_list(new PaddedListView(this))
    , m_empty(
          new ToneLabel(QStringLiteral("Aucun résultat"), TextStyle::secondary, Theme::calloutFont(), this))
    , m_onDone(std::move(onDone))
{
    auto *queryRow = new QHBoxLayout;
    queryRow->setContentsMargins(12, 10, 12, 10);
    queryRow->setSpacing(8);
    queryRow->addWidget(
        new SymbolView(QStringLiteral("magnifyingglass"), TextStyle::tertiary, searchSymbolSide, this), 0,
        Qt::AlignVCenter);
    m_query->setFrame(false);
    // A plain field: its text on the panel itself, with no box of its own.
    QPalette plain = m_query->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    m_query->setPalette(plain);
    m_query->setFont(Theme::font(13));
    m_query->setPlaceholderText(placeholder);
    m_query->setAttribute(Qt::WA_MacShowFocusRect, false);
    queryRow->addWidget(m_query, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setForegroundRole(QPalette::Mid);

    m_list->setModel(m_model);
    // The view does not take ownership of its delegate, so the delegate is given the list as its
    // parent.
    m_list->setItemDelegate(new OptionRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFont(Theme::font(13));
    // The create row may take several lines; the rows are laid out again when the list's width changes.
    m_list->setUniformItemSizes(false);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The query field keeps the focus: the keys reach the list through its key monitor.
    m_list->setFocusPolicy(Qt::NoFocus);
    // Without tracking, `entered` would be emitted only while a mouse button is held, and the
    // highlight would not follow the pointer.
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);

    m_empty->setAlignment(Qt::AlignCenter);
    // The list's own padding, then the note's.
    m_empty->setContentsMargins(listPadding, listPadding + noResultPadding, listPadding,
                                listPadding + noResultPadding);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(queryRow);
    column->addWidget(divider);
    column->addWidget(m_list);
    column->addWidget(m_empty);

    // textChanged, unlike textEdited, also fires when the code changes the text; activate() relies
    // on this when it clears the field.
    connect(m_query, &QLineEdit::textChanged, m_model, &OptionListModel::setQuery);
    connect(m_list, &QAbstractItemView::entered, m_model,
            [this](const QModelIndex &index) { m_model->setHighlighted(index.row()); });
    connect(m_list, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { activate(index.row()); });
    connect(m_model, &OptionListModel::highlightedChanged, m_list, [this](int row) {
        // The highlight can lie outside the rows: a query with no match sets it to 0 in an empty
        // list.
        if (row >= 0 && row < m_model->rowCount())
            m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
    });
    // A reset is the only model change that can alter the height. When setItems() merely repaints,
    // the number of rows and the create row's title are the same as before.
    connect(m_model, &QAbstractItemModel::modelReset, this, &OptionListView::fitListHeight);
    Avatar::repaintWhenPhotosArrive(m_list->viewport());
    // The first rows were in the model before the connection above, so no reset announces them.
    fitListHeight();

    new KeyMonitor(this, [this](const QKeyEvent &event) { return handle(event); });
}

void OptionListView::offerCreation(std::function<void(const QString &)> onCreate,
                                   OptionListModel::CreateLabel createLabel)
{
    m_model->offerCreation(std::move(onCreate), std::move(createLabel));
}

void OptionListView::setItems(QList<OptionItem> items)
{
    m_model->setItems(std::move(items));
}

void OptionListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_query->setFocus(Qt::OtherFocusReason);
}

// Does nothing for a row that does not exist, such as Return pressed on an empty list. The item is
// a copy, so it stays valid even if its action replaces the model's rows.
void OptionListView::activate(int row)
{
    const std::optional<OptionItem> item = m_model->itemAt(row);
    if (!item)
        return;
    // Read before the action runs, since the action may add the new value to the items and so
    // remove the create row.
    const bool creates = m_model->isCreateRow(row);
    // The action may rebuild the rows or close the host, and this list with it.
    const QPointer<OptionListView> self(this);
    // A local copy, because the callback may destroy this view, and m_onDone with it, while it is
    // still running.
    const std::function<void()> done = m_onDone;
    item->run();
    if (!self)
        return;
    // A value just made or toggled in place: the list shows all the rows again for the next one, and stays
    // open.
    if (creates || item->keepsOpen)
        m_query->clear();
    else
        done();
}

// Tells whether the key was acted on. Return and the arrows count as handled even when there is no
// row to run or to move to.
bool OptionListView::handle(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(m_model->highlighted());
        return true;
    case Qt::Key_Down:
        m_model->highlightNext();
        return true;
    case Qt::Key_Up:
        m_model->highlightPrevious();
        return true;
    default:
        return activateShortcut(event);
    }
}

bool OptionListView::activateShortcut(const QKeyEvent &event)
{
    // The typed character decides, not the key: digits need Shift on some keyboards.
    constexpr Qt::KeyboardModifiers commandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!m_model->query().isEmpty() || (event.modifiers() & commandKeys))
        return false;
    const std::optional<qint64> digit = Text::parseInteger(event.text());
    if (!digit || *digit < 1 || *digit > 9)
        return false;
    // Turned back into text because items keep their shortcut as a string; an item without one
    // equals no digit.
    const QString shortcut = QString::number(*digit);
    const QList<OptionItem> &shown = m_model->filtered();
    const auto found = std::find_if(shown.cbegin(), shown.cend(),
                                    [&](const OptionItem &item) { return item.shortcut == shortcut; });
    if (found == shown.cend())
        return false;
    // The position in the filtered items is also the model's row, as the create row comes after
    // them all.
    activate(int(found - shown.cbegin()));
    return true;
}

// Gives the list the exact height of its rows, up to maximumListHeight, or shows the note in its
// place when there are none. Three single-line rows take 12 + 3 × 33 = 111 pixels; ten would take
// 342 and are held to 340, the rest being scrolled.
void OptionListView::fitListHeight()
{
    const int rows = m_model->rowCount();
    m_list->setVisible(rows > 0);
    m_empty->setVisible(rows == 0);
    // The rows take the list's whole width, less its padding.
    const int width = this->width() - 2 * listPadding;
    int height = 2 * listPadding;
    // Stops measuring once the limit is reached, so a long list costs no more than the rows that
    // fit.
    for (int row = 0; row < rows && height < maximumListHeight; ++row)
        height += OptionRowDelegate::pitchOf(m_model->index(row), width);
    m_list->setFixedHeight(std::min(maximumListHeight, height));
}

void OptionListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width can change the number of lines in the create row's title, and with it the list's
    // height.
    fitListHeight();
}
