#include "views/onboarding/ConnectForm.h"

#include "platform/Desktop.h"
#include "platform/Failure.h"
#include "store/AppStore.h"
#include "views/components/ControlKeys.h"
#include "views/components/FocusRing.h"
#include "views/components/GlassButton.h"
#include "views/components/Reveal.h"
#include "views/components/SymbolView.h"
#include "views/components/ToneLabel.h"
#include "views/onboarding/GlassField.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString siteKey = QStringLiteral("jira.site");
const QString emailKey = QStringLiteral("jira.email");
const QColor errorColour = QColor::fromRgbF(1.0f, 0.58f, 0.0f);
constexpr int linkRingRoom = 3;

QColor withAlpha(QColor colour, float alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QFont pixelFont(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The rounded, faintly tinted panel behind the saved-session warning.
class WarningPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(panel, withAlpha(Theme::internalNote(), 0.14f));
    }
};

// A label holding one link, which Tab and Maj+Tab leave as they leave a button, and which wears the ring
// of a button the keyboard reached. Qt's label first steps from link to link inside it, and with a single
// link Maj+Tab never leaves it: the fields before it could not be reached backwards.
class LinkLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()), 4, 4);
        FocusRing::paintIfShown(painter, *this, edge);
    }
};

} // namespace

ConnectForm::ConnectForm(AppStore &store, const UserDefaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_warning(new WarningPanel(this))
    , m_warningText(new ToneLabel(QString(), TextStyle::secondary, Theme::font(12), m_warning))
    , m_retry(new GlassButton(QStringLiteral("Réessayer"), GlassButton::Look::glass,
                              GlassButton::ControlSize::regular, m_warning))
    , m_site(new GlassField(QStringLiteral("globe"), QStringLiteral("mon-equipe.atlassian.net"), false, this))
    , m_email(new GlassField(QStringLiteral("at"), QStringLiteral("E-mail du compte Atlassian"), false, this))
    , m_token(new GlassField(QStringLiteral("key.fill"), QStringLiteral("Token API"), true, this))
    , m_errorRow(new QWidget(this))
    , m_errorText(plainLabel(QString(), m_errorRow))
    , m_connect(new GlassButton(QStringLiteral("Se connecter"), GlassButton::Look::prominent,
                                GlassButton::ControlSize::large, this))
{
    // Colours are read when painting: the screen follows a change of appearance while it is shown.
    m_warning->setObjectName(QStringLiteral("credentialsWarning"));
    auto *warningSymbol = new SymbolView(QStringLiteral("key.slash"), TextStyle::primary, 14, m_warning);
    auto *warningTitle = plainLabel(QStringLiteral("Session enregistrée inaccessible"), m_warning);
    warningTitle->setFont(pixelFont(font(), 13, QFont::DemiBold));
    auto *warningHeading = new QHBoxLayout;
    warningHeading->setSpacing(6);
    warningHeading->addWidget(warningSymbol);
    warningHeading->addWidget(warningTitle, 1);
    m_warningText->setObjectName(QStringLiteral("credentialsIssue"));
    m_warningText->setWordWrap(true);
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setIcon(Symbols::icon(QStringLiteral("arrow.clockwise"), TextStyle::primary, 14));
    auto *warningLayout = new QVBoxLayout(m_warning);
    warningLayout->setContentsMargins(12, 12, 12, 12);
    warningLayout->setSpacing(8);
    warningLayout->addLayout(warningHeading);
    warningLayout->addWidget(m_warningText);
    warningLayout->addWidget(m_retry, 0, Qt::AlignLeft);

    m_site->setObjectName(QStringLiteral("site"));
    m_email->setObjectName(QStringLiteral("email"));
    m_token->setObjectName(QStringLiteral("token"));
    m_site->setText(siteForDisplay(defaults.string(siteKey).value_or(QString())));
    m_email->setText(defaults.string(emailKey).value_or(QString()));

    auto *help = new QWidget(this);
    // The link's symbol takes the link's colour.
    auto *tokenSymbol = new SymbolView(QStringLiteral("arrow.up.right.square"), QPalette::Link, 12, help);
    tokenSymbol->setObjectName(QStringLiteral("tokenHelpSymbol"));
    auto *tokenLink = new LinkLabel(help);
    tokenLink->setObjectName(QStringLiteral("tokenHelp"));
    tokenLink->setFont(pixelFont(font(), 12));
    tokenLink->setTextFormat(Qt::RichText);
    tokenLink->setText(QStringLiteral("<a href=\"%1\">Créer un token API</a>")
                           .arg(tokenPage().toString(QUrl::FullyEncoded).toHtmlEscaped()));
    tokenLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    tokenLink->setOpenExternalLinks(false);
    // Room for the ring around the link's text.
    tokenLink->setContentsMargins(linkRingRoom, linkRingRoom, linkRingRoom, linkRingRoom);
    QObject::connect(tokenLink, &QLabel::linkActivated, this, [] { Desktop::openUrl(tokenPage()); });
    auto *tokenNote = new ToneLabel(QStringLiteral("Le token reste dans le trousseau de la session."),
                                    TextStyle::tertiary, pixelFont(font(), 11), help);
    auto *helpLayout = new QHBoxLayout(help);
    helpLayout->setContentsMargins(0, 0, 0, 0);
    helpLayout->setSpacing(4);
    auto *linkRow = new QHBoxLayout;
    linkRow->setSpacing(3 - linkRingRoom);
    linkRow->addWidget(tokenSymbol, 0, Qt::AlignVCenter);
    linkRow->addWidget(tokenLink, 0, Qt::AlignVCenter);
    helpLayout->addLayout(linkRow);
    // The note takes the rest of the row and wraps onto a second line rather than lose its end.
    tokenNote->setWordWrap(true);
    tokenNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    helpLayout->addWidget(tokenNote, 1);

    m_errorRow->setObjectName(QStringLiteral("errorRow"));
    m_errorText->setObjectName(QStringLiteral("error"));
    m_errorText->setFont(pixelFont(font(), 12));
    m_errorText->setWordWrap(true);
    QPalette errorPalette = m_errorText->palette();
    errorPalette.setColor(QPalette::WindowText, errorColour);
    m_errorText->setPalette(errorPalette);
    auto *errorSymbol =
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), errorColour, 13, m_errorRow);
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    errorLayout->addWidget(errorSymbol, 0, Qt::AlignTop);
    errorLayout->addWidget(m_errorText, 1);
    m_errorRow->hide();

    m_connect->setObjectName(QStringLiteral("connect"));
    QFont connectFont = m_connect->font();
    connectFont.setWeight(QFont::DemiBold);
    m_connect->setFont(connectFont);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_warning);
    layout->addWidget(m_site);
    layout->addWidget(m_email);
    layout->addWidget(m_token);
    layout->addWidget(help);
    layout->addWidget(m_errorRow);
    layout->addWidget(m_connect);
    // Tab follows the form down: the link below the token comes before "Se connecter", made earlier.
    setTabOrder(m_token, tokenLink);
    setTabOrder(tokenLink, m_connect);

    for (GlassField *field : {m_site, m_email, m_token}) {
        QObject::connect(field, &GlassField::textChanged, this, &ConnectForm::refreshEnablement);
        // Return in any field is the form's default action.
        QObject::connect(field, &GlassField::returnPressed, this, &ConnectForm::connectToSite);
    }
    QObject::connect(m_connect, &QPushButton::clicked, this, &ConnectForm::connectToSite);
    QObject::connect(m_retry, &QPushButton::clicked, this, [this] { retrySavedSession(); });
    QObject::connect(&store, &AppStore::credentialsIssueChanged, this, &ConnectForm::showCredentialsIssue);
    showCredentialsIssue();
    refreshEnablement();
}

QUrl ConnectForm::tokenPage()
{
    return QUrl(QStringLiteral("https://id.atlassian.com/manage-profile/security/api-tokens"));
}

QString ConnectForm::siteForDisplay(const QString &stored)
{
    QString site = stored;
    return site.remove(QStringLiteral("https://"), Qt::CaseSensitive);
}

bool ConnectForm::canConnect() const
{
    return !m_connecting && !m_site->text().trimmed().isEmpty() && !m_token->text().trimmed().isEmpty();
}

void ConnectForm::connectToSite()
{
    if (!canConnect())
        return;
    setConnecting(true);
    setError(std::nullopt);
    signIn(m_site->text(), m_email->text(), m_token->text());
}

QCoro::Task<> ConnectForm::signIn(QString site, QString email, QString token)
{
    // On the sign-in screen the form is deleted while the store is still signing in: the store makes its
    // session ready before it has loaded everything, and the screen then gives way to the main one.
    const QPointer<ConnectForm> self(this);
    std::optional<QString> failure;
    try {
        co_await m_store.connect(std::move(site), std::move(email), std::move(token));
    } catch (const Failure &error) {
        // Every failure is told here, a cancellation too: the user asked for this sign-in and waits for it.
        failure = error.localizedDescription();
    }
    if (!self)
        co_return;
    if (!failure)
        m_token->setText(QString());
    setConnecting(false);
    setError(failure);
}

QCoro::Task<> ConnectForm::retrySavedSession()
{
    // The store owns the attempt; the form has nothing of its own to update when it ends.
    co_await m_store.restoreSavedSession();
}

void ConnectForm::setConnecting(bool connecting)
{
    // "Se connecter" pressed from the keyboard is disabled while the sign-in runs, and a disabled control
    // hands the keyboard on to the next one ("Explorer en mode démo", which the next Return would press).
    // The form holds it meanwhile, and gives it back once the attempt ends: to the button, so that Return
    // tries again, or to the token when there is none left to sign in with.
    if (connecting)
        ControlKeys::holdWhileBusy(*m_connect, *this);
    m_connecting = connecting;
    m_connect->setBusy(connecting);
    refreshEnablement();
    if (!connecting)
        ControlKeys::giveBackAfterBusy(*m_connect, *this, *m_token);
}

void ConnectForm::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    // Fading away, the row keeps the text it showed.
    if (m_error)
        m_errorText->setText(*m_error);
    Reveal::setShown(m_errorRow, m_error.has_value(), Motion::Spring::signInError, Reveal::Transition::fade);
}

void ConnectForm::showCredentialsIssue()
{
    const std::optional<QString> &issue = m_store.credentialsIssue();
    m_warningText->setText(issue.value_or(QString()));
    m_warning->setVisible(issue.has_value());
}

void ConnectForm::refreshEnablement()
{
    m_connect->setEnabled(canConnect());
}
