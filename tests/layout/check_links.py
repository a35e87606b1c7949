#!/usr/bin/env python3
"""The layout's rules, read from the sources and the CMake files:

- every library's files stand in the folder of its CMakeLists.txt;
- a library links (directly) exactly the project libraries whose headers
  its files include: no fewer, no more;
- a library made with tarvok_without_qt includes no Qt header and links no Qt.

Usage: check_links.py SOURCE_DIR.  Prints what breaks a rule; exits 1 if any.
"""
import os
import re
import sys

root = os.path.abspath(sys.argv[1])
libraries = {}  # name -> {"dir", "files", "links", "plain"}


def words(text):
    return [w for w in re.sub(r"#[^\n]*", "", text).split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]


for folder, dirs, files in os.walk(root):
    dirs[:] = [d for d in dirs if not d.startswith((".", "build")) and d not in ("corpus-work",)]
    if "CMakeLists.txt" not in files:
        continue
    text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
    for name, args in re.findall(r"add_library\((\w+)\s+STATIC\s+([^)]*)\)", text):
        libraries[name] = {"dir": folder, "files": set(), "links": set(), "plain": False}
    for command, name, args in re.findall(r"(tarvok_cp932_sources|target_sources|target_link_libraries)\((\w+)\s+([^)]*)\)", text):
        if name not in libraries:
            continue
        if command == "target_link_libraries":
            libraries[name]["links"] |= set(words(args))
        else:
            libraries[name]["files"] |= {w for w in words(args) if "." in w}
    for name, args in re.findall(r"add_library\((\w+)\s+STATIC\s+([^)]*)\)", text):
        libraries[name]["files"] |= {w for w in words(args) if "." in w}
    for name in re.findall(r"tarvok_without_qt\((\w+)\)", text):
        if name in libraries:
            libraries[name]["plain"] = True

owner = {}  # folder (relative to root) -> library
for name, lib in libraries.items():
    owner[os.path.relpath(lib["dir"], root)] = name

problems = []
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
    if lib["plain"] and (qt or any(l.startswith("Qt") for l in lib["links"])):
        problems.append(f"{name}: made without Qt, but includes or links Qt")

for p in problems:
    print(p)
print(f"{len(libraries)} libraries checked, {len(problems)} problems")
sys.exit(1 if problems else 0)
