#!/usr/bin/env python3
"""Re-derives the golden figures of the ship performance formula tests in
single precision: every operation is rounded to a 32-bit float.

Run by ctest; fails when a figure differs from the one the C++ test holds."""

import math
import struct
import sys


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


KNOT = f(0.5144445)
DEGREE = f(0.017453294)
STEP = f(0.02)


def coast(v, v_stop, mass, distance, k):
    s = f(0.0)
    while True:
        nxt = f(v / f(f(1.0) + f(f(f(v * k) * STEP) / mass)))
        travelled = f(s + f(nxt * STEP))
        if nxt < v_stop:
            return nxt
        if nxt == v and travelled == s:
            return v
        v, s = nxt, travelled
        if s >= distance:
            return v


def find_drag_coef(v_start, v_stop, mass, distance):
    searching = v_start >= v_stop
    k = f(0.0)
    if searching:
        while True:
            k = f(k + 1000.0)
            if coast(v_start, v_stop, mass, distance, k) < v_stop:
                break
    k = f(k - 1000.0)
    step = f(500.0)
    for pass_ in range(1, 21):
        for _ in range(2 if searching else 0):
            k = f(k + step)
            if coast(v_start, v_stop, mass, distance, k) < v_stop:
                break
        if pass_ == 20:
            return k
        k = f(k - step)
        step = f(step * 0.5)


def drag_coef(speed, mass, distance):
    return find_drag_coef(f(f(speed) * KNOT), f(0.1), f(f(mass) * 1000.0), f(f(distance) * 1000.0))


def engine_power(speed, drag):
    v = f(f(speed) * KNOT)
    return f(f(f(drag) * v) * v)


GOLDENS = {
    'computeEnginePower(10, 2)': (engine_power(10, 2), 52.930618),
    'computeMaxSpeed(4, 1)': (f(f(math.sqrt(f(4.0 / 1.0))) * KNOT), 1.0288889),
    'computeEnginePowerA(180, 1)': (f(f(f(f(180.0) * DEGREE) * 1.0) * f(f(180.0) * DEGREE)), 9.869606),
    'computeDragCoef(0.1, 1, 1)': (drag_coef(0.1, 1, 1), -1999.9982),
    'computeDragCoef(30, 10, 2)': (drag_coef(30, 10, 2), 25.195122),
}

failed = False
for name, (derived, held) in GOLDENS.items():
    if f(derived) != f(held):
        print(f'{name}: derived {derived!r}, the test holds {held!r}')
        failed = True
sys.exit(1 if failed else 0)
