#pragma once

#include <QList>
#include <QWidget>

class AppStore;
class QGraphicsOpacityEffect;
class QToolButton;
class QVariantAnimation;
class RollingNumberLabel;
class SelectionBarButton;

// Floats over the bottom edge of the issues screen while issues are checked: how many, a button that clears
// the checks, and the actions that work on all of them at once (the status, priority, assignee and labels
// pickers of the command palette, and copying their keys). It keeps nothing of its own: it follows the
// store's checked issues and acts only through the store.
//
// The host gives it the full width of the screen along the bottom edge, sizeHint() high. Only its two
// capsules take clicks: a click between or around them reaches whatever lies beneath.
class SelectionBar : public QWidget
{
    Q_OBJECT

public:
    explicit SelectionBar(AppStore &store, QWidget *parent = nullptr);

    // "1 sélectionné", else the number followed by " sélectionnés".
    static QString countText(qsizetype count);

    QString shownCount() const;
    QToolButton &deselectButton() const { return *m_deselect; }
    // Statut, Priorité, Assigner, Étiquettes, then Copier.
    const QList<SelectionBarButton *> &actionButtons() const { return m_actions; }
    // Where the two capsules are drawn, in the bar's coordinates.
    QRect countCapsule() const { return m_countCapsule; }
    // The count, whose digits roll when it changes on screen.
    RollingNumberLabel *countLabel() const { return m_count; }
    QRect actionsCapsule() const { return m_actionsCapsule; }

    QSize sizeHint() const override;

    static constexpr int bottomGap = 20;
    static constexpr int capsuleSpacing = 10;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followChecks();
    void rise(bool up);
    void placeCapsules();
    QSize countContentSize() const;
    QSize actionsContentSize() const;
    int rowHeight() const;

    AppStore &m_store;
    RollingNumberLabel *m_count;
    QToolButton *m_deselect;
    QList<SelectionBarButton *> m_actions;
    QGraphicsOpacityEffect *m_fade;
    // 0 while out of sight below the bottom edge, 1 once risen.
    QVariantAnimation *m_rise;
    double m_progress = 0;
    bool m_raised = false;
    // The count capsule's width, which follows the count's text with a spring.
    QVariantAnimation *m_countWidth;
    int m_countWidthNow = 0;
    QRect m_countCapsule;
    QRect m_actionsCapsule;
};
