#pragma once

// The kit's look for a plain text field: a rounded field on the panel's paper with the kit's
// control edge, which shows at 3:1 on every paper, kept in the scheme of the field's window
// as that changes. The desktop style's own edge all but vanishes on the warm papers.

class QLineEdit;

namespace ostrel::KitField {

void follow(QLineEdit& field);

}  // namespace ostrel::KitField
