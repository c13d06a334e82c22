"""The display going away while Ostrel works: the X server of its session ends while the
1,000,000-message home is being read and indexed. Ostrel takes its own way out as a termination
signal does, its settings whole, and ends with a failure status (a lost session is no success),
never with a crash of threads still at work."""

from steps import *  # noqa: F401,F403  (the shared steps)

import configparser as _configparser


def _private_display():
    """An X server of this check's own (the run's display stays up for the other checks) and
    its display name."""
    reading, writing = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-nolisten", "tcp", "-noreset", "-displayfd", str(writing), "-screen", "0",
                             "1280x800x24"], pass_fds=(writing,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(writing)
    with os.fdopen(reading, "rb") as told:
        number = told.readline().decode().strip()
    return xvfb, ":" + number if number else None


def _thread_times(pid):
    """CPU ticks each thread but the main one has used so far."""
    ticks = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return ticks
    for tid in tasks:
        if int(tid) == pid:
            continue
        try:
            with open(f"/proc/{pid}/task/{tid}/stat", encoding="ascii") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        ticks[tid] = int(fields[11]) + int(fields[12])
    return ticks


def _workers_busy(pid):
    """Whether some thread besides the main one works now (spends CPU within half a second)."""
    before = _thread_times(pid)
    time.sleep(0.5)
    after = _thread_times(pid)
    return any(after[tid] - before.get(tid, after[tid]) > 0 for tid in after)


def _window_shown(display):
    tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"], capture_output=True, text=True)
    return tree.returncode == 0 and '"Ostrel' in tree.stdout


def check_display_loss():
    database = generated(BIG_MESSAGES, "home-1000000.db")
    env = make_home("display-loss", database=database)
    xvfb, display = _private_display()
    app = None
    try:
        if not check(display is not None, "display loss: a private X server starts"):
            return
        env["DISPLAY"] = display
        log_path = os.path.join(WORK, "display-loss.log")
        with open(log_path, "wb") as log:
            app = subprocess.Popen([OSTREL], env=env, stdout=subprocess.DEVNULL, stderr=log)
        shown = wait_until(lambda: app.poll() is not None or _window_shown(display), 300, 0.25)
        if not check(shown and app.poll() is None, "display loss: Ostrel shows its window on the private display"):
            return
        busy = wait_until(lambda: app.poll() is not None or _workers_busy(app.pid), 120, 0)
        if not check(busy and app.poll() is None, "display loss: Ostrel is at work on the large home"):
            return
        xvfb.kill()
        xvfb.wait()
        try:
            status = app.wait(120)
        except subprocess.TimeoutExpired:
            status = None
        with open(log_path, "rb") as log:
            errors = log.read().decode(errors="replace")
        # A lost session is no success: the status says it failed, and no signal ended it.
        check(status == 1, f"display loss: Ostrel ended with a failure status of its own (status {status}, "
                           f"a negative one a signal; {errors[-600:]!r})")
        for sign in ("destroying locked mutex", "AddressSanitizer", "runtime error", "terminate called"):
            check(sign not in errors, f"display loss: nothing says {sign!r}")
        conf = _configparser.ConfigParser(interpolation=None)
        conf.optionxform = str
        readable = True
        try:
            conf.read(os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf"), encoding="utf-8")
        except _configparser.Error:
            readable = False
        check(readable and conf.get("General", "onboarding.welcomeCompleted", fallback=None) == "true",
              "display loss: the settings file reads back whole")
    finally:
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        if xvfb.poll() is None:
            xvfb.kill()
            xvfb.wait()


GROUPS = {"displayloss": check_display_loss}
