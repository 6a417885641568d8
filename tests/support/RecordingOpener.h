#pragma once

#include "views/WindowOpener.h"

#include <QStringList>

// Stands in for the application's windows: records what the views ask to open instead of opening it.
class RecordingOpener final : public WindowOpener
{
public:
    void openIssueWindow(const QString &key) override { issues.append(key); }
    void showMainWindow() override { ++mainShown; }
    void openSettings(const QString &tab) override { settings.append(tab); }

    // The keys of the issue windows asked for, in order.
    QStringList issues;
    int mainShown = 0;
    // The settings tabs asked for, in order.
    QStringList settings;
};
