"""The reading view as a blind user walks it, with Orca listening, on a conversation whose old
messages are long paragraphs: Down inside a wrapped message says its next line on screen, not
the whole message again; Ctrl+Right says the word it reaches, never the space it passed, nor a
colon, a tab or an exclamation mark alone where messages hold punctuation, in the reading view
and in raw text; Ctrl+2 and Ctrl+1 say which form of the transcript the page turned to, from
the text and with the keyboard on a control of the page, which is never read again."""

from steps import *  # noqa: F401,F403  (the shared steps)

import contextlib
import re
import subprocess

PREFIX = "sr reading"


def _caret_moved(text, before):
    return wait_until(lambda: (lambda now: now if now != before else None)(text.caretOffset), 60)


@contextlib.contextmanager
def _ctrl_right():
    """Ctrl+Right as a hand does it: Ctrl stays down until the block has dealt with the caret's
    move, since Orca tells a step by word from one by character by the keys held then."""
    subprocess.run(["xdotool", "keydown", "ctrl", "key", "Right"], check=True)
    try:
        yield
    finally:
        subprocess.run(["xdotool", "keyup", "ctrl"], check=True)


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


def _walk_words(orca, text):
    """Ctrl+Right three times: each says the word the caret passed to reach the end of."""
    caret = text.caretOffset
    for step in range(3):
        orca_caught_up(orca, f"{PREFIX}: Ctrl+Right {step + 1}")
        since = orca.mark()
        with _ctrl_right():
            after = _caret_moved(text, caret)
            if not check(after is not None, f"{PREFIX}: Ctrl+Right {step + 1} moves the caret"):
                return
            word = text.getText(caret, after).strip()
            caret = after
            if not check(re.fullmatch(r"\w+", word) is not None, f"{PREFIX}: Ctrl+Right {step + 1} stops at the end "
                                                                  f"of a word ({word!r})"):
                return
            heard = orca.wait_spoken(rf"^{re.escape(word)}$", since)
        orca_caught_up(orca, f"{PREFIX}: Ctrl+Right {step + 1}")
        check(heard is not None, f"{PREFIX}: Ctrl+Right {step + 1} says {word!r} "
                                 f"(heard {orca.spoken_since(since)[-4:]})")
        separators = [said for said in orca.spoken_since(since) if said.strip() in ("", "space", "blank")]
        check(not separators, f"{PREFIX}: Ctrl+Right {step + 1} says no separator ({separators})")


def _walk_punctuated(orca, view, form):
    """Ctrl+Right over messages with punctuation (the newest, which are short and varied): every
    step passes a word and is heard as one, never as the separator it passed alone."""
    text = view.queryText()
    count = text.characterCount
    shown = text.getText(max(0, count - 4000), count)
    found = [m for m in re.finditer(r"[^\n]*\w[!?.,:;]+[ \t]*\w[^\n]*\n", shown)]
    if not check(bool(found), f"{PREFIX}: the {form} shows messages with punctuation"):
        return
    # Near that message (the text interface counts in UTF-16 units, Python in code points, so an
    # emoji before it shifts the offset): Home then takes the caret to its message's start.
    near = max(0, count - 4000) + found[-3 if len(found) >= 3 else 0].end() - 2
    text.setCaretOffset(near)
    if not check(wait_until(lambda: text.caretOffset == near, 60), f"{PREFIX}: {form}: the caret goes there"):
        return
    send_keys("Home")
    caret = _caret_moved(text, near)
    if not check(caret is not None, f"{PREFIX}: {form}: Home takes the caret to the message's start"):
        return
    orca_heard_everything(orca, view, f"{PREFIX}: {form}: the caret on a message with punctuation")
    for step in range(8):
        orca_caught_up(orca, f"{PREFIX}: {form}: Ctrl+Right {step + 1}")
        since = orca.mark()
        with _ctrl_right():
            after = _caret_moved(text, caret)
            if not check(after is not None, f"{PREFIX}: {form}: Ctrl+Right {step + 1} moves the caret"):
                return
            passed = text.getText(caret, after)
            caret = after
            words = re.findall(r"\w+", passed)
            if not check(bool(words), f"{PREFIX}: {form}: Ctrl+Right {step + 1} passes a word ({passed!r})"):
                return
            heard = orca.wait_spoken(rf"\b{re.escape(words[-1])}\b", since)
        orca_caught_up(orca, f"{PREFIX}: {form}: Ctrl+Right {step + 1}")
        check(heard is not None, f"{PREFIX}: {form}: Ctrl+Right {step + 1} says {words[-1]!r} "
                                 f"(passed {passed!r}; heard {orca.spoken_since(since)[-4:]})")
        alone = [said for said in orca.spoken_since(since) if not re.search(r"\w", said)
                 or said.strip().lower() in ("space", "blank", "tab", "colon", "exclaim", "comma", "dot", "period")]
        check(not alone, f"{PREFIX}: {form}: Ctrl+Right {step + 1} says no separator alone ({alone}; passed {passed!r})")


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
        _walk_words(orca, text)
        _walk_punctuated(orca, view, "reading view")
        for keys, sentence in (("ctrl+2", "Raw text shown"), ("ctrl+1", "Reading view shown")):
            orca_caught_up(orca, f"{PREFIX}: {keys}")
            since = orca.mark()
            send_keys(keys)
            spoken(orca, said(sentence), since, f"{PREFIX}: {keys} says {sentence!r}")
            if keys == "ctrl+2":
                raw = on_screen(frame, lambda n: n.name == "Transcript, raw text")
                if check(raw is not None and take_keyboard(raw), f"{PREFIX}: the raw text takes the keyboard"):
                    _walk_punctuated(orca, raw, "raw text")
        _mode_from_control(orca, frame)


GROUPS = {"srreading": check_reading_spoken}
