"""Reading by words with Orca listening: a blind user steps through message lines with
Ctrl+Right and Ctrl+Left and hears the words, in the reading view and in raw text, as in Qt's own
text box holding the same lines, which is heard first, as the control that shows the hearing
sound.

Orca tells a step by word from one by character by the keys held down when it takes the caret's
move in: with Ctrl already let go it reads the character at the caret (a colon, a tab, "blank")
instead of the word. So the first thing a text tells Orca of a step must be the caret's move, as
Qt's text box does, and nothing ahead of it (a selection that is none, the scroll bar) may hold
Orca up while a quick hand lets go of Ctrl. Here Ctrl is let go the moment Orca takes in the
first thing the text told it of the step: Orca deals with an event whole before it hears of a key,
so a text that tells of the caret's move first is heard with Ctrl down, and one that tells of
anything before it is heard with Ctrl up, as a quick hand hears it."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re

PREFIX = "sr words"
STOCK_TITLE = "Stock text box"
# Orca's echo of the modifier keys themselves, which is not what a step reads.
KEY_ECHO = re.compile(r"^(left |right )?(control|shift|alt)\s*$", re.I)
# Ctrl+Right six times, at least four heard as words; Ctrl+Left four times, at least three.
STEPS = (("Right", 6, 4), ("Left", 4, 3))


def _message_lines(text):
    """Where a run of message lines near the end of the text begins (the start of a line with
    punctuation between its words, in the text interface's offsets), and the run's text to the
    end; (None, None) when there is none."""
    count = text.characterCount
    begin = max(0, count - 4000)
    shown = text.getText(begin, count)
    found = list(re.finditer(r"(?m)^[^\n]*\w[!?.,:;]+[ \t]*\w[^\n]*\n", shown))
    if not found:
        return None, None
    first = found[-3 if len(found) >= 3 else 0]
    return begin + text_units(shown[:first.start()]), shown[first.start():]


def _word_step(orca, text, name, key, prefix):
    """One Ctrl+arrow in the text named `name`: Ctrl down, the arrow pressed and let go, and Ctrl
    let go the moment Orca takes in the first event the text sent it after the arrow (other
    controls' events, a scroll bar's as the page settles, aside). That event's type,
    what Orca said for the step (its echo of Ctrl left out) and what the caret passed over;
    None when the caret did not move."""
    orca_caught_up(orca, prefix)
    before = text.caretOffset
    since = orca.mark()
    subprocess.run(["xdotool", "keydown", "ctrl", "key", key], check=True)
    try:
        first = orca.wait_logged(rf"Dequeued (\S+) \[text \| {re.escape(name)}\] ", since)
    finally:
        let_go("Control_L")
    after = wait_until(lambda: (lambda now: now if now != before else None)(text.caretOffset), 60)
    if after is None:
        return None
    # Something is said for every step; then Orca is left to finish with it.
    wait_until(lambda: [s for s in orca.spoken_since(since) if not KEY_ECHO.match(s)], 60)
    orca_caught_up(orca, prefix)
    heard = [s for s in orca.spoken_since(since) if not KEY_ECHO.match(s)]
    return first.group(1) if first else None, heard, text.getText(min(before, after), max(before, after))


def _walk(orca, node, start, form):
    """From the start of the message line at `start`, Ctrl+Right and then Ctrl+Left: each count
    of steps has at least so many heard as a word, an utterance that is a whole word (its
    punctuation aside) of what the step passed over."""
    text = node.queryText()
    text.setCaretOffset(start + 1)
    if not check(wait_until(lambda: text.caretOffset == start + 1, 60), f"{PREFIX}: {form}: the caret goes to a message line"):
        return
    send_keys("Home")
    if not check(wait_until(lambda: text.caretOffset == start, 60), f"{PREFIX}: {form}: Home takes it to the line's start"):
        return
    orca_heard_everything(orca, node, f"{PREFIX}: {form}: the caret at a message line's start")
    for key, count, least in STEPS:
        steps = []
        for n in range(count):
            stepped = _word_step(orca, text, node.name, key, f"{PREFIX}: {form}: Ctrl+{key} {n + 1}")
            if not check(stepped is not None, f"{PREFIX}: {form}: Ctrl+{key} {n + 1} moves the caret"):
                return
            told, heard, passed = stepped
            check(told == "object:text-caret-moved", f"{PREFIX}: {form}: Ctrl+{key} {n + 1} tells Orca of the "
                                                     f"caret's move first ({told})")
            steps.append((heard, passed))
        words = [heard for heard, passed in steps
                 if any(said.strip(" .,:;!?") in re.findall(r"\w+(?:['\u2019]\w+)*", passed) for said in heard)]
        check(len(words) >= least, f"{PREFIX}: {form}: {count} Ctrl+{key} steps say at least {least} words "
                                   f"({len(words)}; passed and heard: {steps})")


def _stock_box(orca, env, lines):
    """Qt's own text box holding `lines`, heard as the transcript is."""
    stock = subprocess.Popen([STOCK_TEXT_BOX, STOCK_TITLE], env=env, stdin=subprocess.PIPE)
    try:
        stock.stdin.write(lines.encode("utf-8"))
        stock.stdin.close()
        wid = (wait_until(lambda: visible_named(stock.pid, STOCK_TITLE), 60) or [None])[0]
        box = wait_until(lambda: (lambda app: app and find_matching(
            app, lambda n: n.name == STOCK_TITLE and n.getRole() == pyatspi.ROLE_TEXT))(application_named("stock-text-box")), 60)
        if not check(wid is not None and box is not None, f"{PREFIX}: Qt's text box shows"):
            return
        focus_window(wid)
        if check(wait_until(lambda: is_focused(box), 60), f"{PREFIX}: Qt's text box has the keyboard"):
            _walk(orca, box, 0, "Qt's text box")
    finally:
        stock.terminate()
        stock.wait()


def check_words_spoken():
    if not check(STOCK_TEXT_BOX is not None, f"{PREFIX}: run-whole is given Qt's text box (its fifth argument)"):
        return
    env, index = long_home("sr-words")
    with long_conversation_with_orca("sr-words", env, index, PREFIX) as started:
        if started is None:
            return
        _, frame, wid, orca = started
        view = transcript(frame)
        if not check(view is not None, f"{PREFIX}: the reading view shows"):
            return
        start, lines = _message_lines(view.queryText())
        if not check(start is not None, f"{PREFIX}: the reading view shows message lines with punctuation"):
            return
        _stock_box(orca, env, lines)
        focus_window(wid)
        if check(take_keyboard(view), f"{PREFIX}: the reading view takes the keyboard"):
            _walk(orca, view, start, "reading view")
        orca_caught_up(orca, f"{PREFIX}: Ctrl+2")
        since = orca.mark()
        send_keys("ctrl+2")
        spoken(orca, said("Raw text shown"), since, f"{PREFIX}: Ctrl+2 says 'Raw text shown'")
        raw = on_screen(frame, lambda n: n.name == "Transcript, raw text")
        if check(raw is not None and take_keyboard(raw), f"{PREFIX}: the raw text takes the keyboard"):
            start, _ = _message_lines(raw.queryText())
            if check(start is not None, f"{PREFIX}: the raw text shows message lines with punctuation"):
                _walk(orca, raw, start, "raw text")


GROUPS = {"srwords": check_words_spoken}
