#!/usr/bin/env python3
"""Builds data/Stns.dta, the known-station list, from MASTER.SCP.

The logger holds at most 5000 known calls. Home-country calls come first: all
of them are taken (base calls; portable forms such as R0AD/P add their base
call). The remaining places go to foreign calls by nearness to the contest:
first the other former-USSR entities, then the rest of Europe, then the world;
where a group does not fit whole it is sampled evenly over its sorted calls.

The loader appends the calls in file order and relies on that order for its
binary search, so the file lists them in ascending order of their 10-character
blank-padded form, without repeats, separated by single blanks, in CR LF lines
well under the 255-character line limit.

Usage: tools/make_stns_dta.py [cty.dat] [MASTER.SCP] > data/Stns.dta
"""

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
module_spec = importlib.util.spec_from_file_location("make_dxcc_lst", os.path.join(HERE, "make_dxcc_lst.py"))
dxcc = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(dxcc)

LIMIT = 5000
CALL_LENGTH = 10
LINE_WIDTH = 79

NEAR_ENTITIES = {
    "Ukraine", "Belarus", "Kazakhstan", "Moldova", "Georgia", "Armenia", "Azerbaijan",
    "Estonia", "Latvia", "Lithuania", "Uzbekistan", "Kyrgyzstan", "Tajikistan", "Turkmenistan",
}


def base_call(call):
    """The call without portable designators: the longest slash-separated part with a digit."""
    parts = [p for p in call.split("/") if p]
    with_digit = [p for p in parts if any(ch.isdigit() for ch in p)]
    return max(with_digit or parts, key=len) if parts else ""


def even_sample(calls, n):
    if n <= 0:
        return []
    if n >= len(calls):
        return list(calls)
    step = len(calls) / n
    return [calls[int(i * step)] for i in range(n)]


def main():
    cty_path = sys.argv[1] if len(sys.argv) > 1 else dxcc.CTY
    scp_path = sys.argv[2] if len(sys.argv) > 2 else dxcc.SCP
    truth = dxcc.Truth([e for e in dxcc.read_cty(cty_path) if not e.primary.startswith("*")])

    calls = set()
    for call in dxcc.read_calls(scp_path):
        call = base_call(call)
        if 2 <= len(call) <= CALL_LENGTH and call.isalnum():
            calls.add(call)

    home, near, europe, world = [], [], [], []
    for call in sorted(calls):
        if dxcc.is_home_key(dxcc.dxcc_key(call)):
            home.append(call)
            continue
        entity = truth.of_call(call)
        if entity is not None and entity.name in NEAR_ENTITIES:
            near.append(call)
        elif entity is not None and entity.continent == "EU":
            europe.append(call)
        else:
            world.append(call)

    chosen = []
    for group in (home, near, europe, world):
        chosen += even_sample(group, LIMIT - len(chosen))

    chosen = sorted(set(chosen), key=lambda c: c.ljust(CALL_LENGTH).encode("ascii"))
    lines, line = [], ""
    for call in chosen:
        if line and len(line) + 1 + len(call) > LINE_WIDTH:
            lines.append(line)
            line = ""
        line = call if not line else line + " " + call
    if line:
        lines.append(line)
    sys.stdout.buffer.write("".join(l + "\r\n" for l in lines).encode("ascii"))
    print("Stns.dta: %d calls (%d home, %d near, %d Europe, %d world available), %d lines"
          % (len(chosen), len(home), len(near), len(europe), len(world), len(lines)), file=sys.stderr)


if __name__ == "__main__":
    main()
