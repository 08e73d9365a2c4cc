#!/usr/bin/env python3
"""Float32 reference of the fluid's vertex values for fluidTest.cpp: one vertex of a 4 x 4
square fluid (square size 8) at the terrain origin, surface 10, wave magnitude 2, time 1.25 s,
the eye at (16, 16, 60), the default tessellation and distortion. Each operation is rounded
to single precision, as the engine computes; sines and cosines come from double precision,
so the test allows 1e-5."""
import math
import struct


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def vertex(x, y, eye, time, surface, amplitude, env_intensity, tess_surface, tess_shore,
           grid_scale, magnitude, distort_time, inv_size):
    ex, ey, ez = eye
    dx, dy, dz = f32(x - ex), f32(y - ey), f32(surface - ez)
    d = f32(math.sqrt(f32(f32(f32(dx * dx) + f32(dy * dy)) + f32(dz * dz))))
    h = f32(f32(f32(f32(math.sin(f32(f32(x * 0.05) + time))) + f32(math.sin(f32(f32(y * 0.05) + time)))) * amplitude) + surface)
    rise = max(f32(abs(f32(h - ez))), f32(0.001))
    k = f32(f32(d - rise) / f32(d * d))
    u = f32(f32(x - ex) * k)
    v = f32(f32(ey - y) * k)
    phase = f32(time / distort_time)
    cos_term = f32(math.cos(f32(phase + f32(x / 150.0))))
    sin_term = f32(math.sin(f32(phase + f32(y / 150.0))))
    env_u = f32(f32(f32(0.5 * u) + 0.5) + f32(0.01 * cos_term))
    env_v = f32(f32(f32(0.5 * v) + 0.5) + f32(0.01 * sin_term))
    alpha = f32(f32(f32(f32(cos_term + sin_term) * 0.15) + 0.5) * env_intensity)
    j = f32(f32(math.cos(f32(phase + f32(x * grid_scale)))) * magnitude)
    l = f32(f32(math.sin(f32(f32(y * grid_scale) + phase))) * magnitude)
    s = f32(x * inv_size)
    t = f32(y * inv_size)
    return {
        "distance": d, "height": h, "envU": env_u, "envV": env_v, "envAlpha": alpha,
        "surfaceU": f32(f32(s * tess_surface) + j), "surfaceV": f32(f32(t * tess_surface) + l),
        "shoreU": f32(f32(s * tess_shore) + j), "shoreV": f32(f32(t * tess_shore) + l),
    }


if __name__ == "__main__":
    values = vertex(8.0, 16.0, (16.0, 16.0, 60.0), 1.25, 10.0, f32(0.5), 1.0, 50.0, 60.0,
                    f32(0.1), f32(0.05), 0.5, f32(1.0 / 32.0))
    for name, value in values.items():
        print("%s %.9g" % (name, value))
