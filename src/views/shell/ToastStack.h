#pragma once

#include <QList>
#include <QWidget>

class AppStore;
struct Toast;
class ToastView;

// The store's toasts at the bottom of a window, oldest at the top, centred, 8 pixels apart. Every window
// that shows one follows the same list, so a toast raised anywhere is seen everywhere and a click on it in
// any window dismisses it everywhere. Each toast slides in from the window's bottom edge and slides back out
// when it leaves.
//
// The stack lies over its host's content; where it draws no toast, clicks go through to what is under it.
class ToastStack : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    // Placed at the bottom of the host, its lowest toast `bottomMargin` pixels above the host's bottom edge.
    ToastStack(AppStore &store, int bottomMargin, QWidget *host);

    int bottomMargin() const { return m_bottomMargin; }
    void setBottomMargin(int margin);
    // The toasts drawn, in order, including those on their way out.
    const QList<ToastView *> &entries() const { return m_entries; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    ToastView *makeEntry(const Toast &toast);
    void enter(ToastView *entry);
    void leave(ToastView *entry);
    void place();

    AppStore &m_store;
    int m_bottomMargin;
    QList<ToastView *> m_entries;
};
