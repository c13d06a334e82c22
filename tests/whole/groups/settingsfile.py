"""The settings file: whatever Ostrel finds at its path, at start or while it runs, it neither
waits on it nor writes its settings into it, its quit still ends it, and a file it cannot use is
kept aside and the user is told in the window."""

from steps import *  # noqa: F401,F403  (the shared steps)

import json as _json
import stat as _stat


def _conf(env):
    return os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")


def _kind(path):
    try:
        return _stat.S_IFMT(os.lstat(path).st_mode)
    except OSError:
        return None


def _instance_pid(env):
    """The pid in the instance's lock file while that process lives, or None."""
    try:
        with open(os.path.join(env["XDG_RUNTIME_DIR"], "org.ostrel.Ostrel", "instance.lock"), encoding="utf-8") as lock:
            pid = int(lock.readline().strip())
        os.kill(pid, 0)
        return pid
    except (OSError, ValueError):
        return None


def check_damaged_at_start():
    env = make_home("settingsfile-damaged", database=generated(3000, "home-3000.db"))
    conf = _conf(env)
    garbage = b"[General]\nonboarding.welcomeCompleted=true\n\x00\x00\xff\xfe junk=1\n"
    with open(conf, "wb") as out:
        out.write(garbage)
    # A command-line action starts Ostrel in the background, with no window: that start sets
    # the file aside, and the first window, later, says so.
    listed = subprocess.run([OSTREL, "conversations"], env=env, capture_output=True, text=True, timeout=120)
    check(listed.returncode == 0, f"settingsfile: conversations lists ({listed.returncode}: {listed.stderr.strip()})")
    check(_kind(conf + ".damaged") == _stat.S_IFREG, "settingsfile: the background start set the file aside")
    # With the defaults its tray icon keeps it: it is ended as the session would end it.
    background = _instance_pid(env)
    if background is not None:
        os.kill(background, signal.SIGTERM)
    check(wait_until(lambda: _instance_pid(env) is None, 60), "settingsfile: the background instance ends")
    app = start(env)
    try:
        notice = wait_until(lambda: next((n for n in names_under(ostrel_app(), limit=16)
                                          if n.startswith("Ostrel could not use its settings file")), None), 60, 0.5)
        check(notice is not None and (conf + ".damaged") in notice,
              f"settingsfile: the window says where the unusable settings are kept ({notice!r})")
        try:
            with open(conf + ".damaged", "rb") as kept:
                check(kept.read() == garbage, "settingsfile: the unusable file is kept aside byte for byte")
        except OSError as error:
            check(False, f"settingsfile: the unusable file is kept aside ({error})")
    finally:
        status = stop(app)
        check(status == 0, f"settingsfile: Ostrel exits 0 on SIGTERM after setting the file aside ({status})")
    if _kind(conf) == _stat.S_IFREG:
        with open(conf, "rb") as written:
            check(b"junk" not in written.read(), "settingsfile: nothing of the unusable file is written back")


def check_fifo_while_running():
    env = make_home("settingsfile-fifo", database=generated(3000, "home-3000.db"))
    conf = _conf(env)
    app = start(env)
    try:
        if not check(ready_frame() is not None, "settingsfile: the ready page"):
            return
        listed = subprocess.run([OSTREL, "conversations"], env=env, capture_output=True, text=True, timeout=120)
        ids = [_json.loads(line)["id"] for line in listed.stdout.splitlines() if line]
        if not check(len(ids) >= 3, f"settingsfile: conversations to open ({listed.returncode}: {listed.stderr.strip()})"):
            return
        os.remove(conf)
        os.mkfifo(conf)
        # Each conversation opened is remembered in the settings.
        for conversation in ids[1:3]:
            opened = subprocess.run([OSTREL, "open", conversation], env=env, capture_output=True, text=True,
                                    timeout=120)
            check(opened.returncode == 0, f"settingsfile: open exits 0 ({opened.returncode}: {opened.stderr.strip()})")
        replaced = wait_until(lambda: _kind(conf) == _stat.S_IFREG, 60)
        check(replaced, "settingsfile: the next write puts a new file in the FIFO's place")
        check(_kind(conf + ".damaged") == _stat.S_IFIFO, "settingsfile: the FIFO is kept aside, unopened")
        # Read only once it is a file: a FIFO would hold the reader.
        check(_kind(conf) == _stat.S_IFREG and conf_value(env, "onboarding.welcomeCompleted") == "true",
              "settingsfile: the new file holds the settings read at start")
    finally:
        status = stop(app)
        check(status == 0, f"settingsfile: Ostrel exits 0 on SIGTERM after its file became a FIFO ({status})")
        if _kind(conf) == _stat.S_IFIFO:
            # A writer still waiting on the FIFO is let go.
            try:
                os.close(os.open(conf, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass


GROUPS = {"settingsfile": lambda: (check_damaged_at_start(), check_fifo_while_running())}
