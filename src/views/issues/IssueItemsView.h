#pragma once

#include "store/PickerKind.h"

#include <QListView>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class AppStore;
class OptionListView;
class QMenu;
class QMimeData;

// What the issue list and the board's card lists share: a list of painted issues that keeps no selection and
// takes the keyboard only where Tab stops at it (the list, on its focused row): the keys belong to the
// store's key handler on the window. It opens an issue's inline pickers for the issue's context keys, drags
// an issue's key, offers the issue's context menu, keeps the first issue on screen where it was when the rows
// are rebuilt, and, on a click, takes the keyboard from any text field before the store hears of it. Each
// subclass keeps its own click rule (the list selects on press, a card on release) and its own painting.
class IssueItemsView : public QListView
{
    Q_OBJECT

public:
    // Fills an issue's context menu for the keys it acts on.
    using ContextMenu = std::function<void(QMenu &menu, const QStringList &keys)>;

    // contextMenu: the host's hook, read whenever a menu is asked for; while empty an issue offers none.
    IssueItemsView(AppStore &store, const ContextMenu &contextMenu, QWidget *parent = nullptr);

    // The picker open over the issues, if any, and the keys it acts on.
    OptionListView *openPicker() const;
    const QStringList &pickerKeys() const { return m_pickerKeys; }

    // Whether the issue is one of the rows drawn here.
    bool shows(const QString &key) const { return rowOfIssue(key) >= 0; }
    // Whether a key goes to a control drawn here that the keyboard is on (a group header's button) rather
    // than to the store's list keys.
    virtual bool keepsKey(const QKeyEvent &event) const;

    // What dragging an issue carries: its key alone, as plain text.
    static QMimeData *dragData(const QString &key);

protected:
    AppStore &store() const { return m_store; }

    // The issue under a point of the viewport that takes a context menu; none elsewhere.
    virtual std::optional<QString> issueAt(const QPoint &pos) const = 0;
    // The issue drawn at a row of the model, none for a row that is not an issue; and the row of an issue.
    virtual std::optional<QString> issueOfRow(int row) const = 0;
    virtual int rowOfIssue(const QString &key) const = 0;
    // Forgets the issue under the pointer: the pointer has left, or a drag takes it away.
    virtual void clearHover() = 0;

    // A click on an issue: the keyboard leaves any text field, then the store's click handling runs.
    void clickIssue(const QString &key, Qt::KeyboardModifiers modifiers);
    // Opens the picker of the issue's context keys below the zone (viewport coordinates).
    void showPicker(PickerKind kind, const QString &key, const QRectF &zone);

    // A press on an issue that may become a drag; released without one, it is a click.
    void pressIssue(const QString &key, const QPoint &pos) { m_press = std::pair(key, pos); }
    // Starts dragging the pressed issue once the pointer moved far enough; true when it did.
    bool dragPressedIssue(const QMouseEvent &event);
    // The pressed issue, forgotten now; none when there is no press or a drag started from it.
    std::optional<QString> takePress();

    // The first issue on screen and its distance from the top, before the rows change; after they did,
    // scrolls so that it stands at the same distance again.
    struct Anchor
    {
        QString key;
        int top = 0;
    };
    std::optional<Anchor> topIssue() const;
    void keepInPlace(const std::optional<Anchor> &anchor);

    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // The menu of the focused issue's context, by its row, when this view shows it.
    void showFocusedIssueMenu();
    void showContextMenu(const QString &key, const QPoint &globalPos);

    AppStore &m_store;
    const ContextMenu &m_contextMenu;
    std::optional<std::pair<QString, QPoint>> m_press;
    // Where the open picker points: the zone it was opened from.
    QWidget *m_pickerAnchor;
    QPointer<OptionListView> m_picker;
    QStringList m_pickerKeys;
};
