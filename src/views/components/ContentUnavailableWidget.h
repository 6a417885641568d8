#pragma once

#include <QWidget>

class GlassButton;
class QLabel;

// The standard look of a screen area with nothing to show: a symbol, a title, a description and one button.
// The texts are shown as written, never as markup.
class ContentUnavailableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ContentUnavailableWidget(QWidget *parent = nullptr);

    // prominent: the accent-filled button rather than the glass one.
    void setContent(const QString &symbol, const QString &title, const QString &description,
                    const QString &buttonText, bool prominent);

    QString title() const;
    QString description() const;
    QString buttonText() const;
    const QString &symbol() const { return m_symbol; }
    bool isProminent() const { return m_prominent; }

Q_SIGNALS:
    void buttonClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void paintSymbol();

    QString m_symbol;
    bool m_prominent = false;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_description;
    GlassButton *m_glass;
    GlassButton *m_filled;
};
