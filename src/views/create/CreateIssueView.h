#pragma once

#include "models/IssueType.h"
#include "models/JiraUser.h"
#include "store/CreationForm.h"
#include "store/OptionItem.h"

#include <QCoroTask>
#include <QDialog>
#include <QPalette>
#include <QPointer>

#include <array>

class AppStore;
class GlassButton;
class GlassChip;
class MentionController;
class MentionSuggestions;
class OptionListView;
class QAbstractButton;
class QPlainTextEdit;
class SettingsSwitch;

// The sheet in which a new issue is written: a project, a title, an optional Markdown description with
// mentions, and four optional properties (type, priority, assignee, labels) chosen through chips, then
// "Créer le ticket" or Ctrl+Return. The draft lives here only and is discarded when the sheet closes
// (Escape, the close button). The store creates the issue, announces it and focuses it; the sheet then
// closes, or, with "Créer d'autres tickets" on, empties its title and description for the next issue; while
// it is created they are dimmed and take no typing. A creation already started goes on when the sheet is
// closed meanwhile; should it then fail, the next sheet starts from what was sent.
class CreateIssueView : public QDialog
{
    Q_OBJECT

public:
    enum class Chip
    {
        project,
        type,
        priority,
        assignee,
        labels,
    };

    explicit CreateIssueView(AppStore &store, QWidget *parent = nullptr);

    const CreationForm &form() const { return m_form; }
    bool isSubmitting() const { return m_submitting; }
    // A title, a project and no creation under way.
    bool isValid() const;

    // The types offered for the chosen project, sub-task types left out; the chosen one among them.
    QList<IssueType> issueTypes() const;
    std::optional<IssueType> selectedType() const;
    // The people the assignee chip offers, the signed-in user first.
    QList<JiraUser> assignableUsers() const;
    // The labels the labels chip offers, the chosen ones included.
    QStringList labelList() const;

    GlassChip *chip(Chip chip) const { return m_chips[std::size_t(chip)]; }
    // The rows of a chip's list as they are now.
    QList<OptionItem> options(Chip chip);
    QPlainTextEdit *titleField() const { return m_title; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    MentionSuggestions *suggestions() const { return m_suggestions; }
    QAbstractButton *createMoreSwitch() const;
    QAbstractButton *createButton() const;
    QAbstractButton *closeButton() const { return m_close; }

    // Chooses a project: a new one clears the type and the assignee and is prepared.
    void setProject(const QString &key);
    void setType(const QString &id);
    void setPriority(const std::optional<IssuePriority> &priority);
    void setAssignee(const std::optional<JiraUser> &user);
    // Adds the label, or removes it when chosen.
    void toggle(const QString &label);

    // Loads the chosen project's metadata once, then chooses its default type unless a type was chosen
    // meanwhile.
    QCoro::Task<> prepareProject();
    // Creates the issue when the form is valid; nothing otherwise.
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // `written`: the form as it was sent, which the store keeps should the creation fail once the sheet has
    // closed.
    QCoro::Task<> create(IssueDraft draft, CreationForm written);
    GlassChip *makeChip(Chip chip);
    QWidget *makeList(Chip chip, std::function<void()> dismiss);
    // Titles, the create button and any open list follow the form and the store.
    void refresh();
    // The texts' fields follow the submitting state.
    void showSubmitting();
    void titleEdited();
    void fitTitleHeight();
    void fitDescriptionHeight();
    void placeSuggestions();

    AppStore &m_store;
    CreationForm m_form;
    bool m_submitting = false;
    bool m_appeared = false;

    std::array<GlassChip *, 5> m_chips{};
    std::array<QPointer<OptionListView>, 5> m_lists;
    QPlainTextEdit *m_title;
    QPlainTextEdit *m_description;
    // The title's and the description's palettes for typing, kept while the fields show a creation.
    std::array<QPalette, 2> m_typingPalettes;
    MentionSuggestions *m_suggestions;
    MentionController *m_mentions;
    SettingsSwitch *m_createMore;
    GlassButton *m_create;
    QAbstractButton *m_close;
};
