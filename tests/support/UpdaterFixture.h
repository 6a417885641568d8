#pragma once

#include "services/update/Updater.h"
#include "services/update/UpdaterConfiguration.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A program of this build, beside the application in bin/ ("kestrelux", "kestrelux-exchange").
QString builtProgram(const QString &name);

// The moment the test updaters' clock always gives.
QDateTime updaterTestNow();

// An updater's surroundings for tests: running version "1.0", build "10", no built-in feed, preferences in an
// INI file of the folder, a network manager of its own, a clock stopped at updaterTestNow(), and waits
// long enough never to fire during a test unless the test shortens them.
UpdaterConfiguration updaterTestConfiguration(const QString &folder);

// An idle updater for the views that show one, its preferences in a folder of its own that goes with it. It
// stands for a released copy, which updates itself.
struct TestUpdater
{
    QTemporaryDir folder;
    Updater updater{releasedCopy(folder.path())};

    // updaterTestConfiguration() for a copy installed in the folder ("Kestrelux.app", made empty) and built
    // with a publisher's key.
    static UpdaterConfiguration releasedCopy(const QString &folder);

    operator Updater &() { return updater; }
};
