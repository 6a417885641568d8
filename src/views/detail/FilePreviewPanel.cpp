/*
 * Lays out an icon, three texts and two buttons in a centred column. setFile() fills in the icon
 * and texts, while clicks leave as openRequested and revealRequested: the panel keeps no path and
 * opens nothing itself, so its owner must know which file is shown.
 */
#include "views/detail/FilePreviewPanel.h"

#include "views/components/GlassButton.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int iconSide = 96;

} // namespace

FilePreviewPanel::FilePreviewPanel(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_name(new QLabel(this))
    , m_details(new QLabel(this))
    , m_note(new QLabel(this))
    , m_open(new GlassButton(QStringLiteral("Ouvrir"), GlassButton::Look::glass,
                             GlassButton::ControlSize::regular, this))
    , m_reveal(new GlassButton(QStringLiteral("Afficher dans le gestionnaire de fichiers"),
                               GlassButton::Look::glass, GlassButton::ControlSize::regular, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(6);
    // This stretch and the equal one at the end share the spare height, which keeps the group in
    // the middle; the pair around the buttons does the same sideways.
    column->addStretch(1);
    // Fixed, so the texts below stay in place when an icon has only a smaller pixmap.
    m_icon->setFixedSize(iconSide, iconSide);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    // Names come from the tracker: shown exactly as written, never as markup.
    for (QLabel *label : {m_name, m_details, m_note}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    m_name->setFont(Theme::font(15, QFont::DemiBold));
    m_details->setFont(Theme::font(12));
    // A palette role rather than a set colour, so the text follows a change of palette.
    m_details->setForegroundRole(QPalette::PlaceholderText);
    m_note->setFont(Theme::calloutFont());
    m_note->setForegroundRole(QPalette::PlaceholderText);
    column->addSpacing(10);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_open);
    buttons->addWidget(m_reveal);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(m_open, &QPushButton::clicked, this, &FilePreviewPanel::openRequested);
    connect(m_reveal, &QPushButton::clicked, this, &FilePreviewPanel::revealRequested);
}

void FilePreviewPanel::setFile(const QIcon &icon, const QString &name, const QString &details,
                               const QString &note)
{
    // The size is in logical pixels and the ratio scales it: at a ratio of 2 the icon is asked for
    // 192 device pixels and still covers 96.
    m_icon->setPixmap(icon.pixmap(QSize(iconSide, iconSide), devicePixelRatioF()));
    m_name->setText(name);
    m_details->setText(details);
    m_note->setText(note);
    // Hidden when empty, so the layout leaves no blank line above the buttons.
    m_note->setVisible(!note.isEmpty());
}

QString FilePreviewPanel::name() const
{
    // The labels hold the only copy of the texts, so these getters return what setFile() last put
    // there.
    return m_name->text();
}

QString FilePreviewPanel::details() const
{
    return m_details->text();
}

QString FilePreviewPanel::note() const
{
    return m_note->text();
}
