/*
 * Lays out a dialog of fixed width with a header, the release notes and a button that accepts it.
 * The notes sit in a scroll area that fitNotes makes as tall as its content, up to a maximum
 * beyond which it scrolls. The constructor fits them once the content is in place, and showEvent
 * fits them again. The layout's size constraint then carries the new height to the dialog itself.
 */
#include "views/update/WhatsNewView.h"

#include "views/components/AppGlyph.h"
#include "views/components/GlassButton.h"
#include "views/components/ToneLabel.h"
#include "views/detail/ADFContentView.h"
#include "views/theme/Theme.h"
#include "views/update/ReleaseNotesDocument.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int whatsNewPadding = 26;

} // namespace

WhatsNewView::WhatsNewView(const ReleaseInfo &release, QWidget *parent)
    : QDialog(parent)
    , m_notes(new QScrollArea(this))
{
    setObjectName(QStringLiteral("whatsNew"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Nouveautés de Kestrelux ") + release.version);
    setFixedWidth(sheetWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(whatsNewPadding, whatsNewPadding, whatsNewPadding, whatsNewPadding);
    column->setSpacing(18);
    // The dialog always takes the layout's size hint, so it follows the notes' height and can't be
    // resized by hand.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new AppGlyph(52, this), 0, Qt::AlignVCenter);
    // The two lines sit together, centred beside the glyph.
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addStretch(1);
    auto *title = new ToneLabel(QStringLiteral("Nouveautés de Kestrelux ") + release.version,
                                TextStyle::primary, Theme::font(20, QFont::Bold), this);
    title->setObjectName(QStringLiteral("title"));
    titles->addWidget(title);
    titles->addWidget(
        new ToneLabel(QStringLiteral("L'app a été mise à jour, ta connexion Jira est conservée."),
                      TextStyle::secondary, Theme::font(13), this));
    titles->addStretch(1);
    header->addLayout(titles, 1);
    column->addLayout(header);

    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setWidgetResizable(true);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_notes->viewport()->setAutoFillBackground(false);
    // The sheet's width less 26 pixels on both sides. With the margins added back, the layout's
    // hint comes to the sheet's width again.
    m_notes->setFixedWidth(sheetWidth - 2 * whatsNewPadding);
    if (const std::optional<ADFNode> notes = releaseNotesDocument(release.notes)) {
        auto *content = new ADFContentView(*notes, 10, true, nullptr, m_notes);
        content->setFont(Theme::font(13));
        m_notes->setWidget(content);
    } else {
        // Missing or blank notes get one general line, so the scroll area has a widget in either
        // case, as the code below and fitNotes require.
        auto *none = new ToneLabel(QStringLiteral("Améliorations et corrections."), TextStyle::secondary,
                                   Theme::font(13), m_notes);
        none->setObjectName(QStringLiteral("noNotes"));
        m_notes->setWidget(none);
    }
    // Must come after setWidget, which turns the content's background filling on.
    m_notes->widget()->setAutoFillBackground(false);
    column->addWidget(m_notes);
    // Gives the dialog a sensible height before it is first shown.
    fitNotes();

    auto *footer = new QHBoxLayout;
    footer->addStretch(1);
    auto *proceed = new GlassButton(QStringLiteral("Continuer"), GlassButton::Look::prominent,
                                    GlassButton::ControlSize::regular, this);
    proceed->setObjectName(QStringLiteral("continue"));
    // Return accepts the dialog without a click on the button.
    proceed->setDefault(true);
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(proceed);
    column->addLayout(footer);
}

void WhatsNewView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fonts and the style are final once the dialog is on screen; the notes start at their top.
    fitNotes();
}

void WhatsNewView::fitNotes()
{
    // Wrapped text has a height that depends on its width, so the content is asked for its height
    // at the area's fixed width. Content without such a dependence gives its size hint instead.
    QWidget *content = m_notes->widget();
    const int inner = m_notes->width();
    const int height =
        content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
    // Short notes get just their own height and long ones stop at the maximum. The floor of 1
    // covers content that reports 0 or a negative height.
    m_notes->setFixedHeight(std::min(notesMaximumHeight, std::max(height, 1)));
    m_notes->verticalScrollBar()->setValue(0);
}
