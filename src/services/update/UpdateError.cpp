/*
 * Builds the updater's errors and words them in French for the user. Each factory fixes a kind and
 * stores its detail, if it has one, in the status or the payload; localizedDescription() later
 * picks the sentence by kind and inserts that detail. What the payload means therefore depends on
 * the kind: a reason, a path, a version, or a number already turned into digits.
 */
#include "services/update/UpdateError.h"

#include <utility>

UpdateError::UpdateError(Kind kind, int status, QString payload)
    : m_kind(kind)
    , m_status(status)
    , m_payload(std::move(payload))
{
}

UpdateError UpdateError::badResponse(int status)
{
    return UpdateError(Kind::BadResponse, status, QString());
}

// The reason is shown right after "Signature refusée : ", so it has to read on from there and
// bring its own full stop, as "contenu de l'archive refusé." does.
UpdateError UpdateError::signature(QString reason)
{
    return UpdateError(Kind::Signature, 0, std::move(reason));
}

UpdateError UpdateError::notWritable(QString path)
{
    return UpdateError(Kind::NotWritable, 0, std::move(path));
}

// The message is shown alone, with nothing added around it, so the caller must pass a complete
// sentence for the user.
UpdateError UpdateError::tool(QString message)
{
    return UpdateError(Kind::Tool, 0, std::move(message));
}

UpdateError UpdateError::checksum()
{
    return UpdateError(Kind::Checksum, 0, QString());
}

UpdateError UpdateError::missingApp()
{
    return UpdateError(Kind::MissingApp, 0, QString());
}

UpdateError UpdateError::unreadableFeed(QString description)
{
    return UpdateError(Kind::UnreadableFeed, 0, std::move(description));
}

UpdateError UpdateError::diskFull(QString folder)
{
    return UpdateError(Kind::DiskFull, 0, std::move(folder));
}

UpdateError UpdateError::notInstalled(QString version)
{
    return UpdateError(Kind::NotInstalled, 0, std::move(version));
}

// The payload is text, so the bound is stored as plain digits without grouping: 5000000 reads
// "plus de 5000000 octets".
UpdateError UpdateError::tooLarge(qint64 bound)
{
    return UpdateError(Kind::TooLarge, 0, QString::number(bound));
}

UpdateError UpdateError::installedMoved()
{
    return UpdateError(Kind::InstalledMoved, 0, QString());
}

UpdateError UpdateError::missingLauncher()
{
    return UpdateError(Kind::MissingLauncher, 0, QString());
}

UpdateError UpdateError::launcherNotExecutable()
{
    return UpdateError(Kind::LauncherNotExecutable, 0, QString());
}

UpdateError UpdateError::entryOutside()
{
    return UpdateError(Kind::EntryOutside, 0, QString());
}

UpdateError UpdateError::unpackedTooLarge(qint64 bound)
{
    return UpdateError(Kind::UnpackedTooLarge, 0, QString::number(bound));
}

// This bound counts entries, not bytes, which is why its message names no unit after the number.
UpdateError UpdateError::tooManyEntries(qint64 bound)
{
    return UpdateError(Kind::TooManyEntries, 0, QString::number(bound));
}

QString UpdateError::localizedDescription() const
{
    // There is no default case, so a compiler that checks enum switches can point out a kind left
    // without a sentence.
    switch (m_kind) {
    case Kind::BadResponse:
        return QStringLiteral("Le serveur de mises à jour a répondu %1.").arg(m_status);
    case Kind::Signature:
        return QStringLiteral("Signature refusée : ") + m_payload;
    case Kind::NotWritable:
        // The no-break spaces keep the quotation marks on the same line as the path they enclose.
        return QStringLiteral("Impossible d'écrire dans «\u00A0") + m_payload +
               QStringLiteral("\u00A0». Installe la mise à jour à la main.");
    case Kind::Tool:
        return m_payload;
    case Kind::Checksum:
        return QStringLiteral("Le fichier téléchargé est corrompu (empreinte SHA-256 différente).");
    case Kind::MissingApp:
        return QStringLiteral("L'archive ne contient pas Kestrelux.app.");
    case Kind::UnreadableFeed:
        return QStringLiteral("Réponse du serveur de mises à jour illisible : ") + m_payload;
    case Kind::DiskFull:
        return QStringLiteral("Le disque est plein : impossible d'écrire dans «\u00A0") + m_payload +
               QStringLiteral("\u00A0».");
    case Kind::NotInstalled:
        return QStringLiteral("Kestrelux ") + m_payload +
               QStringLiteral(" n'a pas pu être installé. Installe la mise à jour à la main.");
    case Kind::TooLarge:
        return QStringLiteral("Le fichier téléchargé est plus grand que prévu (plus de ") + m_payload +
               QStringLiteral("\u00A0octets).");
    case Kind::InstalledMoved:
        return QStringLiteral("La copie installée de Kestrelux a été déplacée ou supprimée pendant qu'elle "
                              "tournait. Installe la mise à jour à la main.");
    case Kind::MissingLauncher:
        return QStringLiteral("L'archive ne contient pas le programme Kestrelux.app/bin/kestrelux.");
    case Kind::LauncherNotExecutable:
        return QStringLiteral("Le programme Kestrelux.app/bin/kestrelux de l'archive n'est pas exécutable.");
    case Kind::EntryOutside:
        return QStringLiteral("L'archive contient des fichiers qui sortiraient de son dossier (chemin absolu "
                              "ou «\u00A0..\u00A0»).");
    case Kind::UnpackedTooLarge:
        return QStringLiteral("Le contenu de l'archive est plus grand que prévu (plus de ") + m_payload +
               QStringLiteral("\u00A0octets).");
    case Kind::TooManyEntries:
        return QStringLiteral("L'archive contient trop de fichiers (plus de ") + m_payload +
               QStringLiteral(").");
    }
    // Each case above returns. Getting here would be undefined behaviour, so a new kind needs its
    // case in the switch.
    Q_UNREACHABLE();
}
