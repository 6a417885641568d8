#pragma once

#include "store/AppStore.h"
#include "views/WindowOpener.h"

#include <QPointer>
#include <QWidget>

class PaletteLayer;
class QDialog;
class SheetBinding;
class ToastStack;
class Updater;

// The main window's content. It shows the screen of the session's phase (the launch screen, the sign-in
// screen, or the workspace), and above it whatever floats over the whole window: the command palette, the
// toasts and the issue-creation sheet. It tints the window with the accent colour, applies the appearance
// preference when it is first shown, and takes its title from the screen shown ("Kestrelux" when the screen
// has none): its window follows windowTitleChanged().
//
// Each phase's screen is made when the phase begins and thrown away when it ends, so a screen always starts
// fresh. A change of accent only repaints: the screen on show keeps its state.
class RootView : public QWidget
{
    Q_OBJECT

public:
    // The opener reaches the other windows for the screens and the palette (an issue in its own window,
    // the settings).
    // The updater's release notes are shown over the window once after an update.
    RootView(AppStore &store, WindowOpener &opener, Updater &updater, QWidget *parent = nullptr);

    // The phase's screen on show.
    QWidget *currentPage() const { return m_page; }
    // The command palette, present only while the store has one open in the main window.
    QWidget *commandPalette() const;
    ToastStack *toastLayer() const { return m_toastLayer; }
    // The creation sheet, present only while the store is creating an issue.
    QDialog *creationSheet() const;
    // The release notes of the update just installed, present only while the updater has them to show.
    QDialog *releaseNotesSheet() const;
    // How far the toasts sit above the window's bottom edge: higher while issues are checked, to clear the
    // selection bar.
    int toastBottomMargin() const;

    // The screen's own least size: the window never draws it smaller (the workspace's columns whole).
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A phase's screen was made and put on show.
    void pageShown(QWidget *page);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The screens and layers, each made here under its own name.
    QWidget *makeOnboardingPage();
    QWidget *makeMainPage();
    QDialog *makeCreationSheet(QWidget *parent);

    void applyTint();
    void showPhase();
    void showPage(QWidget *page, const QString &name);
    void followTitle();
    void placeLayers();

    AppStore &m_store;
    WindowOpener &m_opener;
    Updater &m_updater;
    QPointer<QWidget> m_page;
    ToastStack *m_toastLayer;
    PaletteLayer *m_palette;
    SheetBinding *m_creation;
    SheetBinding *m_releaseNotes;
    bool m_appearanceApplied = false;
};
