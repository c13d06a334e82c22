#pragma once

// The paper colours of the paper-cut pictures, light and dark, taken from the palette.

#include "app/style/DynamicColor.h"

namespace ostrel::QuietTone {

const DynamicColor& cream();
const DynamicColor& ivory();
const DynamicColor& flap();
const DynamicColor& sand();
const DynamicColor& stone();
const DynamicColor& greige();
const DynamicColor& ash();
const DynamicColor& slate();
const DynamicColor& copper();
const DynamicColor& wellFloor();
const DynamicColor& wellLeft();
const DynamicColor& wellRight();
const DynamicColor& wellBack();
const DynamicColor& green();

}  // namespace ostrel::QuietTone
