/*
 * Lays out one line, with the key hints on the left and the demo note pushed to the right by a
 * stretch. The hints depend on m_root alone: the constructor and setRoot() both go through
 * rebuild(), which deletes the old hints and makes new ones. The demo note sits outside m_hints,
 * so a rebuild leaves it alone and setDemo() only shows or hides it.
 */
#include "views/palette/PaletteFooter.h"

#include "store/CommandTable.h"
#include "views/components/KeyCap.h"
#include "views/components/ShortcutText.h"
#include "views/components/ToneLabel.h"
#include "views/theme/Theme.h"

#include <QHBoxLayout>
#include <QKeySequence>

namespace {

// A key cap and what the key does.
QWidget *hint(const QString &key, const QString &label, QWidget *parent)
{
    auto *hint = new QWidget(parent);
    hint->setObjectName(QStringLiteral("hint"));
    auto *row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new KeyCap(key, hint), 0, Qt::AlignVCenter);
    row->addWidget(new ToneLabel(label, TextStyle::secondary, Theme::font(11), hint), 0, Qt::AlignVCenter);
    return hint;
}

} // namespace

PaletteFooter::PaletteFooter(QWidget *parent)
    : QWidget(parent)
    , m_hints(new QHBoxLayout)
    , m_demo(new ToneLabel(QStringLiteral("Mode démo"), TextStyle::tertiary, Theme::font(11), this))
{
    m_hints->setContentsMargins(0, 0, 0, 0);
    m_hints->setSpacing(14);
    m_demo->setObjectName(QStringLiteral("demoNote"));
    m_demo->hide();
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 9, 16, 9);
    line->setSpacing(14);
    line->addLayout(m_hints);
    line->addStretch();
    line->addWidget(m_demo, 0, Qt::AlignVCenter);
    rebuild();
}

void PaletteFooter::setRoot(bool root)
{
    if (root == m_root)
        return;
    m_root = root;
    rebuild();
}

void PaletteFooter::setDemo(bool demo)
{
    m_demo->setVisible(demo);
}

void PaletteFooter::rebuild()
{
    // takeAt() gives up the layout's item, but the hint widget is still a child of the footer:
    // unless it is deleted too, it would stay on screen beside the new ones.
    while (QLayoutItem *item = m_hints->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_hints->addWidget(hint(QStringLiteral("↑↓"), QStringLiteral("naviguer"), this));
    m_hints->addWidget(hint(ShortcutText::of(QKeySequence(Qt::Key_Return)), QStringLiteral("valider"), this));
    // The root list gets four hints, a picker three.
    if (m_root) {
        m_hints->addWidget(hint(ShortcutText::hint(CommandTable::of(CommandId::openInWindow)),
                                QStringLiteral("nouvelle fenêtre"), this));
    }
    m_hints->addWidget(hint(ShortcutText::of(QKeySequence(Qt::Key_Escape)),
                            m_root ? QStringLiteral("fermer") : QStringLiteral("retour"), this));
}
