#pragma once

#include <QIcon>
#include <QWidget>

class GlassButton;
class QLabel;

// What the preview window shows of a file it cannot draw: the icon of its type, its name, size and kind, and
// buttons to open it in its default application or show it in the file manager.
class FilePreviewPanel : public QWidget
{
    Q_OBJECT

public:
    explicit FilePreviewPanel(QWidget *parent = nullptr);

    // `note` says why the file is not drawn (a picture too large); empty for none.
    void setFile(const QIcon &icon, const QString &name, const QString &details, const QString &note);

    QString name() const;
    QString details() const;
    QString note() const;

Q_SIGNALS:
    void openRequested();
    void revealRequested();

private:
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_details;
    QLabel *m_note;
    GlassButton *m_open;
    GlassButton *m_reveal;
};
