#pragma once

#include "store/OptionItem.h"
#include "views/components/OptionListModel.h"

#include <QWidget>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QListView;

// The searchable picker behind every choice of a value: a query field above the rows, one highlighted row
// that follows the arrows and the pointer, activation by click, Return or a digit, and, when the host allows
// it, a row that creates a value from the typed text. It never closes itself: after a row that does not keep
// it open has run, it calls the host's `onDone`.
class OptionListView : public QWidget
{
    Q_OBJECT

public:
    OptionListView(const QString &placeholder, QList<OptionItem> items, std::function<void()> onDone,
                   QWidget *parent = nullptr);

    // Offers a create row for a typed text that names no item; `onCreate` receives that text, then the query
    // empties and the list stays open. An empty `onCreate` offers none.
    void offerCreation(std::function<void(const QString &)> onCreate,
                       OptionListModel::CreateLabel createLabel = OptionListModel::defaultCreateLabel);
    // New rows from the host; the query and the highlighted index stay.
    void setItems(QList<OptionItem> items);

    const OptionListModel &rows() const { return *m_model; }

    static constexpr int maximumListHeight = 340;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void activate(int row);
    bool handle(const QKeyEvent &event);
    bool activateShortcut(const QKeyEvent &event);
    void fitListHeight();

    OptionListModel *m_model;
    QLineEdit *m_query;
    QListView *m_list;
    QLabel *m_empty;
    std::function<void()> m_onDone;
};
