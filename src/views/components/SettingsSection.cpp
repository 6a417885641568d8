/*
 * Stacks a title, a panel of rows and, once asked for, a footer. Each row sits in a direct child
 * widget of the panel, and the panel finds its hairlines from the positions of those children when
 * it paints, so adding a row needs no separator widget. Labelled rows also tie a switch to its
 * text.
 */
#include "views/components/SettingsSection.h"

#include "views/components/SettingsSwitch.h"
#include "views/components/ToneLabel.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The rounded panel: a faint fill over the window and a hairline between two rows.
class SectionPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(panel, Theme::primary(palette(), 0.04));
        painter.setPen(QPen(Theme::primary(palette(), 0.10), 1));
        painter.drawPath(panel);
        const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const QWidget *child : children) {
            // The first visible row sits at the top and gets no line above it: rows 40 high get
            // lines at y = 40 and y = 80. Hidden rows are skipped, so when the first one is
            // hidden, the next moves up and loses its line.
            if (!child->isVisible() || child->geometry().top() <= 1)
                continue;
            const int y = child->geometry().top();
            // Inset by 12 on both sides, in line with the side margins of the rows.
            painter.fillRect(QRect(12, y, width() - 24, 1), Theme::primary(palette(), 0.08));
        }
    }
};

} // namespace

SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new ToneLabel(title, TextStyle::secondary, Theme::font(12, QFont::DemiBold), this))
    , m_panel(new SectionPanel(this))
    , m_panelLayout(new QVBoxLayout(m_panel))
{
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setContentsMargins(4, 0, 0, 0);
    m_panel->setObjectName(QStringLiteral("sectionPanel"));
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_panel);
}

// The widget is wrapped in a frame that carries the row's margins. rows() lists the widget itself,
// not the frame, so its geometry is relative to the frame; the labelled overload lists the whole
// row.
void SettingsSection::addRow(QWidget *row)
{
    auto *frame = new QWidget(m_panel);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(12, rowPadding - 2, 12, rowPadding - 2);
    layout->addWidget(row);
    row->setParent(frame);
    m_panelLayout->addWidget(frame);
    m_rows.append(row);
}

void SettingsSection::addRow(const QString &label, QWidget *value)
{
    auto *row = new QWidget(m_panel);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, rowPadding - 2, 12, rowPadding - 2);
    layout->setSpacing(12);
    auto *text = new ToneLabel(label, TextStyle::primary, Theme::font(13), row);
    text->setObjectName(QStringLiteral("rowLabel"));
    // The stretch gives the label the spare width, which pushes the value to the trailing side.
    layout->addWidget(text, 1);
    if (auto *toggle = qobject_cast<SettingsSwitch *>(value))
        toggle->labelWith(text);
    value->setParent(row);
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_panelLayout->addWidget(row);
    m_rows.append(row);
}

void SettingsSection::setFooter(const QString &text)
{
    // Made on first use, so a section without a note has no empty label or extra spacing. Later
    // calls only replace the text.
    if (!m_footer) {
        m_footer = new ToneLabel(QString(), TextStyle::secondary, Theme::font(11), this);
        m_footer->setObjectName(QStringLiteral("sectionFooter"));
        m_footer->setWordWrap(true);
        m_footer->setContentsMargins(4, 0, 4, 0);
        // The cast holds because the constructor gives the section a QVBoxLayout.
        static_cast<QVBoxLayout *>(layout())->addWidget(m_footer);
    }
    m_footer->setText(text);
}

QString SettingsSection::rowLabel(const QWidget *row)
{
    // Looks up the object name set by addRow(label, value), among direct children only, so that a
    // label deeper inside the value is not taken for it. Without a match the result is empty.
    const auto *label = row->findChild<QLabel *>(QStringLiteral("rowLabel"), Qt::FindDirectChildrenOnly);
    return label ? label->text() : QString();
}
