#!/usr/bin/env bash
# Every C and C++ source of the tree is named in a CMake file: the build lists its sources rather
# than globbing them, so a file that is added but not listed (a test that never runs) fails here.
# A file counts as listed when a CMakeLists.txt or *.cmake file of its folder or of a folder above
# names it by its path from that folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
python3 - <<'PY'
import os, re, subprocess, sys
files = subprocess.run(['git', 'ls-files', '--cached', '--others', '--exclude-standard', '*.cpp', '*.c', '*.cc'],
                       capture_output=True, text=True, check=True).stdout.split()
texts = {}
top_named = set()
def cmake_text(folder):
    if folder not in texts:
        parts = []
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                if name == 'CMakeLists.txt' or name.endswith('.cmake'):
                    with open(os.path.join(folder, name)) as f:
                        text = f.read()
                    # Paths from the top of the tree count for the whole tree; paths from the
                    # file's own folder as bare paths.
                    top_named.update(re.findall(r'\$\{(?:CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR)\}/([\w./-]+)', text))
                    parts.append(re.sub(r'\$\{CMAKE_CURRENT_(?:LIST|SOURCE)_DIR\}/', ' ', text))
        texts[folder] = '\n'.join(parts)
    return texts[folder]
for root, dirs, names in os.walk('.'):
    dirs[:] = [d for d in dirs if d != '.git' and not d.startswith('build') and d != 'try']
    cmake_text(os.path.normpath(root))
missing = []
for path in files:
    if path in top_named:
        continue
    folder, listed = os.path.dirname(path), False
    while True:
        rel = os.path.relpath(path, folder or '.')
        if re.search(r'(?<![\w./-])' + re.escape(rel) + r'(?![\w./-])', cmake_text(folder or '.')):
            listed = True
            break
        if not folder:
            break
        folder = os.path.dirname(folder)
    if not listed:
        missing.append(path)
for path in missing:
    print('not named in any CMake file:', path, file=sys.stderr)
sys.exit(1 if missing else 0)
PY
