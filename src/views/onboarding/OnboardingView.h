#pragma once

#include <QCoroTask>
#include <QWidget>

class AppStore;
class ConnectForm;
class GlassButton;
class GlassCard;
class MeshBackground;

// The signed-out main window: the application presented on a moving background, with the two ways in,
// signing in to a Jira site or exploring the built-in demo workspace.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingView(AppStore &store, QWidget *parent = nullptr);

    MeshBackground *background() const { return m_background; }
    GlassCard *card() const { return m_card; }
    ConnectForm *form() const { return m_form; }
    // The place of the application glyph at the top of the card.
    QWidget *glyphSpot() const { return m_glyph; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> startDemo();

    AppStore &m_store;
    MeshBackground *m_background;
    GlassCard *m_card;
    QWidget *m_glyph;
    ConnectForm *m_form;
    GlassButton *m_demo;
};
