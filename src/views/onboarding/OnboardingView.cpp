#include "views/onboarding/OnboardingView.h"

#include "store/AppStore.h"
#include "views/components/AppGlyph.h"
#include "views/components/ControlKeys.h"
#include "views/components/GlassButton.h"
#include "views/components/ToneLabel.h"
#include "views/onboarding/ConnectForm.h"
#include "views/onboarding/GlassCard.h"
#include "views/onboarding/MeshBackground.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int cardWidth = 460;
constexpr int cardPadding = 36;
constexpr int glyphSize = 76;

QLabel *centredText(const QString &text, int pixels, QFont::Weight weight, TextStyle style, QWidget *parent)
{
    auto *label = new ToneLabel(text, style, Theme::font(pixels, weight), parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

// A hairline of the separator: the primary colour, faint, as wide as it is given.
class SeparatorLine : public QWidget
{
public:
    explicit SeparatorLine(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.12f);
        QPainter(this).fillRect(rect(), colour);
    }
};

// Keeps the glyph, whose shadows spill around its tile, over the layout's spot for the tile.
class GlyphOverSpot : public QObject
{
public:
    GlyphOverSpot(QWidget *spot, AppGlyph *glyph)
        : QObject(spot)
        , m_glyph(glyph)
    {
        spot->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            const auto *spot = static_cast<QWidget *>(watched);
            const QPointF tile = m_glyph->glyphRect().topLeft();
            m_glyph->move(spot->pos() - QPoint(qRound(tile.x()), qRound(tile.y())));
            m_glyph->raise();
        }
        return false;
    }

private:
    AppGlyph *m_glyph;
};

} // namespace

OnboardingView::OnboardingView(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_background(new MeshBackground(this))
    , m_card(new GlassCard(cardWidth, cardPadding, this))
    , m_glyph(new QWidget(m_card->content()))
    , m_form(new ConnectForm(store, UserDefaults(), m_card->content()))
    , m_demo(new GlassButton(QStringLiteral("Explorer en mode démo"), GlassButton::Look::glass,
                             GlassButton::ControlSize::large, m_card->content()))
{
    m_card->setObjectName(QStringLiteral("card"));
    m_glyph->setObjectName(QStringLiteral("glyph"));
    m_glyph->setFixedSize(glyphSize, glyphSize);
    new GlyphOverSpot(m_glyph, new AppGlyph(glyphSize, m_card->content()));

    QWidget *content = m_card->content();
    auto *title = centredText(QStringLiteral("Jira, à la vitesse de Zephyrin."), 28, QFont::Bold,
                              TextStyle::primary, content);
    title->setObjectName(QStringLiteral("title"));
    auto *subtitle = centredText(
        QStringLiteral("Connecte ton espace Atlassian pour retrouver tes tickets dans une app native, "
                       "rapide et pensée pour le clavier."),
        14, QFont::Normal, TextStyle::secondary, content);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(title);
    texts->addWidget(subtitle);

    auto *separator = new QHBoxLayout;
    separator->setSpacing(10);
    auto *orText = new ToneLabel(QStringLiteral("ou"), TextStyle::secondary, Theme::font(12), content);
    separator->addWidget(new SeparatorLine(content), 1, Qt::AlignVCenter);
    separator->addWidget(orText, 0, Qt::AlignVCenter);
    separator->addWidget(new SeparatorLine(content), 1, Qt::AlignVCenter);

    m_demo->setObjectName(QStringLiteral("demo"));
    m_demo->setIcon(Symbols::icon(QStringLiteral("sparkles"), TextStyle::primary, 16));

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    column->addWidget(m_glyph, 0, Qt::AlignHCenter);
    column->addLayout(texts);
    column->addWidget(m_form);
    column->addLayout(separator);
    column->addWidget(m_demo);

    // The card stays centred over the background whatever the window's size, and keeps its size: on a screen
    // too short (or too narrow) for it, it scrolls, and Tab brings each control into view.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *canvas = new QWidget;
    auto *centring = new QGridLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(m_card, 0, 0, Qt::AlignCenter);
    scroll->setWidget(canvas);
    // The background shows through the area: the area fills the canvas it is given, which must not hide it.
    for (QWidget *layer : {static_cast<QWidget *>(scroll), scroll->viewport(), canvas})
        layer->setAutoFillBackground(false);
    auto *page = new QGridLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll, 0, 0);

    // Return presses the button the keyboard is on ("Explorer en mode démo", "Se connecter"), as Space does.
    ControlKeys::pressButtonsWithReturn(*this);
    // Each press starts its own demo: the button is never disabled.
    QObject::connect(m_demo, &QPushButton::clicked, this, [this] { startDemo(); });
}

QCoro::Task<> OnboardingView::startDemo()
{
    // The store owns the switch to the demo; nothing here is touched when it ends.
    co_await m_store.startDemo();
}

void OnboardingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_background->lower();
}
