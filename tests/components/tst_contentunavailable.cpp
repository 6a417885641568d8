#include "views/components/ContentUnavailableWidget.h"

#include <QLabel>
#include <QtTest>

// The empty and error screens show the whole of their explanation, however long.
class TestContentUnavailable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLongDescriptionWrapsWithoutLosingLines_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow column") << 360;
        QTest::newRow("wide window") << 1000;
    }

    void aLongDescriptionWrapsWithoutLosingLines()
    {
        QFETCH(int, width);
        ContentUnavailableWidget widget;
        const QString description =
            u"Le serveur a refusé la requête : le jeton a expiré ou n'a plus accès à ce "
            u"projet. Reconnecte-toi depuis les réglages, puis réessaie."_qs;
        widget.setContent(u"exclamationmark.triangle"_qs, u"Impossible de charger les tickets"_qs,
                          description, u"Réessayer"_qs, true);
        widget.resize(width, 600);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        QLabel *label = nullptr;
        for (QLabel *candidate : widget.findChildren<QLabel *>()) {
            if (candidate->text() == description)
                label = candidate;
        }
        QVERIFY(label);
        QVERIFY2(label->width() <= 420, qPrintable(QString::number(label->width())));
        // The label is as tall as its text needs at the width it was given: every line is drawn.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(u"%1 < %2"_qs.arg(label->height()).arg(label->heightForWidth(label->width()))));
        QVERIFY(label->height() > 2 * label->fontMetrics().height());
    }
};

QTEST_MAIN(TestContentUnavailable)
#include "tst_contentunavailable.moc"
