"""Checks every include under src/ against the layer table, src/layers.txt.

Refuses, naming the file, the line and the fix:
- game code (every module but platform) that includes SDL or Box2D: it reaches them only
  through the engine's types;
- an include of a module that the including module may not use: the table's two lists, the
  re-exported modules for headers and both lists for sources;
- an include of one of the engine's private headers from outside the engine;
- an engine public header that includes SDL, Box2D or a private engine header;
- includes that leave the module's folder by a path: "../" or an absolute path.

The build enforces the same walls with include roots (src/CMakeLists.txt); this check gives
the reason in words, covers what a compiler's search cannot see (SDL and Box2D headers are on
every system path), and runs before the build does.

Usage: scripts/check-layers [--root DIR]   (DIR holds src/; the project's root by default)
Exits 0 when every include keeps to the table, 1 when one does not, 2 on a bad table.
"""

import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ENGINE = "platform"
# Headers of the two libraries the engine wraps.
WRAPPED = re.compile(r"^(SDL2?/|SDL[_.A-Za-z0-9]*\.h$|box2d/)")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


class TableError(Exception):
    pass


class Table:
    """The layer table: what each module's headers and sources may include."""

    def __init__(self, path):
        self.public = {}
        self.private = {}
        self.private_headers = set()
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                words = line.split()
                if words[0] == "private" and len(words) == 2:
                    self.private_headers.add(words[1])
                elif re.match(r"^[a-z]+:[a-z ]*\|[a-z ]*$", line):
                    module, rest = line.split(":", 1)
                    left, right = rest.split("|")
                    self.public[module] = set(left.split())
                    self.private[module] = set(right.split())
                else:
                    raise TableError(f"{path}:{number}: cannot read '{line}'; see the table's own comments")
        for module, uses in list(self.public.items()) + list(self.private.items()):
            unknown = uses - set(self.public)
            if unknown:
                raise TableError(f"{path}: {module} uses unknown module(s) {', '.join(sorted(unknown))}")

    def modules(self):
        return self.public.keys()

    def may_include(self, module, is_header, other):
        if other == module:
            return True
        if other in self.public[module]:
            return True
        return not is_header and other in self.private[module]


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def check_file(table, src, relative):
    """The refusals for one file of src/, each a line of text."""
    module = relative.split("/", 1)[0]
    is_header = relative.endswith((".h", ".hpp", ".inl"))
    public_engine_header = module == ENGINE and is_header and relative not in table.private_headers
    where_table = "src/layers.txt"
    problems = []
    for number, kind, name in includes(os.path.join(src, relative)):
        at = f"src/{relative}:{number}: #include {kind}{name}{'>' if kind == '<' else kind}"
        if WRAPPED.match(name):
            if module != ENGINE:
                problems.append(f"{at}: game code reaches SDL and Box2D only through the engine's "
                                f"types; use or add a type in src/platform/")
            elif public_engine_header:
                problems.append(f"{at}: a public engine header may not expose SDL or Box2D; include it "
                                f"in the .cpp, hide the type behind the engine's own, or make the "
                                f"header private in {where_table}")
            continue
        if kind == "<":
            continue
        if name.startswith("/") or ".." in name.split("/"):
            problems.append(f"{at}: an include leaves the module by a path; name the header from "
                            f"its module's root (\"module/File.h\")")
            continue
        if os.path.isfile(os.path.join(src, os.path.dirname(relative), name)):
            # Found next to the including file, before any root: its own module.
            continue
        other = name.split("/", 1)[0] if "/" in name else None
        if other not in table.public:
            # A name next to the including file, or a folder inside its own module.
            continue
        if not table.may_include(module, is_header, other):
            if other in table.private[module]:
                problems.append(f"{at}: {module}'s headers may include only the modules it "
                                f"re-exports in {where_table}; include {other} in the .cpp and "
                                f"declare what the header needs")
            else:
                problems.append(f"{at}: {module} may not include {other} ({where_table}); move what "
                                f"both need down a layer, or reach it through the event hub or an "
                                f"interface below {module}")
            continue
        if other == ENGINE and name in table.private_headers and module != ENGINE:
            problems.append(f"{at}: {name} is private to the engine ({where_table}); use its public "
                            f"types")
        elif other == ENGINE and name in table.private_headers and public_engine_header:
            problems.append(f"{at}: a public engine header may not include the private {name}; "
                            f"make this header private too in {where_table}, or move the use "
                            f"into the .cpp")
    return problems


def check_tree(root):
    src = os.path.join(root, "src")
    table = Table(os.path.join(src, "layers.txt"))
    problems = []
    for header in sorted(table.private_headers):
        if not os.path.isfile(os.path.join(src, header)):
            problems.append(f"src/layers.txt names '{header}' as private, but src/{header} does not exist")
    checked = 0
    for module in table.modules():
        folder = os.path.join(src, module)
        for base, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    relative = os.path.relpath(os.path.join(base, name), src).replace(os.sep, "/")
                    problems.extend(check_file(table, src, relative))
                    checked += 1
    return checked, problems


def main():
    parser = argparse.ArgumentParser(
        prog="scripts/check-layers",
        description="Checks every include under src/ against the layer table, src/layers.txt.")
    parser.add_argument("--root", default=ROOT, help="the folder that holds src/ (default: the project's root)")
    args = parser.parse_args()
    try:
        checked, problems = check_tree(args.root)
    except (TableError, OSError) as e:
        print(f"check-layers: {e}", file=sys.stderr)
        return 2
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layers in {checked} files", file=sys.stderr)
        return 1
    print(f"check-layers: {checked} files keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
