#pragma once

// The Quick Copy panel's list: up to five conversation rows, the highlighted one on the
// selection fill; a click highlights, a double click copies. With no rows it says why.

#include <QAccessible>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;

namespace ostrel {

class AppModel;
class ConversationRow;
class CopperLinkButton;
class QuickCopyFlow;

class QuickCopyResults final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 2;
    static constexpr int padding = 8;
    static constexpr int rowPadding = 2;

    QuickCopyResults(AppModel& model, QuickCopyFlow& flow, QWidget* parent = nullptr);
    ~QuickCopyResults() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Reads the flow again.
    void refresh();
    // The empty list's sentence; empty while rows show.
    QString emptyText() const;

    // ---- The rows, as screen readers reach them
    int rowCount() const;
    QRectF rowRect(int index) const;
    // The row's spoken label.
    QString rowName(int index) const;
    int highlightedRow() const;
    // What a click and a double click on the row do.
    void highlightRow(int index);
    void copyRow(int index);
    // The registered interface of row `index` (made on first use, kept while the list holds the
    // same conversations: a new list has new rows).
    QAccessible::Id rowInterface(int index) const;
    // Where the list's notices to screen readers go (the platform's bridge unless replaced).
    void setNotify(std::function<void(QAccessibleEvent&)> notify) { notify_ = std::move(notify); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int rowAt(const QPoint& point) const;

    AppModel& model_;
    QuickCopyFlow& flow_;
    std::unique_ptr<ConversationRow> row_;
    QLabel* empty_;
    CopperLinkButton* openOstrel_;
    void forgetRowInterfaces();

    std::function<void(QAccessibleEvent&)> notify_;
    mutable std::vector<QAccessible::Id> rowIds_;
    std::vector<std::string> toldRows_;  // the ids of the conversations readers were told of
    int toldHighlight_ = -1;
};

}  // namespace ostrel
