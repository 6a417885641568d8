/*
 * Records the result before `finished` is emitted, so listeners can read it at once.
 */
#include "views/components/PendingImage.h"

void PendingImage::finish(QImage image)
{
    m_image = std::move(image);
    m_done = true;
    Q_EMIT finished();
}
