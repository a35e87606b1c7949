"""What the checks against python3-mido share: mido itself, imported from
the system's Python when the Python running the check has none (Debian's
python3-mido is installed for /usr/bin/python3), the shared corpus's
folder, and the exit status that tells ctest a check was skipped.

A check imports it after putting this folder on its path:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mido"))
    from mido_reading import DEFAULT_CORPUS, SKIP, mido
"""

import os
import sys

SKIP = 77
DEFAULT_CORPUS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                               "shared", "corpus"))

try:
    import mido
except ImportError:
    # The system's Python has Debian's python3-mido; another one on the path may not.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != "/usr/bin/python3" \
            and not os.environ.get("TARVOK_MIDO_REEXEC"):
        os.environ["TARVOK_MIDO_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("mido is not installed: skipped")
    sys.exit(SKIP)
