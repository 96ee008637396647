"""scripts/balance's report: the per-skill line with its censored games and seconds_p90, the
chart's marks for censored games, and bad arguments refused before any game is played."""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1)
loader_entry = importlib.util.spec_from_file_location("balance", SCRIPT)
balance = importlib.util.module_from_spec(loader_entry)
loader_entry.loader.exec_module(balance)


def game(skill, seed, level, seconds, reason="gameover"):
    return {"skill": skill, "seed": seed, "level": level, "game_s": seconds, "second_chance": 1,
            "reason": reason, "real_s": 0.1, "censored": reason == "limit"}


class Report(unittest.TestCase):
    def test_each_skill_line_counts_its_censored_games_and_gives_the_90th_percentile_of_seconds(self):
        rows = [game(0.5, s, s, 10.0 * s) for s in range(1, 10)] + [game(0.5, 10, 400, 7200.0, "limit")]
        rows += [game(0.0, s, 2, 5.0) for s in range(1, 11)]
        lines = balance.summary_lines(rows, [0.0, 0.5])
        self.assertEqual(lines[0], "skill=0 games=10 level_p10=2 level_median=2 level_p90=2 seconds_median=5 "
                                   "seconds_p90=5 second_chances=10 censored=0")
        fields = dict(item.split("=") for item in lines[1].split())
        self.assertEqual(list(fields), ["skill", "games", "level_p10", "level_median", "level_p90",
                                        "seconds_median", "seconds_p90", "second_chances", "censored"])
        self.assertEqual(fields["censored"], "1")
        self.assertEqual(fields["seconds_p90"], "801")  # between 90 s and the stopped game's 7200 s

    def test_the_chart_draws_a_censored_game_as_a_hollow_triangle_and_reaches_its_level(self):
        rows = [game(1.0, 1, 40, 300.0), game(1.0, 2, 900, 7200.0, "limit")]
        svg = balance.svg_chart(rows, [1.0], 2, 120.0)
        self.assertEqual(svg.count("<circle"), 1)
        self.assertEqual(svg.count('<path d="M'), 1)
        self.assertIn("1 censored", svg)
        self.assertIn(">1000</text>", svg, "the level axis reaches past the highest level")


class Arguments(unittest.TestCase):
    def refused(self, *args):
        done = subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertNotIn("Traceback", done.stderr)
        self.assertTrue(done.stderr.startswith("scripts/balance: "), done.stderr)
        return done.stderr

    def test_an_out_that_is_a_file_or_cannot_be_made_is_refused_before_any_game(self):
        with tempfile.TemporaryDirectory() as folder:
            file = os.path.join(folder, "report")
            with open(file, "w") as f:
                f.write("kept\n")
            self.assertIn("is a file", self.refused("--out", file))
            with open(file) as f:
                self.assertEqual(f.read(), "kept\n")
            self.assertIn("cannot make the folder", self.refused("--out", os.path.join(file, "below")))

    def test_max_minutes_takes_a_number_above_zero(self):
        for value in ("0", "-3", "soon", "nan"):
            with self.subTest(value=value):
                self.assertIn("--max-minutes", self.refused("--max-minutes", value))


if __name__ == "__main__":
    unittest.main()
