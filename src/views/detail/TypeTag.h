#pragma once

#include "models/IssueType.h"

#include <QWidget>

// The issue's type named in a glass capsule: its symbol and its name. Not a control: it opens nothing.
class TypeTag : public QWidget
{
    Q_OBJECT

public:
    explicit TypeTag(QWidget *parent = nullptr);

    const IssueType &type() const { return m_type; }
    void setType(const IssueType &type);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont nameFont() const;

    IssueType m_type;
};
