#include "views/components/GlassChip.h"
#include "views/theme/Theme.h"

#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// Counts the paint events an object receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A chip on screen in a window of its own.
struct ChipOnScreen
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    GlassChip *chip;

    explicit ChipOnScreen(bool prominent)
        : chip(new GlassChip(u"Créer"_qs, prominent, window.get()))
    {
        chip->move(10, 10);
        chip->resize(chip->sizeHint());
        window->resize(200, 60);
    }

    // The chip's fill, left of its title, drawn over nothing.
    QColor fill() const
    {
        QImage image(chip->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        chip->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(6, chip->height() / 2);
    }
};

bool near(QColor a, QColor b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class GlassChipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Theme::publishAccent(AccentChoice::indigo); }

    void aProminentChipFollowsTheAccent_data()
    {
        QTest::addColumn<AccentChoice>("before");
        QTest::addColumn<AccentChoice>("after");
        QTest::newRow("indigo to orange") << AccentChoice::indigo << AccentChoice::orange;
        QTest::newRow("green to pink") << AccentChoice::green << AccentChoice::pink;
    }
    void aProminentChipFollowsTheAccent()
    {
        QFETCH(AccentChoice, before);
        QFETCH(AccentChoice, after);
        Theme::publishAccent(before);
        ChipOnScreen on(true);
        on.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(on.window.get()));
        QVERIFY2(near(on.fill(), Theme::color(before)), qPrintable(on.fill().name()));
        PaintCounter counter;
        on.chip->installEventFilter(&counter);

        Theme::publishAccent(after);

        // The chip on screen is repainted, and draws with the new accent.
        QTRY_VERIFY(counter.paints > 0);
        QVERIFY2(near(on.fill(), Theme::color(after)), qPrintable(on.fill().name()));
        QVERIFY(on.fill().alpha() > 200);
    }

    void aPlainChipKeepsTheGlassWhateverTheAccent()
    {
        ChipOnScreen on(false);
        const QColor glass = on.fill();
        QVERIFY2(near(glass, on.chip->palette().color(QPalette::Base)), qPrintable(glass.name()));

        Theme::publishAccent(AccentChoice::orange);

        QCOMPARE(on.fill(), glass);
    }

    // Chips are laid out at their size hint: the title must fit in it whole, fractions of a pixel included.
    void theTitleFitsUnelidedAtTheSizeHint_data()
    {
        QTest::addColumn<QString>("title");
        for (const char *title : {"Urgente", "En cours", "Moyenne", "Très basse", "Non assigné", "Terminé"})
            QTest::newRow(title) << QString::fromUtf8(title);
    }
    void theTitleFitsUnelidedAtTheSizeHint()
    {
        QFETCH(QString, title);
        constexpr int iconSide = 14;
        GlassChip chip(title, false);
        chip.setIcon(iconSide, [](QPainter &, const QRectF &) {});
        QFont font = chip.font();
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);

        // What is left for the title: the width less the padding on both sides, the icon and its gap.
        const int room = chip.sizeHint().width() - 2 * 12 - (iconSide + 6);

        QCOMPARE(QFontMetrics(font).elidedText(title, Qt::ElideRight, room), title);
    }

    void becomingProminentTakesTheAccent()
    {
        Theme::publishAccent(AccentChoice::purple);
        ChipOnScreen on(false);

        on.chip->setProminent(true);

        QVERIFY2(near(on.fill(), Theme::color(AccentChoice::purple)), qPrintable(on.fill().name()));
    }
};

QTEST_MAIN(GlassChipTest)
#include "tst_glasschip.moc"
