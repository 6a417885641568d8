#pragma once

#include "services/update/ReleaseInfo.h"

#include <QString>

#include <optional>
#include <variant>

// What the updater is doing or knows. It is never kept: every launch starts idle.
struct UpdaterState
{
    // Nothing to report: at launch, and after an automatic check that failed.
    struct Idle
    {
        bool operator==(const Idle &) const = default;
    };
    // The feed is being read.
    struct Checking
    {
        bool operator==(const Checking &) const = default;
    };
    // The last check found no newer release.
    struct UpToDate
    {
        bool operator==(const UpToDate &) const = default;
    };
    // A newer release is known and not downloaded.
    struct Available
    {
        ReleaseInfo release;
        bool operator==(const Available &) const = default;
    };
    // The release is being downloaded, verified and unpacked.
    struct Downloading
    {
        ReleaseInfo release;
        bool operator==(const Downloading &) const = default;
    };
    // The release is verified and unpacked, and waits to be installed.
    struct Ready
    {
        ReleaseInfo release;
        bool operator==(const Ready &) const = default;
    };
    // The last operation failed; the message is shown as it is.
    struct Failed
    {
        QString message;
        bool operator==(const Failed &) const = default;
    };
    // The installer runs and the application is quitting.
    struct Installing
    {
        bool operator==(const Installing &) const = default;
    };

    std::variant<Idle, Checking, UpToDate, Available, Downloading, Ready, Failed, Installing> value;

    static UpdaterState idle() { return {Idle{}}; }
    static UpdaterState checking() { return {Checking{}}; }
    static UpdaterState upToDate() { return {UpToDate{}}; }
    static UpdaterState available(ReleaseInfo release) { return {Available{std::move(release)}}; }
    static UpdaterState downloading(ReleaseInfo release) { return {Downloading{std::move(release)}}; }
    static UpdaterState ready(ReleaseInfo release) { return {Ready{std::move(release)}}; }
    static UpdaterState failed(QString message) { return {Failed{std::move(message)}}; }
    static UpdaterState installing() { return {Installing{}}; }

    template<typename Case>
    bool is() const
    {
        return std::holds_alternative<Case>(value);
    }
    // The release of the available, downloading and ready states.
    std::optional<ReleaseInfo> release() const;

    bool operator==(const UpdaterState &) const = default;
};
