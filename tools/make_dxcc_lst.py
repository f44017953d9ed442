#!/usr/bin/env python3
"""Builds data/DXCC.lst from the AD1C country file cty.dat.

The logger reads DXCC.lst with a simple rule: entities are tried in file order,
and the first one with a prefix (cut to 4 characters) that begins the call's
4-character key wins; only 78 characters of each line from position 3 on are
searched, and at most 394 lines are read. This tool turns cty.dat's
longest-prefix rules into such a file:

  * the home-country entities (European and Asiatic Russia, Kaliningrad, Franz
    Josef Land, Malyj Vysotskij) and every prefix the logger treats as a home
    call (R..., U0-U4, U6, U8, U9, UA-UI) are left out: built-in rules handle them;
  * exact-call entries (=CALL) and the WAE-only entities (marked '*') are left
    out; prefixes that add nothing to a shorter prefix of the same entity are
    dropped;
  * a line too long for the 78-character window gets sibling prefixes merged
    into their common parent where no other entity is robbed of calls, then
    loses its least-used prefixes (counted over MASTER.SCP);
  * the lines are ordered so that an entity with a longer prefix stands before
    any entity holding a shorter prefix that begins it.

It prints how often the file's first-match lookup agrees with cty.dat's
longest-prefix rules over the non-home calls of MASTER.SCP.

Usage: tools/make_dxcc_lst.py [cty.dat] [MASTER.SCP] > data/DXCC.lst
       (the file is written with CR LF line ends)
"""

import collections
import re
import sys

CTY = "/usr/share/hamradio-files/cty.dat"
SCP = "/usr/share/hamradio-files/MASTER.SCP"

CONTINENT_CODES = {"EU": "1", "AS": "2", "AF": "3", "NA": "4", "SA": "5", "OC": "6", "AN": "7"}
HOME_ENTITIES = {"UA", "UA9", "UA2", "R1FJ", "R1MV"}
WINDOW = 78
MAX_LINES = 394
KEY_LENGTH = 4


def is_home_key(key):
    if key.startswith("R"):
        return True
    return len(key) >= 2 and key[0] == "U" and (key[1] in "01234689" or "A" <= key[1] <= "I")


def dxcc_key(call):
    """The logger's key: a 2-3 character designator after a late slash, else 4 characters."""
    slash = call.find("/")
    if slash >= 4:
        run = re.match(r"[A-Z0-9]*", call[slash + 1:]).group(0)
        if len(run) in (2, 3) and run != "QRP":
            return run
    return call[:KEY_LENGTH]


class Entity:
    def __init__(self, name, continent, primary, prefixes):
        self.name = name
        self.continent = continent
        self.primary = primary
        self.prefixes = prefixes  # cty.dat prefixes, modifiers removed, in file order


def read_cty(path):
    text = open(path, encoding="latin-1").read()
    entities = []
    pattern = re.compile(r"([^:\n]+):\s*\d+:\s*\d+:\s*(\w+):\s*[-\d.]+:\s*[-\d.]+:\s*[-\d.]+:\s*(\S+):\s*\n(.*?);", re.S)
    for m in pattern.finditer(text):
        name, continent, primary, body = m.groups()
        prefixes = []
        for item in body.replace("\n", "").split(","):
            item = re.sub(r"[\(\[<{~].*", "", item.strip())
            if not item or item.startswith("=") or not re.fullmatch(r"[A-Z0-9]+", item):
                continue
            if item not in prefixes:
                prefixes.append(item)
        entities.append(Entity(name.strip(), continent, primary, prefixes))
    return entities


def read_calls(path):
    calls = []
    for line in open(path, encoding="latin-1"):
        line = line.strip().upper()
        if line and not line.startswith("#"):
            calls.append(line)
    return calls


class Truth:
    """cty.dat's longest-prefix rule over the DXCC entities (WAE-only ones left out)."""

    def __init__(self, entities):
        self.owner = {}
        for e in entities:
            for p in e.prefixes:
                self.owner.setdefault(p, e)
        self.longest = max(len(p) for p in self.owner)

    def match(self, text):
        for n in range(min(len(text), self.longest), 0, -1):
            e = self.owner.get(text[:n])
            if e is not None:
                return e, text[:n]
        return None, ""

    def of_call(self, call):
        slash = call.find("/")
        if slash >= 4:
            key = dxcc_key(call)
            if key != call[:KEY_LENGTH]:
                return self.match(key)[0]
        return self.match(call.split("/")[0] if slash >= 4 else call)[0]


def first_match_lookup(lines):
    """The logger's lookup over the file lines: returns key -> line index (or None)."""
    parsed = []
    for line in lines:
        window = (line + ",")[2:][:WINDOW]
        prefixes = []
        while True:
            comma = window.find(",")
            if comma < 0:
                break
            candidate = window[:comma][:4]
            if candidate:
                prefixes.append(candidate)
            window = window[comma + 1:]
            nxt = window.find(",")
            if nxt <= 0 or window.startswith(" "):
                break
        parsed.append(prefixes)

    def lookup(key):
        for i, prefixes in enumerate(parsed):
            for p in prefixes:
                if key.startswith(p):
                    return i
        return None

    return lookup


def main():
    cty_path = sys.argv[1] if len(sys.argv) > 1 else CTY
    scp_path = sys.argv[2] if len(sys.argv) > 2 else SCP
    everything = [e for e in read_cty(cty_path) if not e.primary.startswith("*")]
    truth = Truth(everything)
    calls = read_calls(scp_path)
    foreign_calls = [c for c in calls if not is_home_key(dxcc_key(c))]

    # How many calls each cty.dat prefix decides (by the longest-prefix rule).
    decided = collections.Counter()
    for c in foreign_calls:
        e, p = truth.match(dxcc_key(c))
        if e is not None:
            decided[p] += 1

    entities = [e for e in everything if e.primary not in HOME_ENTITIES]
    entities_all_foreign = list(entities)
    all_prefixes = set(truth.owner)

    # Each entity's useful prefixes: no home keys, none that a shorter own prefix
    # already decides, cut to the 4 characters the lookup compares.
    for e in entities:
        kept = []
        for p in e.prefixes:
            if is_home_key(p):
                continue
            parent = truth.match(p[:-1])
            if parent[0] is e and len(p) > 1:
                continue
            kept.append(p)
        e.items = kept

    # A cut prefix can be claimed by one entity only: the one deciding most calls.
    claims = collections.defaultdict(list)
    for e in entities:
        for p in e.items:
            claims[p[:4]].append((decided[p], e, p))
    for cut, owners in claims.items():
        owners.sort(key=lambda t: -t[0])
        for _, e, p in owners[1:]:
            e.items.remove(p)
    for e in entities:
        e.items = list(dict.fromkeys(p[:4] for p in e.items))

    key_index = collections.defaultdict(list)
    for c in foreign_calls:
        key_index[dxcc_key(c)[:1]].append(dxcc_key(c))

    def merge_cost(e, parent):
        """Calls a parent prefix would take from other entities whose prefix is shorter."""
        cost = 0
        for key in key_index[parent[:1]]:
            if key.startswith(parent):
                owner, p = truth.match(key)
                if owner is not e and (owner is None or len(p) < len(parent)):
                    cost += 1
        return cost

    def width(items):
        return sum(len(p) + 1 for p in items)

    for e in entities:
        while width(e.items) > WINDOW:
            groups = collections.defaultdict(list)
            for p in e.items:
                if len(p) > 1:
                    groups[p[:-1]].append(p)
            best = None
            for parent, children in groups.items():
                if len(children) < 2 or is_home_key(parent):
                    continue
                saving = width(children) - (len(parent) + 1)
                cost = merge_cost(e, parent)
                score = (cost, -saving)
                if best is None or score < best[0]:
                    best = (score, parent, children)
            if best is not None and best[0][0] <= 2:
                _, parent, children = best
                e.items = [p for p in e.items if p not in children]
                e.items.append(parent)
                continue
            # Nothing cheap to merge: give up the prefix that decides the fewest calls.
            use = {p: sum(decided[q] for q in decided if q.startswith(p)) for p in e.items}
            e.items.remove(min(e.items, key=lambda p: (use[p], -len(p))))

    # The first prefix is the entity's label in the log: its primary prefix where
    # that is one of its own, put first (room is made for it if need be).
    for e in entities:
        label = re.sub(r"/.*", "", e.primary.lstrip("*"))[:4]
        if not e.items:
            continue
        if truth.match(label)[0] is not e or is_home_key(label):
            # No usable primary prefix (Antarctica's CE9 is Chile's): the most used one.
            label = max(e.items, key=lambda p: sum(n for q, n in decided.items() if q.startswith(p)))
        if label in e.items:
            e.items.remove(label)
        else:
            while e.items and width(e.items) + len(label) + 1 > WINDOW:
                e.items.pop()
        e.items.insert(0, label)

    entities = [e for e in entities if e.items]

    # Order: an entity holding a longer prefix before one holding a shorter prefix
    # that begins it. Entities that take more calls go first among equals. Where
    # the constraints form a cycle (ZL, ZL5 of Antarctica, ZL50), the least-used
    # prefix on the cycle is given up.
    def prefix_use(p):
        return sum(n for q, n in decided.items() if q.startswith(p))

    weight = {e.name: sum(prefix_use(p) for p in e.items) for e in entities}
    while True:
        before = collections.defaultdict(dict)  # name -> {earlier name: prefix that needs it}
        owner_of = {p: e for e in entities for p in e.items}
        for e in entities:
            for p in e.items:
                for n in range(1, len(p)):
                    other = owner_of.get(p[:n])
                    if other is not None and other is not e:
                        before[other.name][e.name] = (e, p)
        ordered, placed = [], set()
        remaining = sorted(entities, key=lambda e: -weight[e.name])
        while remaining:
            ready = [e for e in remaining if set(before[e.name]) <= placed]
            if not ready:
                break
            ordered.append(ready[0])
            placed.add(ready[0].name)
            remaining.remove(ready[0])
        if not remaining:
            break
        # Walk the waiting entities until one repeats: that is a cycle.
        waits = {r.name: [(e, p) for (e, p) in before[r.name].values() if e.name not in placed]
                 for r in remaining}
        path, seen, name = [], {}, remaining[0].name
        while name not in seen:
            seen[name] = len(path)
            e, p = waits[name][0]
            path.append((e, p))
            name = e.name
        cycle = path[seen[name]:]
        e, p = min(cycle, key=lambda t: (prefix_use(t[1]), -len(t[1])))
        use = prefix_use(p)
        print("ordering cycle: %s gives up %s (%d calls)" % (e.name, p, use), file=sys.stderr)
        e.items.remove(p)

    if len(ordered) > MAX_LINES:
        sys.exit("too many entities: %d" % len(ordered))

    lines = []
    for e in ordered:
        code = CONTINENT_CODES["AN" if e.name == "Antarctica" else e.continent]
        body = ",".join(e.items)
        lines.append("%s %s, %s" % (code, body, e.name))

    lookup = first_match_lookup(lines)
    agree = 0
    for c in foreign_calls:
        expected = truth.of_call(c)
        got = lookup(dxcc_key(c))
        got_name = ordered[got].name if got is not None else None
        if (expected.name if expected else None) == got_name:
            agree += 1
    # The same over cty.dat's own prefixes (4 characters or less, not home keys),
    # which also covers entities that MASTER.SCP hardly holds.
    tried = hits = 0
    for e in entities_all_foreign:
        for p in e.prefixes:
            if len(p) > KEY_LENGTH or is_home_key(p) or truth.owner.get(p) is not e:
                continue
            tried += 1
            got = lookup(p)
            hits += got is not None and ordered[got].name == e.name
    print("DXCC.lst: %d of %d cty.dat prefixes found in their own entity (%.2f %%)"
          % (hits, tried, 100.0 * hits / tried), file=sys.stderr)
    print("DXCC.lst: %d lines; agreement with cty.dat over %d non-home calls of MASTER.SCP: %.3f %% (%d differ)"
          % (len(lines), len(foreign_calls), 100.0 * agree / len(foreign_calls), len(foreign_calls) - agree), file=sys.stderr)
    sys.stdout.buffer.write("".join(line + "\r\n" for line in lines).encode("latin-1"))


if __name__ == "__main__":
    main()
