#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// One section of a settings tab in the grouped style: a title above a rounded panel whose rows are parted by
// hairlines, and an optional note below. Colours are read when painting, so the panel follows the appearance.
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsSection(const QString &title, QWidget *parent = nullptr);

    QLabel &title() const { return *m_title; }
    // A row holding a widget as it is.
    void addRow(QWidget *row);
    // A labelled row: the text on the leading side, the value on the trailing side.
    void addRow(const QString &label, QWidget *value);
    // The note under the panel, in the secondary colour.
    void setFooter(const QString &text);

    // The panel's rows, in order.
    const QList<QWidget *> &rows() const { return m_rows; }

    // The text of a labelled row made by addRow(label, value).
    static QString rowLabel(const QWidget *row);

    static constexpr int rowPadding = 10;

private:
    QLabel *m_title;
    QWidget *m_panel;
    QVBoxLayout *m_panelLayout;
    QLabel *m_footer = nullptr;
    QList<QWidget *> m_rows;
};
