#include "views/palette/CommandPalette.h"

#include "store/AppStore.h"
#include "views/components/Avatar.h"
#include "views/components/OptionRow.h"
#include "views/components/SoftShadow.h"
#include "views/palette/PaletteDelegate.h"
#include "views/palette/PaletteFooter.h"
#include "views/palette/PaletteHeader.h"
#include "views/palette/PaletteListModel.h"
#include "views/palette/PaletteModel.h"
#include "views/theme/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr qreal backdropOpacity = 0.18;
constexpr qreal panelRadius = 24;
constexpr qreal panelOpacity = 0.98;
constexpr qreal dividerOpacity = 0.6;
constexpr qreal shadowOpacity = 0.28;
constexpr int shadowRadius = 40;
constexpr int shadowOffset = 18;
constexpr int dividerHeight = 1;

// The floating panel: a translucent rounded plate of the window's colour with a hairline edge; its shadow is
// the palette's to paint. Clicks on it stay on it, so that they never reach the backdrop below.
class Panel : public QWidget
{
public:
    explicit Panel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("palettePanel"));
        setFixedWidth(CommandPalette::panelWidth);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius, panelRadius);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(panelOpacity);
        painter.fillPath(plate, fill);
        painter.setPen(QPen(Theme::primary(palette(), 0.12), 1));
        painter.drawPath(plate);
    }

    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

// A hairline across the panel.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(dividerHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::primary(palette(), 0.12 * dividerOpacity));
    }
};

// The results, padded on every side inside their scroll area.
class ResultsView : public QListView
{
public:
    explicit ResultsView(QWidget *parent)
        : QListView(parent)
    {
        setObjectName(QStringLiteral("paletteResults"));
        const int padding = CommandPalette::listPadding;
        setViewportMargins(padding, padding, padding, padding);
    }
};

bool isPaletteKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Up ||
           key == Qt::Key_Down;
}

} // namespace

CommandPalette::CommandPalette(AppStore &store, WindowOpener &opener, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_model(new PaletteModel(store, opener, this))
    , m_rows(new PaletteListModel(this))
    , m_panel(new Panel(this))
    , m_header(new PaletteHeader(m_panel))
    , m_list(new ResultsView(m_panel))
    , m_footer(new PaletteFooter(m_panel))
    , m_previousFocus(QApplication::focusWidget())
    , m_shadow(panelRadius, shadowRadius, shadowOffset, shadowOpacity)
{
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new PaletteDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The field keeps the focus: the keys reach the list through the palette.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    Avatar::repaintWhenPhotosArrive(m_list->viewport());

    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(new Divider(m_panel));
    column->addWidget(m_list);
    column->addWidget(new Divider(m_panel));
    column->addWidget(m_footer);

    auto *overlay = new QVBoxLayout(this);
    overlay->setContentsMargins(0, panelTop, 0, 0);
    overlay->addWidget(m_panel, 0, Qt::AlignHCenter | Qt::AlignTop);
    overlay->addStretch();

    m_panel->installEventFilter(this);
    QLineEdit *search = field();
    search->installEventFilter(this);
    connect(search, &QLineEdit::textEdited, m_model, &PaletteModel::setQuery);
    connect(m_model, &PaletteModel::queryChanged, search, [search](const QString &query) {
        if (search->text() != query)
            search->setText(query);
    });
    connect(m_model, &PaletteModel::sectionsChanged, this, &CommandPalette::showSections);
    connect(m_model, &PaletteModel::highlightedChanged, this, &CommandPalette::showHighlight);
    connect(m_model, &PaletteModel::searchingChanged, m_header, &PaletteHeader::setSearching);
    connect(m_model, &PaletteModel::modeChanged, this, &CommandPalette::showMode);
    connect(&m_store, &AppStore::isDemoChanged, this, [this] { m_footer->setDemo(m_store.isDemo()); });
    connect(m_list, &QAbstractItemView::entered, m_model, [this](const QModelIndex &index) {
        const int row = m_rows->rowAt(index);
        if (row >= 0)
            m_model->setHighlighted(row);
    });
    connect(m_list, &QAbstractItemView::clicked, m_model,
            [this](const QModelIndex &index) { m_model->activate(m_rows->rowAt(index)); });

    m_footer->setDemo(m_store.isDemo());
    showMode();
}

QLineEdit *CommandPalette::field() const
{
    return m_header->field();
}

void CommandPalette::showMode()
{
    const std::optional<PaletteMode> &mode = m_store.palette();
    const auto *picker = mode ? std::get_if<PaletteMode::Picker>(&mode->value) : nullptr;
    m_header->setPicker(picker ? std::optional(picker->kind) : std::nullopt);
    m_footer->setRoot(!picker);
    showSections();
    field()->setFocus(Qt::OtherFocusReason);
}

void CommandPalette::showSections()
{
    m_rows->setSections(m_model->sections(), m_model->searching());
    m_rows->setHighlighted(m_model->highlighted());
    m_header->setTargets(m_model->targetKeys());
    fitListHeight();
}

void CommandPalette::showHighlight(int row)
{
    m_rows->setHighlighted(row);
    const QModelIndex index = m_rows->indexOfRow(row);
    if (index.isValid())
        m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// The list takes the height of its entries, up to its maximum and to the room the window leaves it between
// the header and the footer, so that the whole panel stays inside the window; beyond that it scrolls. It
// always shows one row.
void CommandPalette::fitListHeight()
{
    int height = 2 * listPadding;
    QStyleOptionViewItem option;
    option.initFrom(m_list);
    for (int entry = 0; entry < m_rows->rowCount() && height < maximumListHeight; ++entry)
        height += m_list->itemDelegate()->sizeHint(option, m_rows->index(entry)).height();
    const int room = this->height() - panelTop - bottomRoom - m_header->sizeHint().height() -
                     m_footer->sizeHint().height() - 2 * dividerHeight;
    const int least = 2 * listPadding + OptionRow::height;
    m_list->setFixedHeight(std::min(height, std::max(least, std::min(maximumListHeight, room))));
}

bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    // The panel's shadow lies on the backdrop: it moves with the panel.
    if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        update();
        return false;
    }
    if (watched != field())
        return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // The palette's keys win over any menu shortcut made of the same keys.
    if (type == QEvent::ShortcutOverride) {
        if (isPaletteKey(key->key()))
            event->accept();
        return false;
    }
    // Tab would send the focus to the screen under the palette, out of reach of the keys.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return true;
    return m_model->handleKey(KeyPress{key->key(), key->modifiers(), key->text()});
}

void CommandPalette::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, backdropOpacity));
    // Painted here from a picture blurred once, rather than by an effect on the panel that would blur it
    // again at every repaint of the panel (each blink of the caret).
    painter.setRenderHint(QPainter::Antialiasing);
    m_shadow.paint(painter, m_panel->geometry());
}

void CommandPalette::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_panel->geometry().contains(event->position().toPoint()))
        m_store.setPalette(std::nullopt);
}

void CommandPalette::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitListHeight();
}

void CommandPalette::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    field()->setFocus(Qt::OtherFocusReason);
}

void CommandPalette::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!field()->hasFocus())
        return;
    // Left to itself, the focus would move on to the next field of the screen below, which would then take
    // the list keys as text.
    if (m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->window() == window())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    else
        field()->clearFocus();
}
