#pragma once

// The screens of the Export All sheet, one per phase of the driver: the choice of format,
// the confirmation, the progress and the summary.

#include "app/shell/ExportAllSheet.h"
#ifndef Q_MOC_RUN
#include "app/shell/ExportAllTexts.h"
#endif

#include <QAbstractButton>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace ostrel {

class HeroButton;
class MotionValue;
class RollingNumber;
class SecondaryGlassButton;

// The "AI Optimized" tag of the text format.
class AIOptimizedTag : public QWidget {
    Q_OBJECT
public:
    explicit AIOptimizedTag(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One format of the list: the whole 40-high row is the button.
class FormatRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit FormatRow(const ExportAllTexts::FormatRowInfo& info, QWidget* parent = nullptr);

    ExportFormat format() const { return info_.format; }
    void setHovered(bool hovered);
    bool isHovered() const { return hovered_; }
    // The entrance: transparent and 8 lower until shown.
    void appear(int index);
    QSize sizeHint() const override;

signals:
    void pointerEntered(ExportFormat format);
    void pointerLeft(ExportFormat format);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Return and Enter press the focused row, as they press the sheet's other buttons.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    ExportAllTexts::FormatRowInfo info_;
    bool hovered_ = false;
    MotionValue* hover_;   // 0 … 1
    MotionValue* appear_;  // 0 … 1
    bool rises_ = false;
};

class PickFormatView : public ExportAllScreen {
    Q_OBJECT
public:
    explicit PickFormatView(BulkExportDriver& driver, QWidget* parent = nullptr);
    void escape() override;
    bool scanning() const { return scanning_; }
    std::optional<ExportFormat> hovered() const { return hovered_; }
    const std::vector<FormatRow*>& rows() const { return rows_; }
    // The chosen format: the scanning line shows, then the driver asks for the folder.
    void choose(ExportFormat format);
    void setScanning();

private:
    void setHovered(std::optional<ExportFormat> format);

    BulkExportDriver& driver_;
    bool scanning_ = false;
    std::optional<ExportFormat> hovered_;
    SheetHeading* heading_;
    QWidget* list_;
    QWidget* bar_;
    std::vector<FormatRow*> rows_;
};

class ConfirmView : public ExportAllScreen {
    Q_OBJECT
public:
    ConfirmView(BulkExportDriver& driver, BulkExportDriver::Confirm confirm, QWidget* parent = nullptr);
    void setConfirm(const BulkExportDriver::Confirm& confirm);
    void setRechecking(bool rechecking);
    void escape() override;
    void accept() override;
    // The heading and line, then the flagged items left unredacted when there are any.
    QString spoken() const override;
    HeroButton* exportButton() const { return export_; }

private:
    BulkExportDriver& driver_;
    SheetHeading* heading_;
    QWidget* flaggedBlock_ = nullptr;
    QWidget* flagged_;
    QLabel* flaggedTitle_;
    HeroButton* export_;
};

// The copper progress bar: an 8-wide stub at least, full above 1. Spoken as "Export
// progress" with its value in whole percent.
class CopperProgress : public QWidget {
    Q_OBJECT
public:
    explicit CopperProgress(QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    std::optional<int> toldPercent_;  // the value screen readers were last sent
    MotionValue* shown_;
};

class ProgressSheet : public ExportAllScreen {
    Q_OBJECT
public:
    ProgressSheet(BulkExportDriver& driver, int64_t done, int64_t total, QWidget* parent = nullptr);
    void setProgress(int64_t done, int64_t total);
    void escape() override;
    bool stopping() const { return stopping_; }
    SecondaryGlassButton* cancelButton() const { return cancel_; }
    QString countText() const;
    RollingNumber* count() const { return count_; }

private:
    void stop();

    BulkExportDriver& driver_;
    bool stopping_ = false;
    std::optional<int> toldPercent_;  // the spoken step (a fifth percent) at which the count was last told
    CopperProgress* bar_;
    RollingNumber* count_;
    SecondaryGlassButton* cancel_;
};

class SummaryView : public ExportAllScreen {
    Q_OBJECT
public:
    SummaryView(BulkExportDriver& driver, BulkExportDriver::Summary summary, const BulkExportSheet::Hooks& hooks,
                QWidget* parent = nullptr);
    void escape() override;
    void accept() override;
    bool dripped() const { return dripped_; }
    QString spoken() const override { return spoken_; }

private:
    BulkExportDriver& driver_;
    bool dripped_ = false;
    QString spoken_;
};

}  // namespace ostrel
