#include "views/detail/Breadcrumb.h"

#include "store/AppStore.h"
#include "views/components/ProjectBadge.h"
#include "views/components/SymbolView.h"
#include "views/components/ToneLabel.h"
#include "views/components/ToolTipText.h"
#include "views/components/TypeIcon.h"
#include "views/theme/Theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

// A button drawn as text on nothing: the breadcrumb's parent and key. Tab reaches it as any button, and it
// wears the focus ring then.
QToolButton *crumbButton(const QString &text, const QFont &font, TextStyle style, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QString(text).replace(QLatin1Char('&'), QLatin1String("&&")));
    button->setFont(font);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    QPalette colours = button->palette();
    colours.setColor(QPalette::ButtonText, Theme::text(colours, style));
    button->setPalette(colours);
    return button;
}

// A crumb as wide as its icon and text with a little room around them: the button's own size hint leaves
// two spaces' worth beside the text, which reads as a gap after the crumb.
void fitCrumb(QToolButton *button, const QString &text)
{
    constexpr int frame = 8;
    constexpr int iconGap = 4;
    int width = QFontMetrics(button->font()).horizontalAdvance(text) + frame;
    if (!button->icon().isNull())
        width += button->iconSize().width() + iconGap;
    button->setFixedWidth(width);
}

QIcon typeIcon(const IssueType &type, int side, qreal ratio)
{
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    TypeIcon::paint(painter, QRectF(0, 0, side, side), type);
    return QIcon(picture);
}

} // namespace

Breadcrumb::Breadcrumb(AppStore &store, const Issue &issue, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_issue(issue)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("breadcrumb"));
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    rebuild();
    // The project's badge and name come when the projects do.
    connect(&m_store, &AppStore::projectsChanged, this, &Breadcrumb::rebuild);
}

void Breadcrumb::update(const Issue &issue)
{
    if (issue.key == m_issue.key && issue.projectKey == m_issue.projectKey &&
        issue.parent == m_issue.parent && issue.type == m_issue.type)
        return;
    m_issue = issue;
    rebuild();
}

// Only buttons and labels live here, never a field the user types in: making them again loses nothing.
void Breadcrumb::rebuild()
{
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_parentButton = nullptr;
    const QFont font = Theme::font(12);
    if (const std::optional<Project> project = m_store.project(m_issue.projectKey)) {
        m_row->addWidget(new ProjectBadge(*project, 16, this));
        auto *name = new ToneLabel(project->name, TextStyle::secondary, font, this);
        name->setObjectName(QStringLiteral("projectName"));
        // The project's name gives way first in a narrow inspector, down to its first letters, so that the
        // inspector's least width never pushes the window past a small screen.
        name->setMinimumWidth(std::min(name->sizeHint().width(), QFontMetrics(font).averageCharWidth() * 6));
        m_row->addWidget(name);
        addSeparator();
    }
    if (const std::optional<IssueRef> &parent = m_issue.parent) {
        m_parentButton = crumbButton(parent->key, font, TextStyle::secondary, this);
        m_parentButton->setObjectName(QStringLiteral("parentButton"));
        ToolTipText::set(*m_parentButton, parent->summary);
        if (parent->type) {
            m_parentButton->setIcon(typeIcon(*parent->type, 10, devicePixelRatioF()));
            m_parentButton->setIconSize(QSize(10, 10));
            m_parentButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        fitCrumb(m_parentButton, parent->key);
        const QString parentKey = parent->key;
        connect(m_parentButton, &QToolButton::clicked, this, [this, parentKey] {
            m_store.setFocusedKey(parentKey);
            m_store.setInspectorKey(parentKey);
        });
        m_row->addWidget(m_parentButton);
        addSeparator();
    }
    if (m_issue.type)
        m_row->addWidget(new TypeIcon(*m_issue.type, 11, this));
    QFont keyFont = font;
    keyFont.setWeight(QFont::Medium);
    m_keyButton = crumbButton(m_issue.key, keyFont, TextStyle::primary, this);
    m_keyButton->setObjectName(QStringLiteral("keyButton"));
    m_keyButton->setToolTip(QStringLiteral("Copier la clé"));
    connect(m_keyButton, &QToolButton::clicked, this, [this] { m_store.copyKeys(QStringList{m_issue.key}); });
    m_row->addWidget(m_keyButton);
    m_row->addStretch(1);
}

void Breadcrumb::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The buttons' text colours are taken from the palette: a new appearance gives new ones.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void Breadcrumb::addSeparator()
{
    auto *chevron = new SymbolView(QStringLiteral("chevron.right"), TextStyle::tertiary, 8, this);
    chevron->setObjectName(QStringLiteral("separator"));
    m_row->addWidget(chevron);
}
