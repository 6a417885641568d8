#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "views/components/ImageLoader.h"

class BusyIndicator;

// A picture from a web address (a thumbnail, an attached picture), fetched through the shared image loader:
// a small turning indicator while it loads, the picture once it is there, a faint "photo" symbol when it
// could not be had. The picture keeps its proportions, fitting inside the widget or filling it and cropped,
// within corners rounded to the given radius. It loads once it is first on screen; a picture already in the
// loader's cache is drawn at once, without a frame of the indicator. Nothing failed is retried until the
// address changes or the widget is made anew.
class RemoteImage : public QWidget
{
    Q_OBJECT

public:
    enum class ContentMode
    {
        fit,
        fill,
    };

    RemoteImage(QUrl url, ContentMode mode, QWidget *parent = nullptr);
    ~RemoteImage() override;

    const QUrl &url() const { return m_url; }
    // Starts again with another address. A failure stays shown until that address has loaded.
    void setUrl(QUrl url);
    ContentMode contentMode() const { return m_mode; }
    void setCornerRadius(qreal radius);

    // The picture once loaded; null until then and after a failure.
    const QImage &image() const { return m_image; }
    // The last load ended without a picture.
    bool failed() const { return m_failed; }

    QSize sizeHint() const override;

protected:
    // The place the picture is decoded for, in device pixels: the widget, which the picture fits or fills.
    virtual ImageLoader::Bound pictureBound() const;

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeCachedImage();
    void startLoading();
    void showState();
    static QCoro::Task<> load(QPointer<RemoteImage> self, quint64 generation, QUrl url,
                              ImageLoader::Bound bound);

    QUrl m_url;
    ContentMode m_mode;
    qreal m_cornerRadius = 0;
    QImage m_image;
    bool m_failed = false;
    // Bumped by every load started or abandoned, so that only the latest load's answer is taken.
    quint64 m_generation = 0;
    bool m_loading = false;
    // The picture scaled for the widget's current size and pixel ratio.
    QPixmap m_scaled;
    BusyIndicator *m_spinner;
};
