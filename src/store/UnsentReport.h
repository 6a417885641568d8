#pragma once

#include "store/UnsentWork.h"

#include <QList>
#include <QString>

// What did not reach the site of a session's account when the program or a session ended, as it is told
// once, at the next session there: one message that names each issue, what did not reach it and why, and
// where the user's text waits.
struct UnsentReport
{
    // The works the message names one by one, issue by issue; those after are counted.
    static constexpr qsizetype mostWorksNamed = 12;

    // In the order they were kept.
    QList<UnsentWork> works;

    bool operator==(const UnsentReport &) const = default;

    // The message's window title.
    static QString title();
    // Its first line: how much did not reach the site.
    QString heading() const;
    // The rest: what happened, then one line per work, grouped by issue in the order the issues were first
    // met, up to mostWorksNamed of them; a last line counts the others.
    QString details() const;
};
