#!/usr/bin/env python3
"""Fails when a library of src/ includes a header of a library it may not use.

Usage: check_layers.py MANIFEST SRC_DIR

MANIFEST (written by CMake) has one line per library, lowest layer first:
    name <TAB> source folder <TAB> sources (;-separated) <TAB> link libraries (;-separated)
A header belongs to the library that compiles the source of the same name in
its folder; a header without a source belongs to the folder's first (lowest)
library; a folder that no listed library compiles is a problem of its own
(a new library left out of TALVEX_LAYERS would escape every check).  A file may include headers of its own library and of the libraries
it links, directly or through them.  The links themselves must point to
libraries listed before (below) the one that links them.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+/[^"]+)"', re.M)


def read_manifest(path):
    libraries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, folder, sources, links = (line.split("\t") + ["", "", ""])[:4]
            folder = os.path.normpath(folder)
            files = [os.path.normpath(os.path.join(folder, s)) for s in sources.split(";") if s]
            deps = [d for d in links.split(";") if d.startswith("talvex_")]
            libraries.append((name, folder, files, deps))
    return libraries


def main(manifest, src_dir):
    src_dir = os.path.normpath(os.path.abspath(src_dir))
    libraries = read_manifest(manifest)
    rank = {name: i for i, (name, _, _, _) in enumerate(libraries)}
    problems = []

    # Links go downwards only.
    direct = {}
    for name, _, _, deps in libraries:
        direct[name] = [d for d in deps if d in rank]
        for d in direct[name]:
            if rank[d] >= rank[name]:
                problems.append(f"{name} links {d}, which is not below it")

    def reachable(name):
        seen, todo = {name}, [name]
        while todo:
            for d in direct.get(todo.pop(), []):
                if d not in seen:
                    seen.add(d)
                    todo.append(d)
        return seen

    # Owner of every file: the library compiling it (or its header's source),
    # else the lowest library of its folder.
    owner = {}
    lowest_of_folder = {}
    for name, folder, files, _ in libraries:
        lowest_of_folder.setdefault(folder, name)
        for f in files:
            stem = os.path.splitext(f)[0]
            owner[f] = name
            owner.setdefault(stem + ".h", name)

    def owner_of(path):
        if path in owner:
            return owner[path]
        folder = os.path.dirname(path)
        while folder.startswith(src_dir) and folder != src_dir:
            if folder in lowest_of_folder:
                return lowest_of_folder[folder]
            folder = os.path.dirname(folder)
        return None

    checked = 0
    for root, _, names in os.walk(src_dir):
        for n in sorted(names):
            if not n.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, n)
            lib = owner_of(path)
            if lib is None:
                rel = os.path.relpath(path, src_dir)
                problems.append(f"src/{rel}: no library of the manifest compiles its folder")
                continue
            allowed = reachable(lib)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            checked += 1
            for line_no, line in enumerate(text.splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = os.path.join(src_dir, m.group(1))
                target_lib = owner_of(target)
                if target_lib is None or target_lib in allowed:
                    continue
                rel = os.path.relpath(path, src_dir)
                problems.append(f"src/{rel}:{line_no}: {lib} includes \"{m.group(1)}\" of {target_lib}, "
                                f"which it does not build on")
    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} problem(s)")
        return 1
    print(f"layering: {checked} files of {len(libraries)} libraries follow the dependency order")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
