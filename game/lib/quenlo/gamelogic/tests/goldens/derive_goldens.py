#!/usr/bin/env python3
"""Re-derives the golden figures of the trajectory and pitch-table tests from
the ballistic formulas, in single precision: every operation and every
library call is rounded to a 32-bit float (the flattening logarithm and
exponential in double precision, as the model does).

Run by ctest; fails when a figure differs from the one the C++ tests hold by
more than the relative tolerance the tests use."""

import bisect
import math
import struct
import sys


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


SCALE = f(60.0)
K = f(1.0)
PRESSURE, LAPSE, TEMPERATURE, GRAVITY = f(101325.0), f(0.0065), f(288.15), f(9.8)
MOLAR, GAS = f(0.0289644), f(8.31447)
EXPONENT = f(f(f(GRAVITY * MOLAR) * f(1.0 / GAS)) / LAPSE)
ALTITUDE = f(TEMPERATURE / LAPSE)


class Shell:
    def __init__(self, mass, diameter, drag, speed, start, direction):
        self.mass, self.drag = f(mass), f(drag)
        d = f(diameter)
        self.area = f(d * 0.7853981633974483 * d)
        self.time = f(0.0)
        self.finished = False
        self.start = list(start)
        self.pos = list(start)
        length = f(math.sqrt(f(f(f(direction[0] * direction[0]) + f(direction[1] * direction[1])) +
                               f(direction[2] * direction[2]))))
        speed = f(speed)
        self.vel = [f(f(c / length) * speed) if length else 0.0 for c in direction]

    def acceleration(self):
        y = self.pos[1]
        vx, vy, vz = self.vel
        t = f(TEMPERATURE - f(LAPSE * y))
        p = f(math.pow(f(1.0 - f(f(LAPSE * y) / TEMPERATURE)), EXPONENT))
        rho = f(f(f(PRESSURE * p) * MOLAR) / f(GAS * t))
        v2 = f(f(f(vx * vx) + f(vy * vy)) + f(vz * vz))
        drag = f(f(f(f(f(f(0.5) * self.drag) * self.area) * rho) * v2) / self.mass)
        pitch = f(math.atan2(vy, f(math.sqrt(f(f(vx * vx) + f(vz * vz))))))
        heading = f(math.atan2(vz, vx))
        cp = f(math.cos(pitch))
        return [f(f(-drag * cp) * f(math.cos(heading))),
                f(f(-drag * f(math.sin(pitch))) - GRAVITY),
                f(f(-drag * cp) * f(math.sin(heading)))]

    def step(self):
        y = self.pos[1]
        if not y < ALTITUDE:
            self.finished = True
            return
        d = [f(a - b) for a, b in zip(self.pos, self.start)]
        limit = f(SCALE * 1400.0)
        if not f(f(f(d[0] * d[0]) + f(d[1] * d[1])) + f(d[2] * d[2])) <= f(limit * limit):
            self.finished = True
            return
        self.finished = False
        h = f(y * f(0.00064999994))
        dt = min(max(f(h * f(math.exp(h))), f(0.100099996)), f(0.8125))
        self.time = f(self.time + dt)
        a = self.acceleration()
        self.pos = [f(p + f(v * dt)) for p, v in zip(self.pos, self.vel)]
        self.vel = [f(v + f(c * dt)) for v, c in zip(self.vel, a)]


def trajectory(mass, diameter, drag, speed, position, direction):
    """The samples (x, y, z, pitch, speed, time) of one shot, stride 1."""
    inv = f(1.0 / SCALE)
    shell = Shell(mass, diameter, drag, speed, [f(c * SCALE) for c in position], direction)
    samples = [[position[0], position[1], position[2], 0.0, f(speed), 0.0]]
    while True:
        if samples[-1][1] < 0:
            if len(samples) > 2:
                p, l = samples[-2], samples[-1]
                t = f(p[1] / f(p[1] - l[1]))
                target = len(samples) - 1
                if not p[1] > f(0.000001):
                    samples.pop()
                    target -= 1
                s = samples[target]
                s[0] = f(f(f(1.0 - t) * p[0]) + f(t * l[0]))
                s[2] = f(f(f(1.0 - t) * p[2]) + f(t * l[2]))
                s[5] = f(f(f(1.0 - t) * p[5]) + f(t * l[5]))
                s[1] = 0.0
            break
        if shell.finished:
            break
        shell.step()
        vx, vy, vz = shell.vel
        samples.append([f(shell.pos[0] * inv), f(shell.pos[1] * inv), f(shell.pos[2] * inv),
                        f(math.atan2(vy, f(math.sqrt(f(f(vx * vx) + f(vz * vz)))))),
                        f(math.sqrt(f(f(f(vx * vx) + f(vy * vy)) + f(vz * vz)))), shell.time])
    return samples


def trajectory_range(key, height, pitch):
    shell = Shell(key[0], key[1], key[2], key[3], [0.0, f(height * SCALE), 0.0],
                  [0.0, f(math.sin(pitch)), f(math.cos(pitch))])
    slots = [(0.0, 0.0, 0.0), (0.0, 0.0, 0.0)]
    steps = 0
    while not shell.pos[1] < 0:
        if shell.finished:
            return 1400.0, 0.0
        shell.step()
        slots[steps % 2] = (shell.pos[2], shell.pos[1], shell.time)
        steps += 1
    if steps <= 1:
        return f(slots[0][0] / SCALE), f(slots[0][2] / SCALE)
    (z0, y0, t0), (z1, y1, t1) = slots
    t = f(y0 / f(y0 - y1))
    return (f(f(f(f(1.0 - t) * z0) + f(t * z1)) / SCALE), f(f(f(f(1.0 - t) * t0) + f(t * t1)) / SCALE))


def mix(a, b, t):
    return f(f(f(1.0 - t) * a) + f(t * b))


def interpolate(points, x):
    """points: (key, value) sorted by key; clamped to the ends."""
    keys = [p[0] for p in points]
    i = bisect.bisect_left(keys, x)
    if i == len(points):
        return points[-1][1]
    if i == 0:
        return points[0][1]
    (ka, va), (kb, vb) = points[i - 1], points[i]
    return mix(va, vb, f(f(x - ka) / f(kb - ka)))


def pitch_table(key):
    angles = []
    a, c = f(-0.2617994), 1
    while a < f(0.7853982):
        angles.append(a)
        c += 1
        a = f(a + f(f(0.001) * f(math.log(f(c)))))
    d = trajectory_range(key, 35.0, angles[-1])[0]
    if d > 80:
        n = int(f(f(d - 80.0) * 0.25)) + 64
    elif d > 40:
        n = int(f(f(f(d - 40.0) * 0.5) + 40.0)) + 4
    else:
        n = int(d) + 4
    rows, e = [], f(0.1)
    while len(rows) < n and e < d:
        rows.append((e, []))
        e = f(e + (1.0 if e < 40 else 2.0 if e < 80 else 4.0))
    for a in angles:
        shell = Shell(key[0], key[1], key[2], key[3], [0.0, f(35.0 * SCALE), 0.0],
                      [0.0, f(math.sin(a)), f(math.cos(a))])
        track = [(0.0, f(f(35.0 * SCALE) / SCALE), 0.0)]
        while shell.pos[1] >= 0 and not shell.finished:
            shell.step()
            track.append((f(shell.pos[2] / SCALE), f(shell.pos[1] / SCALE), shell.time))
        if len(track) > 2 and track[-1][1] < 0:
            p, l = track[-2], track[-1]
            u = f(p[1] / f(p[1] - l[1]))
            track[-1] = (mix(p[0], l[0], u), 0.0, mix(p[2], l[2], u))
        track.sort(key=lambda s: s[0])
        reach = track[-1][0]
        for distance, samples in rows:
            if not distance < reach:
                break
            h = interpolate([(s[0], s[1]) for s in track], distance)
            t = interpolate([(s[0], s[2]) for s in track], distance)
            if h > -0.75:
                samples.append((h, a, t))
    for _, samples in rows:
        samples.sort(key=lambda s: s[0])
    return rows


def table_value(rows, x, column, index):
    def in_row(samples):
        return interpolate([(s[0], s[index]) for s in samples], column)
    distances = [r[0] for r in rows]
    i = bisect.bisect_left(distances, x)
    if i == len(rows):
        return in_row(rows[-1][1])
    if i == 0:
        return in_row(rows[0][1])
    (da, sa), (db, sb) = rows[i - 1], rows[i]
    return mix(in_row(sa), in_row(sb), f(f(x - da) / f(db - da)))


def corrections(key, rows):
    entries, best, p = [], 0.0, f(-0.2617994)
    for _ in range(15):
        if not p <= f(0.7853982):
            break
        dist, time = trajectory_range(key, 0.5, p)
        if dist >= best:
            best = dist
            g = table_value(rows, dist, 34.5, 1)
            tt = table_value(rows, dist, 34.5, 2)
            entries.append((dist, f(p / g), f(time / f(tt / SCALE))))
        p = f(p + f(0.075))
    return entries


def corrected(entries, value, distance, index):
    r = interpolate([(e[0], e[index]) for e in entries], distance)
    w = min(f(distance * f(0.0071428571)), 1.0)
    return f(f(f(value * r) * w) + f(f(1.0 - w) * value))


def under_water_k(d, m, c):
    return f(f(f(f(392.9426) / f(m)) * f(d)) * f(f(d) * f(c)))


def derive():
    figures = {}
    free = trajectory(10.0, 0.1, 0.0, 100.0, [0.0, 1.0, 0.0], [0.0, 0.0, 1.0])
    figures['free samples'] = (len(free), 37)
    figures['free end z'] = (free[-1][2], 5.915540)
    figures['free end t'] = (free[-1][5], 3.549325)
    dragged = trajectory(55.0, 0.152, 0.3, 900.0, [0.0, 5.0, 0.0], [0.0, f(0.1), 1.0])
    figures['dragged samples'] = (len(dragged), 64)
    figures['sample 10 height'] = (dragged[10][1], 8.928738)
    figures['sample 10 z'] = (dragged[10][2], 47.584743)
    figures['sample 10 speed'] = (dragged[10][4], 758.0972)
    figures['sample 10 t'] = (dragged[10][5], 3.443042)
    figures['landing z'] = (dragged[-1][2], 203.98999)
    figures['landing t'] = (dragged[-1][5], 19.802040)
    key = (f(55.0), f(0.152), f(0.3), f(900.0))
    figures['range'] = (trajectory_range(key, 0.0, f(0.1))[0], 174.48186)

    k = under_water_k(0.152, 55.0, 0.3)
    dist = f(math.log(f(f(f(k * 100.0) * 0.5) + 1.0)) / k)
    figures['under-water distance'] = (dist, 25.159317)
    x = f(25.159317)
    exponent = f(f(f(x * f(0.3)) * f(0.152)) * f(f(f(392.9426) / 55.0) * f(0.152)))
    figures['under-water speed'] = (f(100.0 / math.exp(exponent)), 28.768972)
    figures['under-water time'] = (f((math.exp(f(k * x)) - 1.0) / f(k * 100.0)), 0.5)

    rows = pitch_table(key)
    entries = corrections(key, rows)
    figures['table rows'] = (len(rows), 188)
    figures['corrections'] = (len(entries), 14)
    column = f(35.0 - f(math.exp(0.5) - 1.0))  # shooter 0.5 above the target
    pitch = corrected(entries, table_value(rows, 200.0, column, 1), 200.0, 1)
    pitch = min(max(pitch, f(f(-5.0) * f(0.017453292))), f(0.7853982))
    figures['getPitch'] = (pitch, 0.11970)
    figures['getTimeToTarget'] = (corrected(entries, table_value(rows, 200.0, column, 2), 200.0, 2), 19.477)
    landing = trajectory_range(key, 0.5, pitch)[0]
    figures['pitch lands within 0.5 %'] = (abs(landing - 200.0) <= 1.0, True)
    return figures


def main():
    failed = False
    for name, (derived, golden) in derive().items():
        if isinstance(golden, float):
            ok = abs(derived - golden) <= abs(golden) * 1e-4
        else:
            ok = derived == golden
        print('%-26s %.8g (tests hold %.8g)%s' % (name, derived, golden, '' if ok else '  MISMATCH'))
        failed |= not ok
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
