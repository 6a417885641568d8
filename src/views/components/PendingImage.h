#pragma once

#include <QImage>
#include <QObject>

// One picture on its way from the network. Every caller that asks for its address while it downloads waits
// on the same entry, so the address is fetched once however many views want it.
class PendingImage : public QObject
{
    Q_OBJECT

public:
    bool isDone() const { return m_done; }
    // The decoded picture once done; null when the download or the decoding failed.
    const QImage &image() const { return m_image; }
    void finish(QImage image);

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    QImage m_image;
};
