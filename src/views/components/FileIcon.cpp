/*
 * Turns an attachment's MIME type and file name into a QMimeType, and that type into an icon.
 * type() falls back from the given name to the extension and then to generic data; icon() goes
 * through the theme's names from specific to generic and ends at PageIconEngine, which paints its
 * page from paths. The Attachment overloads chain the two steps.
 */
#include "views/components/FileIcon.h"

#include "models/Attachment.h"

#include <QIconEngine>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

namespace {

// A sheet of paper with its top right corner folded, the picture of a file of no known kind. Drawn at the
// size asked, so it is sharp at any size and pixel ratio.
class PageIconEngine final : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal side = qMin(rect.width(), rect.height());
        const qreal width = side * 0.72;
        const QRectF page(rect.x() + (rect.width() - width) / 2.0,
                          rect.y() + (rect.height() - side) / 2.0 + side * 0.04, width, side * 0.92);
        const qreal fold = width * 0.3;
        const qreal line = qMax(1.0, side / 40.0);
        // A stroke is centred on its path, so moving the path in by half a line keeps the outline
        // within the page.
        const QRectF inner = page.adjusted(line / 2, line / 2, -line / 2, -line / 2);

        QPainterPath sheet;
        sheet.moveTo(inner.topLeft());
        sheet.lineTo(inner.right() - fold, inner.top());
        sheet.lineTo(inner.right(), inner.top() + fold);
        sheet.lineTo(inner.bottomRight());
        sheet.lineTo(inner.bottomLeft());
        sheet.closeSubpath();
        // Left open on purpose: the fill closes it to a triangle, while the stroke draws just the
        // two inner edges, the diagonal being part of the sheet's outline.
        QPainterPath corner;
        corner.moveTo(inner.right() - fold, inner.top());
        corner.lineTo(inner.right() - fold, inner.top() + fold);
        corner.lineTo(inner.right(), inner.top() + fold);

        const bool disabled = mode == QIcon::Disabled;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(disabled ? 0.5 : 1.0);
        painter->setPen(QPen(QColor(0x8a, 0x8f, 0x98), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(QColor(0xf6, 0xf7, 0xf9));
        painter->drawPath(sheet);
        painter->setBrush(QColor(0xd9, 0xdc, 0xe1));
        painter->drawPath(corner);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A new pixmap holds undefined pixels, hence the fill. Once the ratio is set the painter
        // counts in logical units, so paint() gets the unscaled size: 16 by 16 at scale 2 makes 32
        // by 32 pixels, painted as 16 by 16.
        QPixmap drawn(size * scale);
        drawn.fill(Qt::transparent);
        drawn.setDevicePixelRatio(scale);
        QPainter painter(&drawn);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return drawn;
    }

    QIconEngine *clone() const override { return new PageIconEngine; }
    QString key() const override { return QStringLiteral("KestreluxPage"); }
};

// "a.b/README" gives nothing, since the folders are cut off before the dot is sought; "x.tar.gz"
// gives "gz", and "x." gives an empty text.
QString extensionOf(const QString &filename)
{
    const QString name = filename.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

namespace FileIcon {

QMimeType type(const QString &mimeType, const QString &filename)
{
    const QMimeDatabase types;
    const QMimeType named = types.mimeTypeForName(mimeType);
    if (named.isValid())
        return named;
    const QString extension = extensionOf(filename);
    if (!extension.isEmpty()) {
        // The fixed stem leaves the extension alone to decide: CMakeLists.txt is looked up as a
        // plain .txt name. MatchExtension reads no content, so no such file has to exist.
        const QMimeType byExtension =
            types.mimeTypeForFile(QStringLiteral("fichier.") + extension, QMimeDatabase::MatchExtension);
        if (!byExtension.isDefault())
            return byExtension;
    }
    return types.mimeTypeForName(QStringLiteral("application/octet-stream"));
}

QMimeType type(const Attachment &attachment)
{
    return type(attachment.mimeType, attachment.filename);
}

QIcon icon(const QMimeType &type)
{
    for (const QString &name :
         {type.iconName(), type.genericIconName(), QStringLiteral("application-x-generic")}) {
        // An empty name would find the theme's own folder, not an icon.
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    // The QIcon takes ownership of the engine.
    return QIcon(new PageIconEngine);
}

QIcon icon(const Attachment &attachment)
{
    return icon(type(attachment));
}

} // namespace FileIcon
