/*
 * Creates and drops one window's palette widget as the store's palette mode changes. The store's
 * signal and the constructor both lead to sync(), which compares the mode's window with this one
 * and builds or retires the widget. The host's resize events keep the widget at the host's size.
 */
#include "views/palette/PaletteLayer.h"

#include "store/AppStore.h"
#include "views/components/Reveal.h"
#include "views/palette/CommandPalette.h"

#include <QEvent>

PaletteLayer::PaletteLayer(AppStore &store, WindowOpener &opener, std::optional<QString> issueWindow,
                           QWidget &host, QWidget *above)
    : QObject(&host)
    , m_store(&store)
    , m_opener(opener)
    , m_issueWindow(std::move(issueWindow))
    , m_host(host)
    , m_above(above)
{
    connect(&store, &AppStore::paletteChanged, this, &PaletteLayer::sync);
    m_host.installEventFilter(this);
    sync();
}

PaletteLayer::~PaletteLayer()
{
    if (m_store && isOpenHere())
        m_store->setPalette(std::nullopt);
}

bool PaletteLayer::isOpenHere() const
{
    const std::optional<PaletteMode> &mode = m_store->palette();
    // Two absent keys compare equal, so the main window's layer matches a mode that names no issue
    // window. m_store is dereferenced without a test here, so callers check it first.
    return mode && mode->issueWindow == m_issueWindow;
}

void PaletteLayer::sync()
{
    if (!m_store)
        return;
    if (isOpenHere() && !m_palette) {
        m_palette = new CommandPalette(*m_store, m_opener);
        m_palette->setObjectName(QStringLiteral("palette"));
        m_palette->setParent(&m_host);
        m_palette->setGeometry(m_host.rect());
        m_palette->hide();
        m_palette->raise();
        if (m_above)
            m_above->raise();
        // It takes the keys at once; only its drawing grows in.
        Reveal::setShown(m_palette, true, Motion::Spring::palette, Reveal::Transition::growFromTop);
    } else if (!isOpenHere() && m_palette) {
        // What goes is a picture: the palette itself, its focus and its keys, go now.
        Reveal::leavePicture(m_palette, Motion::Spring::palette, Reveal::Transition::growFromTop);
        m_palette->hide();
        // Deletion is deferred because sync() can run inside one of the palette's own key
        // handlers. Clearing the pointer right away lets a reopening build a new palette before
        // the old one is deleted.
        m_palette->deleteLater();
        m_palette = nullptr;
    }
}

bool PaletteLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_host && event->type() == QEvent::Resize && m_palette)
        m_palette->setGeometry(m_host.rect());
    return QObject::eventFilter(watched, event);
}
