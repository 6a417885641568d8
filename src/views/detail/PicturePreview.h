#pragma once

#include <QAbstractScrollArea>
#include <QCoroTask>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

// A picture shown whole in the space it has, never enlarged past its own size; a double click shows it at
// its own size (scrolling) and back, Ctrl and the wheel zoom in and out.
class PicturePreview : public QAbstractScrollArea
{
    Q_OBJECT

public:
    // Pictures are decoded no larger than this on either side: anything bigger is scaled down while it is
    // read, so a picture of enormous dimensions costs no more memory than this.
    static constexpr int largestSide = 4096;

    struct Decoded
    {
        // Null when the file could not be read as a picture, or is too large to decode at all.
        QImage image;
        // The picture's own size as its file declares it; invalid when unknown.
        QSize fileSize;
    };

    // Reads the picture, scaled down to fit `largestSide`, turned as its metadata says. Any thread.
    static Decoded decode(const QString &path);
    // The same on a worker thread, so that a large picture never holds up the window.
    static QCoro::Task<Decoded> decodeAway(QString path);

    explicit PicturePreview(QWidget *parent = nullptr);

    void setImage(QImage image);
    const QImage &image() const { return m_image; }
    // The scale the picture is drawn at (1 = its decoded pixels, in device-independent pixels).
    qreal scale() const;
    bool isFitting() const { return !m_zoom.has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void setZoom(std::optional<qreal> zoom);
    void updateScrollBars();
    QSizeF drawnSize() const;

    QImage m_image;
    QPixmap m_pixmap;
    // None: the picture fits the view.
    std::optional<qreal> m_zoom;
};
