"""Debian's Python for the scripts that need Debian's packages (torch, numpy, scipy): the Python
on PATH may be another interpreter without them."""
import importlib
import os
import sys

SYSTEM_PYTHON = "/usr/bin/python3"


def require(*modules: str) -> bool:
    """True when every module imports here. Otherwise the running script starts again under
    SYSTEM_PYTHON, with the same arguments, when that is another interpreter (and this call
    does not return); False when it is this one or there is none."""
    try:
        for module in modules:
            importlib.import_module(module)
        return True
    except ImportError:
        if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.path.exists(SYSTEM_PYTHON):
            os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
        return False
