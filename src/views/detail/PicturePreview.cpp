/*
 * Decodes a picture to a bounded size, off the caller's thread if wanted, then draws it fitted or
 * zoomed in a scroll area. Decoding yields a QImage, which setImage() turns into the pixmap that
 * gets painted. An empty zoom means "fit", and scale() then follows the viewport; painting and
 * scroll ranges both derive from it, so each change of zoom, image or viewport size recomputes the
 * ranges.
 */
#include "views/detail/PicturePreview.h"

#include "services/WorkerThread.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr qreal smallestZoom = 0.05;
constexpr qreal largestZoom = 8.0;
// One notch of the wheel zooms by this factor.
constexpr qreal zoomStep = 1.25;

} // namespace

PicturePreview::Decoded PicturePreview::decode(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    Decoded decoded;
    decoded.fileSize = reader.size();
    if (decoded.fileSize.isValid()) {
        const QSize bound(largestSide, largestSide);
        // The size must be set before read() to take effect during decoding. The bound is square,
        // so a quarter turn from the metadata still fits: 8192×2048 is read as 4096×1024.
        if (decoded.fileSize.width() > largestSide || decoded.fileSize.height() > largestSide)
            reader.setScaledSize(decoded.fileSize.scaled(bound, Qt::KeepAspectRatio));
    }
    // Beyond this the reader's allocation limit refuses the picture, so no file can exhaust memory.
    decoded.image = reader.read();
    return decoded;
}

QCoro::Task<PicturePreview::Decoded> PicturePreview::decodeAway(QString path)
{
    return WorkerThread::run(std::function([path] { return decode(path); }));
}

PicturePreview::PicturePreview(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Window);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void PicturePreview::setImage(QImage image)
{
    m_image = std::move(image);
    m_pixmap = QPixmap::fromImage(m_image);
    m_zoom.reset();
    updateScrollBars();
    viewport()->update();
}

// An explicit zoom wins; otherwise the tighter side decides, capped at 1. A 4000×3000 picture in
// an 800×600 viewport gives 0.2. The null check avoids dividing by a zero size.
qreal PicturePreview::scale() const
{
    if (m_zoom)
        return *m_zoom;
    if (m_image.isNull())
        return 1.0;
    const QSizeF own = m_image.deviceIndependentSize();
    const QSizeF room = viewport()->size();
    return std::min({1.0, room.width() / own.width(), room.height() / own.height()});
}

QSizeF PicturePreview::drawnSize() const
{
    return m_image.deviceIndependentSize() * scale();
}

void PicturePreview::setZoom(std::optional<qreal> zoom)
{
    // Limits apply to an explicit zoom only; a fitted picture may be drawn smaller than the lowest
    // of them.
    if (zoom)
        zoom = std::clamp(*zoom, smallestZoom, largestZoom);
    m_zoom = zoom;
    updateScrollBars();
    viewport()->update();
}

void PicturePreview::updateScrollBars()
{
    const QSize drawn = drawnSize().toSize();
    const QSize room = viewport()->size();
    // The range is the part that overflows: 1000 drawn in 600 of room scrolls from 0 to 400. A
    // picture that fits gets an empty range, which hides the bar under the as-needed policy.
    horizontalScrollBar()->setRange(0, std::max(0, drawn.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, drawn.height() - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
}

void PicturePreview::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF drawn = drawnSize();
    const QSizeF room = viewport()->size();
    // Centred while smaller than the view, scrolled once larger.
    const qreal x =
        drawn.width() < room.width() ? (room.width() - drawn.width()) / 2 : -horizontalScrollBar()->value();
    const qreal y =
        drawn.height() < room.height() ? (room.height() - drawn.height()) / 2 : -verticalScrollBar()->value();
    painter.drawPixmap(QRectF(QPointF(x, y), drawn), m_pixmap, QRectF(m_pixmap.rect()));
}

void PicturePreview::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PicturePreview::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_image.isNull())
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    setZoom(m_zoom ? std::nullopt : std::optional<qreal>(1.0));
}

void PicturePreview::wheelEvent(QWheelEvent *event)
{
    if (m_image.isNull() || !(event->modifiers() & Qt::ControlModifier))
        return QAbstractScrollArea::wheelEvent(event);
    // Qt reports 120 per ordinary wheel notch, and finer devices send fractions. Starting from
    // scale() continues from the fitted size without a jump: one notch up turns 0.2 into 0.25, one
    // down into 0.16.
    const qreal notches = event->angleDelta().y() / 120.0;
    setZoom(scale() * std::pow(zoomStep, notches));
    event->accept();
}

// The offsets are ignored because paintEvent() reads the scroll bars itself; without this repaint,
// scrolling would leave the picture where it was.
void PicturePreview::scrollContentsBy(int, int)
{
    viewport()->update();
}
