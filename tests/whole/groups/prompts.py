"""Prompt editing as a user meets it in Settings ▸ Prompts: a paste past the 4,000-character
limit is cut to fit and the count says so, and a deleted prompt comes back with Edit ▸
"Undo Delete Prompt"; MyPrompts.json follows each step."""

from steps import *  # noqa: F401,F403  (the shared steps)


# Longer than the limit, with a word at its end that cannot fit.
PASTED = ("Tell me what we agreed on. " * 160)[:4090] + "OVERFLOW"


def check_prompts():
    env = make_home("prompts", database=generated(3000, "home-3000.db"))
    app = start(env)
    pasting = None
    try:
        main_frame = ready_frame()
        if not check(main_frame is not None, "prompts: the ready page"):
            return
        main_wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        press_keys(main_wid, "ctrl+comma")
        frame = wait_until(settings_window, 60, 0.25)
        if not check(frame is not None, "prompts: Ctrl+, opens Ostrel Settings"):
            return
        wid = settings_wid(app.pid)
        check(open_tab(frame, "Prompts"), "prompts: the Prompts tab can be pressed")
        new_prompt = showing_node(frame, "New Prompt", 60)
        if not check(new_prompt is not None, "prompts: the Prompts tab offers \"New Prompt\""):
            return
        new_prompt.queryAction().doAction(0)
        pump()
        field = prompt_field(frame)
        if not check(field is not None, "prompts: a new prompt's text field is on screen"):
            return

        # A paste past the limit: what fits goes in, the rest is refused, the count says so.
        pasting = subprocess.Popen(["xclip", "-selection", "clipboard"], stdin=subprocess.PIPE)
        pasting.communicate(PASTED.encode(), timeout=5)
        field.queryComponent().grabFocus()
        wait_until(lambda: is_focused(field), 60)
        press_keys(wid, "ctrl+v")
        typed = wait_until(lambda: (lambda t: t if t and len(t) >= 4000 else None)(field_text(field)), 60)
        check(typed is not None and len(typed) == 4000 and "OVERFLOW" not in typed,
              f"prompts: a paste of {len(PASTED)} characters keeps the first 4,000 "
              f"({len(typed or '')} characters)")
        count = wait_until(lambda: nodes_named(frame, ("4000 of 4000 characters",), limit=20), 60)
        check(bool(count), "prompts: the count reads \"4000 of 4000 characters\"")
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        saved = wait_until(lambda: [t for t in prompt_texts(env) if t and len(t) == 4000], 60)
        check(bool(saved), f"prompts: MyPrompts.json holds the 4,000 characters "
                           f"({[len(t or '') for t in prompt_texts(env)]})")

        # Deleted, then back with Edit ▸ Undo Delete Prompt.
        delete = showing_node(frame, "Delete this prompt", 60)
        if not check(delete is not None, "prompts: the bar offers \"Delete this prompt\""):
            return
        delete.queryAction().doAction(0)
        check(wait_until(lambda: not any(t and len(t) == 4000 for t in prompt_texts(env)), 60),
              f"prompts: the deleted prompt leaves MyPrompts.json ({len(prompt_texts(env))} left)")
        undo, _ = wait_until(lambda: (lambda t: t if t[0] == "Undo Delete Prompt" else None)(
            undo_titles(main_frame)), 60) or undo_titles(main_frame)
        check(undo == "Undo Delete Prompt", f"prompts: the Edit menu reads \"Undo Delete Prompt\" ({undo})")
        press_keys(wid, "ctrl+z")
        check(wait_until(lambda: any(t and len(t) == 4000 for t in prompt_texts(env)), 60),
              "prompts: Undo brings the prompt back into MyPrompts.json")
    finally:
        if pasting is not None and pasting.poll() is None:
            pasting.kill()
        stop(app)


GROUPS = {"prompts": check_prompts}
