#pragma once

#include "views/components/SoftShadow.h"

#include <QPointer>
#include <QWidget>

class AppStore;
class PaletteFooter;
class PaletteHeader;
class PaletteListModel;
class PaletteModel;
class QLineEdit;
class QListView;
class WindowOpener;

// The command palette over a window's content: a dimmed backdrop (a click on it closes the palette) and,
// near the top, a floating panel with the header and its search field, the results and the key hints. The
// keys are the field's own: they act only while the palette's field has the focus, in its own window. The
// store's palette mode decides what is shown; the window's palette layer makes the palette when the store
// opens it in that window and removes it when the store closes it.
class CommandPalette : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 640;
    static constexpr int panelTop = 72;
    static constexpr int maximumListHeight = 420;
    static constexpr int listPadding = 8;
    // The room kept below the panel in a window too low for the whole list: the panel's edge shows.
    static constexpr int bottomRoom = 24;

    CommandPalette(AppStore &store, WindowOpener &opener, QWidget *parent = nullptr);

    PaletteModel &model() const { return *m_model; }
    QWidget *panel() const { return m_panel; }
    PaletteHeader *header() const { return m_header; }
    PaletteFooter *footer() const { return m_footer; }
    QLineEdit *field() const;
    QListView *results() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showMode();
    void showSections();
    void showHighlight(int row);
    void fitListHeight();

    AppStore &m_store;
    PaletteModel *m_model;
    PaletteListModel *m_rows;
    QWidget *m_panel;
    PaletteHeader *m_header;
    QListView *m_list;
    PaletteFooter *m_footer;
    // Where the keys went before the palette opened; they go back there once it closes.
    QPointer<QWidget> m_previousFocus;
    SoftShadow m_shadow;
};
