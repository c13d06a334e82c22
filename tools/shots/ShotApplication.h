#pragma once

// What the picture tool's application draws with, as the real application does: its widget
// style (keys named as the desktop names them), its fonts, and motion that ends at once so
// that every picture is taken at rest.

namespace ostrel::shots {

// Call once the QApplication exists, before the first screen is built.
void prepareApplication();

}  // namespace ostrel::shots
