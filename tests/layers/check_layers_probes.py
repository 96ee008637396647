"""Probes of scripts/check-layers: each probe is one file in a tree of its own, laid out with the
project's layer table, that crosses a wall; the check must refuse it with the reason and the
file's line. The controls, all in one tree, keep to the walls and must pass.

Usage: check_layers_probes.py CHECK_LAYERS_PY LAYERS_TXT
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

GAME_WRAPS = "game code reaches SDL and Box2D only through the engine's types"
LEAVES = "an include leaves the module by a path"
PUBLIC_EXPOSES = "a public engine header may not expose SDL or Box2D"
PUBLIC_PRIVATE = "a public engine header may not include the private"
HEADER_REEXPORT = "headers may include only the modules it re-exports"
PRIVATE_ENGINE = "is private to the engine"

# (file under src/, its include line, what the refusal must say)
PROBES = [
    ("playfield/Probe.cpp", "#include <box2d/box2d.h>", GAME_WRAPS),
    ("screens/Probe.cpp", "#include <SDL.h>", GAME_WRAPS),
    ("core/Probe.h", "#include <SDL2/SDL_audio.h>", GAME_WRAPS),
    ("content/playfield/Probe.cpp", "  #  include \"SDL_ttf.h\"", GAME_WRAPS),
    ("platform/Probe.cpp", "#include \"playfield/Ball.h\"", "platform may not include playfield"),
    ("platform/ui/Probe.cpp", "#include \"../../playfield/Ball.h\"", LEAVES),
    ("playfield/Probe.cpp", "#include \"/work/src/screens/GameManager.h\"", LEAVES),
    ("playfield/Probe.cpp", "#include \"screens/GameManager.h\"", "playfield may not include screens"),
    ("services/Probe.cpp", "#include \"content/GameContent.h\"", "services may not include content"),
    ("core/Probe.cpp", "#include \"audio/SoundManager.h\"", "core may not include audio"),
    ("playfield/Probe.h", "#include \"audio/SoundManager.h\"", HEADER_REEXPORT),
    ("content/Probe.cpp", "#include \"platform/render/Painter.h\"", PRIVATE_ENGINE),
    ("platform/ui/Probe.h", "#include <SDL.h>", PUBLIC_EXPOSES),
    ("platform/ui/Probe.h", "#include \"platform/render/Painter.h\"", PUBLIC_PRIVATE),
]

# Files that keep to the walls: (file, include line).
CONTROLS = [
    ("platform/render/Painter.h", "#include <SDL.h>"),
    ("platform/render/Painter.cpp", "#include \"platform/render/Painter.h\""),
    ("platform/physics/Probe.cpp", "#include <box2d/box2d.h>"),
    ("playfield/GamePlayController.cpp", "#include \"core/ScreenRequests.h\""),
    ("screens/Probe.cpp", "#include \"playfield/Ball.h\""),
    ("screens/Probe.h", "#include \"platform/Engine.h\""),
    ("audio/Probe.h", "#include \"core/EventManager.h\""),
    ("playfield/Sibling.cpp", "#include \"Sibling.h\""),
    ("playfield/Sibling.h", "#include <vector>"),
    ("content/playfield/Scene.cpp", "#include \"playfield/Scene.h\""),
    ("content/playfield/Scene.h", "#pragma once"),
    ("content/Scene.cpp", "#include \"playfield/Scene.h\""),
    ("platform/Relative.cpp", "#include \"audio/HeadlessAudio.h\""),
]


def make_tree(layers_txt):
    """A tree with the real table and an empty file for each file the table names."""
    root = tempfile.mkdtemp(prefix="corvella-layers-")
    src = os.path.join(root, "src")
    os.makedirs(src)
    shutil.copy(layers_txt, os.path.join(src, "layers.txt"))
    with open(layers_txt, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            named = words[1] if len(words) >= 2 and words[0] == "private" else None
            if named:
                write(src, named, "")
    return root


def write(src, relative, text):
    path = os.path.join(src, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(check, root):
    done = subprocess.run([sys.executable, check, "--root", root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    check, layers_txt = sys.argv[1], sys.argv[2]
    failures = []
    for relative, line, reason in PROBES:
        root = make_tree(layers_txt)
        try:
            write(os.path.join(root, "src"), relative, "#pragma once\n\n" + line + "\n")
            code, output = run(check, root)
            where = f"src/{relative}:3:"
            if code != 1 or reason not in output or where not in output:
                failures.append(f"{relative} `{line}`: wanted exit 1 and '{where} ... {reason}', "
                                f"got exit {code}:\n{output}")
        finally:
            shutil.rmtree(root)
    root = make_tree(layers_txt)
    try:
        for relative, line in CONTROLS:
            write(os.path.join(root, "src"), relative, line + "\n")
        code, output = run(check, root)
        if code != 0 or not re.search(r"\d+ files keep to the layers", output):
            failures.append(f"the controls keep to the walls, yet the check said (exit {code}):\n{output}")
    finally:
        shutil.rmtree(root)
    for f in failures:
        print(f, file=sys.stderr)
    print(f"{len(PROBES)} probes, {len(CONTROLS)} controls, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
