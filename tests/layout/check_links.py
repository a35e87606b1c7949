#!/usr/bin/env python3
"""The layout's rules, read from the sources and the CMake files:

- the floors are the root CMakeLists.txt's TARVOK_FLOORS, from the bottom
  up; a folder on a floor includes headers only of folders on the floors
  below its own (folders on one floor know nothing of each other), and
  nothing of a folder on no floor (tests/, bench/, fuzz/ stand above them
  all); a library of a folder that stands on no floor is one of theirs;
- every library of the program (a folder on a floor) is made with
  tarvok_library, which keeps the rule of the program's texts for each of
  its sources (the root CMakeLists.txt);
- every library's files stand in the folder of its CMakeLists.txt;
- a library links (directly) exactly the project libraries whose headers
  its files include: no fewer, no more;
- a library made with tarvok_without_qt includes no Qt header and links no
  Qt, nor any library that does;
- a library made with tarvok_without_window links nothing of the classic
  API's data (classic/) or of the window layer (platform/), however deep.

Usage: check_links.py SOURCE_DIR.  Prints what breaks a rule; exits 1 if any.
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1])
libraries = {}  # name -> {"dir", "files", "links", "plain", "windowless"}
# The folders above every floor, which may include anything below them.
ABOVE = ("tests", "bench", "fuzz")
# What a program without a window links nothing of.
WINDOW_LAYER = ("classic", "platform")
SOURCE_ENDINGS = (".cpp", ".h", ".inc")


def words(text):
    return [w for w in re.sub(r"#[^\n]*", "", text).split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]


def read_floors():
    text = open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8").read()
    text = re.sub(r"#[^\n]*", "", text)
    found = re.search(r"set\(TARVOK_FLOORS\s+([^)]*)\)", text)
    if not found:
        sys.exit("CMakeLists.txt: no set(TARVOK_FLOORS ...)")
    return [floor.split() for floor in re.findall(r'"([^"]*)"', found.group(1))]


floors = read_floors()
floor_of = {folder: i for i, floor in enumerate(floors) for folder in floor}


def floor(folder):
    """The floor a folder stands on; None for one on no floor."""
    return floor_of.get(folder)


def under(folder, tops):
    return any(folder == top or folder.startswith(top + "/") for top in tops)


for folder, dirs, files in os.walk(root):
    dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d not in ("corpus-work",)]
    if "CMakeLists.txt" not in files:
        continue
    text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
    made = re.findall(r"(add_library)\((\w+)\s+STATIC\s+([^)]*)\)", text) + \
        re.findall(r"(tarvok_library)\((\w+)\s+([^)]*)\)", text)
    for command, name, args in made:
        libraries[name] = {"dir": folder, "files": {w for w in words(args) if "." in w}, "links": set(),
                           "plain": False, "windowless": False, "program": command == "tarvok_library"}
    for command, name, args in re.findall(r"(target_sources|target_link_libraries)\((\w+)\s+([^)]*)\)", text):
        if name not in libraries:
            continue
        if command == "target_link_libraries":
            libraries[name]["links"] |= set(words(args))
        else:
            libraries[name]["files"] |= {w for w in words(args) if "." in w}
    for name in re.findall(r"tarvok_without_qt\((\w+)\)", text):
        if name in libraries:
            libraries[name]["plain"] = True
    for name in re.findall(r"tarvok_without_window\((\w+)\)", text):
        if name in libraries:
            libraries[name]["windowless"] = True
            libraries[name]["plain"] = True

owner = {}  # folder (relative to root) -> library
for name, lib in libraries.items():
    owner[os.path.relpath(lib["dir"], root)] = name

problems = []

# The floors: every source file of the tree, each project header it includes.
for folder in sorted(owner):
    if floor(folder) is None and not under(folder, ABOVE):
        problems.append(f"{owner[folder]}: {folder}/ stands on no floor (TARVOK_FLOORS)")
    if floor(folder) is not None and not libraries[owner[folder]]["program"]:
        problems.append(f"{owner[folder]}: a library of the program, not made with tarvok_library")
for where, dirs, files in os.walk(root):
    dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d not in ("corpus-work",)]
    folder = os.path.relpath(where, root)
    mine = floor(folder)
    for f in sorted(files):
        if not f.endswith(SOURCE_ENDINGS):
            continue
        source = open(os.path.join(where, f), encoding="utf-8", errors="replace").read()
        for header in re.findall(r'#\s*include\s*"([^"]+)"', source):
            theirs = os.path.dirname(header)
            if not theirs or theirs == folder or not os.path.exists(os.path.join(root, header)):
                continue
            if mine is None and under(folder, ABOVE):
                continue  # above every floor
            if floor(theirs) is None:
                problems.append(f"{folder}/{f} includes {header}, which stands on no floor below it")
            elif mine is None or floor(theirs) >= mine:
                problems.append(f"{folder}/{f} includes {header}: {theirs}/ is not on a floor below {folder}/")


def linked(name, seen=None):
    """The project libraries name links, however deep."""
    seen = set() if seen is None else seen
    for link in libraries[name]["links"]:
        if link in libraries and link not in seen:
            seen.add(link)
            linked(link, seen)
    return seen


for name, lib in sorted(libraries.items()):
    includes, qt = set(), False
    for f in sorted(lib["files"]):
        path = os.path.normpath(os.path.join(lib["dir"], f.replace("${PROJECT_SOURCE_DIR}", root)))
        if os.path.dirname(path) != lib["dir"]:
            problems.append(f"{name}: {os.path.relpath(path, root)} is not in {os.path.relpath(lib['dir'], root)}/")
        if not os.path.exists(path):
            continue
        source = open(path, encoding="utf-8", errors="replace").read()
        qt |= bool(re.search(r"#\s*include\s*<Q", source))
        for header in re.findall(r'#\s*include\s*"([^"]+)"', source):
            folder = os.path.dirname(header)
            if folder in owner and owner[folder] != name:
                includes.add(owner[folder])
    links = {l for l in lib["links"] if l in libraries}
    for missing in sorted(includes - links):
        problems.append(f"{name}: includes headers of {missing} but does not link it")
    for extra in sorted(links - includes):
        problems.append(f"{name}: links {extra} but includes none of its headers")
    deep = linked(name)
    if lib["plain"]:
        if qt or any(l.startswith("Qt") for l in lib["links"]):
            problems.append(f"{name}: made without Qt, but includes or links Qt")
        for other in sorted(deep):
            if not libraries[other]["plain"]:
                problems.append(f"{name}: made without Qt, but links {other}, which is made with Qt")
    if lib["windowless"]:
        for other in sorted(deep):
            if under(os.path.relpath(libraries[other]["dir"], root), WINDOW_LAYER):
                problems.append(f"{name}: made without a window, but links {other} of the window layer")

for p in problems:
    print(p)
print(f"{len(libraries)} libraries checked on {len(floors)} floors, {len(problems)} problems")
sys.exit(1 if problems else 0)
