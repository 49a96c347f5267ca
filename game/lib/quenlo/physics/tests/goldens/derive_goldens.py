#!/usr/bin/env python3
"""Re-derives the simulator test's golden figures from the physics formulas,
in single precision: every operation is rounded to a 32-bit float.

Run by ctest; fails when a figure differs from the one the C++ test holds."""

import math
import struct
import sys


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


DT = f(1.0 / 40.0)


def coasting_ship(steps, v, drag, mass):
    """A ship coasting straight ahead: hull drag only, then the move."""
    z = f(0.0)
    for _ in range(steps):
        u = f(math.sqrt(f(f(0.0) + f(v * v))))
        factor = f(f(1.0) + f(f(f(drag * u) * DT) / mass))
        v = f(v / factor)
        z = f(z + f(v * DT))
    return v, z


def falling_body(steps, mass, height):
    """A plain body above the water: gravity, then air damping, then the move."""
    air_damp, water_damp, gravity = f(0.98), f(0.8), f(9.81)
    dry = f(1.0)
    damping = f(math.pow(f(f(f(air_damp - water_damp) * dry) + water_damp), DT))
    v, y = f(0.0), f(height)
    for _ in range(steps):
        v = f(v - f(f(f(mass * gravity) / mass) * DT))
        v = f(v * damping)
        y = f(y + f(v * DT))
    return v, f(height - y)


GOLDENS = {
    'coasting speed': (coasting_ship(40, f(10.0), f(1e4), f(1e6))[0], 9.0909071),
    'coasting distance': (coasting_ship(40, f(10.0), f(1e4), f(1e6))[1], 9.5196648),
    'falling speed': (falling_body(40, f(500.0), f(100.0))[0], -9.7091255),
    'fallen distance': (falling_body(40, f(500.0), f(100.0))[1], 4.992233),
}


def main():
    failed = False
    for name, (derived, golden) in GOLDENS.items():
        # The test's figures are printed to 8 digits: within a float's unit
        # in the last place.
        ulp = 2.0 ** (math.floor(math.log2(abs(derived))) - 23)
        ok = abs(derived - golden) <= ulp
        print('%-18s %.8g (test holds %.8g)%s' % (name, derived, golden, '' if ok else '  MISMATCH'))
        failed |= not ok
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
