#pragma once

#include "platform/Failure.h"

#include <QString>

// An error of the tracker or of its answers. Its description is the French text shown to the user.
class JiraError final : public Failure
{
public:
    enum class Kind
    {
        // The tracker answered with a failing HTTP status; payload() is the message read from the body.
        Http,
        // The answer cannot be read; payload() describes the problem.
        Decoding,
        // No workflow transition leads to the wanted status; payload() is that status's name.
        TransitionUnavailable,
        // The answer was not a usable HTTP answer, or an attachment had no content address.
        InvalidResponse,
        // The site address typed by the user cannot be made into a valid one.
        InvalidSite,
        // The site sent more than any answer of the tracker holds, or would not stop sending.
        TooLarge,
        // The site answered with a web page (a sign-in page, a proxy's page) where the tracker answers with
        // data.
        WebPage,
    };

    // The most of a text from the site that an error carries: enough for any real message, little enough
    // for a toast, an alert or an error line to lay out.
    static constexpr qsizetype siteTextLimit = 300;

    // The texts given to these come from the site, whole or in part: each is cut to siteTextLimit.
    static JiraError http(int status, QString message);
    static JiraError decoding(QString description);
    static JiraError transitionUnavailable(QString statusName);
    static JiraError invalidResponse();
    static JiraError invalidSite();
    static JiraError tooLarge();
    static JiraError webPage();

    // Whether a refusal with this status has a text of its own, which needs nothing of its body: the
    // credentials refused, an access refused, a resource that is not there.
    static bool speaksForItself(int status);

    Kind kind() const { return m_kind; }
    // The HTTP status of an Http error, 0 for the other kinds.
    int status() const { return m_status; }
    const QString &payload() const { return m_payload; }

    QString errorDescription() const;
    QString localizedDescription() const override { return errorDescription(); }

    // By value; the Failure base holds nothing to compare.
    bool operator==(const JiraError &other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status && m_payload == other.m_payload;
    }

private:
    JiraError(Kind kind, int status, QString payload);

    Kind m_kind;
    int m_status;
    QString m_payload;
};
