#pragma once

// The mark of an AI target beside its name: our own simple mark for the three known ids,
// the "sparkles" symbol for any other, in the foreground colour, fitted to whatever size
// the caller gives. A decoration only: screen readers skip it.

#include "app/style/DynamicColor.h"

#include <QString>
#include <QWidget>

namespace ostrel {

class ProviderMark : public QWidget {
    Q_OBJECT
public:
    explicit ProviderMark(QString id, QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    // The symbol drawn for a target id, compared exactly.
    static QString symbolFor(const QString& id);

    // The colour the mark is drawn in; the secondary text colour unless set.
    void setColor(DynamicColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString id_;
    DynamicColor color_;
};

}  // namespace ostrel
