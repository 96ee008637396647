"""Soak run: the autopilot plays seeded games back to back, headless, on the AddressSanitizer +
UndefinedBehaviorSanitizer build (preset dev), for an hour of game time.

After each game over the autopilot restarts; a game still going after 30 minutes of game time is
restarted from the pause screen; the second chance is taken whenever it is offered. The
autopilot hardly ever misses, so every --lapse-every seconds of game time (by default 150, or a
quarter of a shorter run; 0: never) it lets go of the paddle for 30 seconds: balls are lost,
second chances are offered and games end, as they do for a player.

The run is played twice with the same seed and script and must give the same trace; the same run
on the release build (preset release) must give it too, and gives the memory figures: the
sanitizers' allocator keeps freed memory aside, so its resident size is no measure of the game's.

Prints per run: games played, highest level, sanitizer reports, resident memory after warm-up and
at the end, non-finite values refused by the physics, and a hash of the trace (its `rt` fields,
the wall clock, and the `start` event's `dataDir`, each run's own folder, left out). Exits 1 when
a goal is missed: a sanitizer report, a non-finite value, memory growth of 1 MB or more after
warm-up, different hashes, or a run that did not end normally.

The game reads its script from a pipe and writes its trace to another; each chunk of play ends
with a `dump`, and the game then waits for the next script line, so the soak reads the trace
line by line as it is written and never polls.
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHUNK_SECONDS = 30
LAPSE_SECONDS = 30
RESTART_AFTER_SECONDS = 1800
RT_FIELD = re.compile(r'"rt":[^,]*,')
# The start event names the run's data folder, which differs between the runs.
DATA_DIR_FIELD = re.compile(r'"dataDir":"(?:[^"\\]|\\.)*",?')
SANITIZER_REPORT = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:")


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="scripts/soak",
        description="The autopilot plays seeded games back to back on the sanitizer build and on "
        "the release build; every run must give the same trace, no sanitizer report, no "
        "non-finite value and less than 1 MB of memory growth after warm-up.",
        epilog="--minutes 5 is the CI version; the -dir options use already configured build "
        "folders.",
    )
    parser.add_argument("--minutes", type=float, default=60.0, help="game minutes per run (default 60)")
    parser.add_argument("--seed", type=int, default=1, help="seed of every run (default 1)")
    parser.add_argument("--lapse-every", type=int, default=None, metavar="S",
                        help="seconds of game time between the autopilot's 30-second lapses "
                        "(default 150, or a quarter of a shorter run; 0: never)")
    parser.add_argument("--build-dir", default="", metavar="DIR", help="configured sanitizer build folder")
    parser.add_argument("--release-dir", default="", metavar="DIR", help="configured release build folder")
    parser.add_argument("--once", action="store_true", help="play the sanitizer run once, not twice")
    args = parser.parse_args(argv)
    if args.minutes <= 0 or args.seed < 0 or (args.lapse_every is not None and args.lapse_every < 0):
        parser.error("--minutes takes a positive number of minutes, --seed and --lapse-every whole numbers")
    return args


def build_game(preset, folder):
    """Builds the game in FOLDER, configuring PRESET's folder when FOLDER is empty."""
    log_path = os.path.join(tempfile.gettempdir(), "corvella-soak-build.log")
    with open(log_path, "w") as log:
        if not folder:
            subprocess.run(["cmake", "--preset", preset, "-S", ROOT], check=True, stdout=subprocess.DEVNULL)
            folder = os.path.join(ROOT, "build", preset)
        built = subprocess.run(["cmake", "--build", folder, f"-j{os.cpu_count() or 1}", "--target", "corvella"],
                               stdout=log, stderr=subprocess.STDOUT)
    if built.returncode != 0:
        with open(log_path) as log:
            sys.stderr.write(log.read())
        sys.exit(1)
    return os.path.abspath(folder)


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class Plan:
    """What one soak run does, in game seconds."""

    def __init__(self, args):
        self.total = args.minutes * 60
        # Memory is read once the game has played a while: a quarter of the run, at most 5 minutes.
        self.warm = min(self.total / 4, 300)
        if args.lapse_every is None:
            self.lapse_every = min(int(self.total / 4), 150)
        else:
            self.lapse_every = args.lapse_every
        # Game time stands still on the menus and while paused; a run that stops advancing is
        # cut off after this many chunks of real (frame) time.
        self.max_chunks = int(3 * self.total / CHUNK_SECONDS) + 10
        self.seed = args.seed


class Run:
    """One soak run of one build; fills in the figures that `report` prints."""

    def __init__(self, name, game, plan, work):
        self.name, self.game, self.plan = name, game, plan
        self.trace_path = os.path.join(work, f"trace-{name}.jsonl")
        self.err_path = os.path.join(work, f"stderr-{name}.txt")
        self.data = os.path.join(work, f"data-{name}")
        self.note = ""
        self.lapses = 0
        self.rss_warm = 0
        self.rss_end = 0
        self.status = 0
        self.lines = []

    def play(self):
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1")  # sanitizers stop at the first report
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        env["SDL_AUDIODRIVER"] = "dummy"
        with open(self.err_path, "w") as err:
            proc = subprocess.Popen(
                [self.game, "--headless", "--script", "-", "--trace", "-", "--seed", str(self.plan.seed),
                 "--data-dir", self.data],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True, bufsize=1, env=env)
            try:
                self.drive(proc)
            finally:
                self.finish(proc)

    def send(self, proc, text):
        proc.stdin.write(text)
        proc.stdin.flush()

    def read_until_dump(self, proc):
        """Reads trace lines until the chunk's dump; returns it, or None when the game ended."""
        for line in proc.stdout:
            self.lines.append(line)
            if '"ev":"dump"' in line:
                return json.loads(line)
        return None

    def drive(self, proc):
        plan = self.plan
        t = 0.0
        game_start = 0.0
        next_lapse = plan.lapse_every
        self.send(proc, "autoplay on\n")
        chunks = 0
        while t < plan.total:
            if chunks >= plan.max_chunks:
                self.note = f"game time stopped advancing at t={t}"
                return
            chunks += 1
            if plan.lapse_every > 0 and t >= next_lapse:
                self.send(proc, f"autoplay off\nwait {LAPSE_SECONDS}\nautoplay on\n")
                self.lapses += 1
                next_lapse += plan.lapse_every
            first_new = len(self.lines)
            self.send(proc, f"wait {CHUNK_SECONDS}\ndump\n")
            dump = self.read_until_dump(proc)
            if dump is None:
                self.note = "the game ended early"
                return
            t = float(dump["t"])
            for line in self.lines[first_new:]:
                if '"ev":"raise","name":"OnGameStart"' in line:
                    game_start = float(json.loads(line)["t"])
            if self.rss_warm == 0 and t >= plan.warm:
                self.rss_warm = rss_kb(proc.pid)
            # A game that has run 30 minutes is restarted, when nothing covers the game-play screen.
            if dump.get("screens") == ["GamePlayScreen"] and t < plan.total and t - game_start >= RESTART_AFTER_SECONDS:
                self.send(proc, "click Pause\nuntil screen name=PauseScreen within 5\nwait 1\n"
                          "click Restart\nuntil raise name=OnGameStart within 5\n")

    def finish(self, proc):
        self.rss_end = rss_kb(proc.pid)
        if proc.poll() is None:
            try:
                self.send(proc, "quit\n")
                proc.stdin.close()
            except BrokenPipeError:
                pass
        self.lines.extend(proc.stdout)
        self.status = proc.wait()
        with open(self.trace_path, "w") as trace:
            trace.writelines(self.lines)
        shutil.copy(self.trace_path, os.path.join(ROOT, "build", f"soak-trace-{self.name}.jsonl"))

    def figures(self):
        games = sum('"ev":"raise","name":"OnGameStart"' in line for line in self.lines)
        game_overs = sum('"ev":"raise","name":"OnGameOver"' in line for line in self.lines)
        chances = 0
        level = 0
        for line in self.lines:
            if '"ev":"level"' in line:
                event = json.loads(line)
                level = max(level, int(event["level"]))
                chances += bool(event.get("secondChance"))
        with open(self.err_path, errors="replace") as err:
            stderr = err.read().splitlines()
        reports = sum(bool(SANITIZER_REPORT.search(line)) for line in stderr)
        non_finite = sum(line.startswith("physics: non-finite") for line in stderr)
        digest = hashlib.sha256("".join(comparable(line) for line in self.lines).encode())
        if reports or self.status:
            sys.stderr.write(f"soak: run {self.name} stderr (first lines):\n" + "\n".join(stderr[:20]) + "\n")
        return dict(games=games, game_overs=game_overs, chances=chances, level=level, reports=reports,
                    non_finite=non_finite, hash=digest.hexdigest()[:16])


def comparable(line):
    """The trace line as the runs must agree on it: without the wall clock and the data folder."""
    line = RT_FIELD.sub("", line, count=1)
    if '"ev":"start"' in line:
        line = DATA_DIR_FIELD.sub("", line, count=1)
    return line


def report(run, label):
    """Prints the run's line; returns its trace hash and whether it met its goals."""
    f = run.figures()
    note = f' note="{run.note}"' if run.note else ""
    print(f"{label} games_played={f['games']} game_overs={f['game_overs']} second_chances={f['chances']} "
          f"lapses={run.lapses} highest_level={f['level']} sanitizer_reports={f['reports']} "
          f"rss_warm_mb={run.rss_warm / 1024:.1f} rss_end_mb={run.rss_end / 1024:.1f} "
          f"non_finite={f['non_finite']} trace_hash={f['hash']} exit={run.status}{note}", flush=True)
    ok = f["reports"] == 0 and f["non_finite"] == 0 and run.status == 0 and not run.note
    return f["hash"], ok


def main(argv):
    args = parse_args(argv)
    subprocess.run([os.path.join(ROOT, "scripts", "install-deps")], check=True)
    sanitizers = build_game("dev", args.build_dir)
    release = build_game("release", args.release_dir)
    plan = Plan(args)
    os.makedirs(os.path.join(ROOT, "build"), exist_ok=True)
    print(f"soak: seed={plan.seed} game_minutes={args.minutes:g} sanitizers={os.path.relpath(sanitizers, ROOT)} "
          f"release={os.path.relpath(release, ROOT)}", flush=True)
    failed = False
    hashes = []
    with tempfile.TemporaryDirectory(prefix="corvella-soak.") as work:
        runs = [(f"sanitizers-{n}", os.path.join(sanitizers, "corvella")) for n in range(1, 2 if args.once else 3)]
        runs.append(("release", os.path.join(release, "corvella")))
        last = None
        for name, game in runs:
            last = Run(name, game, plan, work)
            last.play()
            digest, ok = report(last, f"run={name}")
            hashes.append(digest)
            failed |= not ok
    growth = (last.rss_end - last.rss_warm) / 1024
    print(f"rss_growth_mb={growth:.2f} (release run, after warm-up at {plan.warm:g}s of game time)")
    failed |= not growth < 1.0
    same = all(h == hashes[0] for h in hashes)
    print(f"same_hash={'yes' if same else 'no'}")
    failed |= not same
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
