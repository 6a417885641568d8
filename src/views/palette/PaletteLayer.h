#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppStore;
class WindowOpener;

// The command palette of one window, laid over a host widget that covers the window's content: made when
// the store opens the palette in that window, gone when the store closes it or opens it in another window.
// The main window's root view has one, and every issue window one of its own; each shows the store's palette
// only when it is its window's. A window that goes takes its palette along: none waits for it to come back.
class PaletteLayer : public QObject
{
    Q_OBJECT

public:
    // issueWindow: the issue key of the window the host belongs to; none for the main window. The palette
    // stays under `above` (the window's toasts), when given.
    PaletteLayer(AppStore &store, WindowOpener &opener, std::optional<QString> issueWindow, QWidget &host,
                 QWidget *above = nullptr);
    ~PaletteLayer() override;

    // The palette, present only while the store has it open in this window.
    QWidget *palette() const { return m_palette; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOpenHere() const;
    void sync();

    QPointer<AppStore> m_store;
    WindowOpener &m_opener;
    std::optional<QString> m_issueWindow;
    QWidget &m_host;
    QPointer<QWidget> m_above;
    QPointer<QWidget> m_palette;
};
