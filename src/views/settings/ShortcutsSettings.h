#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// The "Raccourcis" tab: a read-only card of the keyboard shortcuts in three groups. Keys that a shared
// command carries are written from the command, as this desktop writes them, so the card never disagrees with
// the menus and hints.
class ShortcutsSettings : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString keys;
        QString description;
        bool operator==(const Row &) const = default;
    };
    struct Group
    {
        QString title;
        QList<Row> rows;
        bool operator==(const Group &) const = default;
    };

    // The card, in the order it is shown; the same for every instance.
    static const QList<Group> &groups();

    explicit ShortcutsSettings(QWidget *parent = nullptr);
};
