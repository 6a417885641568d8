/*
 * Checks the text ShortcutText makes of a key sequence, alone and appended to a label, against the
 * French modifier names.
 */
#include "platform/QtTranslations.h"
#include "views/components/ShortcutText.h"

#include <QtTest>

// Help texts must name shortcuts exactly as the menus draw them, in French.
class TestShortcutText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the first case and skips the cases if it fails, so a missing
    // translation shows as one clear message.
    void initTestCase()
    {
        QVERIFY2(QtTranslations::install(*QCoreApplication::instance()), "Qt's French translations are missing");
    }

    void writesTheDesktopsWords_data()
    {
        QTest::addColumn<QKeySequence>("sequence");
        QTest::addColumn<QString>("text");
        QTest::newRow("ctrl") << QKeySequence(Qt::CTRL | Qt::Key_K) << u"Ctrl+K"_qs;
        QTest::newRow("shift reads Maj") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period) << u"Ctrl+Maj+."_qs;
        QTest::newRow("alt and a digit") << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1) << u"Ctrl+Alt+1"_qs;
        QTest::newRow("comma") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma) << u"Ctrl+Maj+,"_qs;
    }

    void writesTheDesktopsWords()
    {
        QFETCH(QKeySequence, sequence);
        QFETCH(QString, text);
        QCOMPARE(ShortcutText::of(sequence), text);
    }

    void namesTheShortcutAfterTheText()
    {
        QCOMPARE(ShortcutText::withShortcut(u"Actualiser"_qs, QKeySequence(Qt::CTRL | Qt::Key_R)),
                 u"Actualiser (Ctrl+R)"_qs);
    }
};

// Creates a QCoreApplication and no GUI application: that is the instance initTestCase passes to
// install, and no case here opens a window.
QTEST_GUILESS_MAIN(TestShortcutText)
#include "tst_shortcuttext.moc"
