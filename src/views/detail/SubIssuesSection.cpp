/*
 * Shows an issue's sub-issues under a header that counts the finished ones, and passes the chosen
 * row on to the store. Data comes in through update(), which copies the issue's references first
 * because the counter and the bar are both computed from that copy. The bar holds no value of its
 * own: it asks the section for the share each time it paints. Nothing here listens to the store
 * for changes, so the owner has to call update() with each new state of the issue.
 */
#include "views/detail/SubIssuesSection.h"

#include "store/AppStore.h"
#include "views/components/ToneLabel.h"
#include "views/detail/SubIssueRows.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int subIssuesSpacing = 6;
constexpr int progressWidth = 80;
constexpr int progressHeight = 6;

// A thin bar filled with the accent as far as the share of finished sub-issues.
class SubIssuesProgress : public QWidget
{
public:
    // Only the reference is stored here, as the section is still being constructed when it creates
    // its bar. The bar is the section's child and is deleted with it.
    SubIssuesProgress(const SubIssuesSection &section, QWidget *parent)
        : QWidget(parent)
        , m_section(section)
    {
        setObjectName(QStringLiteral("subIssuesProgress"));
        setFixedSize(progressWidth, progressHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(rect());
        const qreal radius = track.height() / 2;
        painter.setBrush(Theme::primary(palette(), 0.1));
        painter.drawRoundedRect(track, radius, radius);
        const qreal share = m_section.progress();
        // Nothing finished, or no sub-issues at all: the empty track is the whole drawing.
        if (share <= 0)
            return;
        QPainterPath filled;
        // With 2 of 5 finished the share is 0.4 and the fill is 32 of the track's 80 pixels.
        filled.addRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()),
                              radius, radius);
        painter.setClipRect(track);
        painter.fillPath(filled, Theme::accent());
    }

private:
    const SubIssuesSection &m_section;
};

} // namespace

SubIssuesSection::SubIssuesSection(AppStore &store, const Issue &issue, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_counter(new ToneLabel(QString(), TextStyle::secondary, Theme::font(12), this))
    , m_bar(new SubIssuesProgress(*this, this))
    , m_rows(new SubIssueRows(this))
{
    setObjectName(QStringLiteral("subIssuesSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(subIssuesSpacing);
    auto *header = new QHBoxLayout;
    header->addWidget(new ToneLabel(QStringLiteral("Sous-tickets"), TextStyle::primary,
                                    Theme::font(13, QFont::DemiBold), this));
    m_counter->setObjectName(QStringLiteral("subIssuesCounter"));
    header->addWidget(m_counter);
    header->addWidget(m_bar);
    header->addStretch(1);
    column->addLayout(header);
    column->addWidget(m_rows);
    // Jumping to a sub-issue is the store's: the main window follows its focus and inspector.
    connect(m_rows, &SubIssueRows::activated, this, [this](const QString &key) {
        m_store.setFocusedKey(key);
        m_store.setInspectorKey(key);
    });
    // Last, once the children exist and are laid out: the first issue takes the same path as later
    // ones.
    update(issue);
}

void SubIssuesSection::update(const Issue &issue)
{
    m_subtasks = issue.subtasks;
    m_counter->setText(counterText());
    m_rows->setSubtasks(m_subtasks);
    m_bar->update();
}

int SubIssuesSection::doneCount(const QList<IssueRef> &subtasks)
{
    return int(std::count_if(subtasks.cbegin(), subtasks.cend(), [](const IssueRef &ref) {
        // The status is optional, so it is tested before its category is read.
        return ref.status && isClosed(ref.status->category());
    }));
}

QString SubIssuesSection::counterText() const
{
    return QStringLiteral("%1/%2").arg(doneCount(m_subtasks)).arg(m_subtasks.size());
}

qreal SubIssuesSection::progress() const
{
    // The divisor is at least 1, so an empty list gives 0 / 1 = 0 instead of the NaN of 0 / 0,
    // which the bar's test for an empty share would let through.
    return qreal(doneCount(m_subtasks)) / qreal(std::max<qsizetype>(m_subtasks.size(), 1));
}
