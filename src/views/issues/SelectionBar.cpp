/*
 * Shows the number of checked issues and runs commands on them from two capsules that slide up
 * from the bottom edge. A change of the store's checks reaches followChecks, which updates the
 * text and starts the animations for the rise and for the count's width. Both animations feed
 * placeCapsules, the one place that sets the capsules, the child widgets and the area that takes
 * clicks. Clicks go back to the store, and the bar changes only when the store reports new checks.
 */
#include "views/issues/SelectionBar.h"

#include "store/AppStore.h"
#include "store/CommandTable.h"
#include "views/components/GlassPainter.h"
#include "views/components/RollingNumberLabel.h"
#include "views/components/ShortcutText.h"
#include "views/issues/SelectionBarButton.h"
#include "views/theme/Motion.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

constexpr int countPaddingX = 14;
constexpr int countPaddingY = 9;
constexpr int countSpacing = 8;
constexpr int actionsPadding = 4;
constexpr int actionsSpacing = 2;
constexpr int deselectSymbolSide = 10;

// The shared commands the bar offers, in order.
const CommandId barCommands[] = {CommandId::changeStatus, CommandId::changePriority, CommandId::assignTo,
                                 CommandId::labels, CommandId::copyKeys};

} // namespace

SelectionBar::SelectionBar(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_count(new RollingNumberLabel(Motion::Spring::edit, this))
    , m_deselect(new QToolButton(this))
    , m_fade(new QGraphicsOpacityEffect(this))
    , m_rise(new QVariantAnimation(this))
    , m_countWidth(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("selectionBar"));
    m_count->setFont(Theme::font(13, QFont::DemiBold));

    m_deselect->setAutoRaise(true);
    m_deselect->setFocusPolicy(Qt::NoFocus);
    m_deselect->setIconSize(QSize(deselectSymbolSide, deselectSymbolSide));
    m_deselect->setAccessibleName(QStringLiteral("Désélectionner"));
    m_deselect->setToolTip(
        ShortcutText::withShortcut(QStringLiteral("Désélectionner"), QKeySequence(Qt::Key_Escape)));
    m_deselect->setIcon(Symbols::icon(QStringLiteral("xmark"), TextStyle::secondary, deselectSymbolSide));
    // Only the checks go: the focused and the inspected issue stay as they are.
    connect(m_deselect, &QToolButton::clicked, this, [this] { m_store.setChecked({}); });

    // The buttons are appended in the order of barCommands, which is also their order from left to
    // right. A command's symbol for several issues is preferred where it has one.
    for (const CommandId id : barCommands) {
        const Command &command = CommandTable::of(id);
        // The key caps show the store's own keys: the buttons have no shortcut of their own.
        auto *button =
            new SelectionBarButton(command.manySymbol.isEmpty() ? command.symbol : command.manySymbol,
                                   command.shortTitle, command.key.toUpper(), this);
        connect(button, &QAbstractButton::clicked, this,
                [this, id] { m_store.run(id, CommandSurface::selectionBar); });
        m_actions.append(button);
    }

    // The fade costs an off-screen pass per paint: it is on only while the bar moves.
    m_fade->setEnabled(false);
    setGraphicsEffect(m_fade);
    connect(m_rise, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        // The progress is used as it is for the position, but opacity must stay between 0 and 1,
        // so a value beyond either end is clamped.
        m_fade->setOpacity(std::clamp(m_progress, 0.0, 1.0));
        m_fade->setEnabled(m_progress < 1.0);
        placeCapsules();
    });
    connect(m_rise, &QVariantAnimation::finished, this, [this] {
        // The same animation serves both directions, so the end of a rise must not hide the bar.
        if (!m_raised)
            hide();
    });
    connect(m_countWidth, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_countWidthNow = value.toInt();
        placeCapsules();
    });

    connect(&store, &AppStore::checkedChanged, this, &SelectionBar::followChecks);
    // The starting state is taken over without animation: a bar created while issues are checked
    // is already up.
    if (store.checked().empty()) {
        m_progress = 0;
        hide();
    } else {
        m_raised = true;
        m_progress = 1;
    }
    m_count->setText(countText(qsizetype(store.checked().size())));
    // A hidden bar is measured when it rises: measuring its texts now would only delay the first window.
    if (m_raised) {
        m_countWidthNow = countContentSize().width();
        placeCapsules();
    }
}

QString SelectionBar::countText(qsizetype count)
{
    // Zero and one take the singular, as French does; the plural starts at two.
    return QString::number(count) +
           (count > 1 ? QStringLiteral(" sélectionnés") : QStringLiteral(" sélectionné"));
}

QString SelectionBar::shownCount() const
{
    return m_count->text();
}

QSize SelectionBar::sizeHint() const
{
    // Uses the width the count's text needs, not the animated one, so the hint does not change
    // with every step of the animation.
    return {countContentSize().width() + capsuleSpacing + actionsContentSize().width(),
            rowHeight() + bottomGap};
}

void SelectionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCapsules();
}

void SelectionBar::followChecks()
{
    const auto count = qsizetype(m_store.checked().size());
    // Leaving, the bar keeps showing the last count it had.
    if (count == 0) {
        // Returning before the text is set is what keeps the last count readable during the
        // descent.
        rise(false);
        return;
    }
    // The text must be set before measuring, since countContentSize asks the label for its current
    // size.
    m_count->setText(countText(count));
    const int width = countContentSize().width();
    // A bar that is down or on its way down takes the new width at once; only a raised bar
    // animates it.
    if (!m_raised) {
        m_countWidth->stop();
        m_countWidthNow = width;
        rise(true);
        return;
    }
    // An unchanged width needs no animation, unless one is still running towards an older target
    // and has to be redirected.
    if (width == m_countWidthNow && m_countWidth->state() != QAbstractAnimation::Running)
        return;
    m_countWidth->stop();
    m_countWidth->setStartValue(m_countWidthNow);
    m_countWidth->setEndValue(width);
    Motion::start(m_countWidth, Motion::Spring::edit);
}

void SelectionBar::rise(bool up)
{
    if (up == m_raised)
        return;
    m_raised = up;
    if (up) {
        // The capsules are placed before the bar is shown, so that its first paint does not use
        // positions from an earlier state.
        placeCapsules();
        show();
    }
    m_rise->stop();
    // Starts from the current progress, so a change of direction midway does not jump: a bar
    // leaving at 0.4 rises again from 0.4.
    m_rise->setStartValue(m_progress);
    m_rise->setEndValue(up ? 1.0 : 0.0);
    Motion::start(m_rise, Motion::Spring::selectionBar);
}

QSize SelectionBar::countContentSize() const
{
    const QSize label = m_count->sizeHint();
    const QSize button = m_deselect->sizeHint();
    return {2 * countPaddingX + label.width() + countSpacing + button.width(),
            2 * countPaddingY + std::max(label.height(), button.height())};
}

QSize SelectionBar::actionsContentSize() const
{
    // With five buttons, the paddings and gaps come to 2 * 4 + 2 * 4 = 16, to which the buttons'
    // own widths are added.
    int width = 2 * actionsPadding + actionsSpacing * int(m_actions.size() - 1);
    int height = 0;
    for (const SelectionBarButton *button : m_actions) {
        width += button->sizeHint().width();
        height = std::max(height, button->sizeHint().height());
    }
    return {width, height + 2 * actionsPadding};
}

int SelectionBar::rowHeight() const
{
    return std::max(countContentSize().height(), actionsContentSize().height());
}

// Depends on the bar's size, m_progress and m_countWidthNow, and has to run again whenever one of
// them changes.
void SelectionBar::placeCapsules()
{
    const int row = rowHeight();
    // Out of sight, the capsules sit just below the bar's bottom edge.
    const int drop = qRound((1.0 - m_progress) * (row + bottomGap));
    // With a row of 40 in a bar 60 high, the top is 0 once risen, 30 at half progress and 60, the
    // bottom edge, at progress 0.
    const int top = height() - bottomGap - row + drop;
    const QSize count(m_countWidthNow, countContentSize().height());
    const QSize actions = actionsContentSize();
    // The two capsules are centred as a pair, so the actions shift along while the count's width
    // is animated. In a bar too narrow for both, they start at the left edge.
    const int left = std::max(0, (width() - count.width() - capsuleSpacing - actions.width()) / 2);
    m_countCapsule = QRect(QPoint(left, top + (row - count.height()) / 2), count);
    // QRect::right() is the last column inside the rectangle, one less than its left plus its
    // width, hence the + 1 here and below.
    m_actionsCapsule = QRect(
        QPoint(m_countCapsule.right() + 1 + capsuleSpacing, top + (row - actions.height()) / 2), actions);

    const QSize label = m_count->sizeHint();
    // The centre of a QRect is rounded down for even heights, which the + 1 makes up for: in a
    // capsule of 40 starting at 0, the centre is 19 and a label of 20 lands at 19 - 10 + 1 = 10,
    // with 10 left below.
    m_count->setGeometry(QRect(
        QPoint(m_countCapsule.left() + countPaddingX, m_countCapsule.center().y() - label.height() / 2 + 1),
        label));
    const QSize deselect = m_deselect->sizeHint();
    // The button hangs from the capsule's right edge and the label from its left, so the space
    // between them takes up the change while the width is animated.
    m_deselect->setGeometry(QRect(QPoint(m_countCapsule.right() + 1 - countPaddingX - deselect.width(),
                                         m_countCapsule.center().y() - deselect.height() / 2 + 1),
                                  deselect));
    // Every button is as high as the capsule's inside, so that titles with and without a key cap line up.
    const int buttonHeight = actions.height() - 2 * actionsPadding;
    int x = m_actionsCapsule.left() + actionsPadding;
    for (SelectionBarButton *button : m_actions) {
        const int buttonWidth = button->sizeHint().width();
        button->setGeometry(x, m_actionsCapsule.top() + actionsPadding, buttonWidth, buttonHeight);
        x += buttonWidth + actionsSpacing;
    }

    // Only the capsules take clicks; elsewhere the pointer reaches the list beneath.
    const QRegion capsules = (QRegion(m_countCapsule) | QRegion(m_actionsCapsule)) & QRegion(rect());
    // An empty mask would be no mask at all, and the whole bar would take the clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, capsules.isEmpty());
    // While nothing is visible the earlier mask stays set, and the attribute alone lets the
    // pointer through.
    if (!capsules.isEmpty())
        setMask(capsules);
    update();
}

// Paints only the backgrounds; the count and the buttons are child widgets and draw themselves on
// top.
void SelectionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const QRect &capsule : {m_countCapsule, m_actionsCapsule})
        GlassPainter::paint(painter, GlassPainter::capsule(capsule), palette(),
                            {GlassPainter::Material::floating, GlassPainter::State::rest, false, false});
}
