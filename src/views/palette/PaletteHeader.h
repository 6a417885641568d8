#pragma once

#include "store/PickerKind.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class BusyIndicator;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class SymbolView;

// The top of the palette: a line naming the issues it acts on (three keys, then how many more) and, in a
// picker, what the picker changes; below it the search line with its symbol, the field and, while the
// tracker is searched, a spinner.
class PaletteHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chipsShown = 3;

    explicit PaletteHeader(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }

    // None for the root list.
    void setPicker(std::optional<PickerKind> picker);
    void setTargets(const QStringList &keys);
    void setSearching(bool searching);

    // The title of a picker: what its action row says, without the ellipsis.
    static QString pickerTitle(PickerKind kind);
    static QString rootPlaceholder();

private:
    void rebuildTargets();

    QWidget *m_targetsLine;
    QHBoxLayout *m_targetsLayout;
    SymbolView *m_symbol;
    QLineEdit *m_field;
    BusyIndicator *m_busy;
    std::optional<PickerKind> m_picker;
    QStringList m_keys;
};
