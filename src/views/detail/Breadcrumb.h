#pragma once

#include "models/Issue.h"

#include <QWidget>

class AppStore;
class QHBoxLayout;
class QToolButton;

// Where the issue sits, on one line: its project (badge and name), its parent (which the main window then
// focuses and inspects), its type, and its key, which a click copies. Parts the store does not know are
// left out.
class Breadcrumb : public QWidget
{
    Q_OBJECT

public:
    Breadcrumb(AppStore &store, const Issue &issue, QWidget *parent = nullptr);

    void update(const Issue &issue);

    // Null when the issue has no parent.
    QToolButton *parentButton() const { return m_parentButton; }
    QToolButton *keyButton() const { return m_keyButton; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void addSeparator();

    AppStore &m_store;
    Issue m_issue;
    QHBoxLayout *m_row;
    QToolButton *m_parentButton = nullptr;
    QToolButton *m_keyButton = nullptr;
};
