#pragma once

#include "models/Issue.h"

#include <QWidget>

class AppStore;
class Breadcrumb;
class GlassCircleButton;

// The floating bar above an issue's detail: its breadcrumb and, in the inspector, the button that closes
// the inspector, on glass.
class DetailHeaderBar : public QWidget
{
    Q_OBJECT

public:
    DetailHeaderBar(AppStore &store, const Issue &issue, bool withClose, QWidget *parent = nullptr);

    Breadcrumb *breadcrumb() const { return m_breadcrumb; }
    // Null in an issue window.
    GlassCircleButton *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Breadcrumb *m_breadcrumb;
    GlassCircleButton *m_close = nullptr;
};
