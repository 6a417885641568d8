#include "views/components/Avatar.h"

#include "models/StableHash.h"
#include "views/components/ImageLoader.h"
#include "views/components/MenuIconCache.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace {

// Menu pictures: a 16-pixel avatar with one pixel around it, drawn at twice the
// resolution.
constexpr int menuAvatarSize = 16;
constexpr int menuPadding = 1;
constexpr qreal menuScale = 2;

void paintPlaceholder(QPainter &painter, const QRectF &frame)
{
    const QColor neutral = Theme::neutral();
    constexpr qreal lineWidth = 1.2;
    QPen pen(neutral, lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt measures dashes in line widths: 2 pixels on, 2 off.
    pen.setDashPattern({2 / lineWidth, 2 / lineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = lineWidth / 2;
    painter.drawEllipse(frame.adjusted(inset, inset, -inset, -inset));

    const qreal symbol = frame.width() * 0.45;
    const QRectF symbolFrame(frame.center().x() - symbol / 2, frame.center().y() - symbol / 2, symbol,
                             symbol);
    Symbols::paint(painter, symbolFrame, u"person.fill", neutral);
}

void paintInitials(QPainter &painter, const QRectF &frame, const JiraUser &user)
{
    const QColor base = Avatar::discColor(user.id);
    // A single colour's gentle gradient: a little lighter at the top.
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    gradient.setColorAt(0, base.lighter(112));
    gradient.setColorAt(1, base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(frame);

    painter.setPen(Qt::white);
    painter.setFont(Theme::font(frame.width() * 0.4, QFont::DemiBold));
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, user.initials());
}

void paintPhoto(QPainter &painter, const QRectF &frame, const QImage &photo)
{
    QPainterPath circle;
    circle.addEllipse(frame);
    painter.setClipPath(circle, Qt::IntersectClip);
    // Scaled to fill: the shorter side fits the circle, the longer one is cropped
    // evenly.
    const QSizeF filled = QSizeF(photo.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(frame.center().x() - filled.width() / 2, frame.center().y() - filled.height() / 2,
                        filled.width(), filled.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, photo);
}

} // namespace

Avatar::Avatar(std::optional<JiraUser> user, int size, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    setUser(std::move(user));
}

void Avatar::setUser(std::optional<JiraUser> user)
{
    const std::optional<QUrl> before = photoUrl();
    m_user = std::move(user);
    setToolTip(toolTipFor(m_user));
    // The photo belongs to an address: a new address starts from the initials
    // again.
    if (photoUrl() != before) {
        m_photo = QImage();
        if (isVisible())
            startLoading();
    }
    update();
}

void Avatar::paint(QPainter &painter, const QRectF &frame, const std::optional<JiraUser> &user,
                   const QImage &photo)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!user)
        paintPlaceholder(painter, frame);
    else if (photo.isNull())
        paintInitials(painter, frame, *user);
    else
        paintPhoto(painter, frame, photo);
    painter.restore();
}

QImage Avatar::photoToPaint(const QPainter &painter, const QRectF &frame, const std::optional<JiraUser> &user)
{
    if (!user || !user->avatarURL)
        return QImage();
    ImageLoader &loader = ImageLoader::shared();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Asks again only when the cached photo is smaller than this frame needs.
    loader.request(*user->avatarURL, {(frame.size() * ratio).toSize(), Qt::KeepAspectRatioByExpanding});
    return loader.cached(*user->avatarURL);
}

void Avatar::repaintWhenPhotosArrive(QWidget *viewport)
{
    QObject::connect(&ImageLoader::shared(), &ImageLoader::imageReady, viewport,
                     [viewport] { viewport->update(); });
}

QColor Avatar::discColor(const QString &userId)
{
    const qreal hue = static_cast<qreal>(stableHash(userId) % 360) / 360;
    return QColor::fromHsvF(hue, 0.42, 0.72);
}

QString Avatar::toolTipFor(const std::optional<JiraUser> &user)
{
    return Qt::convertFromPlainText(user ? user->name : u"Non assigné"_qs, Qt::WhiteSpaceNormal);
}

QIcon Avatar::menuImage(const std::optional<JiraUser> &user)
{
    const QString key = u"avatar-"_qs + (user ? user->id : u"none"_qs);
    return MenuIconCache::icon(key, [&user] {
        constexpr int side = menuAvatarSize + 2 * menuPadding;
        QImage picture(QSize(side, side) * menuScale, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(menuScale);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // Never the photo: menus are built at once, and a picture cannot wait for
        // the network.
        paint(painter, QRectF(menuPadding, menuPadding, menuAvatarSize, menuAvatarSize), user, QImage());
        return picture;
    });
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_user, m_photo);
}

void Avatar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startLoading();
}

void Avatar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    ++m_generation;
}

std::optional<QUrl> Avatar::photoUrl() const
{
    return m_user ? m_user->avatarURL : std::nullopt;
}

void Avatar::startLoading()
{
    ++m_generation;
    const std::optional<QUrl> url = photoUrl();
    if (!url) {
        m_photo = QImage();
        update();
        return;
    }
    m_photo = ImageLoader::shared().cached(*url);
    update();
    // Also when a photo is cached: it may have been decoded for a smaller frame than this one.
    load(this, m_generation, *url);
}

QCoro::Task<> Avatar::load(QPointer<Avatar> self, quint64 generation, QUrl url)
{
    // The photo fills the round frame: it is decoded to cover it, at the screen's pixels.
    const QSize pixels = (QSizeF(self->size()) * self->devicePixelRatioF()).toSize();
    const QImage photo = co_await ImageLoader::shared().image(url, {pixels, Qt::KeepAspectRatioByExpanding});
    if (!self || self->m_generation != generation || (photo.isNull() && !self->m_photo.isNull()))
        co_return;
    self->m_photo = photo;
    self->update();
}
