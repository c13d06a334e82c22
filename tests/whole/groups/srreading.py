"""The reading view as a blind user walks it, with Orca listening, on a conversation whose old
messages are long paragraphs: Down inside a wrapped message says its next line on screen, not
the whole message again; Ctrl+2 and Ctrl+1 say which form of the transcript the page turned to,
from the text and with the keyboard on a control of the page, which is never read again. (Reading
by words is srwords.py's.)"""

from steps import *  # noqa: F401,F403  (the shared steps)

import re

PREFIX = "sr reading"


def _caret_moved(text, before):
    return wait_until(lambda: (lambda now: now if now != before else None)(text.caretOffset), 60)


def _walk_lines(orca, text, start, paragraph):
    """Down twice from the start of a long message: each says the line reached, shorter than
    the message."""
    caret = start
    for step in range(2):
        orca_caught_up(orca, f"{PREFIX}: Down {step + 1}")
        since = orca.mark()
        send_keys("Down")
        caret = _caret_moved(text, caret)
        if not check(caret is not None, f"{PREFIX}: Down {step + 1} moves the caret"):
            return
        line, _, _ = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
        check(0 < len(line.strip()) < len(paragraph), f"{PREFIX}: Down {step + 1} reaches a line of the message, "
                                                      f"not all of it ({line!r})")
        check(wait_until(lambda: heard_line(orca, since, line), 60),
              f"{PREFIX}: Down {step + 1} says the line it reached (heard {orca.spoken_since(since)[-3:]})")
        orca_caught_up(orca, f"{PREFIX}: Down {step + 1}")
        whole = [said for said in orca.spoken_since(since) if len(said) >= len(paragraph.strip())]
        check(not whole, f"{PREFIX}: Down {step + 1} never says the whole message ({[s[:60] for s in whole]})")


def _mode_from_control(orca, frame):
    """Ctrl+2 and Ctrl+1 with the keyboard on a control of the page (the toolbar's Raw Text
    button, the Copy button): only the text turns to its other form, so Orca says which form
    is shown, every time, and never the control again."""
    controls = (
        lambda: on_screen(frame, lambda n: n.name == "Raw Text" and n.getRole() == pyatspi.ROLE_CHECK_BOX),
        lambda: hero_button(frame),
    )
    for find in controls:
        control = find()
        name = control.name if control is not None else None
        if not check(bool(name) and take_keyboard(control), f"{PREFIX}: {name!r} takes the keyboard"):
            continue
        for keys, sentence in (("ctrl+2", "Raw text shown"), ("ctrl+1", "Reading view shown")) * 2:
            orca_heard_everything(orca, control, f"{PREFIX}: {keys} on {name!r}")
            since = orca.mark()
            send_keys(keys)
            spoken(orca, said(sentence), since, f"{PREFIX}: {keys} on {name!r} says {sentence!r}")
            orca_heard_everything(orca, control, f"{PREFIX}: {keys} on {name!r}")
            again = [line for line in orca.spoken_since(since) if name in line and not line.startswith("notification")]
            check(not again, f"{PREFIX}: {keys} on {name!r} does not read the control again ({again})")
            check(is_focused(control), f"{PREFIX}: {keys} leaves the keyboard on {name!r}")


def check_reading_spoken():
    env, index = long_home("sr-reading")
    with long_conversation_with_orca("sr-reading", env, index, PREFIX) as started:
        if started is None:
            return
        _, frame, _, orca = started
        view = transcript(frame)
        if not check(view is not None and take_keyboard(view), f"{PREFIX}: the reading view takes the keyboard"):
            return
        text = view.queryText()
        shown = text.getText(0, min(text.characterCount, 400000))
        long_line = re.search(r"[^\n]*" + re.escape(LONG_WORDS[:40]) + r"[^\n]*\n", shown)
        if not check(long_line is not None, f"{PREFIX}: the transcript shows a long message"):
            return
        paragraph = long_line.group(0)
        start = shown.index(LONG_WORDS[:40], long_line.start())
        orca_caught_up(orca, f"{PREFIX}: the caret on the long message")
        text.setCaretOffset(start)
        if not check(wait_until(lambda: text.caretOffset == start, 60), f"{PREFIX}: the caret goes to the long message"):
            return
        _walk_lines(orca, text, start, paragraph)
        for keys, sentence in (("ctrl+2", "Raw text shown"), ("ctrl+1", "Reading view shown")):
            orca_caught_up(orca, f"{PREFIX}: {keys}")
            since = orca.mark()
            send_keys(keys)
            spoken(orca, said(sentence), since, f"{PREFIX}: {keys} says {sentence!r}")
            if keys == "ctrl+2":
                raw = on_screen(frame, lambda n: n.name == "Transcript, raw text")
                check(raw is not None and take_keyboard(raw), f"{PREFIX}: the raw text takes the keyboard")
        _mode_from_control(orca, frame)


GROUPS = {"srreading": check_reading_spoken}
