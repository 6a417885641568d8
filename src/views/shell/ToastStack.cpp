#include "views/shell/ToastStack.h"

#include "store/AppStore.h"
#include "views/shell/ToastView.h"
#include "views/theme/Motion.h"

#include <QEvent>
#include <QRegion>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

bool isLeaving(const ToastView *entry)
{
    return entry->testAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

ToastStack::ToastStack(AppStore &store, int bottomMargin, QWidget *host)
    : QWidget(host)
    , m_store(store)
    , m_bottomMargin(bottomMargin)
{
    setObjectName(QStringLiteral("toastStack"));
    setAttribute(Qt::WA_NoSystemBackground);
    host->installEventFilter(this);
    connect(&m_store, &AppStore::toastsChanged, this, &ToastStack::sync);
    // The toasts already shown when a window opens are simply there.
    for (const Toast &toast : m_store.toasts())
        makeEntry(toast)->show();
    place();
    raise();
}

void ToastStack::setBottomMargin(int margin)
{
    if (margin == m_bottomMargin)
        return;
    m_bottomMargin = margin;
    place();
}

bool ToastStack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return false;
}

void ToastStack::sync()
{
    const QList<Toast> &toasts = m_store.toasts();
    const QList<ToastView *> entries = m_entries;
    for (ToastView *entry : entries) {
        const bool stays = std::any_of(toasts.begin(), toasts.end(),
                                       [&](const Toast &toast) { return toast.id == entry->toast().id; });
        if (!stays && !isLeaving(entry))
            leave(entry);
    }
    // The store only ever appends, so a toast new to the stack goes last.
    for (const Toast &toast : toasts) {
        const bool known = std::any_of(m_entries.begin(), m_entries.end(),
                                       [&](const ToastView *entry) { return entry->toast().id == toast.id; });
        if (known)
            continue;
        enter(makeEntry(toast));
    }
    place();
}

ToastView *ToastStack::makeEntry(const Toast &toast)
{
    auto *entry = new ToastView(toast, this);
    connect(entry, &ToastView::clicked, this, [this, id = toast.id] { m_store.dismissToast(id); });
    m_entries.append(entry);
    return entry;
}

void ToastStack::enter(ToastView *entry)
{
    entry->setPresence(0);
    entry->show();
    auto *animation = new QVariantAnimation(entry);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, entry](const QVariant &value) {
        entry->setPresence(value.toDouble());
        place();
    });
    Motion::start(animation, Motion::Spring::toastArrival, QAbstractAnimation::DeleteWhenStopped);
}

void ToastStack::leave(ToastView *entry)
{
    // A toast on its way out takes no more clicks: it is already dismissed.
    entry->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QVariantAnimation *arrival : entry->findChildren<QVariantAnimation *>())
        arrival->stop();
    auto *animation = new QVariantAnimation(entry);
    animation->setStartValue(entry->presence());
    animation->setEndValue(0.0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, entry](const QVariant &value) {
        entry->setPresence(value.toDouble());
        place();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, entry] {
        m_entries.removeOne(entry);
        entry->hide();
        entry->deleteLater();
        place();
    });
    Motion::start(animation, Motion::Spring::toastDeparture);
}

// Each toast takes its share of the column as it is present, so the others glide up or down to make room,
// and slides between its place and the host's bottom edge.
void ToastStack::place()
{
    auto *host = parentWidget();
    if (!host)
        return;
    double column = 0;
    for (const ToastView *entry : std::as_const(m_entries))
        column += (entry->sizeHint().height() + spacing) * entry->presence();
    column = std::max(0.0, column - spacing);
    const int height = int(std::ceil(column)) + m_bottomMargin;
    setGeometry(0, host->height() - height, host->width(), height);

    QRegion drawn;
    double top = 0;
    for (ToastView *entry : std::as_const(m_entries)) {
        QSize size = entry->sizeHint();
        size.setWidth(std::min(size.width(), host->width()));
        const double slide = (1 - entry->presence()) * (height - top);
        const QRect place(QPoint((width() - size.width()) / 2, int(std::round(top + slide))), size);
        entry->setGeometry(place);
        drawn += place;
        top += (size.height() + spacing) * entry->presence();
    }
    // An empty mask would mean no mask at all, taking every click over the whole stack.
    setVisible(!drawn.isEmpty());
    if (!drawn.isEmpty())
        setMask(drawn);
}
