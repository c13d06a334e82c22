#pragma once

// The action bar's main button: a hero capsule with a symbol before its title, its tint
// the accent or, once an output landed, the success colour. It is never disabled.

#include "app/style/CapsuleButton.h"
#include "app/style/DynamicColor.h"

namespace ostrel {

class ActionBarHero : public CapsuleButton {
    Q_OBJECT
public:
    explicit ActionBarHero(QWidget* parent = nullptr);

    void setFace(const QString& title, const QString& symbol, const DynamicColor& tint);
    const QString& symbol() const { return symbol_; }

protected:
    QFont labelFont() const override;
    int accessoryWidth() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    DynamicColor tint_;
};

}  // namespace ostrel
