# A parametric human body on the shared skeleton layout: proportions, the
# lofted body with its clothes, the sculpted head, and the painted face. The
# visitors, their monster forms and the threats are all made from it.
import math

import numpy as np

import rig
from rig import gauss, smooth, mix, ellipse, noise


def proportions(height=1.75, shoulder=0.19, hip=0.095, arm=1.0, neck=1.0, girth=1.0, head=1.0, hand=1.0):
    s = height / 1.75
    p = dict(
        s=s, girth=girth, headscale=head,
        ankle=0.08 * s, knee=0.5 * s, hip_z=0.93 * s, hip_x=hip * girth,
        waist=1.06 * s, chest=1.30 * s, shoulder_z=1.44 * s, neck_z=1.49 * s,
        shoulder_x=shoulder * s,
    )
    p['head_base'] = p['neck_z'] + 0.065 * s * neck
    p['head_c'] = p['head_base'] + 0.075 * s * head
    p['head_top'] = p['head_c'] + 0.115 * s * head
    la = 0.29 * s * arm
    lf = 0.26 * s * arm
    sx = p['shoulder_x']
    sz = p['shoulder_z'] - 0.01 * s
    out = math.radians(10)
    p['sh'] = (-sx, 0.0, sz)
    p['el'] = (-sx - la * math.sin(out), -0.01, sz - la * math.cos(out))
    p['wr'] = (p['el'][0] - lf * math.sin(out * 0.6), 0.02, p['el'][2] - lf * math.cos(out * 0.6))
    p['hand_len'] = 0.18 * s * hand
    return p


def mirror(v):
    return (-v[0], v[1], v[2])


def skeleton(p, jaw=False):
    s = p['s']
    hx = p['hip_x']
    b = [
        ("root", (0, 0, 0), (0, 0.2 * s, 0), None),
        ("hips", (0, 0, p['hip_z'] + 0.02 * s), (0, 0, p['waist']), "root"),
        ("spine", (0, 0, p['waist']), (0, 0, p['chest']), "hips"),
        ("chest", (0, 0, p['chest']), (0, 0, p['neck_z']), "spine"),
        ("neck", (0, 0, p['neck_z']), (0, 0.01, p['head_base']), "chest"),
        ("head", (0, 0.01, p['head_base']), (0, 0.01, p['head_top']), "neck"),
    ]
    if jaw:
        b.append(("jaw", (0, 0.02, p['head_c'] - 0.01 * s), (0, 0.09 * s, p['head_c'] - 0.08 * s), "head"))
    wr = np.asarray(p['wr'])
    el = np.asarray(p['el'])
    d = (wr - el) / np.linalg.norm(wr - el)
    tip = tuple(wr + d * p['hand_len'])
    for side, f in (("L", lambda v: v), ("R", mirror)):
        b += [
            (f"clavicle.{side}", f((-0.03 * s, 0.0, p['shoulder_z'] - 0.01 * s)), f(p['sh']), "chest"),
            (f"upperarm.{side}", f(p['sh']), f(p['el']), f"clavicle.{side}"),
            (f"forearm.{side}", f(p['el']), f(p['wr']), f"upperarm.{side}"),
            (f"hand.{side}", f(p['wr']), f(tip), f"forearm.{side}"),
            (f"thigh.{side}", f((-hx, 0, p['hip_z'])), f((-hx, 0.01, p['knee'])), "hips"),
            (f"shin.{side}", f((-hx, 0.01, p['knee'])), f((-hx, -0.01, p['ankle'])), f"thigh.{side}"),
            (f"foot.{side}", f((-hx, -0.01, p['ankle'])), f((-hx, 0.14 * s, 0.02 * s)), f"shin.{side}"),
        ]
    return b


# ---------------------------------------------------------------- body parts

def torso(B, A, p, cell, mat=0, shape=2.1, chest_w=1.0, belly=1.0, bones=None):
    s, g = p['s'], p['girth']
    sx = p['shoulder_x']
    # Rings from the crotch up to the base of the neck; the top three make the
    # slope of the shoulders into the neck.
    rings = [  # (height, half width, half depth, forward offset)
        (0.84 * s, 0.150 * s * g, 0.105 * s * g, 0.0),
        (0.93 * s, 0.170 * s * g, 0.112 * s * g, -0.005 * s),
        (1.02 * s, 0.155 * s * g, 0.100 * s * g, 0.0),
        (1.10 * s, 0.150 * s * g, 0.098 * s * g * belly, 0.005 * s),
        (1.20 * s, 0.160 * s * g * chest_w, 0.102 * s * g, 0.01 * s),
        (1.30 * s, 0.172 * s * g * chest_w, 0.110 * s * g, 0.012 * s),
        (p['shoulder_z'] - 0.05 * s, max(0.178 * s * g * chest_w, sx * 0.97), 0.105 * s * g, 0.008 * s),
        (p['shoulder_z'] - 0.005 * s, sx * 0.92, 0.09 * s * g, -0.002 * s),
        (p['shoulder_z'] + 0.04 * s, sx * 0.55, 0.075 * s * g, -0.008 * s),
        (p['neck_z'], 0.068 * s, 0.06 * s, 0.0),
    ]
    path = [(0, r[3], r[0]) for r in rings]
    rx = [r[1] for r in rings]
    ry = [r[2] for r in rings]
    part = B.part("torso", bones or ["hips", "spine", "chest", "neck", "thigh.L", "thigh.R"], material=mat)
    rig.tube(part, A, cell, path, rx, ry, segs=16, shape=shape, cap0=True, ref=(0, 1, 0))
    return part


def neck(B, A, p, cell, mat=0, r=0.048, length_bones=("chest", "neck", "head")):
    s = p['s']
    part = B.part("neck", list(length_bones), material=mat)
    z0, z1 = p['neck_z'] - 0.04 * s, p['head_base'] + 0.03 * s
    rig.tube(part, A, cell, [(0, 0.0, z0), (0, 0.008, (z0 + z1) / 2), (0, 0.012, z1)],
             [r * s * 1.15, r * s, r * s * 0.95], [r * s, r * s * 0.95, r * s], segs=10)
    return part


def legs(B, A, p, cell, mat=0, width=1.0, flare=0.0):
    s, g = p['s'], p['girth']
    for side, sx in (("L", -1), ("R", 1)):
        hx = p['hip_x'] * sx
        zs = [p['hip_z'] + 0.05 * s, p['hip_z'] - 0.08 * s, (p['hip_z'] + p['knee']) / 2, p['knee'] + 0.02 * s,
              p['knee'] - 0.1 * s, (p['knee'] + p['ankle']) / 2 + 0.02 * s, p['ankle'] + 0.06 * s, p['ankle'] + 0.01 * s]
        r = [0.085, 0.082, 0.068, 0.052, 0.056, 0.05, 0.038, 0.04 + flare]
        path = [(hx * (1.0 if i > 0 else 0.9), 0.0 if i < 3 else 0.005, z) for i, z in enumerate(zs)]
        rx = [x * s * g * width for x in r]
        ry = [x * s * g * width * 1.05 for x in r]
        part = B.part(f"leg.{side}", ["hips", f"thigh.{side}", f"shin.{side}", f"foot.{side}"], material=mat)
        rig.tube(part, A, cell, path, rx, ry, segs=10, ref=(0, 1, 0), u_range=(0.0, 1.0))


def shoes(B, A, p, cell, mat=0, boot=False, size=1.0):
    s = p['s'] * size
    for side, sx in (("L", -1), ("R", 1)):
        x = p['hip_x'] * sx
        part = B.part(f"shoe.{side}", [f"foot.{side}", f"shin.{side}"], material=mat)
        ys = [-0.06, -0.03, 0.03, 0.10, 0.15, 0.175]
        h = [0.045, 0.05, 0.05, 0.04, 0.032, 0.02]
        if boot:
            h = [0.07, 0.075, 0.07, 0.045, 0.035, 0.022]
        w = [0.035, 0.042, 0.046, 0.048, 0.042, 0.03]
        path = [(x, y * s, hh * s) for y, hh in zip(ys, h)]
        rig.tube(part, A, cell, path, [ww * s for ww in w], [hh * s for hh in h], segs=8, shape=3.5,
                 ref=(0, 0, 1), cap0=True, cap1=True)
        # Flatten the soles onto the street.
        for v in part.verts:
            v[2] = max(v[2], 0.0)


def arms(B, A, p, cell, mat=0, r=0.05, extend=0.0, sleeve_bones=True):
    s = p['s']
    for side, f in (("L", lambda v: np.asarray(v, float)), ("R", lambda v: np.asarray(mirror(v), float))):
        sh, el, wr = f(p['sh']), f(p['el']), f(p['wr'])
        inward = np.array([0.03 if side == "L" else -0.03, 0, 0]) * s
        top = sh + inward + np.array([0, 0, 0.005 * s])
        d = (wr - el) / np.linalg.norm(wr - el)
        # A rounded shoulder: the first ring is small and sits above the joint.
        path = [top + np.array([0, 0, 0.03 * s]) - inward * 0.5, top, sh + (el - sh) * 0.15, sh + (el - sh) * 0.55, el,
                el + (wr - el) * 0.4, wr]
        rr = [r * 0.55, r * 1.05, r * 1.0, r * 0.88, r * 0.72, r * 0.76, r * 0.6]
        if extend > 0:
            path += [wr + d * extend * 0.5, wr + d * extend]
            rr += [r * 0.5, r * 0.42]
        part = B.part(f"arm.{side}", [f"clavicle.{side}", f"upperarm.{side}", f"forearm.{side}", f"hand.{side}", "chest"],
                      material=mat)
        rig.tube(part, A, cell, path, [x * s for x in rr], [x * s for x in rr], segs=9, ref=(0, 1, 0), cap0=True)


def hands(B, A, p, cell, mat=0, extend=0.0, claws=False, finger_len=1.0):
    s = p['s']
    for side, sgn, f in (("L", -1, lambda v: np.asarray(v, float)), ("R", 1, lambda v: np.asarray(mirror(v), float))):
        el, wr = f(p['el']), f(p['wr'])
        d = (wr - el) / np.linalg.norm(wr - el)
        w0 = wr + d * extend
        L = p['hand_len'] * finger_len
        part = B.part(f"hand.{side}", [f"hand.{side}", f"forearm.{side}"], material=mat)
        if not claws:
            path = [w0 - d * 0.01, w0 + d * 0.04 * s, w0 + d * 0.09 * s, w0 + d * 0.14 * s, w0 + d * 0.175 * s]
            rx = [0.022, 0.02, 0.02, 0.016, 0.01]
            ry = [0.03, 0.042, 0.044, 0.036, 0.02]
            # Fingers curl a little towards the palm (inwards).
            offs = [(0, 0, 0), (0, 0, 0), (0, 0.004, 0), (-sgn * 0.006, 0.012, 0), (-sgn * 0.012, 0.016, 0)]
            rig.tube(part, A, cell, path, [x * s for x in rx], [x * s for x in ry], segs=8, shape=2.6,
                     ref=(0, 1, 0), cap1=True, offsets=offs)
            th0 = w0 + d * 0.03 * s + np.array([0, 0.03 * s, 0])
            th = [th0, th0 + d * 0.04 * s + np.array([-sgn * 0.01, 0.02, 0]) * s,
                  th0 + d * 0.07 * s + np.array([-sgn * 0.018, 0.025, 0]) * s]
            thumb = B.part(f"thumb.{side}", [f"hand.{side}"], material=mat)
            rig.tube(thumb, A, cell, th, [0.012 * s, 0.011 * s, 0.008 * s], [0.012 * s, 0.011 * s, 0.008 * s],
                     segs=6, ref=(1, 0, 0), cap1=True)
        else:
            # A narrow palm and long separate fingers ending in points.
            path = [w0 - d * 0.01, w0 + d * 0.05 * s, w0 + d * 0.09 * s]
            rig.tube(part, A, cell, path, [0.018 * s, 0.017 * s, 0.015 * s], [0.03 * s, 0.036 * s, 0.034 * s],
                     segs=7, shape=2.4, ref=(0, 1, 0))
            base = w0 + d * 0.085 * s
            for k, fy in enumerate((-0.024, -0.008, 0.008, 0.024)):
                fl = L * (0.9 if k in (0, 3) else 1.1) * 1.3
                root = base + np.array([0, fy * s, 0])
                curl = np.array([-sgn * 0.0, 0.02, 0]) * s
                pts = [root, root + d * fl * 0.45 + curl * 0.5, root + d * fl * 0.85 + curl * 1.5, root + d * fl + curl * 2.6]
                fp = B.part(f"finger{k}.{side}", [f"hand.{side}"], material=mat)
                rig.tube(fp, A, cell, pts, [0.007 * s, 0.006 * s, 0.005 * s, 0.001], [0.007 * s, 0.006 * s, 0.005 * s, 0.001],
                         segs=5, ref=(1, 0, 0))


def head_shape(p, kind="human"):
    s = p['s'] * p['headscale']

    def human(lon, lat):
        d = 0.0
        d += 0.022 * gauss(lon, lat, 0, -0.12, 0.085, 0.2) + 0.012 * gauss(lon, lat, 0, -0.28, 0.1, 0.08)
        for e in (-0.36, 0.36):
            d -= 0.010 * gauss(lon, lat, e, 0.02, 0.15, 0.1)
            d += 0.005 * gauss(lon, lat, e * 0.85, 0.2, 0.3, 0.07)
            d += 0.005 * gauss(lon, lat, e * 1.7, -0.12, 0.2, 0.12)
            d += 0.016 * gauss(lon, lat, math.copysign(math.pi / 2, e), 0.0, 0.11, 0.2)
        d += 0.006 * gauss(lon, lat, 0, -0.5, 0.25, 0.06)
        d += 0.010 * gauss(lon, lat, 0, -0.85, 0.25, 0.15)
        if lat < -0.25:
            side = smooth(0.5, 1.2, abs(lon)) * (1 - smooth(2.4, 3.0, abs(lon)))
            d -= 0.014 * side * smooth(-0.25, -0.9, lat)
        return d * s

    def monster(lon, lat):
        # A face that is not one: smooth where the nose and mouth should be,
        # deep pits for the eyes, a long jaw.
        d = 0.0
        for e in (-0.36, 0.36):
            d -= 0.024 * gauss(lon, lat, e, 0.03, 0.13, 0.1)
            d += 0.005 * gauss(lon, lat, e * 0.9, 0.2, 0.3, 0.06)
        d += 0.004 * gauss(lon, lat, 0, -0.2, 0.2, 0.25)
        if lat < -0.25:
            side = smooth(0.5, 1.2, abs(lon)) * (1 - smooth(2.4, 3.0, abs(lon)))
            d -= 0.018 * side * smooth(-0.25, -0.9, lat)
        return d * s

    def gaunt(lon, lat):
        d = 0.0
        d += 0.018 * gauss(lon, lat, 0, -0.12, 0.07, 0.2)
        for e in (-0.36, 0.36):
            d -= 0.026 * gauss(lon, lat, e, 0.03, 0.14, 0.11)
            d += 0.008 * gauss(lon, lat, e * 0.9, 0.2, 0.3, 0.06)
            d += 0.010 * gauss(lon, lat, e * 1.6, -0.08, 0.16, 0.08)  # cheekbones
            d -= 0.016 * gauss(lon, lat, e * 1.6, -0.38, 0.2, 0.14)  # hollow cheeks
        d -= 0.014 * gauss(lon, lat, 0, -0.5, 0.35, 0.07)  # the gash
        d += 0.008 * gauss(lon, lat, 0, -0.9, 0.2, 0.15)
        if lat < -0.25:
            side = smooth(0.5, 1.2, abs(lon)) * (1 - smooth(2.4, 3.0, abs(lon)))
            d -= 0.02 * side * smooth(-0.25, -0.9, lat)
        return d * s

    return {"human": human, "monster": monster, "gaunt": gaunt}[kind]


def head(B, A, p, cell, kind="human", mat=0, stretch=1.0, bones=("head",), lon_segs=22, lat_segs=16):
    s = p['s'] * p['headscale']
    part = B.part("head", list(bones), rigid=len(bones) == 1, material=mat)
    rig.sphere_grid(part, A, cell, (0, 0.012 * s, p['head_c']), (0.078 * s, 0.098 * s, 0.115 * s * stretch),
                    head_shape(p, kind), lon_segs=lon_segs, lat_segs=lat_segs)
    if "jaw" in bones:
        # Only the chin and the lower lip hang from the jaw; the rest of the
        # face stays on the skull.
        def weigh(v):
            dz = (v[2] - p['head_c']) / (0.115 * s * stretch)
            yn = (v[1] - 0.012 * s) / (0.098 * s)
            jw = float(smooth(-0.3, -0.55, dz) * smooth(-0.1, 0.45, yn))
            return {"head": 1.0 - jw, "jaw": jw} if jw > 0.01 else {"head": 1.0}
        part.weigh = weigh
    return part


def eyes_glow(B, A, p, cell, mat, depth=0.075, size=0.011, spread=0.032, z=0.0):
    s = p['s'] * p['headscale']
    for side in (-1, 1):
        part = B.part(f"eye{side}", ["head"], rigid=True, material=mat)
        c = (side * spread * s, 0.012 * s + depth * s, p['head_c'] + z * s)
        rig.sphere_grid(part, A, cell, c, (size * s, size * s * 0.7, size * s * 0.8), None, lon_segs=8, lat_segs=5)


def hair_cap(B, A, p, cell, front=0.55, back=-0.55, scale=1.07, mat=0, bones=("head",), lon_segs=20, lat_segs=7,
             bump=None, stretch=1.0, fringe=0.0):
    s = p['s'] * p['headscale']
    part = B.part("hair", list(bones), rigid=len(bones) == 1, material=mat)

    def hl(lon):
        x = abs(lon) / math.pi
        return front + (back - front) * x ** 1.3

    def disp(lon, lat):
        return (bump(lon, lat) if bump else 0.0) * s

    rig.sphere_grid(part, A, cell, (0, 0.006 * s, p['head_c'] + 0.004 * s),
                    (0.078 * s * scale, 0.098 * s * scale, 0.115 * s * scale * stretch), disp,
                    lon_segs=lon_segs, lat_segs=lat_segs, lat_range=(0, math.pi / 2), lat_of_lon=hl, u_warp=1.0)
    if fringe > 0:
        # Break the line of the hair into uneven locks, so it reads as hair
        # rather than a cap.
        rng = np.random.default_rng(int(fringe * 1e4) + lon_segs)
        cols = lon_segs + 1
        drops = rng.uniform(0.3, 1.0, cols)
        drops[-1] = drops[0]
        for j in range(cols):
            v = part.verts[j]
            k = j % 2
            v[2] -= fringe * s * drops[j] * (1.0 if k == 0 else 0.35)
            v[0] *= 1.02
            v[1] = v[1] * 1.02 + 0.002 * s
    return part


def lathe(part, A, cell, centre, profile, segs=16, sx=1.0, sy=1.0):
    """Revolves a (radius, z) profile about the vertical through centre."""
    cx, cy, cz = centre
    path = [(cx, cy, cz + z) for _, z in profile]
    base = len(part.verts)
    n = len(profile)
    lengths = np.concatenate([[0], np.cumsum([math.hypot(profile[i + 1][0] - profile[i][0], profile[i + 1][1] - profile[i][1])
                                               for i in range(n - 1)])])
    vs = lengths / max(lengths[-1], 1e-6)
    for i, (r, z) in enumerate(profile):
        for j in range(segs + 1):
            u = j / segs
            a = 2 * math.pi * u - math.pi / 2
            part.verts.append(np.array([cx + r * sx * -math.cos(a), cy + r * sy * math.sin(a), cz + z]))
            part.uvs.append(A.uv(cell, u, vs[i]))
    w = segs + 1
    for i in range(n - 1):
        for j in range(segs):
            a = base + i * w + j
            part.faces.append((a, a + 1, a + w + 1, a + w))


# ---------------------------------------------------------------- painting

def lonlat_grid(A, cell, warp=0.6):
    S, T = A.grid(cell)
    x = (S - 0.5) * 2
    lon = np.sign(x) * np.abs(x) ** (1 / warp) * math.pi
    lat = (T - 0.5) * math.pi
    return lon, lat


def paint_face(A, cell, skin, hair, eye=(0.25, 0.17, 0.1), seed=1, lips=(0.55, 0.3, 0.28),
               brows=1.0, stubble=0.0, moustache=None, wrinkles=0.0, hairline=0.55, age=0.0):
    lon, lat = lonlat_grid(A, cell)
    n = noise(lon.shape, seed, 3.0)
    col = np.ones(lon.shape + (3,), np.float32) * np.asarray(skin, np.float32)
    col *= (0.92 + 0.12 * n)[..., None]
    height = (n - 0.5) * 0.004
    # Warmer cheeks, nose and ears; darker around the eyes.
    for e in (-1, 1):
        col = mix(col, np.asarray(skin) * np.array([1.05, 0.82, 0.8]), 0.35 * np.exp(-ellipse(lon, lat, e * 0.55, -0.25, 0.2, 0.12)))
        col = mix(col, np.asarray(skin) * 0.72, 0.5 * np.exp(-ellipse(lon, lat, e * 0.36, 0.03, 0.2, 0.1)))
    col = mix(col, np.asarray(skin) * np.array([1.06, 0.85, 0.82]), 0.3 * np.exp(-ellipse(lon, lat, 0, -0.25, 0.07, 0.08)))
    # Eyes: lids, white, iris, pupil, lashes.
    for e in (-1, 1):
        ex = e * 0.36
        eye_mask = ellipse(lon, lat, ex, 0.02, 0.14, 0.052 * (1 - age * 0.2))
        col = mix(col, (0.8, 0.76, 0.7), smooth(1.2, 0.8, eye_mask))
        iris = ellipse(lon, lat, ex + e * 0.005, 0.02, 0.06, 0.05)
        col = mix(col, eye, smooth(1.2, 0.8, iris) * (eye_mask < 1))
        col = mix(col, (0.02, 0.02, 0.02), smooth(1.3, 0.7, ellipse(lon, lat, ex + e * 0.005, 0.02, 0.025, 0.022)))
        lash = (np.abs(ellipse(lon, lat, ex, 0.02, 0.145, 0.056) - 1) < 0.45) & (lat > 0.0)
        col = mix(col, np.asarray(hair) * 0.25, lash * 1.0)
        lid = (np.abs(ellipse(lon, lat, ex, 0.035, 0.15, 0.075) - 1) < 0.3) & (lat > 0.04)
        col = mix(col, np.asarray(skin) * 0.6, lid * 0.7)
        bag = (np.abs(ellipse(lon, lat, ex, 0.0, 0.14, 0.08) - 1) < 0.3) & (lat < -0.02)
        col = mix(col, np.asarray(skin) * 0.75, bag * (0.4 + 0.4 * age))
        col = mix(col, np.asarray(skin) * 0.8, (np.abs(ellipse(lon, lat, ex, 0.0, 0.13, 0.07) - 1) < 0.25) * (lat > 0.03) * 0.6)
        # Brows.
        bm = np.exp(-(((lat - (0.17 - 0.1 * (lon - ex) ** 2 * 4)) / 0.035) ** 2)) * smooth(0.24, 0.16, np.abs(lon - ex * 1.05))
        col = mix(col, np.asarray(hair) * 0.5, bm * brows)
        height += bm * 0.002
        if wrinkles > 0:
            for k in range(3):
                wm = np.exp(-(((lat - 0.35 - k * 0.07) / 0.008) ** 2)) * (np.abs(lon) < 0.5)
                col = mix(col, np.asarray(skin) * 0.75, wm * wrinkles)
                height -= wm * 0.003 * wrinkles
            crow = np.exp(-ellipse(lon, lat, e * 0.6, 0.0, 0.06, 0.05))
            col = mix(col, np.asarray(skin) * 0.8, crow * wrinkles * 0.6)
    # Nostrils and the mouth.
    for e in (-1, 1):
        col = mix(col, np.asarray(skin) * 0.35, np.exp(-ellipse(lon, lat, e * 0.06, -0.31, 0.03, 0.02)))
    lip = ellipse(lon, lat, 0, -0.5, 0.22, 0.055)
    col = mix(col, lips, smooth(1.2, 0.6, lip))
    col = mix(col, np.asarray(lips) * 0.3, np.exp(-(((lat + 0.5) / 0.012) ** 2)) * smooth(0.24, 0.18, np.abs(lon)))
    for e in (-1, 1):  # folds from the nose to the corners of the mouth
        fold = np.abs(ellipse(lon, lat, e * 0.05, -0.42, 0.25, 0.16) - 1) < 0.18
        col = mix(col, np.asarray(skin) * 0.78, fold * (np.abs(lon) > 0.12) * (lat < -0.3) * (0.3 + 0.5 * age))
    if stubble > 0:
        jaw = smooth(1.0, 0.6, ellipse(lon, lat, 0, -0.85, 1.3, 0.45)) * smooth(-0.4, -0.6, lat) * (lip > 1.4)
        speck = noise(lon.shape, seed + 7, 20.0, 1)
        col = mix(col, np.asarray(hair) * 0.6, jaw * stubble * (0.5 + 0.5 * speck))
    if moustache is not None:
        mm = np.exp(-ellipse(lon, lat, 0, -0.42, 0.24, 0.05))
        col = mix(col, moustache, smooth(0.3, 0.6, mm))
        height += mm * 0.003
    # Hair colour above the hairline (under the hair mesh).
    hl = hairline - 1.1 * (np.abs(lon) / math.pi) ** 1.3
    col = mix(col, hair, smooth(hl - 0.05, hl + 0.05, lat))
    A.paint(cell, col, rough=0.55 + 0.15 * n, height=height)


def paint_plain(A, cell, color, seed, rough=0.85, weave=0.0, streak=0.0, spots=0.0):
    S, T = A.grid(cell)
    n = noise(S.shape, seed, 2.0)
    col = np.ones(S.shape + (3,), np.float32) * np.asarray(color, np.float32)
    col *= (0.88 + 0.22 * n)[..., None]
    h = (n - 0.5) * 0.01
    if weave > 0:
        h += weave * 0.00012 * np.sin(S * math.pi * 2 * 24) * np.sin(T * math.pi * 2 * 24)
    if streak > 0:
        st = noise(S.shape, seed + 3, 6.0, 2)
        st = np.sin(S * 80 + st * 6) * 0.5 + 0.5
        col *= (1 - streak * 0.35 * st)[..., None]
        h += st * 0.01 * streak
    if spots > 0:
        sp = noise(S.shape, seed + 5, 5.0, 2)
        col = mix(col, np.asarray(color) * 0.55, smooth(0.6, 0.75, sp) * spots)
    A.paint(cell, col, rough=np.full(S.shape, rough, np.float32) - 0.1 * n, height=h)
    return S, T, col, h
