/*
 * Tests the drawing of a changing number at two levels. The painting and width functions are given
 * a progress and must match the resting numbers at both ends, with values above 1 treated as 1.
 * The label runs that progress itself, and must do so only when its number changes while it is on
 * screen with motion on.
 */
#include "views/components/RollingDigits.h"
#include "views/components/RollingNumberLabel.h"
#include "views/theme/Motion.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

// A counter changing in place: the old number at the start, the new one at the end, both in between.
class RollingDigitsTest : public QObject
{
    Q_OBJECT

    static QImage drawn(const QString &from, const QString &to, qreal progress)
    {
        // Each call paints on a fresh white image of the same size with a font set in pixels, so
        // two results can be compared pixel by pixel.
        QImage image(80, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        RollingDigits::paint(painter, QRectF(4, 0, 70, 30), from, to, progress);
        return image;
    }

private Q_SLOTS:
    void endsShowOneNumber_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("one digit") << u"3"_qs << u"4"_qs;
        QTest::newRow("a digit more") << u"9"_qs << u"10"_qs;
        QTest::newRow("a digit fewer") << u"100"_qs << u"99"_qs;
        QTest::newRow("units only") << u"41"_qs << u"42"_qs;
    }
    void endsShowOneNumber()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Rolling a number to itself gives the picture of that number at rest, which serves as the
        // reference for both ends.
        QCOMPARE(drawn(from, to, 0), drawn(from, from, 1));
        QCOMPARE(drawn(from, to, 1), drawn(to, to, 1));
        // Half-way it is neither.
        const QImage middle = drawn(from, to, 0.5);
        QVERIFY(middle != drawn(from, from, 1));
        QVERIFY(middle != drawn(to, to, 1));
        // A spring's overshoot draws the end, not past it.
        QCOMPARE(drawn(from, to, 1.05), drawn(to, to, 1));
    }

    void width_movesFromOneNumberToTheOther()
    {
        QFont font;
        font.setPixelSize(16);
        const QFontMetricsF metrics(font);
        const qreal nine = metrics.horizontalAdvance(u"9"_qs);
        const qreal ten = metrics.horizontalAdvance(u"10"_qs);
        QCOMPARE(RollingDigits::width(metrics, u"9"_qs, u"10"_qs, 0), nine);
        QCOMPARE(RollingDigits::width(metrics, u"9"_qs, u"10"_qs, 1), ten);
        // Half-way, the width is the mean of the two: if 9 took 10 pixels and 10 took 20, it would
        // be 15.
        QCOMPARE(RollingDigits::width(metrics, u"9"_qs, u"10"_qs, 0.5), (nine + ten) / 2);
        // A progress of 1.2 is held at the end, so an overshooting spring does not make the width
        // grow past the new number's.
        QCOMPARE(RollingDigits::width(metrics, u"9"_qs, u"10"_qs, 1.2), ten);
    }

    void label_rollsOnlyANumberThatChangesOnScreen()
    {
        QWidget window;
        auto *label = new RollingNumberLabel(Motion::Spring::edit, &window);
        // Not on screen: the text is simply the new one.
        label->setText(u"9 sélectionnés"_qs);
        QCOMPARE(label->rollProgress(), 1.0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        label->setText(u"10 sélectionnés"_qs);
        // The text and the accessible name hold the new value while the old digits are still
        // rolling out.
        QCOMPARE(label->text(), u"10 sélectionnés"_qs);
        QCOMPARE(label->accessibleName(), u"10 sélectionnés"_qs);
        QVERIFY(label->rollProgress() < 1.0);
        // The size hint is already that of the new text, rounded up to a whole pixel, so it does
        // not change with each step of the roll.
        QCOMPARE(label->sizeHint().width(),
                 qCeil(QFontMetricsF(label->font()).horizontalAdvance(label->text())));
        QTRY_COMPARE(label->rollProgress(), 1.0);

        // The same number with other words does not roll.
        label->setText(u"10 choisis"_qs);
        QCOMPARE(label->rollProgress(), 1.0);

        // The number does change here, from 10 to 11, so only the motion switch can keep the label
        // from rolling. It is turned on again below because other code reads the same switch.
        Motion::setEnabled(false);
        label->setText(u"11 choisis"_qs);
        QCOMPARE(label->rollProgress(), 1.0);
        Motion::setEnabled(true);
    }
};

QTEST_MAIN(RollingDigitsTest)
#include "tst_rollingdigits.moc"
