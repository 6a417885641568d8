/*
 * Checks three small components in two ways: their static paint functions draw into a transparent
 * image whose pixels are then read back, and their size and text results are compared directly or
 * through a widget instance. Where paint is tested, the painter sits in an inner scope, so that it
 * has finished with the image before any pixel is read. Expected colours come from Theme, so the
 * tests follow the theme's values and hold no copies of them.
 */
#include "views/components/KeyCap.h"
#include "views/components/LabelChip.h"
#include "views/components/ProjectBadge.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QtTest>

namespace {

// The id is fixed because these tests vary only the key, from which the expected colour is looked
// up, and the name.
Project project(const QString &key, const QString &name)
{
    Project made;
    made.id = u"1"_qs;
    made.key = key;
    made.name = name;
    return made;
}

// A new QImage holds uninitialised pixels. Clearing it makes an alpha of 0 mean that nothing was
// drawn there.
QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

class BadgesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the function with the _data suffix first, then runs the test of the same name
    // once for each row.
    void projectBadge_initial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("upper case") << u"Mobile"_qs << u"M"_qs;
        QTest::newRow("lower case") << u"web"_qs << u"W"_qs;
        QTest::newRow("accented") << u"équipe"_qs << u"É"_qs;
        QTest::newRow("empty") << QString() << QString();
        // This letter takes two UTF-16 units in a QString. Taking only the first QChar would
        // return half a surrogate pair.
        QTest::newRow("outside the basic plane") << u"\U0001D4D0bc"_qs << u"\U0001D4D0"_qs;
    }
    void projectBadge_initial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(ProjectBadge::initial(name), initial);
    }

    void projectBadge_takesTheProjectColour_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("MOB") << u"MOB"_qs;
        QTest::newRow("WEB") << u"WEB"_qs;
    }
    void projectBadge_takesTheProjectColour()
    {
        QFETCH(QString, key);
        QImage image = canvas(QSize(32, 32));
        {
            QPainter painter(&image);
            // No name, so no letter over the colour.
            ProjectBadge::paint(painter, QRectF(0, 0, 32, 32), project(key, QString()));
        }
        const QColor colour = Theme::projectColor(key);
        // A gentle gradient: the bottom is the colour itself, the top a lighter shade of it.
        const QColor bottom = image.pixelColor(16, 31);
        // Three steps per channel are allowed, because a gradient read at the centre of the last
        // row need not have quite reached its end colour.
        QVERIFY(qAbs(bottom.red() - colour.red()) <= 3 && qAbs(bottom.green() - colour.green()) <= 3 &&
                qAbs(bottom.blue() - colour.blue()) <= 3);
        const QColor top = image.pixelColor(16, 0);
        QVERIFY(top.lightness() > bottom.lightness());
        // Integer division compares hues in steps of ten degrees: 231 and 238 both give 23.
        QCOMPARE(top.hue() / 10, colour.hue() / 10);
        // Rounded corners stay clear.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void projectBadge_widget()
    {
        ProjectBadge badge(project(u"MOB"_qs, u"Mobile <app>"_qs));
        QCOMPARE(badge.sizeHint(), QSize(16, 16));
        QCOMPARE(badge.accessibleName(), u"Mobile <app>"_qs);
        // Qt can read a tool tip as rich text, so the name is escaped there, while the accessible
        // name keeps its raw characters.
        QCOMPARE(badge.toolTip(), u"Mobile &lt;app&gt;"_qs);
    }

    void keyCap_isAtLeastEighteenSquare()
    {
        QCOMPARE(KeyCap::sizeFor(u"1"_qs), QSize(18, 18));
        QCOMPARE(KeyCap::sizeFor(QString()), QSize(18, 18));
        const QSize wide = KeyCap::sizeFor(u"Ctrl+Maj+K"_qs);
        QVERIFY(wide.width() > 18);
        QCOMPARE(wide.height(), 18);
        const KeyCap key(u"3"_qs);
        QCOMPARE(key.sizeHint(), QSize(18, 18));
    }

    void keyCap_faintKeyInThePrimaryColour()
    {
        QPalette palette;
        palette.setColor(QPalette::WindowText, Qt::black);
        QImage image = canvas(QSize(18, 18));
        {
            QPainter painter(&image);
            // The empty text leaves the centre pixel with the key's fill alone.
            KeyCap::paint(painter, QRectF(0, 0, 18, 18), QString(), palette);
        }
        const QColor fill = image.pixelColor(9, 9);
        // Alpha is stored in 8 bits: 0.07 becomes 18 of 255, or 0.0706, which the tolerance
        // absorbs.
        QVERIFY(qAbs(fill.alphaF() - 0.07) < 0.01);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    void labelChip_dotOutlineAndSize()
    {
        const QSize shortChip = LabelChip::sizeFor(u"ui"_qs);
        const QSize longChip = LabelChip::sizeFor(u"performance"_qs);
        QVERIFY(longChip.width() > shortChip.width());
        QCOMPARE(longChip.height(), shortChip.height());
        QVERIFY(shortChip.width() >= 7 + 5 + 14);

        QPalette palette;
        palette.setColor(QPalette::WindowText, Qt::black);
        // The image and the painted rectangle both use the size measured for "ui", so the
        // positions read below derive from shortChip.
        QImage image = canvas(shortChip);
        {
            QPainter painter(&image);
            LabelChip::paint(painter, QRectF(QPointF(0, 0), shortChip), u"bug"_qs, palette);
        }
        // The dot's centre, 7 + 3.5 from the left, takes the label's colour.
        QCOMPARE(image.pixelColor(10, shortChip.height() / 2).rgb(), Theme::labelColor(u"bug").rgb());
        // The capsule's top edge is a faint line, and the chip has no fill.
        const QColor edge = image.pixelColor(shortChip.width() / 2, 0);
        // A range is used because antialiasing can spread a thin line over neighbouring pixels and
        // weaken it.
        QVERIFY(edge.alphaF() > 0.04 && edge.alphaF() < 0.2);
        QCOMPARE(image.pixelColor(shortChip.width() - 8, shortChip.height() - 4).alpha(), 0);
        const LabelChip chip(u"bug"_qs);
        QCOMPARE(chip.accessibleName(), u"bug"_qs);
        QCOMPARE(chip.sizeHint(), LabelChip::sizeFor(u"bug"_qs));
    }
};

// The macro creates the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(BadgesTest)
#include "tst_badges.moc"
