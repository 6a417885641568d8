#include "views/components/TextFocus.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A surface that takes the keyboard on a click as the issue detail does: by its own press handler, which
// the presses its label lets through reach.
class Surface : public QWidget
{
public:
    explicit Surface(QWidget *parent)
        : QWidget(parent)
        , label(new QLabel(u"Activité"_qs, this))
    {
        auto *column = new QVBoxLayout(this);
        column->addWidget(label);
        column->addStretch(1);
    }

    QLabel *label;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        TextFocus::takeOnClick(*this);
        QWidget::mousePressEvent(event);
    }
};

using Maker = std::function<QWidget *()>;

} // namespace

class TextFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A click on the surface's label or blank space leaves the keyboard in a text being written beside or
    // inside it, and takes it from anything else: a read-only text, a button, a list-like control, nothing.
    void aClickTakesTheKeyboardUnlessATextIsBeingWritten_data()
    {
        QTest::addColumn<Maker>("make");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("keeps");
        const auto readOnly = [](auto *widget) {
            widget->setReadOnly(true);
            return widget;
        };
        const auto editable = [](QComboBox *combo) {
            combo->setEditable(true);
            return combo;
        };
        QTest::newRow("field") << Maker([] { return new QLineEdit; }) << false << true;
        QTest::newRow("field inside") << Maker([] { return new QLineEdit; }) << true << true;
        QTest::newRow("plain text") << Maker([] { return new QPlainTextEdit; }) << false << true;
        QTest::newRow("rich text") << Maker([] { return new QTextEdit; }) << false << true;
        QTest::newRow("spin box") << Maker([] { return new QSpinBox; }) << false << true;
        QTest::newRow("editable combo") << Maker([=] { return editable(new QComboBox); }) << false << true;
        QTest::newRow("read-only field") << Maker([=] { return readOnly(new QLineEdit); }) << false << false;
        QTest::newRow("read-only plain text")
            << Maker([=] { return readOnly(new QPlainTextEdit); }) << true << false;
        QTest::newRow("read-only rich text")
            << Maker([=] { return readOnly(new QTextEdit); }) << false << false;
        QTest::newRow("combo") << Maker([] { return new QComboBox; }) << false << false;
        QTest::newRow("button") << Maker([] { return new QPushButton(u"Envoyer"_qs); }) << false << false;
        QTest::newRow("nothing") << Maker() << false << false;
    }
    void aClickTakesTheKeyboardUnlessATextIsBeingWritten()
    {
        QFETCH(Maker, make);
        QFETCH(bool, inside);
        QFETCH(bool, keeps);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *surface = new Surface(&window);
        row->addWidget(surface, 1);
        QWidget *holder = make ? make() : nullptr;
        if (holder) {
            holder->setFocusPolicy(Qt::StrongFocus);
            if (inside)
                surface->layout()->addWidget(holder);
            else
                row->addWidget(holder);
        }
        window.resize(480, 240);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (holder) {
            holder->setFocus(Qt::MouseFocusReason);
            QVERIFY(holder->hasFocus());
        }

        for (QWidget *clicked : {static_cast<QWidget *>(surface->label), static_cast<QWidget *>(surface)}) {
            const QPoint at = clicked == surface ? QPoint(4, surface->height() - 4) : QPoint(2, 2);
            QCOMPARE(window.childAt(clicked->mapTo(&window, at)), clicked);
            QTest::mouseClick(clicked, Qt::LeftButton, {}, at);
            QCOMPARE(QApplication::focusWidget(), keeps ? holder : surface);
            if (holder)
                holder->setFocus(Qt::MouseFocusReason);
        }
    }
};

QTEST_MAIN(TextFocusTest)
#include "tst_textfocus.moc"
