#pragma once

// The kit's look for a check box or a radio button: its box or circle drawn with the kit's
// control edge, which shows at 3:1 on every paper, and filled with the deepened accent under
// a white mark once it is on, in the scheme of the window it shows in. The desktop style's
// own edge all but vanishes on the warm papers.

class QAbstractButton;

namespace ostrel::KitCheckBox {

void follow(QAbstractButton& box);

}  // namespace ostrel::KitCheckBox
