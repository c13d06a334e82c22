#pragma once

// Lets an editable text field keep a key that is also a command's shortcut: while such a
// key is in dispatch and the focused widget edits text, the key goes to that widget and
// the command does nothing further.

namespace ostrel {

struct TextEditing {
    // True when the key in dispatch was handed to the focused editable text widget.
    static bool takesKeyEquivalent();
    // Whether the focus widget is a text field or text area that accepts typing.
    static bool focusEditsText();
};

}  // namespace ostrel
