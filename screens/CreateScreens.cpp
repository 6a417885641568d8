#include "CreateScreens.h"

#include "ScreenSession.h"
#include "store/AppStore.h"
#include "views/components/GlassChip.h"
#include "views/components/Popover.h"
#include "views/create/CreateIssueView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace {

void settleStore(AppStore &store)
{
    const QDeadlineTimer deadline(10'000);
    while (store.runningTasks() > 0 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
}

// The sheet on the demo workspace once it has chosen its project and that project's default type.
std::unique_ptr<CreateIssueView> sheetOf(ScreenSession &session)
{
    session.startDemo();
    auto sheet = std::make_unique<CreateIssueView>(session.store());
    sheet->show();
    settleStore(session.store());
    return sheet;
}

// A sheet filled in as a user would: a title, a description with a mention, a priority, an assignee, two
// labels, and "Créer d'autres tickets" on.
std::unique_ptr<CreateIssueView> filledSheet(ScreenSession &session)
{
    auto sheet = sheetOf(session);
    sheet->titleField()->setPlainText(QStringLiteral("L'export CSV coupe les noms accentués"));
    sheet->descriptionField()->setPlainText(
        QStringLiteral("Depuis la dernière version, l'export remplace les lettres accentuées par « ? ».\n\n"
                       "- Ouvrir un projet\n- Exporter en CSV\n\nVu avec @Odile Marchal."));
    for (const CreateIssueView::Chip chip :
         {CreateIssueView::Chip::priority, CreateIssueView::Chip::assignee}) {
        const QList<OptionItem> rows = sheet->options(chip);
        if (rows.size() > 1)
            rows.at(1).run();
    }
    const QList<OptionItem> labels = sheet->options(CreateIssueView::Chip::labels);
    for (qsizetype index = 0; index < std::min<qsizetype>(2, labels.size()); ++index)
        labels.at(index).run();
    sheet->createMoreSwitch()->setChecked(true);
    settleStore(session.store());
    return sheet;
}

// The sheet's picture with a chip's panel open below the chip, the query typed in it; the picture grows to
// hold a panel that reaches past the sheet.
std::unique_ptr<QWidget> withPanel(CreateIssueView &sheet, CreateIssueView::Chip which,
                                   const QString &query = {})
{
    GlassChip *chip = sheet.chip(which);
    chip->present();
    QApplication::processEvents();
    if (Popover *panel = chip->popover(); panel && !query.isEmpty()) {
        if (auto *field = panel->findChild<QLineEdit *>())
            field->setText(query);
        // The panel fits its height to the shorter list once its layout has run.
        const QDeadlineTimer deadline(300);
        while (!deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QPixmap base = sheet.grab();
    Popover *panel = chip->popover();
    QRect bounds(QPoint(0, 0), base.deviceIndependentSize().toSize());
    QPoint at;
    if (panel) {
        // Below the chip and centred on it, as on a screen with room for it: the screens' own screen is too
        // small to hold the panel there and moves it.
        const QRect anchor(chip->mapTo(&sheet, QPoint(0, 0)), chip->size());
        at = QPoint(anchor.center().x() - panel->width() / 2, anchor.bottom() + 1 + Popover::gapBelowAnchor);
        bounds |= QRect(at, panel->size()) + QMargins(0, 0, 16, 16);
    }
    QPixmap picture(bounds.size() * base.devicePixelRatio());
    picture.setDevicePixelRatio(base.devicePixelRatio());
    picture.fill(sheet.palette().color(QPalette::Window));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, base);
    if (panel)
        painter.drawPixmap(at, panel->grab());
    painter.end();
    chip->dismiss();

    auto shown = std::make_unique<QLabel>();
    shown->setPixmap(picture);
    shown->setFixedSize(bounds.size());
    return shown;
}

} // namespace

QList<Screen> createScreens()
{
    return {
        {QStringLiteral("create-issue"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> { return sheetOf(session); }},
        {QStringLiteral("create-issue-filled"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> { return filledSheet(session); }},
        {QStringLiteral("create-issue-assignee-picker"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             const auto sheet = filledSheet(session);
             return withPanel(*sheet, CreateIssueView::Chip::assignee);
         }},
        {QStringLiteral("create-issue-labels-picker"),
         [](ScreenSession &session) -> std::unique_ptr<QWidget> {
             const auto sheet = filledSheet(session);
             // A label that does not exist yet: the list offers to create it.
             return withPanel(*sheet, CreateIssueView::Chip::labels, QStringLiteral("export csv"));
         }},
    };
}
