/*
 * Shows a picture loaded asynchronously, moving between three states: waiting, picture and
 * failure. The cache is tried first; otherwise `startLoading()` launches a coroutine, normally
 * from the show event. A generation number ties each answer to its request, so a hidden widget or
 * a changed address makes the older answer void. Painting scales the picture lazily and keeps the
 * result until the size, pixel ratio or picture changes.
 */
#include "views/components/RemoteImage.h"

#include "views/components/BusyIndicator.h"
#include "views/components/ImageLoader.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

RemoteImage::RemoteImage(QUrl url, ContentMode mode, QWidget *parent)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_mode(mode)
    , m_spinner(new BusyIndicator(this))
{
    takeCachedImage();
    showState();
}

RemoteImage::~RemoteImage() = default;

void RemoteImage::setUrl(QUrl url)
{
    if (url == m_url)
        return;
    m_url = std::move(url);
    // Voids the answer of a load still under way for the former address; clearing `m_loading` then
    // lets a new load start.
    ++m_generation;
    m_loading = false;
    takeCachedImage();
    showState();
    // A hidden widget waits for its show event to start loading.
    if (isVisible() && m_image.isNull())
        startLoading();
}

void RemoteImage::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

QSize RemoteImage::sizeHint() const
{
    // 46 by 46 is a placeholder until the picture gives its own size.
    return m_image.isNull() ? QSize(46, 46) : m_image.deviceIndependentSize().toSize();
}

void RemoteImage::takeCachedImage()
{
    m_image = ImageLoader::shared().cached(m_url);
    // Must go with the old picture: `paintEvent()` compares sizes alone and would keep drawing the
    // old pixels for a new picture of equal size.
    m_scaled = QPixmap();
    updateGeometry();
    if (!m_image.isNull())
        m_failed = false;
}

void RemoteImage::startLoading()
{
    if (m_loading || !m_image.isNull())
        return;
    m_loading = true;
    load(this, ++m_generation, m_url, pictureBound());
}

ImageLoader::Bound RemoteImage::pictureBound() const
{
    // A 46 by 46 widget at pixel ratio 2 asks for 92 by 92 pixels.
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    return {pixels, m_mode == ContentMode::fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio};
}

// Static, with arguments held by value, because the coroutine can outlive the widget: nothing may
// touch a member before `self` is checked.
QCoro::Task<> RemoteImage::load(QPointer<RemoteImage> self, quint64 generation, QUrl url,
                                ImageLoader::Bound bound)
{
    const QImage picture = co_await ImageLoader::shared().image(url, bound);
    // A stale answer leaves `m_loading` alone too, as the flag may by now belong to a newer load.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_loading = false;
    self->m_image = picture;
    self->m_scaled = QPixmap();
    self->m_failed = picture.isNull();
    // The size it asks for is the picture's.
    self->updateGeometry();
    self->showState();
}

void RemoteImage::showState()
{
    // The indicator turns only while there is neither a picture nor a failure to show.
    m_spinner->setVisible(m_image.isNull() && !m_failed);
    update();
}

void RemoteImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Another widget may have brought the picture into the shared cache while this one was hidden.
    if (m_image.isNull())
        takeCachedImage();
    showState();
    startLoading();
}

void RemoteImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off screen the answer is no longer awaited; the loader still finishes the download into its cache,
    // where the next showing finds it.
    if (m_loading) {
        ++m_generation;
        m_loading = false;
    }
}

void RemoteImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_scaled = QPixmap();
}

void RemoteImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    if (m_image.isNull()) {
        if (m_failed) {
            // The symbol keeps the size of the text around it, however large the frame.
            const qreal side = fontMetrics().height();
            const QRectF symbol(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            Symbols::paint(painter, symbol, u"photo", Theme::text(palette(), TextStyle::tertiary));
        }
        return;
    }
    const QSizeF source = m_image.size();
    // A 400 by 200 picture in a 100 by 100 frame becomes 200 by 100 when filling, starting at x =
    // -50, and 100 by 50 when fitting, starting at y = 25.
    const QSizeF placed = source.scaled(
        frame.size(), m_mode == ContentMode::fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(frame.center() - QPointF(placed.width() / 2, placed.height() / 2), placed);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (placed * ratio).toSize();
    // Scaling is costly, so it is redone only when the device pixel size differs; 200 by 100 at
    // ratio 2 needs 400 by 200 pixels.
    if (m_scaled.isNull() || m_scaled.size() != pixels) {
        m_scaled =
            QPixmap::fromImage(m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(frame, m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    } else {
        // A filling picture reaches past the frame and must be cut there.
        painter.setClipRect(frame);
    }
    painter.drawPixmap(target.topLeft(), m_scaled);
}
