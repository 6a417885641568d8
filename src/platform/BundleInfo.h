#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What the installed application says about itself: the Info.json file that the build writes at the top of
// the install folder ("Kestrelux.app", holding bin/kestrelux). A program run from anywhere else (the build
// tree) has no such file of its own: it is "dev", build "0", without a built-in feed and without a bundle,
// so it never installs an update over itself.
struct BundleInfo
{
    // The identifier of the application, the same in every build.
    static constexpr QStringView applicationId = u"org.kestrelux.Kestrelux";

    QString version = QStringLiteral("dev");
    QString build = QStringLiteral("0");
    // As written, untrimmed; none when absent or not text.
    std::optional<QString> feed;
    // The install folder; none when the folder holds no Info.json of this application.
    std::optional<QString> bundlePath;

    // Reads the Info.json of a folder. Values that are missing or not text keep their defaults; a file that
    // is missing, unreadable or of another application gives the defaults and no bundle.
    static BundleInfo read(const QString &folder);
    // The folder above the running executable's.
    static BundleInfo running();

    bool operator==(const BundleInfo &) const = default;
};
