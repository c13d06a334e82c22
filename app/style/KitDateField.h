#pragma once

// The kit's edge for a date field with a calendar pop-up: the desktop style draws the field
// and its arrow, and the kit's control edge goes round it, which shows at 3:1 on every paper
// of its scheme where the desktop style's own all but vanishes.

class QDateTimeEdit;

namespace ostrel::KitDateField {

void follow(QDateTimeEdit& field);

}  // namespace ostrel::KitDateField
