"""What the measurement scripts share: the match tool beside the repository."""
import os
import sys


def match_tool():
    """The path of ../shared/tools/match beside the repository; exits when it is absent."""
    here = os.path.dirname(os.path.abspath(__file__))
    match = os.path.join(here, "..", "..", "shared", "tools", "match")
    if not os.path.exists(match):
        sys.exit(f"no match tool at {match}")
    return match
