#include "views/detail/DetailHeaderBar.h"

#include "store/AppStore.h"
#include "views/components/GlassCircleButton.h"
#include "views/components/GlassPainter.h"
#include "views/detail/Breadcrumb.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr qreal headerRadius = 18;

} // namespace

DetailHeaderBar::DetailHeaderBar(AppStore &store, const Issue &issue, bool withClose, QWidget *parent)
    : QWidget(parent)
    , m_breadcrumb(new Breadcrumb(store, issue, this))
{
    setObjectName(QStringLiteral("headerBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 6, 6);
    row->setSpacing(10);
    row->addWidget(m_breadcrumb, 1);
    if (withClose) {
        m_close = new GlassCircleButton(QStringLiteral("xmark"), QStringLiteral("Fermer (Échap)"), this);
        m_close->setObjectName(QStringLiteral("closeButton"));
        m_close->setFocusPolicy(Qt::NoFocus);
        // Closing the inspector leaves the focused and checked issues as they are.
        connect(m_close, &GlassCircleButton::clicked, this,
                [&store] { store.setInspectorKey(std::nullopt); });
        row->addWidget(m_close);
    }
    // Tall enough for the round button even without it, so the bar keeps its height in a window.
    setMinimumHeight(GlassCircleButton::diameter + 12);
}

void DetailHeaderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    GlassPainter::paint(painter, GlassPainter::roundedRect(rect(), headerRadius), palette(),
                        GlassPainter::Look{GlassPainter::Material::floating});
}
