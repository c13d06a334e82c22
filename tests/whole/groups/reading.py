# The transcript in both forms as a screen reader and the clipboard meet them: the reading
# page and the raw text read through the accessibility tree, Ctrl+2 and Ctrl+1 switching
# between them (the choice kept in the settings), and a copied selection giving the
# transcript's own text.


def _reading_clipboard(target=None):
    command = ["xclip", "-selection", "clipboard", "-o"] + (["-t", target] if target else [])
    return subprocess.run(command, capture_output=True, text=True).stdout


def _transcript_showing(frame, name, timeout):
    def probe():
        return find_matching(frame, lambda n: n.name == name and n.getState().contains(pyatspi.STATE_SHOWING),
                             limit=20)
    return wait_until(probe, timeout, 0.2)


def _all_text(node):
    text = node.queryText()
    return text.getText(0, min(text.characterCount, 400000))


def _units(text):
    """Where the text interface puts a position: it counts UTF-16 units, an emoji as two."""
    return len(text.encode("utf-16-le")) // 2


def _copied_selection(wid, node, start, end):
    """Selects [start, end) of the node through its text interface and copies it with Ctrl+C."""
    subprocess.run(["xclip", "-selection", "clipboard"], input="before the copy", text=True, check=True)
    # Ctrl+C copies the transcript's selection only while the transcript has the focus; from
    # elsewhere in the window it is the page's Copy.
    node.queryComponent().grabFocus()
    wait_until(lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 5)
    node.queryText().setSelection(0, start, end)
    press_keys(wid, "ctrl+c")
    return wait_until(lambda: (lambda t: t if t != "before the copy" else None)(_reading_clipboard()), 10, 0.2)


def check_reading_forms():
    env = make_home("reading", database=generated(3000, "home-3000.db"))
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "reading: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 10)[0]
        reading = _transcript_showing(frame, "Transcript, reading view", 60)
        if not check(reading is not None, "reading: the reading page is on screen"):
            return
        page = wait_until(lambda: _all_text(reading) or None, 30, 0.5) or ""
        check(len(page) > 200 and "## " not in page and "\t" in page,
              f"reading: the page reads as typeset text, without the transcript's day lines ({page[:80]!r})")
        # A message body on the page is the transcript's own text: copied, it comes back as it is.
        line = next((l for l in page.split("\n") if "\t" in l and len(l.split("\t", 1)[1]) >= 8
                     and "\u2028" not in l), None)
        if check(line is not None, "reading: the page shows a message body"):
            body = line.split("\t", 1)[1]
            at = _units(page[:page.find(line) + len(line) - len(body)])
            copied = _copied_selection(wid, reading, at, at + _units(body))
            check(copied == body.replace("\u00a0", " ").replace("\u2011", "-"),
                  f"reading: Ctrl+C copies the selected body ({copied!r}, shown {body!r})")

        press_keys(wid, "ctrl+2")
        raw = _transcript_showing(frame, "Transcript, raw text", 20)
        if not check(raw is not None, f"reading: Ctrl+2 shows the raw text ({conf_value(env, 'page.transcriptMode')}, "
                                      f"{[n.name for n in nodes_named(frame, ('Transcript, reading view',), limit=20)]})"):
            return
        check(wait_until(lambda: conf_value(env, "page.transcriptMode") == "raw", 10),
              f"reading: and keeps the choice ({conf_value(env, 'page.transcriptMode')})")
        text = wait_until(lambda: _all_text(raw) or None, 30, 0.5) or ""
        check("\n## " in text or text.startswith("## "), f"reading: the raw text has the day lines ({text[:80]!r})")
        day = text.find("## ")
        if day >= 0:
            end = text.find("\n", day)
            copied = _copied_selection(wid, raw, _units(text[:day]), _units(text[:end]))
            check(copied == text[day:end], f"reading: a raw line copies as it is ({copied!r})")
        keep_shots(wid, "reading-raw")

        press_keys(wid, "ctrl+1")
        check(_transcript_showing(frame, "Transcript, reading view", 20) is not None,
              "reading: Ctrl+1 shows the reading page again")
        check(wait_until(lambda: conf_value(env, "page.transcriptMode") != "raw", 10),
              f"reading: and keeps that choice ({conf_value(env, 'page.transcriptMode')})")
    finally:
        stop(app)


GROUPS = {"reading": check_reading_forms}
