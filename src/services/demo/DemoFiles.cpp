#include "services/demo/DemoFiles.h"

#include "models/StableHash.h"
#include "models/Text.h"
#include "platform/PlatformError.h"
#include "services/demo/DemoSeed.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

const QString screenshotName = u"facture-septembre-erreur.png"_qs;
const QString logName = u"worker-facturation.log"_qs;
const QString mockupName = u"maquette-facture-v3.png"_qs;
// Their types, as the MIME database names them: the demo starts without loading the database.
const QString pictureType = u"image/png"_qs;
const QString logType = u"text/x-log"_qs;

// The server log a support agent attached to the customer's ticket. The double spaces align the columns.
const QString &logText()
{
    static const QString text =
        QStringList{
            u"2026-10-25 08:14:02 INFO  invoice-worker  Génération PDF facture #2026-09-1187"_qs,
            u"2026-10-25 08:14:32 ERROR invoice-worker  Timeout après 30 s (render_pdf)"_qs,
            u"2026-10-25 08:14:32 WARN  invoice-worker  Nouvelle tentative 1/3"_qs,
            u"2026-10-25 08:15:02 ERROR invoice-worker  Timeout après 30 s (render_pdf)"_qs,
            u"2026-10-25 08:15:02 ERROR invoice-worker  Abandon : facture marquée « à régénérer »"_qs,
        }
            .join(u'\n');
    return text;
}

constexpr int screenshotWidth = 1200;
constexpr int screenshotHeight = 760;

// One filled shape of the mock screenshot. Coordinates have their origin at the bottom-left corner with y
// growing upwards, as the drawing was designed; fill() turns them into image coordinates.
struct Shape
{
    qreal x;
    qreal y;
    qreal width;
    qreal height;
    qreal radius;
    // Absent: the accent.
    std::optional<QColor> colour;
};

QList<Shape> screenshotShapes()
{
    const QColor white = QColor::fromRgbF(1, 1, 1, 1);
    QList<Shape> shapes{
        {0, 0, 1200, 760, 0, QColor::fromRgbF(0.96f, 0.96f, 0.97f, 1)},
        // The window's title bar and its three dots.
        {0, 696, 1200, 64, 0, white},
        {28, 720, 14, 14, 7, QColor::fromRgbF(1.0f, 0.37f, 0.34f, 1)},
        {52, 720, 14, 14, 7, QColor::fromRgbF(1.0f, 0.74f, 0.18f, 1)},
        {76, 720, 14, 14, 7, QColor::fromRgbF(0.16f, 0.79f, 0.25f, 1)},
        // The banner and its text.
        {40, 590, 1120, 70, 14, std::nullopt},
        {70, 615, 420, 18, 9, white},
    };
    // Four cards from top to bottom, each with a title, a subtitle and a button.
    for (int k = 0; k < 4; ++k) {
        const qreal cardY = 470 - 120 * k;
        shapes.append({40, cardY, 1120, 96, 14, white});
        shapes.append({70, cardY + 54, qreal(260 + 70 * k), 14, 7, QColor::fromRgbF(0.75f, 0.76f, 0.80f, 1)});
        shapes.append({70, cardY + 26, 180, 12, 6, QColor::fromRgbF(0.86f, 0.87f, 0.90f, 1)});
        shapes.append({980, cardY + 30, 140, 36, 10, std::nullopt});
    }
    return shapes;
}

QImage drawScreenshot(const QColor &accent)
{
    QImage image(screenshotWidth, screenshotHeight, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Shape &shape : screenshotShapes()) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(
            QRectF(shape.x, screenshotHeight - shape.y - shape.height, shape.width, shape.height),
            shape.radius, shape.radius);
        painter.fillPath(path, shape.colour.value_or(accent));
    }
    return image;
}

// Drawn only when missing: a file already there is left as it is, whatever it holds. Written through a
// temporary file renamed into place, so an interrupted start never leaves a half-written picture behind.
void writeScreenshot(const QString &path, const QColor &accent)
{
    if (QFileInfo::exists(path))
        return;
    const QImage image = drawScreenshot(accent);
    if (image.isNull())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QImageWriter writer(&file, "png");
    if (!writer.write(image))
        return;
    file.commit();
}

void writeLog(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(logText().toUtf8());
    file.commit();
}

QString mimeType(const QString &filename)
{
    // Without an extension there is no type to go by; the MIME database would otherwise also match whole
    // names such as "Makefile".
    if (QFileInfo(filename).suffix().isEmpty())
        return u"application/octet-stream"_qs;
    return QMimeDatabase().mimeTypeForFile(filename, QMimeDatabase::MatchExtension).name();
}

} // namespace

DemoFiles::DemoFiles()
    : DemoFiles(defaultFolder())
{
}

DemoFiles::DemoFiles(QString folder)
    : m_folder(std::move(folder))
{
}

QString DemoFiles::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/Kestrelux/demo"_qs;
}

QString DemoFiles::path(const QString &name) const
{
    return m_folder + u'/' + name;
}

QMap<QString, QList<Attachment>> DemoFiles::seed(const QDateTime &now) const
{
    QDir().mkpath(m_folder);
    const QString screenshot = path(screenshotName);
    const QString log = path(logName);
    const QString mockup = path(mockupName);
    writeScreenshot(screenshot, QColor::fromRgbF(0.92f, 0.32f, 0.32f));
    writeScreenshot(mockup, QColor::fromRgbF(0.37f, 0.42f, 0.82f));
    writeLog(log);

    const QUrl mockupURL = QUrl::fromLocalFile(mockup);
    // An hour per character of the name: the seeded files look as if they arrived at different times.
    const auto seeded = [&now](const QUrl &file, const QString &mimeType, const JiraUser &author) {
        return record(file, mimeType, author, now.addSecs(-3600 * Text::graphemes(file.fileName()).size()));
    };
    return {
        {u"SUP-41"_qs,
         {seeded(QUrl::fromLocalFile(screenshot), pictureType, DemoSeed::users().first()),
          seeded(QUrl::fromLocalFile(log), logType, DemoSeed::naima())}},
        {u"WEB-212"_qs, {seeded(mockupURL, pictureType, DemoSeed::maelys())}},
        {u"WEB-201"_qs, {seeded(mockupURL, pictureType, DemoSeed::maelys())}},
    };
}

QUrl DemoFiles::store(const QUrl &source) const
{
    const QString folder = path(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).constData(), error);
    if (error)
        throw PlatformError::file(error.value(), QString::fromLocal8Bit(error.message()));

    const QString sourcePath = source.toLocalFile();
    const QString destination = folder + u'/' + QFileInfo(sourcePath).fileName();
    QFile file(sourcePath);
    if (!file.copy(destination))
        throw PlatformError::file(file.error(), file.errorString());
    return QUrl::fromLocalFile(destination);
}

Attachment DemoFiles::attachment(const QUrl &file, const JiraUser &author, const QDateTime &now)
{
    return record(file, mimeType(QFileInfo(file.toLocalFile()).fileName()), author, now);
}

Attachment DemoFiles::record(const QUrl &file, const QString &mimeType, const JiraUser &author,
                             const QDateTime &created)
{
    const QString filePath = file.toLocalFile();
    const QFileInfo info(filePath);
    Attachment record;
    record.id = QString::number(stableHash(filePath)) + info.fileName();
    record.filename = info.fileName();
    record.mimeType = mimeType;
    record.size = info.size();
    record.created = created;
    record.author = author;
    record.contentURL = file;
    if (record.mimeType.startsWith(u"image/"))
        record.thumbnailURL = file;
    return record;
}
