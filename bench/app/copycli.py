#!/usr/bin/python3
"""What the command line adds to an action of the running instance.

    bench/app/copycli.py BUILD_DIR [RUNS]

BUILD_DIR is a Release build (app/ostrel and tools/ostrel-kit in it). On the 1,000,000-
message sample home (startup.py's, made once in BUILD_DIR) it starts `ostrel` on an X server
of its own (Xvfb, so the clipboard reads back) and, once the instance answers, times RUNS
times (default 10) each of:
  - `ostrel conversations --id ID`: an action that costs the instance next to nothing, so
    its wall time is what the client, its start and the forwarding add (target: under 50 ms);
  - `ostrel copy ID --how-much lastMonth`: a whole copy of the last month of the first
    conversation listed (the newest), for scale.
It prints the medians and the worst, with the load average.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journey  # noqa: E402  (its display)
import startup  # noqa: E402  (the home and the environment)

RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 10


def timed(command, env):
    start = time.monotonic()
    done = subprocess.run(command, env=env, capture_output=True, text=True)
    return time.monotonic() - start, done


def main():
    startup.make_home()
    with tempfile.TemporaryDirectory() as runtime, journey.Display() as display:
        os.chmod(runtime, 0o700)
        env = display.environment(startup.environment(runtime))
        instance = subprocess.Popen([startup.OSTREL], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            # The instance answers once its list is ready.
            listed = None
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                _, listed = timed([startup.OSTREL, "conversations"], env)
                if listed.returncode == 0 and listed.stdout.strip():
                    break
                time.sleep(0.5)
            rows = [json.loads(line) for line in listed.stdout.splitlines() if line.strip()]
            if not rows:
                sys.exit("the instance listed no conversations: " + listed.stderr)
            first = rows[0]["id"]
            light, copies = [], []
            for _ in range(RUNS):
                took, done = timed([startup.OSTREL, "conversations", "--id", first], env)
                if done.returncode != 0:
                    sys.exit("conversations --id failed: " + done.stderr)
                light.append(took * 1000)
            for _ in range(RUNS):
                took, done = timed([startup.OSTREL, "copy", first, "--how-much", "lastMonth"], env)
                if done.returncode != 0:
                    sys.exit("copy failed: " + done.stdout + done.stderr)
                copies.append(took * 1000)
            print(f"load average {float(open('/proc/loadavg').read().split()[0]):.1f}")
            print(f"`ostrel conversations --id`: median {statistics.median(light):.1f} ms, worst {max(light):.1f} ms "
                  "(target: the command line adds under 50 ms)")
            print(f"`ostrel copy ID --how-much lastMonth` ({rows[0]['name']}): median {statistics.median(copies):.1f} ms, "
                  f"worst {max(copies):.1f} ms")
        finally:
            instance.terminate()
            try:
                instance.wait(30)
            except subprocess.TimeoutExpired:
                # A background instance may stay for the clipboard it owns.
                instance.kill()
                instance.wait(30)


if __name__ == "__main__":
    main()
