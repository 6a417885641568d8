#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <functional>

// What "now", "the user's locale" and "the user's time zone" mean for code that shows dates to the user:
// the system's in the application, fixed ones in tests. The clock is read again on every use.
struct UserCalendar
{
    std::function<QDateTime()> now;
    QLocale locale;
    QTimeZone zone;

    static UserCalendar system();
};
