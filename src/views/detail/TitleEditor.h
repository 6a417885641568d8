#pragma once

#include "models/Issue.h"
#include "store/DetailDrafts.h"

#include <QPointer>
#include <QString>
#include <QTextEdit>

class AppStore;

// The issue's summary as a large borderless field that renames the issue when an edit is committed: Return
// commits and leaves the field, and so does a click elsewhere. A popup or another window taking the focus
// for a while is no end of the edit. While the user edits, the summary changing elsewhere never overwrites
// the field; a commit sends a rename only when the user changed the text from the title shown when the
// edit began, so merely passing through the field never reverts someone else's rename. Escape abandons the
// edit: the summary comes back and nothing is sent. Closing the window or the inspector that holds it
// commits an edit typed here as leaving the field does; one that only shows another view's edit is left to
// that view.
class TitleEditor : public QTextEdit
{
    Q_OBJECT

public:
    TitleEditor(AppStore &store, const Issue &issue, QWidget *parent = nullptr);

    // The issue as the store holds it now: the field follows its summary while it has no focus.
    void update(const Issue &issue);
    // Sends the edited title (trimmed) when it is not blank and the user changed it; else shows the summary.
    void commit();
    // The view that holds the field goes: an edit typed here is committed, one shown from another view of
    // the issue stays that view's.
    void viewGoes();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(const QString &summary);
    // Abandons the edit: the summary shown again, the draft gone, nothing sent.
    void cancel();
    void fitHeight();
    std::optional<DetailDrafts::Title> shownDraft() const;
    void keepDraft();
    // Shows the issue's title draft as the store holds it, typed here or in another view of the issue.
    void followDraft();

    AppStore &m_store;
    QString m_key;
    QString m_summary;
    // The summary the field showed when the current edit began.
    QString m_began;
    // An edit is under way: from the focus coming in (or a draft restored) to the commit.
    bool m_editing = false;
    // The field is being made to show the store's draft: what it holds then is no new draft.
    bool m_following = false;
    // The edit shown was typed in another view of the issue, or in an earlier detail, and not taken up here.
    bool m_editedElsewhere = false;
    // The window whose closing commits the edit: the one the field was last shown in.
    QPointer<QWidget> m_window;
};
