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
- a test program made with add_plain_test reaches no Qt: none of its files,
  nor any header of the project they include, however deep, includes a Qt
  header; it links, directly or through the libraries it links, no Qt and no
  library made with Qt; and it links the libraries whose headers it includes;
- every library made with tarvok_without_qt (the tests' own aside) has such a
  test program, one whose files include one of its headers.

Usage: check_links.py SOURCE_DIR.  Prints what breaks a rule; exits 1 if any.
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1])
libraries = {}  # name -> {"dir", "files", "links", "plain", "windowless"}
programs = {}  # the plain test programs: name -> {"dir", "files", "links"}
plain_test_links = set()  # what add_plain_test links every program with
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
    for body in re.findall(r"function\(add_plain_test\b(.*?)endfunction\(\)", text, re.S):
        for args in re.findall(r"target_link_libraries\(\$\{name\}\s+([^)]*)\)", body):
            plain_test_links |= {w for w in words(args) if not w.startswith("$")}
    for name, args in re.findall(r"add_plain_test\((\w+)\s+([^)]*)\)", text):
        files, _, links = " ".join(words(args)).partition(" LINKS ")
        programs[name] = {"dir": folder, "files": set(files.split()), "links": set(links.split())}
    for name, args in re.findall(r"target_link_libraries\((\w+)\s+([^)]*)\)", text):
        if name in programs:
            programs[name]["links"] |= set(words(args))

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



def closure(links):
    """Every library and package linked, directly or through the project's libraries."""
    seen, todo = set(), list(links)
    while todo:
        link = todo.pop()
        if link in seen:
            continue
        seen.add(link)
        if link in libraries:
            todo.extend(libraries[link]["links"])
    return seen


def owner_of(header):
    """The library whose folder holds a header of the project, or None."""
    return owner.get(os.path.dirname(header))


def qt_through(path, seen):
    """A chain of the project's files from path to one that includes a Qt header, or None."""
    if path in seen or not os.path.exists(path):
        return None
    seen.add(path)
    source = open(path, encoding="utf-8", errors="replace").read()
    if re.search(r"#\s*include\s*<Q", source):
        return [path]
    for header in re.findall(r'#\s*include\s*"([^"]+)"', source):
        chain = qt_through(os.path.join(root, header), seen)
        if chain:
            return [path] + chain
    return None


tested = set()  # libraries whose headers a plain test program includes
for name, program in sorted(programs.items()):
    links = closure(program["links"] | plain_test_links)
    for link in sorted(links):
        if link.startswith("Qt"):
            problems.append(f"{name}: a test without Qt, but it links {link}")
        elif link in libraries and not libraries[link]["plain"]:
            problems.append(f"{name}: a test without Qt, but it links {link}, which is made with Qt")
    own = {os.path.normpath(os.path.join(program["dir"], f)) for f in program["files"]}
    seen = set()
    for path in sorted(own):
        chain = qt_through(path, seen)
        if chain:
            problems.append(f"{name}: a test without Qt, but " +
                            " includes ".join(os.path.relpath(p, root) for p in chain) + " includes Qt")
        if not os.path.exists(path):
            continue
        source = open(path, encoding="utf-8", errors="replace").read()
        for header in re.findall(r'#\s*include\s*"([^"]+)"', source):
            if os.path.join(root, header) in own:
                continue
            library = owner_of(header)
            if library is None:
                continue
            tested.add(library)
            if library not in links:
                problems.append(f"{name}: includes headers of {library} but does not link it")

for name, lib in sorted(libraries.items()):
    if lib["plain"] and os.path.relpath(lib["dir"], root).split(os.sep)[0] != "tests" and name not in tested:
        problems.append(f"{name}: made without Qt, but no test without Qt (add_plain_test) includes its headers")

for p in problems:
    print(p)
print(f"{len(libraries)} libraries checked on {len(floors)} floors and {len(programs)} tests without Qt, {len(problems)} problems")
sys.exit(1 if problems else 0)
