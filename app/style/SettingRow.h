#pragma once

// One settings row: an optional symbol (silent to screen readers), the title over an
// optional detail line that wraps, and the row's control at the trailing end. At least 40
// high (48 with a detail).

#include <QWidget>

#include <optional>

class QLabel;

namespace ostrel {

class SettingRow : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString& title, std::optional<QString> detail, std::optional<QString> symbol, QWidget* control,
               QWidget* parent = nullptr);

    QWidget* control() const { return control_; }
    void setDetail(const QString& detail);
    QString detail() const;

private:
    QWidget* control_;
    QLabel* detail_ = nullptr;
};

// A hairline between rows, starting `inset` in from the leading edge and ending where the rows'
// content does, short of the trailing edge (the card's border is an outline of its own).
class RowDivider : public QWidget {
    Q_OBJECT
public:
    explicit RowDivider(int inset, QWidget* parent = nullptr);
    int inset() const { return inset_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int inset_;
};

}  // namespace ostrel
