#pragma once

#include <QString>
#include <QWidget>

class SymbolView;
class QLineEdit;

// A one-line text field on a faint rounded panel, led by a symbol: the fields of the sign-in form.
class GlassField : public QWidget
{
    Q_OBJECT

public:
    // secure: the characters typed are hidden (and cannot be copied out).
    GlassField(QString symbol, const QString &placeholder, bool secure, QWidget *parent = nullptr);

    const QString &symbol() const { return m_symbol; }
    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }

Q_SIGNALS:
    void textChanged(const QString &text);
    // Return or Enter in the field; the field itself does nothing with it.
    void returnPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    SymbolView *m_icon;
    QLineEdit *m_edit;
};
