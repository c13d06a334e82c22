"""What a blind user hears, with GNOME's screen reader (Orca) listening: the results of Copy,
Find, a redaction and a prompt save are spoken, and the transcript is read line by line with the
arrow keys, with the keyboard wherever a user would use it."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re

import speech


def check_spoken_results():
    """A redaction and an unredaction, Copy (from the keyboard, then from the focused Copy
    button), Find's position and "No matches", and a prompt saved to My Prompts."""
    env = redaction_home("sr-results")
    app, frame, wid, orca = start_with_orca("sr-results", env)
    try:
        if orca is None:
            return
        # The inspector's Redact for the flagged password and its Unredact, then Redact Selection
        # (the password redacted again, so that the copy below does not warn).
        redact = on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                    and (n.name or "").startswith("Redact password"), 60)
        if check(redact is not None, "sr: the inspector offers Redact for the password"):
            since = orca.mark()
            press_action(redact)
            spoken(orca, said("Redacted"), since, "sr: the inspector's Redact is spoken as \"Redacted\"")
            unredact = on_screen(frame, lambda n: n.name == "Unredact", 60)
            if check(unredact is not None, "sr: the row then offers Unredact"):
                since = orca.mark()
                press_action(unredact)
                spoken(orca, said("Unredacted"), since, "sr: Unredact is spoken as \"Unredacted\"")
            redact = on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                        and (n.name or "").startswith("Redact password"), 60)
            if redact is not None:
                # Its own "Redacted" is heard, and Orca has caught up, before the selection's
                # redaction is listened for: that one must not be taken for this.
                since = orca.mark()
                press_action(redact)
                spoken(orca, said("Redacted"), since, "sr: the password redacted again is spoken as \"Redacted\"")
        view = transcript(frame)
        shown = transcript_text(frame)
        at = shown.find("Larkspur")
        if check(view is not None and at >= 0, "sr: the reading view shows the street"):
            view.queryText().setSelection(0, at, at + len("Larkspur"))
            since = orca.mark()
            press_keys(wid, "ctrl+BackSpace")
            spoken(orca, said("Redacted"), since, "sr: Redact Selection is spoken as \"Redacted\"")

        target = "ChatGPT"
        since = orca.mark()
        press_keys(wid, "ctrl+shift+c")
        spoken(orca, said(f"Copied. Paste it into {target}."), since, "sr: Ctrl+Shift+C is spoken as copied")

        # The focused button renames itself "Copied": the reader still says what happened.
        hero = hero_button(frame, 60)
        if check(hero is not None, "sr: the Copy button is on screen"):
            hero.queryComponent().grabFocus()
            wait_until(lambda: is_focused(hero), 60)
            wait_until(lambda: hero.name.startswith("Copy for "), 60)
            since = orca.mark()
            press_keys(wid, "space")
            spoken(orca, said(f"Copied. Paste it into {target}."), since, "sr: the focused Copy button's copy is spoken")

        view = transcript(frame)
        word = wait_until(lambda: common_word(view), 60, 0.5) if view else None
        if check(word is not None, "sr: the transcript has a word to find"):
            press_keys(wid, "ctrl+f")
            field = on_screen(frame, lambda n: n.name == "Find in transcript" and n.getRole() == pyatspi.ROLE_TEXT)
            if check(field is not None, "sr: Ctrl+F shows the find bar"):
                since = orca.mark()
                type_into(wid, field, word, delay=40)
                first = spoken(orca, r"^notification 1 of \d+, ", since,
                                f"sr: finding \"{word}\" speaks the first match's position and line")
                total = re.match(r"^notification 1 of (\d+), ", first).group(1) if first else r"\d+"
                since = orca.mark()
                press_keys(wid, "Return")
                spoken(orca, rf"^notification 2 of {total}, ", since, "sr: Return speaks the next match's position and line")
                since = orca.mark()
                type_into(wid, field, "zqxjzqxj", delay=40, select_all=True)
                spoken(orca, said("No matches"), since, "sr: a word found nowhere is spoken as \"No matches\"")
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
            orca_caught_up(orca, "sr: the prompt composer")
            since = orca.mark()
            press_action(use)
            spoken(orca, said("Saved to My Prompts"), since, "sr: a prompt kept in My Prompts is spoken as saved")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def _line_at_caret(transcript):
    """The transcript's caret and the line a reader hears there."""
    text = transcript.queryText()
    caret = text.caretOffset
    line, _, _ = text.getTextAtOffset(caret, pyatspi.TEXT_BOUNDARY_LINE_START)
    return caret, line


def check_transcript_caret():
    """The transcript, reading page and raw text, read with the arrow keys: Down moves the caret
    line by line and Orca reads each line; Shift+Down selects and Orca says what was selected."""
    env = make_home("sr-transcript", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("sr-transcript", env)
    try:
        if orca is None:
            return
        for form, keys in (("Transcript, reading view", None), ("Transcript, raw text", "ctrl+2")):
            if keys:
                press_keys(wid, keys)
            view = on_screen(frame, lambda n: n.name == form, 60)
            if not check(view is not None, f"sr: \"{form}\" is on screen"):
                continue
            view.queryComponent().grabFocus()
            if not check(wait_until(lambda: is_focused(view), 60), f"sr: \"{form}\" takes the keyboard"):
                continue
            press_keys(wid, "ctrl+Home")
            wait_until(lambda: view.queryText().caretOffset == 0, 60)
            lines = []
            for step in range(4):
                before = _line_at_caret(view)[0]
                since = orca.mark()
                press_keys(wid, "Down")
                moved = wait_until(lambda: _line_at_caret(view)[0] != before, 60)
                caret, line = _line_at_caret(view)
                if not check(moved, f"sr: {form}: Down {step + 1} moves the caret ({before} → {caret})"):
                    break
                lines.append(line)
                check(heard_line(orca, since, line),
                      f"sr: {form}: Orca reads the line Down {step + 1} reached ({line.strip()[:50]!r}; "
                      f"heard {orca.spoken_since(since)[-3:]})")
            check(len(set(lines)) == len(lines), f"sr: {form}: each Down reaches a new line ({len(set(lines))} of "
                                                 f"{len(lines)})")
            since = orca.mark()
            press_keys(wid, "shift+Down")
            selected = wait_until(lambda: view.queryText().getNSelections() > 0, 60)
            if check(selected, f"sr: {form}: Shift+Down selects"):
                start, end = view.queryText().getSelection(0)
                chosen = view.queryText().getText(start, end)
                check(heard_line(orca, since, chosen) and orca.wait_spoken(r"^selected$", since) is not None,
                      f"sr: {form}: Orca says what Shift+Down selected ({chosen.strip()[:40]!r}; "
                      f"heard {orca.spoken_since(since)[-3:]})")
            press_keys(wid, "Right")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def check_quick_copy_spoken():
    """Quick Copy by keyboard: the highlighted row as the arrows move it, the number of
    conversations a typed search finds, and the copy Return makes are spoken."""
    env = make_home("sr-quickcopy", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("sr-quickcopy", env)
    try:
        if orca is None:
            return
        # Over the desktop, as Quick Copy is meant to be used: the main window closed.
        press_keys(wid, "ctrl+w")
        check(wait_until(lambda: not main_windows(app.pid), 60), "sr: Ctrl+W closes the main window")
        orca_caught_up(orca, "sr: before Quick Copy")
        since = orca.mark()
        subprocess.run(["xdotool", "key", "super+alt+l"], check=True)
        panels = wait_until(lambda: quick_copy_windows(app.pid), 60)
        panel = wait_until(lambda: find_matching(ostrel_app(), lambda n: n.name == "Ostrel Quick Copy", limit=1), 60)
        if not check(bool(panels) and panel is not None, "sr: Meta+Alt+L opens Quick Copy"):
            return
        wait_until(lambda: focused_window() == panels[0], 60)
        first = wait_until(lambda: quick_copy_highlighted(panel), 60)
        if not check(first is not None, "sr: Quick Copy highlights a row"):
            return
        # A user moves once the panel has come up and told what it lists (Orca may drop that
        # first notification in the burst of a window opening; it speaks the window and field).
        told = wait_until(lambda: find_matching(panel, lambda n: n.getRole() == pyatspi.ROLE_NOTIFICATION
                                                and is_showing(n), limit=24), 60)
        check(told is not None and re.match(r"\d+ conversations?, ", told.name or ""),
              f"sr: opening Quick Copy tells how many conversations it lists ({told and told.name!r})")
        orca_caught_up(orca, "sr: Quick Copy opened")
        first = quick_copy_highlighted(panel) or first
        since = orca.mark()
        subprocess.run(["xdotool", "key", "Down"], check=True)
        second = wait_until(lambda: (lambda row: row if row and row != first else None)(quick_copy_highlighted(panel)), 60)
        if check(second is not None, "sr: Down moves the highlight"):
            spoken(orca, heard_row(second), since, f"sr: Orca says the highlighted row ({second[:40]!r})")
        # The first word of the first row's name: a search that finds it among others.
        name = re.split(r"[ ,]", first.strip("(+"))[0][:3]
        orca_caught_up(orca, "sr: before typing in Quick Copy")
        since = orca.mark()
        subprocess.run(["xdotool", "type", "--delay", "40", name], check=True)
        spoken(orca, r"^notification \d+ conversations?, ", since,
                f"sr: typing \"{name}\" speaks how many conversations it finds and the highlighted one")
        # The main window, closed behind Quick Copy, follows each new highlight. Names that stay
        # as they were send no change: such events only lengthen Orca's queue, and once it runs
        # long Orca drops the notification it should speak.
        unchanged = re.findall(r"EVENT MANAGER: object:property-change:accessible-name for "
                               r"\[(radio button \| (?:Everything|Last year|Last month|Custom)"
                               r"|label \| Private\. It stays on this computer\.)\]", orca.logged_since(since))
        check(not unchanged, f"sr: typing in Quick Copy sends no name change for controls whose names stay "
                             f"({len(unchanged)}: {sorted(set(unchanged))})")
        orca_caught_up(orca, "sr: before Return in Quick Copy")
        since = orca.mark()
        subprocess.run(["xdotool", "key", "Return"], check=True)
        spoken(orca, said("Copied. Paste it into ChatGPT."), since, "sr: Return's copy is spoken")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def check_timeline_and_steps():
    """The timeline moved with Left and Right speaks its new summary, and each new setup page
    of a first run speaks the step it stands at."""
    env, index = long_home("sr-timeline", settings={"scope.targetID": "chatgpt", "scope.planName": "Free"})
    app, frame, wid, orca = start_with_orca("sr-timeline", env)
    try:
        if orca is None:
            return
        if not check(open_row(frame, index), "sr: the long conversation opens"):
            return
        frame = ready_frame()
        chart = on_screen(frame, lambda n: n.name == "Conversation timeline", 60)
        if check(chart is not None, "sr: the Conversation timeline is on screen"):
            chart.queryComponent().grabFocus()
            check(wait_until(lambda: is_focused(chart), 60), "sr: the timeline takes the keyboard")
            orca_caught_up(orca, "sr: the timeline")
            since = orca.mark()
            press_keys(wid, "Right")
            spoken(orca, r"^notification .+\. [\d,]+ messages\. (Fits|Too long for) ChatGPT\.$", since,
                    "sr: Right on the timeline speaks its new dates, count and fit")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)

    env = make_home("sr-steps", first_run=True)
    app = start(env)
    orca = None
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        if not check(frame is not None and showing_node(frame, "Get Started") is not None,
                     "sr: the first run shows \"Get Started\""):
            return
        orca = speech.start_orca(env, os.path.join(WORK, "sr-steps-orca"))
        orca_caught_up(orca, "sr: the first run")
        since = orca.mark()
        press_named(frame, "Get Started")
        # The step is a line of the page, read with its title and message as the page opens.
        spoken(orca, r"^What do you want to ask first\? dialog .*\bStep 2 of \d\b", since,
               "sr: the second setup page speaks \"Step 2 of …\" as it opens")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"screenreader": check_spoken_results, "srtranscript": check_transcript_caret,
          "srquickcopy": check_quick_copy_spoken, "srsteps": check_timeline_and_steps}
