/*
 * Draws one attachment as a rounded tile and turns mouse, keyboard and menu input into requests to
 * the previewer or the store. The tile paints its background, file icon and two text lines itself,
 * while a remote picture and the loading cover are child widgets laid over the same pictureBox().
 * A click passes through a timer so that a double click can cancel it; keys and menu items act at
 * once. The previewer's loading marker decides whether the cover shows, and deletion runs in a
 * static coroutine that can outlive the tile.
 */
#include "views/detail/AttachmentTile.h"

#include "store/AppStore.h"
#include "views/components/BusyIndicator.h"
#include "views/components/FileIcon.h"
#include "views/components/FocusRing.h"
#include "views/components/RemoteImage.h"
#include "views/components/ToolTipText.h"
#include "views/detail/AttachmentDialogs.h"
#include "views/detail/AttachmentPreviewer.h"
#include "views/theme/ByteCountText.h"
#include "views/theme/DateTexts.h"
#include "views/theme/Symbols.h"
#include "views/theme/Theme.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

namespace {

constexpr int tilePadding = 8;
constexpr int tilePictureHeight = 92;
constexpr int tileRowGap = 6;
constexpr qreal attachmentTileRadius = 12;
constexpr qreal tilePictureRadius = 9;
constexpr int tileIconSide = 46;

QFont tileNameFont()
{
    return Theme::font(12, QFont::Medium);
}

QFont tileDetailsFont()
{
    return Theme::font(11);
}

// The dimmed cover of the picture box while the previewer fetches the file.
class TileLoadingCover : public QWidget
{
public:
    explicit TileLoadingCover(QWidget *parent)
        : QWidget(parent)
    {
        // Mouse input over the dimmed picture still reaches the tile, so it can be clicked while
        // its file is being fetched.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 64));
        painter.drawRoundedRect(QRectF(rect()), tilePictureRadius, tilePictureRadius);
    }
};

} // namespace

AttachmentTile::AttachmentTile(AppStore &store, AttachmentPreviewer *previewer, Attachment attachment,
                               QString issueKey, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_previewer(previewer)
    , m_attachment(std::move(attachment))
    , m_issueKey(std::move(issueKey))
    , m_loadingOverlay(new TileLoadingCover(this))
    , m_loadingIndicator(new BusyIndicator(m_loadingOverlay))
{
    setObjectName(QStringLiteral("attachmentTile"));
    setAttribute(Qt::WA_Hover);
    // Tab reaches the tile, but a click does not give it the focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(m_attachment.filename);
    m_singleClick.setSingleShot(true);
    m_singleClick.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(&m_singleClick, &QTimer::timeout, this, &AttachmentTile::preview);
    m_loadingOverlay->hide();
    if (m_previewer)
        connect(m_previewer, &AttachmentPreviewer::loadingIdChanged, this, &AttachmentTile::followLoading);
    showPicture();
    // A fetch of this attachment may already be running when the tile is made, and
    // loadingIdChanged would not announce it again.
    followLoading();
    ToolTipText::set(*this, helpText(m_attachment));
}

void AttachmentTile::setAttachment(const Attachment &attachment)
{
    if (attachment == m_attachment)
        return;
    // The loading cover needs no refresh here: it depends on the id alone, and the id stays.
    m_attachment = attachment;
    setAccessibleName(m_attachment.filename);
    showPicture();
    ToolTipText::set(*this, helpText(m_attachment));
    update();
}

AttachmentTile::Picture AttachmentTile::pictureFor(const Attachment &attachment)
{
    return pictureAddress(attachment) ? Picture::remote : Picture::fileIcon;
}

std::optional<QUrl> AttachmentTile::pictureAddress(const Attachment &attachment)
{
    if (!attachment.mimeType.startsWith(u"image/"))
        return std::nullopt;
    return attachment.thumbnailURL ? attachment.thumbnailURL : attachment.contentURL;
}

QString AttachmentTile::detailsText(const Attachment &attachment, const QDateTime &now)
{
    const QString size = ByteCountText::attachment(attachment);
    const QString age = DateTexts::compactRelative(attachment.created, now);
    return size.isEmpty() ? age : size + QStringLiteral(" · ") + age;
}

QString AttachmentTile::helpText(const Attachment &attachment)
{
    const QString author = attachment.author ? attachment.author->name : QStringLiteral("?");
    return attachment.filename + u'\n' + QStringLiteral("Ajouté par ") + author +
           QStringLiteral(" · clic : aperçu, double-clic : ouvrir");
}

int AttachmentTile::heightFor(const QFont &)
{
    // The sum follows paintEvent() from top to bottom: 8 + 92 + 6 + name + 6 + details + 8, so 120
    // pixels plus the two line heights. A change to the layout there needs the same change here,
    // or the last line is cut or a gap opens under it.
    return tilePadding + tilePictureHeight + tileRowGap + QFontMetrics(tileNameFont()).height() + tileRowGap +
           QFontMetrics(tileDetailsFont()).height() + tilePadding;
}

bool AttachmentTile::showsLoading() const
{
    // isHidden() tells whether the cover itself was hidden; isVisible() would also be false
    // whenever the tile or one of its parents is not shown.
    return !m_loadingOverlay->isHidden();
}

void AttachmentTile::setDoubleClickInterval(int milliseconds)
{
    m_singleClick.setInterval(milliseconds);
}

QSize AttachmentTile::sizeHint() const
{
    return QSize(160, heightFor(font()));
}

QRect AttachmentTile::pictureBox() const
{
    // At the hinted width of 160 the box is 160 - 2 * 8 = 144 wide and 92 high.
    return QRect(tilePadding, tilePadding, width() - 2 * tilePadding, tilePictureHeight);
}

void AttachmentTile::showPicture()
{
    const std::optional<QUrl> address = pictureAddress(m_attachment);
    if (!address) {
        // Without m_picture, paintEvent() draws the file icon in the box, so the pointer has to be
        // cleared along with the widget.
        delete m_picture;
        m_picture = nullptr;
        return;
    }
    if (m_picture) {
        m_picture->setUrl(*address);
        return;
    }
    m_picture = new RemoteImage(*address, RemoteImage::ContentMode::fill, this);
    m_picture->setObjectName(QStringLiteral("tilePicture"));
    m_picture->setCornerRadius(tilePictureRadius);
    // Mouse input over the picture goes to the tile, whose shape and click handling decide what it
    // means.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_picture->setGeometry(pictureBox());
    // A child made after its parent was shown stays hidden until show() is called, and it stacks
    // above its older siblings, so the cover has to be raised over it again.
    m_picture->show();
    m_loadingOverlay->raise();
}

void AttachmentTile::followLoading()
{
    // An empty loadingId() equals no id, so the cover is hidden when no fetch runs.
    const bool loading = m_previewer && m_previewer->loadingId() == m_attachment.id;
    m_loadingOverlay->setVisible(loading);
    if (loading)
        m_loadingOverlay->raise();
}

void AttachmentTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect box = pictureBox();
    if (m_picture)
        m_picture->setGeometry(box);
    m_loadingOverlay->setGeometry(box);
    // The indicator is a child of the cover, so its position counts from the cover's corner, not
    // from the tile's.
    const QSize spinner = m_loadingIndicator->sizeHint();
    m_loadingIndicator->setGeometry(
        QRect(QPoint((box.width() - spinner.width()) / 2, (box.height() - spinner.height()) / 2), spinner));
}

void AttachmentTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::primary(palette(), m_hovered ? 0.075 : 0.04));
    painter.drawRoundedRect(QRectF(rect()), attachmentTileRadius, attachmentTileRadius);

    const QRect box = pictureBox();
    painter.setBrush(Theme::primary(palette(), 0.05));
    painter.drawRoundedRect(QRectF(box), tilePictureRadius, tilePictureRadius);
    if (!m_picture) {
        // QRect::center() rounds down for an even side, and the + 1 makes up for it. In a tile 160
        // wide the box spans x 8 to 151 and its centre is 79, so the icon starts at 79 - 23 + 1 =
        // 57 and ends at 102, which leaves 49 pixels on either side.
        const QRect icon(box.center().x() - tileIconSide / 2 + 1, box.center().y() - tileIconSide / 2 + 1,
                         tileIconSide, tileIconSide);
        FileIcon::icon(m_attachment).paint(&painter, icon);
    }

    // QRect::bottom() is the last row inside the box, hence the + 1: 99 + 1 + 6 puts the name at y
    // 106.
    int y = box.bottom() + 1 + tileRowGap;
    const int textWidth = width() - 2 * tilePadding;
    painter.setFont(tileNameFont());
    painter.setPen(Theme::text(palette(), TextStyle::primary));
    const QFontMetrics nameMetrics(painter.font());
    painter.drawText(QRect(tilePadding, y, textWidth, nameMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     nameMetrics.elidedText(m_attachment.filename, Qt::ElideMiddle, textWidth));
    y += nameMetrics.height() + tileRowGap;
    painter.setFont(tileDetailsFont());
    painter.setPen(Theme::text(palette(), TextStyle::secondary));
    const QFontMetrics detailMetrics(painter.font());
    // The age is worked out while painting, so it moves on only when the tile is repainted.
    painter.drawText(QRect(tilePadding, y, textWidth, detailMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     detailMetrics.elidedText(detailsText(m_attachment, m_store.calendar().now()),
                                              Qt::ElideRight, textWidth));
    QPainterPath ring;
    // Inset by one pixel on each side with the radius reduced by as much, so that the ring's
    // corners run parallel to the tile's.
    ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), attachmentTileRadius - 1,
                        attachmentTileRadius - 1);
    FocusRing::paintIfShown(painter, *this, ring);
}

void AttachmentTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void AttachmentTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

bool AttachmentTile::hitsTile(QPointF point) const
{
    // The tile is the rounded shape drawn, not its rectangle: a click in a cut corner misses it.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), attachmentTileRadius, attachmentTileRadius);
    return shape.contains(point);
}

void AttachmentTile::mousePressEvent(QMouseEvent *event)
{
    // A new press starts a new click, whatever ended the last one.
    m_releaseEndsDoubleClick = false;
    // An ignored press passes to the parent widget, so other buttons and the cut corners are left
    // to whatever lies behind the tile.
    event->setAccepted(event->button() == Qt::LeftButton && hitsTile(event->position()));
}

// A double click arrives as press, release, double click, release. The first release starts the
// timer, the double click stops it and opens the file, and the flag makes the last release do
// nothing; otherwise that release would start the timer again and preview the file as well. A
// release outside the tile's shape starts nothing, so dragging off the tile cancels the click.
void AttachmentTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_releaseEndsDoubleClick) {
        m_releaseEndsDoubleClick = false;
        return;
    }
    // The preview waits until a second click has been ruled out.
    if (hitsTile(event->position()))
        m_singleClick.start();
}

void AttachmentTile::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !hitsTile(event->position())) {
        event->ignore();
        return;
    }
    m_singleClick.stop();
    m_releaseEndsDoubleClick = true;
    open();
}

// From the keyboard the tile does what a click, a double click and its menu do: Space previews, Return
// opens, the menu key or Shift+F10 opens the menu, Delete asks as the menu's item does.
void AttachmentTile::keyPressEvent(QKeyEvent *event)
{
    // Only these four modifiers count: Enter on the keypad carries KeypadModifier, which must not
    // keep it from opening the file.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool menuKey =
        (event->key() == Qt::Key_Menu && !held) || (event->key() == Qt::Key_F10 && held == Qt::ShiftModifier);
    if (menuKey) {
        showContextMenu(mapToGlobal(QPoint(tilePadding, height() - tilePadding)));
        return;
    }
    if (held) {
        // Combinations such as Ctrl+Space go to the base class, which ignores them so that a
        // parent can handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        preview();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open();
        break;
    case Qt::Key_Delete:
        askToDelete();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void AttachmentTile::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu key's menu hangs from the tile rather than from wherever the pointer rests.
    showContextMenu(event->reason() == QContextMenuEvent::Keyboard
                        ? mapToGlobal(QPoint(tilePadding, height() - tilePadding))
                        : event->globalPos());
}

void AttachmentTile::showContextMenu(const QPoint &globalPos)
{
    QMenu *menu = makeContextMenu();
    // popup() returns at once and no code here waits for the menu to close, so the menu deletes
    // itself then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QMenu *AttachmentTile::makeContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("attachmentMenu"));
    const auto item = [menu](const QString &symbol, const QString &title) {
        return menu->addAction(Symbols::icon(symbol, TextStyle::primary), title);
    };
    const QPointer<AttachmentPreviewer> previewer = m_previewer;
    // Saving and revealing use the attachment as it was when the menu was made, while previewing
    // and opening read the tile's current m_attachment.
    const Attachment attachment = m_attachment;
    // Each action goes on if the tile goes: the previewer finishes what it started.
    connect(item(QStringLiteral("eye"), QStringLiteral("Aperçu")), &QAction::triggered, this,
            [this] { preview(); });
    connect(item(QStringLiteral("arrow.up.forward.app"), QStringLiteral("Ouvrir")), &QAction::triggered, this,
            [this] { open(); });
    connect(item(QStringLiteral("square.and.arrow.down"), QStringLiteral("Enregistrer sous…")),
            &QAction::triggered, this, [previewer, attachment] {
                if (previewer)
                    previewer->save(attachment);
            });
    connect(item(QStringLiteral("folder"), QStringLiteral("Afficher dans le gestionnaire de fichiers")),
            &QAction::triggered, this, [previewer, attachment] {
                if (previewer)
                    previewer->reveal(attachment);
            });
    menu->addSeparator();
    connect(item(QStringLiteral("trash"), QStringLiteral("Supprimer…")), &QAction::triggered, this,
            &AttachmentTile::askToDelete);
    return menu;
}

void AttachmentTile::preview()
{
    // The coroutine goes on although the task it returns is dropped, and it works on its own copy
    // of the attachment.
    if (m_previewer)
        m_previewer->preview(m_attachment);
}

void AttachmentTile::open()
{
    if (m_previewer)
        m_previewer->open(m_attachment);
}

void AttachmentTile::askToDelete()
{
    if (m_confirmingDelete)
        return;
    // Set before the dialog opens and cleared once it is answered, so that pressing Delete twice
    // does not ask twice.
    m_confirmingDelete = true;
    confirmAndDelete(this, &m_store, m_attachment, m_issueKey);
}

// Static, with guarded pointers and its own copies, so that nothing after the co_await relies on
// the tile still being there.
QCoro::Task<> AttachmentTile::confirmAndDelete(QPointer<AttachmentTile> self, QPointer<AppStore> store,
                                               Attachment attachment, QString key)
{
    const bool confirmed = co_await AttachmentDialogs::confirmDeletion(self.data(), attachment.filename);
    // Cleared whatever the answer, so that a cancelled deletion can be asked for again, and before
    // the store is called, since that call may remove the tile.
    if (self)
        self->m_confirmingDelete = false;
    // The store takes the tile away at once, and puts it back if the tracker refuses.
    if (confirmed && store)
        store->deleteAttachment(attachment, key);
}
