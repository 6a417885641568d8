/*
 * Paints the offered people as rows on a floating panel and reports the one pressed. setUsers()
 * stores the list and the highlight, and the height follows from the number of people. Painting
 * and hit testing both take their rows from rowRect(), so a press lands on the row that is seen.
 * The widget never moves the highlight by itself: whoever fills it passes the new one in.
 */
#include "views/mentions/MentionSuggestions.h"

#include "views/components/Avatar.h"
#include "views/components/GlassPainter.h"
#include "views/components/KeyCap.h"
#include "views/theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int suggestionPanelPadding = 6;
constexpr int suggestionRowSpacing = 1;
constexpr int suggestionRowPadding = 10;
constexpr int suggestionAvatarSide = 20;
constexpr int suggestionRowGap = 9;
constexpr qreal suggestionPanelRadius = 14;
constexpr qreal suggestionRowRadius = 8;

QFont suggestionTitleFont()
{
    return Theme::font(11, QFont::DemiBold);
}

QFont suggestionNameFont()
{
    return Theme::font(13, QFont::Medium);
}

QFont suggestionMailFont()
{
    return Theme::font(11);
}

} // namespace

MentionSuggestions::MentionSuggestions(QWidget *parent)
    : QWidget(parent)
    , m_shadow(suggestionPanelRadius, 16, 6, 0.18)
{
    setObjectName(QStringLiteral("mentionSuggestions"));
    // MentionController acts on keys only while the editor has the focus, so a click here must not
    // take it away.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // The margins leave room around the panel for its shadow; contentsRect() is then the panel
    // itself.
    setContentsMargins(m_shadow.reach());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Mentionner"));
    Avatar::repaintWhenPhotosArrive(this);
}

void MentionSuggestions::setUsers(const QList<JiraUser> &users, int highlighted)
{
    // An index of 5 with three people becomes 2. The empty list is handled apart because
    // std::clamp needs a lower bound no greater than the upper one, and 0 to -1 is not such a
    // range.
    const int clamped = users.isEmpty() ? 0 : std::clamp(highlighted, 0, int(users.size()) - 1);
    if (users == m_users && clamped == m_highlighted)
        return;
    // Only the number of people changes the size; new names or another highlight need just a
    // repaint.
    const bool resized = users.size() != m_users.size();
    m_users = users;
    m_highlighted = clamped;
    if (resized)
        updateGeometry();
    update();
}

int MentionSuggestions::titleHeight() const
{
    // 4 above the line of text and 2 below. paintEvent() takes the same 6 off again to get the
    // bare height of the font, so these numbers must change together.
    return 4 + QFontMetrics(suggestionTitleFont()).height() + 2;
}

QRect MentionSuggestions::panelRect() const
{
    return contentsRect();
}

QRect MentionSuggestions::rowRect(int index) const
{
    const QRect panel = panelRect().adjusted(suggestionPanelPadding, suggestionPanelPadding,
                                             -suggestionPanelPadding, -suggestionPanelPadding);
    // A spacing comes before each row, the first included, so row i starts i whole steps of height
    // and spacing below the first.
    const int top =
        panel.top() + titleHeight() + suggestionRowSpacing + index * (rowHeight + suggestionRowSpacing);
    return QRect(panel.left(), top, panel.width(), rowHeight);
}

QSize MentionSuggestions::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int rows = int(m_users.size());
    // One spacing is counted per row, as in rowRect(), which leaves exactly the panel padding
    // under the last row.
    const int height = 2 * suggestionPanelPadding + titleHeight() + rows * (rowHeight + suggestionRowSpacing);
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void MentionSuggestions::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect panel = panelRect();
    // The shadow goes first, so that the panel's fill, which is not fully opaque, is laid over it.
    m_shadow.paint(painter, panel);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.94f);
    const QPainterPath shape = GlassPainter::roundedRect(panel, suggestionPanelRadius);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, QPen(Theme::primary(palette(), 0.14), 1));

    const QRect inner = panel.adjusted(suggestionPanelPadding, suggestionPanelPadding,
                                       -suggestionPanelPadding, -suggestionPanelPadding);
    painter.setFont(suggestionTitleFont());
    painter.setPen(Theme::text(palette(), TextStyle::secondary));
    painter.drawText(QRect(inner.left() + suggestionRowPadding, inner.top() + 4,
                           inner.width() - 2 * suggestionRowPadding, titleHeight() - 6),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mentionner"));

    for (int i = 0; i < m_users.size(); ++i) {
        const JiraUser &user = m_users.at(i);
        const QRect row = rowRect(i);
        // Painted before the row's content, which would otherwise be covered by the tint.
        if (i == m_highlighted)
            painter.fillPath(GlassPainter::roundedRect(row, suggestionRowRadius),
                             Theme::primary(palette(), 0.09));
        int x = row.left() + suggestionRowPadding;
        const QRectF avatar(x, row.center().y() - suggestionAvatarSide / 2.0 + 0.5, suggestionAvatarSide,
                            suggestionAvatarSide);
        Avatar::paint(painter, avatar, user, Avatar::photoToPaint(painter, avatar, user));
        x += suggestionAvatarSide + suggestionRowGap;
        // QRect::right() is the last pixel inside the row, not the edge after it, hence the + 1
        // when the key cap is placed against it.
        int right = row.right() - suggestionRowPadding;
        if (i == m_highlighted) {
            const QString key = QStringLiteral("↩");
            const QSize cap = KeyCap::sizeFor(key);
            KeyCap::paint(painter,
                          QRectF(right - cap.width() + 1, row.center().y() - cap.height() / 2.0 + 0.5,
                                 cap.width(), cap.height()),
                          key, palette());
            // The cap takes its room before the name is measured, so the highlighted row may cut
            // short a name that fits in the others.
            right -= cap.width() + 4;
        }
        const QFontMetrics nameMetrics(suggestionNameFont());
        // Never negative, even when the avatar and the cap leave no room for the name.
        const int nameRoom = std::max(0, right - x);
        const QString name = nameMetrics.elidedText(user.name, Qt::ElideRight, nameRoom);
        painter.setFont(suggestionNameFont());
        painter.setPen(Theme::text(palette(), TextStyle::primary));
        painter.drawText(QRect(x, row.top(), nameRoom, row.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += nameMetrics.horizontalAdvance(name) + suggestionRowGap;
        // The name is served first and the e-mail gets what is left. A name that fills its room
        // puts x a gap of 9 beyond `right`, so the difference is -9 and no e-mail is drawn.
        if (user.email && right - x > 12) {
            const QFontMetrics mailMetrics(suggestionMailFont());
            painter.setFont(suggestionMailFont());
            painter.setPen(Theme::text(palette(), TextStyle::secondary));
            painter.drawText(QRect(x, row.top(), right - x, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             mailMetrics.elidedText(*user.email, Qt::ElideRight, right - x));
        }
    }
}

void MentionSuggestions::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_users.size(); ++i) {
        // A press picks at once, without waiting for the release. One on the title, the padding or
        // the space between rows matches no row and goes to QWidget.
        if (rowRect(i).contains(event->position().toPoint())) {
            event->accept();
            Q_EMIT picked(m_users.at(i));
            return;
        }
    }
    QWidget::mousePressEvent(event);
}
