/*
 * Shows the connected workspace as a self-painted button with a menu, beside the search and new
 * issue buttons. Everything displayed is derived from the store: its service, user and demo
 * signals lead to refresh, which relabels the button and rebuilds the menu from scratch. Actions
 * go the other way, as calls on the store or the window opener, or as an address handed to the
 * browser. Nothing about the workspace is kept here except the label last given to the button.
 */
#include "views/shell/WorkspaceHeader.h"

#include "services/IssueService.h"
#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "views/WindowOpener.h"
#include "views/components/FocusRing.h"
#include "views/components/GlassCircleButton.h"
#include "views/components/MenuText.h"
#include "views/components/ProjectBadge.h"
#include "views/components/ShortcutText.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// The domain under which the tracker hosts its cloud sites; a workspace is named without it.
const QString cloudDomainSuffix = QStringLiteral(".atlassian.net");

constexpr int tileSize = 22;
constexpr int labelSpacing = 8;
constexpr int chevronSize = 9;
// The face stands this far inside the button, so that the focus ring around it clears the tile.
constexpr int ringRoom = 3;

QFont nameFont()
{
    return Theme::font(13, QFont::DemiBold);
}

// The workspace's tile, name and chevron, drawn as the face of the button that opens its menu.
class WorkspaceButton : public QToolButton
{
public:
    explicit WorkspaceButton(QWidget *parent)
        : QToolButton(parent)
    {
        // A press opens the menu at once, so the button needs no clicked handler.
        setPopupMode(QToolButton::InstantPopup);
        setCursor(Qt::PointingHandCursor);
        // Fixed at its ideal size: the workspace's name is never cut short.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setLabel(const QString &initial, const QString &name)
    {
        m_initial = initial;
        m_name = name;
        setAccessibleName(name);
        // The size policy is fixed, so the layout has to ask for sizeHint again when the name
        // changes; the repaint below covers a new label of the same width.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const qreal nameWidth = QFontMetricsF(nameFont()).horizontalAdvance(m_name);
        // Must add up to what paintEvent lays out. For a name 40.5 pixels wide: 22 + 8 + 40.5 + 8
        // + 9 is rounded up to 88, then one pixel on each side and twice the ring room make 96.
        return {int(std::ceil(tileSize + labelSpacing + nameWidth + labelSpacing + chevronSize)) + 2 +
                    2 * ringRoom,
                tileSize + 4 + 2 * ringRoom};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The base class is not called, so the style draws neither its button nor its menu arrow, and
    // the focus ring has to be painted here as well.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal middle = height() / 2.0;
        const QRectF tile(ringRoom + 1, middle - tileSize / 2.0, tileSize, tileSize);
        const QColor accent = Theme::accent();
        QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
        gradient.setColorAt(0, accent.lighter(118));
        gradient.setColorAt(1, accent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(tile, 6, 6);
        QFont initialFont = Theme::font(11, QFont::Bold);
        painter.setFont(initialFont);
        painter.setPen(Qt::white);
        painter.drawText(tile, Qt::AlignCenter | Qt::TextSingleLine, m_initial);

        qreal x = tile.right() + labelSpacing;
        // What sizeHint reserved for the name: at a width of 96 the text starts at 34, and 96 - 34
        // - 8 - 9 - 1 - 3 leaves 41 for a name of 40.5. In a button squeezed below its ideal size
        // this can turn negative, hence the floor of 0 when eliding.
        const qreal room = width() - x - labelSpacing - chevronSize - 1 - ringRoom;
        const QString name =
            QFontMetricsF(nameFont()).elidedText(m_name, Qt::ElideRight, std::max<qreal>(0, room));
        painter.setFont(nameFont());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRectF nameRect(x, 0, room, height());
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        // Measures the name as drawn, not the full one, so the chevron follows directly after a
        // shortened name.
        x += QFontMetricsF(nameFont()).horizontalAdvance(name) + labelSpacing;
        Symbols::paint(painter, QRectF(x, middle - chevronSize / 2.0 + 1, chevronSize, chevronSize),
                       u"chevron.down", Theme::text(palette(), TextStyle::secondary));
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()), 7, 7);
        FocusRing::paintIfShown(painter, *this, edge);
    }

private:
    QString m_initial;
    QString m_name;
};

} // namespace

WorkspaceHeader::WorkspaceHeader(AppStore &store, WindowOpener &opener, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_opener(opener)
    , m_menuButton(new WorkspaceButton(this))
    , m_menu(new QMenu(this))
    , m_search(new GlassCircleButton(
          CommandTable::of(CommandId::palette).symbol,
          ShortcutText::withHint(QStringLiteral("Rechercher"), CommandTable::of(CommandId::palette)), this))
    , m_newIssue(new GlassCircleButton(CommandTable::of(CommandId::newIssue).symbol,
                                       ShortcutText::withHint(CommandTable::of(CommandId::newIssue).title,
                                                              CommandTable::of(CommandId::newIssue)),
                                       this))
{
    auto *row = new QHBoxLayout(this);
    // The workspace's tile stands 14 pixels in, as the rows' icons below it.
    row->setContentsMargins(14 - ringRoom, 8 - ringRoom, 14, 8 - ringRoom);
    row->setSpacing(8);
    m_menuButton->setObjectName(QStringLiteral("workspaceMenuButton"));
    m_menuButton->setMenu(m_menu);
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_search->setObjectName(QStringLiteral("searchButton"));
    m_newIssue->setObjectName(QStringLiteral("newIssueButton"));
    buttons->addWidget(m_search);
    buttons->addWidget(m_newIssue);
    row->addLayout(buttons);

    connect(m_search, &QAbstractButton::clicked, this, [this] { m_store.togglePalette(); });
    connect(m_newIssue, &QAbstractButton::clicked, this, [this] { m_store.newIssue(); });

    // The three signals can share one list because their member pointers have the same type.
    for (auto changed : {&AppStore::serviceChanged, &AppStore::meChanged, &AppStore::isDemoChanged})
        connect(&m_store, changed, this, &WorkspaceHeader::refresh);
    // The signals only report later changes, so the first label and menu are filled in here.
    refresh();
}

QString WorkspaceHeader::workspaceName(const QString &siteName)
{
    // Works on a copy, since remove edits the string in place. A name without the suffix comes
    // back unchanged.
    return QString(siteName).remove(cloudDomainSuffix, Qt::CaseSensitive);
}

QString WorkspaceHeader::initial(const QString &siteName)
{
    return ProjectBadge::initial(siteName);
}

std::optional<QUrl> WorkspaceHeader::browserAddress(const QString &siteName)
{
    // Built part by part: a name that is not a plain host (an address with a scheme, a port, a path, spaces)
    // is refused rather than read as some other address.
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(siteName, QUrl::StrictMode);
    // An empty name can still leave a valid URL holding just the scheme, so the host is checked
    // too.
    if (!address.isValid() || address.host().isEmpty())
        return std::nullopt;
    return address;
}

QString WorkspaceHeader::siteName() const
{
    // Empty while the store has no service. The label then has no name, and the menu's browser row
    // opens nothing because browserAddress returns none.
    return m_store.service() ? m_store.service()->siteName() : QString();
}

void WorkspaceHeader::refresh()
{
    const QString site = siteName();
    // The cast holds because the constructor always puts a WorkspaceButton in this member; the
    // header can only name its base, as the class is local to this file.
    static_cast<WorkspaceButton *>(m_menuButton)->setLabel(initial(site), workspaceName(site));
    fillMenu();
}

void WorkspaceHeader::fillMenu()
{
    // Clearing deletes the actions the menu created, and their connections with them, so repeated
    // refreshes do not pile up rows or handlers.
    m_menu->clear();
    const auto symbol = [](const char *name) {
        return Symbols::icon(QString::fromLatin1(name), TextStyle::primary);
    };

    // The name and address rows are disabled because they only inform. The separator belongs to
    // this block, so without a user the menu starts directly with the settings.
    if (const std::optional<JiraUser> &me = m_store.me()) {
        m_menu->addAction(MenuText::plain(me->name))->setEnabled(false);
        if (me->email && !me->email->isEmpty())
            m_menu->addAction(MenuText::plain(*me->email))->setEnabled(false);
        m_menu->addSeparator();
    }
    connect(m_menu->addAction(symbol("gear"), QStringLiteral("Réglages…")), &QAction::triggered, this,
            [this] { m_opener.openSettings(); });
    // Captured by value below: the handler runs long after this function has returned, and it
    // opens the same site that the row's title names.
    const QString site = siteName();
    connect(m_menu->addAction(symbol("safari"), QStringLiteral("Ouvrir ") + MenuText::plain(site)),
            &QAction::triggered, this, [site] {
                if (const std::optional<QUrl> address = browserAddress(site))
                    QDesktopServices::openUrl(*address);
            });
    m_menu->addSeparator();
    // Only the wording depends on the demo flag; both versions of the row call signOut. A change
    // of the flag triggers a refresh, which keeps the title current.
    const QString signOut =
        m_store.isDemo() ? QStringLiteral("Quitter le mode démo") : QStringLiteral("Se déconnecter");
    connect(m_menu->addAction(symbol("rectangle.portrait.and.arrow.right"), signOut), &QAction::triggered,
            this, [this] { m_store.signOut(); });
}
