"""The command-line actions: `ostrel conversations`, `copy` and `open`, served by a running
Ostrel or by one started in the background for them."""

from steps import *  # noqa: F401,F403  (the shared steps)

import json as _json


def stop_instance(env):
    pid = instance_pid(env)
    if pid is None:
        return
    os.kill(pid, signal.SIGTERM)
    wait_until(lambda: instance_pid(env) is None, 60)


def check_command_line():
    # No tray icon: a background instance then lives only for its copy.
    env = make_home("intents", database=generated(3000, "home-3000.db"),
                    settings={"quickCopy.menuBar": "false", "scope.targetID": "chatgpt"})
    try:
        listed = ostrel_command(env, "conversations")
        lines = [line for line in listed.stdout.splitlines() if line]
        if not check(listed.returncode == 0 and lines,
                     f"intents: conversations lists with no instance running ({listed.returncode}: {listed.stderr.strip()})"):
            return
        first = _json.loads(lines[0])
        check(len(lines) <= 50 and list(first) == ["id", "name"], f"intents: JSON Lines of id and name ({lines[0]})")
        # The instance started for the list had nothing to keep it: it has gone.
        check(wait_until(lambda: instance_pid(env) is None, 60), "intents: a background instance with no copy ends")

        subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], check=False)
        copied = ostrel_command(env, "copy", first["id"], "--how-much", "lastMonth", "--which-ai", "claude")
        sentence = f"Copied your conversation with {first['name']}. Paste it into Claude.\n"
        check(copied.returncode == 0 and copied.stdout == sentence,
              f"intents: copy prints the sentence ({copied.returncode}: {copied.stdout!r} {copied.stderr.strip()})")
        text = wait_until(clipboard, 60)
        check(bool(text) and len(text) > 40, f"intents: the clipboard outlives the client ({(text or '')[:60]!r})")
        check(instance_pid(env) is not None, "intents: the background instance stays while it owns the clipboard")
        # The settings file is written by a thread of its own, in order: the borrowed AI and the
        # user's own going back reach the file a moment after the copy has answered.
        check(wait_until(lambda: conf_value(env, "scope.targetID") == "chatgpt", 60),
              f"intents: the user's AI is unchanged ({conf_value(env, 'scope.targetID')})")

        unknown = ostrel_command(env, "copy", "chat:no-such-conversation")
        check(unknown.returncode == 1 and unknown.stderr == "Ostrel cannot find that conversation. Pick it again.\n",
              f"intents: an unknown ID exits 1 ({unknown.returncode}: {unknown.stderr.strip()})")
        bad = ostrel_command(env, "copy", first["id"], "--how-much", "lastWeek")
        check(bad.returncode == 2 and bad.stderr, f"intents: a bad value exits 2 ({bad.returncode}: {bad.stderr.strip()})")
        helped = ostrel_command(env, "--help")
        check(helped.returncode == 0 and "Leave empty to use the AI you picked in Ostrel." in helped.stdout,
              f"intents: --help ({helped.returncode})")

        # Another application takes the clipboard: nothing keeps the instance any more.
        subprocess.run(["sh", "-c", "echo elsewhere | xclip -selection clipboard -i"], check=False, timeout=10)
        check(wait_until(lambda: instance_pid(env) is None, 60),
              "intents: the background instance ends once the clipboard is another's")

        opened = ostrel_command(env, "open", first["id"])
        check(opened.returncode == 0 and opened.stdout == "", f"intents: open exits 0 ({opened.returncode})")
        pid = instance_pid(env)
        windows = wait_until(lambda: pid and main_windows(pid), 60)
        check(bool(windows), "intents: open shows the main window of the instance it started")
        frame = wait_until(lambda: next((f for f in frames(ostrel_app()) if f.name.startswith(first["name"])), None),
                           30, 0.25)
        check(frame is not None, f"intents: the main window shows {first['name']}")
    finally:
        stop_instance(env)


GROUPS = {"intents": check_command_line}
