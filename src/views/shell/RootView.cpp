#include "views/shell/RootView.h"

#include "services/update/Updater.h"
#include "views/components/TabOrder.h"
#include "views/create/CreateIssueView.h"
#include "views/onboarding/OnboardingView.h"
#include "views/palette/PaletteLayer.h"
#include "views/shell/LaunchView.h"
#include "views/shell/MainView.h"
#include "views/shell/SheetBinding.h"
#include "views/shell/ToastStack.h"
#include "views/theme/Theme.h"
#include "views/update/WhatsNewView.h"

#include <QDialog>

namespace {

constexpr int toastMargin = 24;
constexpr int toastMarginOverSelection = 84;

} // namespace

RootView::RootView(AppStore &store, WindowOpener &opener, Updater &updater, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_opener(opener)
    , m_updater(updater)
    , m_toastLayer(new ToastStack(store, toastMargin, this))
    , m_palette(new PaletteLayer(store, opener, std::nullopt, *this, m_toastLayer))
    , m_creation(new SheetBinding(
          this, [this](QWidget *window) { return makeCreationSheet(window); },
          {[this] { return m_store.isCreating(); }, [this] { m_store.setIsCreating(false); }}))
    , m_releaseNotes(new SheetBinding(
          this, [this](QWidget *window) { return new WhatsNewView(*m_updater.whatsNew(), window); },
          {[this] { return m_updater.whatsNew().has_value(); },
           [this] { m_updater.setWhatsNew(std::nullopt); }}))
{
    connect(&m_store, &AppStore::phaseChanged, this, &RootView::showPhase);
    // A new accent repaints the window in place: every view reads the accent when it paints, so nothing is
    // made again and no state is lost (column widths, scroll positions, focus, a text being typed).
    connect(&m_store, &AppStore::accentChoiceChanged, this, &RootView::applyTint);
    connect(&m_store, &AppStore::checkedChanged, this, &RootView::placeLayers);
    connect(&m_store, &AppStore::isCreatingChanged, m_creation, &SheetBinding::sync);
    connect(&m_updater, &Updater::whatsNewChanged, m_releaseNotes, &SheetBinding::sync);
    applyTint();
    showPhase();
}

QWidget *RootView::makeOnboardingPage()
{
    return new OnboardingView(m_store);
}

QWidget *RootView::makeMainPage()
{
    return new MainView(m_store, m_opener, m_updater);
}

QDialog *RootView::makeCreationSheet(QWidget *parent)
{
    return new CreateIssueView(m_store, parent);
}

QWidget *RootView::commandPalette() const
{
    return m_palette->palette();
}

QDialog *RootView::creationSheet() const
{
    return m_creation->dialog();
}

QDialog *RootView::releaseNotesSheet() const
{
    return m_releaseNotes->dialog();
}

int RootView::toastBottomMargin() const
{
    return m_store.checked().empty() ? toastMargin : toastMarginOverSelection;
}

// Selections, links and accented controls of the whole main window take the accent colour; every other
// colour stays the appearance's.
void RootView::applyTint()
{
    QPalette tint;
    const QColor accent = Theme::color(m_store.accentChoice());
    tint.setColor(QPalette::Highlight, accent);
    tint.setColor(QPalette::Link, accent);
    setPalette(tint);
}

void RootView::showPhase()
{
    switch (m_store.phase()) {
    case AppStore::Phase::launching:
        showPage(new LaunchView, QStringLiteral("launchPage"));
        break;
    case AppStore::Phase::signedOut:
        showPage(makeOnboardingPage(), QStringLiteral("onboardingPage"));
        break;
    case AppStore::Phase::ready:
        showPage(makeMainPage(), QStringLiteral("mainPage"));
        break;
    }
}

void RootView::showPage(QWidget *page, const QString &name)
{
    // The old screen may be the sender of the change (a sign-in form, a demo button): it goes once control
    // is back in the event loop. The keyboard it had goes to the new one, not to nothing with it.
    const bool hadKeyboard = m_page && m_page->isAncestorOf(window()->focusWidget());
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    m_page->setObjectName(name);
    m_page->setParent(this);
    // The window is titled after what its screen shows; a screen without a title of its own leaves the
    // application's name.
    connect(m_page, &QWidget::windowTitleChanged, this, &RootView::followTitle);
    followTitle();
    m_page->setGeometry(rect());
    m_page->lower();
    m_page->show();
    if (hadKeyboard) {
        if (auto *workspace = qobject_cast<MainView *>(m_page))
            workspace->takeKeyboard();
        else if (const QList<QWidget *> stops = TabOrder::stopsIn(*m_page); !stops.isEmpty())
            stops.constFirst()->setFocus(Qt::OtherFocusReason);
    }
    updateGeometry();
    Q_EMIT pageShown(m_page);
}

QSize RootView::minimumSizeHint() const
{
    if (!m_page)
        return QWidget::minimumSizeHint();
    return m_page->minimumSize().expandedTo(m_page->minimumSizeHint());
}

void RootView::followTitle()
{
    const QString title = m_page ? m_page->windowTitle() : QString();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Kestrelux") : title);
}

void RootView::placeLayers()
{
    if (m_page)
        m_page->setGeometry(rect());
    m_toastLayer->setBottomMargin(toastBottomMargin());
    m_toastLayer->raise();
}

bool RootView::event(QEvent *event)
{
    // A screen made wider than the window while its least width was larger (the sidebar about to give way to
    // the inspector) comes back within the window once that width shrinks: no resize of the window says so.
    if (event->type() == QEvent::LayoutRequest)
        placeLayers();
    return QWidget::event(event);
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_appearanceApplied) {
        m_appearanceApplied = true;
        m_store.applyAppearance();
    }
    m_creation->sync();
    m_releaseNotes->sync();
}

void RootView::resizeEvent(QResizeEvent *)
{
    placeLayers();
}
