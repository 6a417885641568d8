#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// A modal alert of the updater: what a check from the menu answers.
struct UpdateAlert
{
    enum class Style
    {
        information,
        warning,
    };

    QString title;
    // Plain text, shown as it is.
    QString text;
    Style style = Style::information;
    // The buttons in order, the first one the default; none: the platform's single default button.
    QStringList buttons;

    bool operator==(const UpdateAlert &) const = default;
};

// Shows the updater's alerts. The interface draws them (the core has no widgets); an alert is opened without
// waiting in a loop of its own, and the task ends once the user has answered it.
class UpdateAlerts
{
public:
    virtual ~UpdateAlerts() = default;
    // The index of the button chosen in alert.buttons; none for the platform's own button or a dismissal.
    virtual QCoro::Task<std::optional<int>> show(UpdateAlert alert) = 0;
};
