/*
 * Checks the two steps that lead from an attachment to its icon: FileIcon::type settles on a MIME
 * type from the declared type and the file name, then FileIcon::icon turns that type into an icon.
 * The second step is tested with no icon theme, where the icon is drawn, and with the theme that
 * IconTheme adopts. The theme name and search paths are static settings of QIcon shared by the
 * whole process, so the test that changes them also puts them back.
 */
#include "models/Attachment.h"
#include "platform/IconTheme.h"
#include "views/components/FileIcon.h"

#include <QFileInfo>
#include <QIcon>
#include <QtTest>

class FileIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void type_fromTheMimeTypeElseTheExtension_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("type");

        QTest::newRow("known type") << u"application/pdf"_qs << u"scan.bin"_qs << u"application/pdf"_qs;
        // The result carries the registry's main name for the type, not the alias that was passed
        // in.
        QTest::newRow("an alias of a known type")
            << u"application/x-pdf"_qs << u"scan.bin"_qs << u"application/pdf"_qs;
        QTest::newRow("unknown type, known extension")
            << u"application/x-inconnu"_qs << u"rapport.pdf"_qs << u"application/pdf"_qs;
        // The name is wrong only in its case, yet it is not matched. The extension then decides,
        // giving image/jpeg and not image/png.
        QTest::newRow("upper-case type is unknown") << u"IMAGE/PNG"_qs << u"photo.jpg"_qs << u"image/jpeg"_qs;
        // Only "gz" is looked at, so the result is plain gzip and not the type of a compressed tar
        // archive.
        QTest::newRow("no type, last extension")
            << QString() << u"archive.tar.gz"_qs << u"application/gzip"_qs;
        QTest::newRow("nothing known")
            << u"application/x-inconnu"_qs << u"donnees.zzzz"_qs << u"application/octet-stream"_qs;
        // Only the extension counts, never a whole name the registry might know.
        QTest::newRow("no dot, no extension")
            << QString() << u"Makefile"_qs << u"application/octet-stream"_qs;
        QTest::newRow("nothing at all") << QString() << QString() << u"application/octet-stream"_qs;
    }

    void type_fromTheMimeTypeElseTheExtension()
    {
        QFETCH(QString, mimeType);
        QFETCH(QString, filename);
        QFETCH(QString, type);
        Attachment file;
        file.mimeType = mimeType;
        file.filename = filename;

        QCOMPARE(FileIcon::type(file).name(), type);
    }

    // Off screen there is no icon theme: every file still gets the drawn page.
    void withoutATheme_everyTypeGetsThePage()
    {
        // With a theme named, the icons could come from it, and the checks on the drawn page would
        // not apply.
        if (!QIcon::themeName().isEmpty())
            QSKIP("This platform names an icon theme");
        for (const QString &name : {u"application/pdf"_qs, u"application/octet-stream"_qs, u"image/png"_qs}) {
            const QIcon icon = FileIcon::icon(FileIcon::type(name, QString()));
            QVERIFY(!icon.isNull());
            // An icon taken from a theme reports its name in that theme, so an empty name shows
            // that this one was drawn.
            QVERIFY(icon.name().isEmpty());
            const QImage drawn = icon.pixmap(QSize(48, 48)).toImage();
            QCOMPARE(drawn.size(), QSize(48, 48));
            // The page covers the centre but leaves the corner clear, which tells it apart from a
            // blank or fully filled square.
            QVERIFY(drawn.pixelColor(24, 24).alpha() > 0);
            QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);
        }
    }

    // With the installed theme, the icon is the theme's, through the type's generic icon when the theme has
    // no icon for the type itself.
    void withTheInstalledTheme_iconsComeFromIt_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("icon");
        QTest::newRow("document") << u"application/pdf"_qs << QString() << u"x-office-document"_qs;
        QTest::newRow("by extension") << QString() << u"photo.png"_qs << u"image-x-generic"_qs;
        QTest::newRow("generic") << QString() << u"donnees.zzzz"_qs << u"application-x-generic"_qs;
    }

    void withTheInstalledTheme_iconsComeFromIt()
    {
        QFETCH(QString, mimeType);
        QFETCH(QString, filename);
        QFETCH(QString, icon);
        // Saved here and restored before the first check, because QSKIP and QCOMPARE return from
        // the function at once. Restoring after them would leave the adopted theme in place for
        // the rows that follow.
        const QString previousTheme = QIcon::themeName();
        const QStringList previousPaths = QIcon::themeSearchPaths();
        IconTheme::useInstalledThemeWhenNoneIsSet();
        const QString adopted = QIcon::themeName();
        // The name is read while the adopted theme is still current, since theme lookups depend on
        // it.
        const QString found = FileIcon::icon(FileIcon::type(mimeType, filename)).name();
        QIcon::setThemeSearchPaths(previousPaths);
        QIcon::setThemeName(previousTheme);
        if (adopted.isEmpty())
            QSKIP("No icon theme is installed");

        // The icon names in the rows are those expected from Adwaita, so the theme is checked
        // first: another one fails here and not on a puzzling icon name.
        QCOMPARE(adopted, u"Adwaita"_qs);
        QCOMPARE(found, icon);
    }
};

QTEST_MAIN(FileIconTest)
#include "tst_fileicon.moc"
