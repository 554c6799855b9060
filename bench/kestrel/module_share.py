#!/usr/bin/env python3
"""Instructions of one hover frame under callgrind, split by who spends them.

    valgrind --tool=callgrind --toggle-collect=runFrames --callgrind-out-file=OUT \\
        build/linux/bench/kestrel/kestrel_frame_driver engaged lean 10000
    python3 bench/kestrel/module_share.py OUT 10000

Sums each function's own cost (not what it calls) by the binary it lies in:
the module (kestrel.so) and the C library's maths it calls are the module's
own work; the driver (the host's services table and joystick) and the rest
are the host's.
"""
import collections
import re
import sys


def self_costs(path):
    objects, by_object = {}, collections.Counter()
    current, after_call = None, False
    name = re.compile(r"\((\d+)\)(?: (.*))?")
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                m = name.match(line[3:])
                if m:
                    if m.group(2):
                        objects[m.group(1)] = m.group(2)
                    current = m.group(1)
                else:
                    current = line[3:]
            elif line.startswith("cob="):
                m = name.match(line[4:])
                if m and m.group(2):
                    objects[m.group(1)] = m.group(2)
            elif line.startswith("calls="):
                after_call = True
            elif line and (line[0].isdigit() or line[0] in "+-*"):
                fields = line.split()
                if len(fields) >= 2 and not after_call:
                    by_object[current] += int(fields[1])
                after_call = False
    # A compressed name may be defined after its first use.
    named = collections.Counter()
    for k, v in by_object.items():
        named[objects.get(k, k)] += v
    return named


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: module_share.py CALLGRIND_OUT FRAMES")
    frames = int(sys.argv[2])
    costs = self_costs(sys.argv[1])
    total = sum(costs.values())
    module = sum(v for k, v in costs.items() if k.endswith("/kestrel.so") or "/libm.so" in k)
    print(f"frame:        {total / frames:8.0f} instructions")
    print(f"module's own: {module / frames:8.0f}  (kestrel.so and the maths it calls)")
    print(f"host's:       {(total - module) / frames:8.0f}")
    for k, v in costs.most_common():
        print(f"  {v / frames:8.1f}  {k}")


if __name__ == "__main__":
    main()
