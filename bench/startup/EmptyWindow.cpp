#include <QApplication>
#include <QWidget>

// The yardstick of the start-up figure: the least a Qt Widgets program does before its first window is on
// screen, at the main window's own size.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1320, 840);
    window.show();
    return app.exec();
}
