"""What a blind user hears, with GNOME's screen reader (Orca) listening: the results of Copy,
Find, a redaction and a prompt save are spoken, with the keyboard wherever a user would use it."""

import re

import speech


def said(text):
    """The pattern of an announcement as Orca speaks it: "notification" and the text, with the
    full stop Orca adds after one that has none."""
    return rf"^notification {re.escape(text)}\.?$"


def _spoken(orca, pattern, since, what):
    """Checks that Orca says something `pattern` matches after `since`; what it said."""
    heard = orca.wait_spoken(pattern, since)
    check(heard is not None, f"{what} (heard {orca.spoken_since(since)[-6:]})")
    return heard


def _start_with_orca(name, env):
    """The application on `env`, its window and Orca listening once the page is ready:
    (app, frame, wid, orca), the last three None when the page did not come."""
    app = start(env)
    frame = ready_frame()
    if not check(frame is not None, f"{name}: the ready page"):
        return app, None, None, None
    wid = wait_until(lambda: main_windows(app.pid), 60)[0]
    orca = speech.start_orca(env, os.path.join(WORK, name + "-orca"))
    focus_window(wid)
    return app, frame, wid, orca


def check_spoken_results():
    """A redaction and an unredaction, Copy (from the keyboard, then from the focused Copy
    button), Find's position and "No matches", and a prompt saved to My Prompts."""
    journey = group_file("journey")
    find = group_file("find")
    env = journey._redaction_home("sr-results")
    app, frame, wid, orca = _start_with_orca("sr-results", env)
    try:
        if orca is None:
            return
        # The inspector's Redact for the flagged password and its Unredact, then Redact Selection
        # (the password redacted again, so that the copy below does not warn).
        redact = journey._on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                    and (n.name or "").startswith("Redact password"), 60)
        if check(redact is not None, "sr: the inspector offers Redact for the password"):
            since = orca.mark()
            press_action(redact)
            _spoken(orca, said("Redacted"), since, "sr: the inspector's Redact is spoken as \"Redacted\"")
            unredact = journey._on_screen(frame, lambda n: n.name == "Unredact", 60)
            if check(unredact is not None, "sr: the row then offers Unredact"):
                since = orca.mark()
                press_action(unredact)
                _spoken(orca, said("Unredacted"), since, "sr: Unredact is spoken as \"Unredacted\"")
            redact = journey._on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                        and (n.name or "").startswith("Redact password"), 60)
            if redact is not None:
                press_action(redact)
        transcript = journey._transcript(frame)
        shown = journey._transcript_text(frame)
        at = shown.find("Larkspur")
        if check(transcript is not None and at >= 0, "sr: the reading view shows the street"):
            transcript.queryText().setSelection(0, at, at + len("Larkspur"))
            since = orca.mark()
            press_keys(wid, "ctrl+BackSpace")
            _spoken(orca, said("Redacted"), since, "sr: Redact Selection is spoken as \"Redacted\"")

        target = "ChatGPT"
        since = orca.mark()
        press_keys(wid, "ctrl+shift+c")
        _spoken(orca, said(f"Copied. Paste it into {target}."), since, "sr: Ctrl+Shift+C is spoken as copied")

        # The focused button renames itself "Copied": the reader still says what happened.
        hero = journey._hero(frame, 60)
        if check(hero is not None, "sr: the Copy button is on screen"):
            hero.queryComponent().grabFocus()
            wait_until(lambda: is_focused(hero), 60)
            wait_until(lambda: hero.name.startswith("Copy for "), 60)
            since = orca.mark()
            press_keys(wid, "space")
            _spoken(orca, said(f"Copied. Paste it into {target}."), since, "sr: the focused Copy button's copy is spoken")

        transcript = journey._transcript(frame)
        word = wait_until(lambda: find.common_word(transcript), 60, 0.5) if transcript else None
        if check(word is not None, "sr: the transcript has a word to find"):
            press_keys(wid, "ctrl+f")
            field = find.find_showing(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT)
            if check(field is not None, "sr: Ctrl+F shows the find bar"):
                since = orca.mark()
                type_into(wid, field, word, delay=40)
                first = _spoken(orca, r"^notification 1 of \d+\.$", since, f"sr: finding \"{word}\" speaks the first match's position")
                total = first[:-1].split(" of ")[1] if first else r"\d+"
                since = orca.mark()
                press_keys(wid, "Return")
                _spoken(orca, rf"^notification 2 of {total}\.$", since, "sr: Return speaks the next match's position")
                since = orca.mark()
                type_into(wid, field, "zqxjzqxj", delay=40, select_all=True)
                _spoken(orca, said("No matches"), since, "sr: a word found nowhere is spoken as \"No matches\"")
                press_keys(wid, "Escape")

        # A prompt written in the composer and kept in My Prompts.
        press_keys(wid, "ctrl+alt+p")
        composer = wait_until(lambda: find_matching(ostrel_app(), lambda n: n.name == "Write a Prompt", limit=1), 60)
        field = composer and wait_until(lambda: find_matching(composer, lambda n: n.getRole() == pyatspi.ROLE_TEXT
                                                              and is_showing(n)), 60)
        keep = composer and find_matching(composer, lambda n: n.name == "Save to My Prompts")
        use = composer and find_matching(composer, lambda n: n.name == "Use Prompt")
        if check(field is not None and keep is not None and use is not None, "sr: the composer is up"):
            field.queryEditableText().setTextContents("Who apologised first, and for what?")
            if not keep.getState().contains(pyatspi.STATE_CHECKED):
                press_action(keep)
            wait_until(lambda: keep.getState().contains(pyatspi.STATE_CHECKED), 60)
            since = orca.mark()
            press_action(use)
            _spoken(orca, said("Saved to My Prompts"), since, "sr: a prompt kept in My Prompts is spoken as saved")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"screenreader": check_spoken_results}
