"""Balance report: seeded headless games at several skills, summed up per skill.

Run through scripts/balance, which installs Debian's Python first. Builds bench_balance in the
release preset, plays every (skill, seed) game in its own process on every core, shows a
progress line on stderr, prints one line per skill and writes balance.csv (one row a game) and
balance.svg (levels reached by skill: a box from the 25th to the 75th percentile, whiskers from
the 10th to the 90th, the median as a bar, every game that ended as a dot and every game the
time limit stopped as a hollow triangle) into the output folder.

Games are played to their game over. Only a game that lasts --max-minutes of game time is
stopped; it is counted as censored: its level and seconds are what it had reached, less than
it would have.
"""

import argparse
import concurrent.futures
import csv
import math
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SKILLS = "0,0.1,0.3,0.5,0.7,0.9,1"
DEFAULT_MAX_MINUTES = 120.0
BUILD_LOG = os.path.join(ROOT, "build", "balance-build.log")
GAME = os.path.join(ROOT, "build", "release", "bench", "bench_balance")
FIELDS = ("skill", "seed", "level", "game_s", "second_chance", "reason", "real_s")
# The chart's level axis reaches at least this far.
CHART_MIN_TOP_LEVEL = 200
LINE_FIELDS = ("skill= games= level_p10= level_median= level_p90= seconds_median= seconds_p90= "
               "second_chances= censored=")


class UsageError(Exception):
    pass


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="scripts/balance", description=__doc__.splitlines()[0],
        epilog=f"Prints per skill: {LINE_FIELDS} (second_chances: games that took theirs; censored: games "
               "stopped at --max-minutes of game time before their game over). Writes balance.csv and "
               "balance.svg into --out (default build/balance). Exit status: 0 done, 2 bad arguments, 1 a "
               "build or a game failed or the output could not be written.")
    parser.add_argument("--seeds", default="10", help="games per skill, seeds 1 to N (default 10)")
    parser.add_argument("--skills", default=DEFAULT_SKILLS, help=f"comma-separated skills from 0 to 1 "
                        f"(default {DEFAULT_SKILLS})")
    parser.add_argument("--max-minutes", default=str(DEFAULT_MAX_MINUTES).rstrip("0").rstrip("."),
                        help="minutes of game time after which a game is stopped and counted as censored "
                             "(default 120)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "balance"), help="output folder")
    parser.add_argument("--jobs", default=str(os.cpu_count() or 1), help="games played at once")
    parser.add_argument("--png", action="store_true", help="also write balance.png (librsvg2-bin)")
    args = parser.parse_args(argv)
    try:
        args.seeds = int(args.seeds)
        args.jobs = int(args.jobs)
    except ValueError:
        raise UsageError("--seeds and --jobs take whole numbers")
    if args.seeds < 1 or args.jobs < 1:
        raise UsageError("--seeds and --jobs take whole numbers of 1 or more")
    try:
        args.max_minutes = float(args.max_minutes)
    except ValueError:
        raise UsageError(f"--max-minutes takes a number of minutes, got '{args.max_minutes}'")
    if not (args.max_minutes > 0 and math.isfinite(args.max_minutes)):
        raise UsageError(f"--max-minutes takes a number of minutes above 0, got '{args.max_minutes:g}'")
    skills = []
    for text in args.skills.split(","):
        try:
            value = float(text)
        except ValueError:
            raise UsageError(f"--skills takes numbers from 0 to 1 separated by commas, got '{text}'")
        if not 0.0 <= value <= 1.0:
            raise UsageError(f"--skills takes numbers from 0 to 1 separated by commas, got '{text}'")
        if value not in skills:
            skills.append(value)
    args.skills = skills
    return args


def skill_text(skill):
    return f"{skill:g}"


def prepare_out(folder):
    """Makes the output folder before any game is played, so a bad --out costs no games."""
    if os.path.exists(folder) and not os.path.isdir(folder):
        raise UsageError(f"--out takes a folder; '{folder}' is a file")
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError as e:
        raise UsageError(f"--out: cannot make the folder '{folder}': {e.strerror}")
    if not os.access(folder, os.W_OK | os.X_OK):
        raise UsageError(f"--out: cannot write into the folder '{folder}'")


def build(jobs):
    os.makedirs(os.path.dirname(BUILD_LOG), exist_ok=True)
    with open(BUILD_LOG, "w") as log:
        for command in (["cmake", "--preset", "release", "-S", ROOT],
                        ["cmake", "--build", os.path.join(ROOT, "build", "release"),
                         f"-j{jobs}", "--target", "bench_balance"]):
            if subprocess.call(command, stdout=log, stderr=subprocess.STDOUT, cwd=ROOT) != 0:
                with open(BUILD_LOG) as failed:
                    sys.stderr.write(failed.read())
                sys.stderr.write(f"scripts/balance: the build failed; its output is above and in {BUILD_LOG}\n")
                return False
    return True


def play(skill, seed, max_minutes):
    """One game: its row of the table, from bench_balance's line."""
    done = subprocess.run([GAME, "--max-minutes", f"{max_minutes:g}", skill_text(skill), str(seed)],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"skill {skill_text(skill)} seed {seed}: status {done.returncode}: "
                           f"{done.stderr.strip()}")
    row = dict(item.split("=", 1) for item in done.stdout.split())
    missing = [f for f in FIELDS if f not in row]
    if missing:
        raise RuntimeError(f"skill {skill_text(skill)} seed {seed}: no {', '.join(missing)} in '{done.stdout.strip()}'")
    return {
        "skill": skill,
        "seed": seed,
        "level": int(row["level"]),
        "game_s": float(row["game_s"]),
        "second_chance": int(row["second_chance"]),
        "reason": row["reason"],
        "real_s": float(row["real_s"]),
        "censored": row["reason"] == "limit",
    }


class Progress:
    """One line on stderr, rewritten in place on a terminal; elsewhere a line every tenth."""

    def __init__(self, total):
        self.total = total
        self.done = 0
        self.start = time.monotonic()
        self.tty = sys.stderr.isatty()
        self.last_tenth = -1

    def show(self, running):
        elapsed = time.monotonic() - self.start
        line = f"balance: {self.done}/{self.total} games done, {running} playing, {elapsed:.0f} s"
        if self.tty:
            sys.stderr.write("\r" + line + "\033[K")
        else:
            tenth = self.done * 10 // self.total
            if tenth == self.last_tenth:
                return
            self.last_tenth = tenth
            sys.stderr.write(line + "\n")
        sys.stderr.flush()

    def finish(self):
        if self.tty:
            sys.stderr.write("\n")
            sys.stderr.flush()


def play_all(skills, seeds, jobs, max_minutes):
    # The best players play longest: start them first so no core sits idle at the end.
    games = [(skill, seed) for skill in sorted(skills, reverse=True) for seed in range(1, seeds + 1)]
    progress = Progress(len(games))
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        pending = {pool.submit(play, skill, seed, max_minutes) for skill, seed in games}
        progress.show(min(jobs, len(pending)))
        try:
            while pending:
                finished, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for f in finished:
                    rows.append(f.result())
                    progress.done += 1
                progress.show(min(jobs, len(pending)))
        except BaseException:
            for f in pending:
                f.cancel()
            raise
        finally:
            progress.finish()
    rows.sort(key=lambda r: (r["skill"], r["seed"]))
    return rows


def percentile(values, p):
    """Linear between the nearest ranks, as most statistics tools compute it."""
    ordered = sorted(values)
    if not ordered:
        return 0.0
    rank = p / 100.0 * (len(ordered) - 1)
    low = math.floor(rank)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (rank - low)


def number(value):
    return f"{value:.1f}".rstrip("0").rstrip(".")


def summary_lines(rows, skills):
    lines = []
    for skill in skills:
        games = [r for r in rows if r["skill"] == skill]
        levels = [r["level"] for r in games]
        seconds = [r["game_s"] for r in games]
        lines.append(f"skill={skill_text(skill)} games={len(games)} level_p10={number(percentile(levels, 10))} "
                     f"level_median={number(percentile(levels, 50))} level_p90={number(percentile(levels, 90))} "
                     f"seconds_median={number(percentile(seconds, 50))} "
                     f"seconds_p90={number(percentile(seconds, 90))} "
                     f"second_chances={sum(r['second_chance'] for r in games)} "
                     f"censored={sum(1 for r in games if r['censored'])}")
    return lines


def write_csv(path, rows):
    with open(path, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["skill", "seed", "level", "game_seconds", "second_chance", "reason", "real_seconds"])
        for r in rows:
            writer.writerow([skill_text(r["skill"]), r["seed"], r["level"], f"{r['game_s']:.1f}",
                             r["second_chance"], r["reason"], f"{r['real_s']:.3f}"])


def chart_top_level(rows):
    """The axis' top: 200, or the next of 500, 1000, 2000 … above the highest level reached."""
    top = CHART_MIN_TOP_LEVEL
    highest = max((r["level"] for r in rows), default=1)
    steps = (2.5, 2.0)
    i = 0
    while top < highest:
        top = int(top * steps[i % 2])
        i += 1
    return top


def svg_chart(rows, skills, seeds, max_minutes):
    """Levels reached by skill on a logarithmic axis from 1 up."""
    width, height = 760, 520
    left, right, top, bottom = 70, 20, 50, 100
    plot_w, plot_h = width - left - right, height - top - bottom
    top_level = chart_top_level(rows)

    def y_of(level):
        return top + plot_h * (1.0 - math.log(max(level, 1)) / math.log(top_level))

    column = plot_w / len(skills)

    def x_of(index):
        return left + column * (index + 0.5)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" font-family="DejaVu Sans, sans-serif" font-size="13">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<text x="{width / 2}" y="24" text-anchor="middle" font-size="16">'
           f'Level reached by skill ({seeds} seeded games each)</text>']
    ticks = [1, 2, 5, 10, 20, 50, 100, 200]
    while ticks[-1] < top_level:
        ticks.append(ticks[-3] * 10)
    for level in ticks:
        y = y_of(level)
        out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{left + plot_w}" y2="{y:.1f}" stroke="#e3e3e3"/>')
        out.append(f'<text x="{left - 8}" y="{y + 4:.1f}" text-anchor="end">{level}</text>')
    out.append(f'<line x1="{left}" y1="{top}" x2="{left}" y2="{top + plot_h}" stroke="#444"/>')
    out.append(f'<line x1="{left}" y1="{top + plot_h}" x2="{left + plot_w}" y2="{top + plot_h}" stroke="#444"/>')
    out.append(f'<text x="18" y="{top + plot_h / 2}" text-anchor="middle" '
               f'transform="rotate(-90 18 {top + plot_h / 2})">level reached</text>')
    out.append(f'<text x="{left + plot_w / 2}" y="{top + plot_h + 42}" text-anchor="middle">skill</text>')
    out.append(f'<text x="{width - right}" y="{height - 28}" text-anchor="end" font-size="11" fill="#666">'
               'box: 25th–75th percentile · whiskers: 10th–90th · bar: median · dot: one game over</text>')
    out.append(f'<text x="{width - right}" y="{height - 10}" text-anchor="end" font-size="11" fill="#666">'
               f'hollow triangle: a game still going at {number(max_minutes)} minutes of game time, stopped there '
               '(censored)</text>')

    box_w = min(column * 0.5, 90)
    for i, skill in enumerate(skills):
        levels = sorted(r["level"] for r in rows if r["skill"] == skill)
        x = x_of(i)
        out.append(f'<text x="{x:.1f}" y="{top + plot_h + 20}" text-anchor="middle">{skill_text(skill)}</text>')
        if not levels:
            continue
        censored = sum(1 for r in rows if r["skill"] == skill and r["censored"])
        if censored:
            out.append(f'<text x="{x:.1f}" y="{top + plot_h + 36}" text-anchor="middle" font-size="11" '
                       f'fill="#7a1fa2">{censored} censored</text>')
        p10, p25, p50, p75, p90 = (percentile(levels, p) for p in (10, 25, 50, 75, 90))
        out.append(f'<line x1="{x:.1f}" y1="{y_of(p10):.1f}" x2="{x:.1f}" y2="{y_of(p90):.1f}" stroke="#555"/>')
        for p in (p10, p90):
            out.append(f'<line x1="{x - box_w / 4:.1f}" y1="{y_of(p):.1f}" x2="{x + box_w / 4:.1f}" '
                       f'y2="{y_of(p):.1f}" stroke="#555"/>')
        out.append(f'<rect x="{x - box_w / 2:.1f}" y="{y_of(p75):.1f}" width="{box_w:.1f}" '
                   f'height="{max(y_of(p25) - y_of(p75), 1):.1f}" fill="#cfe0f5" stroke="#3a6ea5"/>')
        out.append(f'<line x1="{x - box_w / 2:.1f}" y1="{y_of(p50):.1f}" x2="{x + box_w / 2:.1f}" '
                   f'y2="{y_of(p50):.1f}" stroke="#1b3f66" stroke-width="3"/>')
        out.append(f'<text x="{x + box_w / 2 + 6:.1f}" y="{y_of(p50) + 4:.1f}" fill="#1b3f66">'
                   f'{number(p50)}</text>')
        # Every game as a dot, spread sideways by its place in the column so none hides another;
        # a game the limit stopped as a hollow triangle pointing up: it would have gone higher.
        games = sorted((r for r in rows if r["skill"] == skill), key=lambda r: (r["level"], r["censored"]))
        for j, r in enumerate(games):
            dx = (j / max(len(games) - 1, 1) - 0.5) * box_w * 0.8
            cx, cy = x + dx, y_of(r["level"])
            if r["censored"]:
                out.append(f'<path d="M{cx:.1f},{cy - 5:.1f} L{cx + 4.5:.1f},{cy + 3.5:.1f} '
                           f'L{cx - 4.5:.1f},{cy + 3.5:.1f} Z" fill="none" stroke="#7a1fa2" stroke-width="1.5"/>')
            else:
                out.append(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="3.5" fill="#d0542c" fill-opacity="0.75"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main(argv):
    try:
        args = parse_args(argv)
    except UsageError as e:
        sys.stderr.write(f"scripts/balance: {e}; see --help\n")
        return 2
    if args.png and subprocess.call([os.path.join(ROOT, "scripts", "install-deps"), "librsvg2-bin"]) != 0:
        return 1
    try:
        prepare_out(args.out)
    except UsageError as e:
        sys.stderr.write(f"scripts/balance: {e}; see --help\n")
        return 2
    if not build(args.jobs):
        return 1
    try:
        rows = play_all(args.skills, args.seeds, args.jobs, args.max_minutes)
    except RuntimeError as e:
        sys.stderr.write(f"scripts/balance: a game failed: {e}\n")
        return 1
    for line in summary_lines(rows, args.skills):
        print(line)
    csv_path = os.path.join(args.out, "balance.csv")
    svg_path = os.path.join(args.out, "balance.svg")
    try:
        os.makedirs(args.out, exist_ok=True)
        write_csv(csv_path, rows)
        with open(svg_path, "w") as f:
            f.write(svg_chart(rows, args.skills, args.seeds, args.max_minutes))
    except OSError as e:
        # The games are played: say where the report could not go, with the lines above kept.
        sys.stderr.write(f"scripts/balance: cannot write the report into '{args.out}': {e.strerror or e}\n")
        return 1
    written = [svg_path, csv_path]
    if args.png:
        png_path = os.path.join(args.out, "balance.png")
        if subprocess.call(["rsvg-convert", "-o", png_path, svg_path]) != 0:
            sys.stderr.write("scripts/balance: rsvg-convert could not draw the PNG\n")
            return 1
        written.insert(1, png_path)
    sys.stderr.write("scripts/balance: wrote " + ", ".join(written) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
