/*
 * Checks the style that AppStyle::create() gives: which standard icons it replaces, which it
 * leaves to Fusion, and that it does not etch disabled text. Icons are compared as drawn 16 or 32
 * pixel images, since two QIcon objects can't be compared by content. Each test makes a style of
 * its own.
 */
#include "views/theme/AppStyle.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

class AppStyleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The clear button of a search field and the overflow buttons of a menu or tool bar show the
    // application's own symbols, in its tones, rather than the icon theme's pictures.
    void standardIcons_areTheApplicationsSymbols_data()
    {
        // The enum values travel as int, which QTest can store in a column without registering a
        // type; the test casts them back.
        QTest::addColumn<int>("standard");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("style");
        QTest::newRow("clear button")
            << int(QStyle::SP_LineEditClearButton) << u"xmark.circle.fill"_qs << int(TextStyle::tertiary);
        QTest::newRow("horizontal overflow") << int(QStyle::SP_ToolBarHorizontalExtensionButton)
                                             << u"chevron.right.2"_qs << int(TextStyle::secondary);
        QTest::newRow("vertical overflow") << int(QStyle::SP_ToolBarVerticalExtensionButton)
                                           << u"chevron.down.2"_qs << int(TextStyle::secondary);
    }
    void standardIcons_areTheApplicationsSymbols()
    {
        QFETCH(int, standard);
        QFETCH(QString, symbol);
        QFETCH(int, style);
        const std::unique_ptr<QStyle> appStyle(AppStyle::create());
        const QIcon icon = appStyle->standardIcon(QStyle::StandardPixmap(standard));
        const QImage drawn = icon.pixmap(QSize(16, 16)).toImage();
        const QImage expected =
            Symbols::pixmap(symbol, Theme::text(QApplication::palette(), TextStyle(style)), 16).toImage();
        // Without this check, a symbol name that draws nothing could match an icon that draws
        // nothing, and the comparison would pass.
        QVERIFY(!expected.isNull());
        // QImage's comparison takes the pixel format into account, so the drawn image is first
        // brought to the expected one's format.
        QCOMPARE(drawn.convertToFormat(expected.format()), expected);
    }

    void otherStandardIcons_staySystemOnes()
    {
        const std::unique_ptr<QStyle> appStyle(AppStyle::create());
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_qs));
        const QImage drawn = appStyle->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage();
        // The same guard here: two null images would be equal and prove nothing.
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn, fusion->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage());
    }

    void disabledTexts_areNotEtched()
    {
        const std::unique_ptr<QStyle> appStyle(AppStyle::create());
        QCOMPARE(appStyle->styleHint(QStyle::SH_EtchDisabledText), 0);
    }
};

QTEST_MAIN(AppStyleTest)
#include "tst_appstyle.moc"
