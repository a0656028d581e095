# The four visitors. Each file holds the person ("Human") and the wrong
# version of the same body that night vision shows ("Monster"), both skinned
# to one skeleton, so every clip drives either form.
import math

import numpy as np

import rig
import body
from rig import mix, smooth, ellipse

SKIN = {
    "worker": (0.78, 0.6, 0.48),
    "student": (0.86, 0.7, 0.6),
    "pensioner": (0.84, 0.69, 0.6),
    "clerk": (0.74, 0.56, 0.44),
}

STYLE = {
    "worker": dict(height=1.80, girth=1.08, shoulder=0.195, hair=(0.2, 0.15, 0.1), jacket=(0.12, 0.15, 0.22),
                   trousers=(0.18, 0.19, 0.2), shoes=(0.12, 0.09, 0.07), boot=True, eye=(0.3, 0.22, 0.12)),
    "student": dict(height=1.74, girth=0.94, shoulder=0.178, hair=(0.1, 0.08, 0.06), jacket=(0.18, 0.3, 0.2),
                    trousers=(0.2, 0.27, 0.42), shoes=(0.82, 0.82, 0.8), boot=False, eye=(0.2, 0.28, 0.35)),
    "pensioner": dict(height=1.68, girth=1.02, shoulder=0.182, hair=(0.72, 0.72, 0.7), jacket=(0.36, 0.26, 0.17),
                      trousers=(0.28, 0.27, 0.25), shoes=(0.08, 0.06, 0.05), boot=False, eye=(0.35, 0.4, 0.42)),
    "clerk": dict(height=1.77, girth=1.0, shoulder=0.186, hair=(0.08, 0.06, 0.05), jacket=(0.17, 0.18, 0.2),
                  trousers=(0.17, 0.18, 0.2), shoes=(0.04, 0.04, 0.04), boot=False, eye=(0.22, 0.15, 0.08)),
}

MONSTER_SKIN = (0.78, 0.8, 0.76)


def atlas_layout(A):
    A.cell("head", 0, 128, 128, 128)
    A.cell("torso", 128, 128, 128, 128)
    A.cell("sleeve", 0, 64, 64, 64)
    A.cell("legs", 64, 64, 64, 64)
    A.cell("hair", 128, 64, 64, 64)
    A.cell("extra", 192, 64, 64, 64)
    A.cell("mhead", 0, 0, 64, 64)
    A.cell("mskin", 64, 0, 64, 64)
    A.cell("shoes", 128, 0, 32, 32)
    A.cell("skin", 128, 32, 32, 32)
    A.cell("hands", 160, 0, 32, 32)
    A.cell("dark", 160, 32, 32, 32)
    A.cell("acc", 192, 0, 64, 64)


def paint(A, kind, st):
    skin = SKIN[kind]
    seed = {"worker": 11, "student": 23, "pensioner": 37, "clerk": 41}[kind]
    face = dict(worker=dict(stubble=0.3, lips=(0.55, 0.35, 0.3)),
                student=dict(lips=(0.62, 0.36, 0.34)),
                pensioner=dict(moustache=(0.7, 0.7, 0.68), wrinkles=0.8, hairline=0.2, age=1.0, lips=(0.5, 0.34, 0.32)),
                clerk=dict(lips=(0.5, 0.3, 0.26), hairline=0.6))[kind]
    body.paint_face(A, "head", skin, st['hair'], eye=st['eye'], seed=seed, **face)
    body.paint_plain(A, "skin", skin, seed + 1, rough=0.6)
    S, T, col, h = body.paint_plain(A, "hands", skin, seed + 2, rough=0.6)
    # Knuckle creases and finger gaps along the mitten.
    gaps = (np.abs(np.sin(S * math.pi * 8)) < 0.2) * smooth(0.55, 0.7, T)
    A.paint("hands", mix(col, np.asarray(skin) * 0.6, gaps * 0.8), height=h - gaps * 0.01)
    body.paint_plain(A, "hair", st['hair'], seed + 3, rough=0.7, streak=1.0)
    body.paint_plain(A, "shoes", st['shoes'], seed + 4, rough=0.4 if kind != "student" else 0.8)
    body.paint_plain(A, "dark", (0.02, 0.015, 0.015), seed + 5, rough=0.9)
    # Trousers with a crease down the front and darker folds at the knee.
    S, T, col, h = body.paint_plain(A, "legs", st['trousers'], seed + 6, weave=1.0)
    crease = np.exp(-((S - 0.5) / 0.015) ** 2)
    folds = np.exp(-((T - 0.45) / 0.06) ** 2) * (0.5 + 0.5 * np.sin(S * 40))
    if kind == "student":  # jeans: faded front of the thighs, a seam on the sides
        col = mix(col, np.asarray(st['trousers']) * 1.4, np.exp(-ellipse(S, T, 0.5, 0.75, 0.15, 0.2)) * 0.6)
        col = mix(col, (0.6, 0.45, 0.2), (np.abs(np.abs(S - 0.5) - 0.25) < 0.01) * 0.8)
    col = mix(col, np.asarray(st['trousers']) * 0.6, folds * 0.5)
    col = mix(col, np.asarray(st['trousers']) * 1.25, crease * (kind in ("clerk", "pensioner")) * 0.6)
    A.paint("legs", col, height=h + crease * 0.006 - folds * 0.005)
    # Sleeves: the jacket's colour, a cuff at the wrist.
    S, T, col, h = body.paint_plain(A, "sleeve", st['jacket'], seed + 7, weave=1.0)
    cuff = T > 0.93
    if kind == "clerk":
        col = mix(col, (0.85, 0.85, 0.82), (T > 0.955) * 1.0)
    col = mix(col, np.asarray(st['jacket']) * 0.7, cuff * 0.6)
    elbow = np.exp(-((T - 0.6) / 0.08) ** 2) * (0.5 + 0.5 * np.sin(S * 30))
    col = mix(col, np.asarray(st['jacket']) * 0.65, elbow * 0.5)
    if kind == "worker":  # reflective bands round the sleeves
        band = (np.abs(T - 0.42) < 0.03)
        col = mix(col, (0.75, 0.78, 0.72), band * 1.0)
    A.paint("sleeve", col, height=h - elbow * 0.006)
    paint_torso(A, kind, st, seed)
    paint_extra(A, kind, st, seed)
    # Monster skin: dead pale with grey veins; the blank face.
    S, T, col, h = body.paint_plain(A, "mskin", MONSTER_SKIN, seed + 8, rough=0.35, spots=0.4)
    veins = np.abs(np.sin(S * 23 + 4 * rig.noise(S.shape, seed + 9, 3.0))) < 0.05
    A.paint("mskin", mix(col, (0.45, 0.5, 0.5), veins * 0.7), height=h - veins * 0.006)
    lon, lat = body.lonlat_grid(A, "mhead")
    n = rig.noise(lon.shape, seed + 10, 3.0)
    col = np.ones(lon.shape + (3,), np.float32) * np.asarray(MONSTER_SKIN) * (0.92 + 0.1 * n)[..., None]
    for e in (-1, 1):
        col = mix(col, (0.02, 0.02, 0.025), np.exp(-ellipse(lon, lat, e * 0.36, 0.03, 0.16, 0.1) ** 2 * 1.5))
    col = mix(col, np.asarray(MONSTER_SKIN) * 0.7, np.exp(-(((lat + 0.5) / 0.01) ** 2)) * (np.abs(lon) < 0.35) * 0.6)
    A.paint("mhead", col, rough=0.3 + 0.1 * n, height=(n - 0.5) * 0.004)


def paint_torso(A, kind, st, seed):
    S, T, col, h = body.paint_plain(A, "torso", st['jacket'], seed + 12, weave=1.0)
    front = np.abs(S - 0.5)
    if kind == "worker":
        # A high-visibility vest over the work jacket, with two silver bands.
        vest = (T > 0.22) & (T < 0.88) & ~((front < 0.025) & (T > 0.3))
        vest &= ~((front < 0.13) & (T > 0.8))
        col = mix(col, (0.95, 0.45, 0.06), vest * 1.0)
        for b in (0.42, 0.58):
            col = mix(col, (0.82, 0.85, 0.8), (vest & (np.abs(T - b) < 0.025)) * 1.0)
        col = mix(col, (0.05, 0.05, 0.05), (np.abs(front - 0.03) < 0.006) & vest)  # zip edge
        col = mix(col, st['trousers'], (T < 0.22) * 1.0)
        col = mix(col, (0.06, 0.05, 0.04), (np.abs(T - 0.2) < 0.02) * 1.0)  # belt
    elif kind == "student":
        # Hoodie: kangaroo pocket, drawstrings, a faded print.
        pocket = (front < 0.12) & (T > 0.3) & (T < 0.46)
        col = mix(col, np.asarray(st['jacket']) * 0.75, pocket * 1.0)
        col = mix(col, np.asarray(st['jacket']) * 0.5, (np.abs(front - 0.12) < 0.006) & (T > 0.3) & (T < 0.46))
        for dx in (-0.035, 0.035):
            col = mix(col, (0.85, 0.85, 0.8), (np.abs(S - 0.5 - dx) < 0.005) & (T > 0.72) & (T < 0.92))
        col = mix(col, np.asarray(st['jacket']) * 1.3, (np.abs(T - 0.62) < 0.02) & (front < 0.2))  # a faded band
        col = mix(col, np.asarray(st['jacket']) * 0.7, (T < 0.27) & (T > 0.22))  # waistband
        col = mix(col, st['trousers'], (T < 0.22) * 1.0)
        # Backpack straps over the shoulders.
        for sx in (0.3, 0.7):
            col = mix(col, (0.1, 0.1, 0.12), (np.abs(S - sx) < 0.03) & (T > 0.55))
    elif kind == "pensioner":
        # Long coat: buttons, lapels, a belt loop; the scarf is its own mesh.
        lapel = (front < 0.02 + (T - 0.6) * 0.35) & (T > 0.6)
        col = mix(col, np.asarray(st['jacket']) * 0.7, lapel * 1.0)
        col = mix(col, (0.35, 0.34, 0.32), (front < 0.01 + (T - 0.72) * 0.2) & (T > 0.72))  # jumper under
        for b in (0.3, 0.42, 0.54):
            col = mix(col, (0.1, 0.07, 0.05), ellipse(S, T, 0.52, b, 0.012, 0.012) < 1)
        col = mix(col, np.asarray(st['jacket']) * 0.6, (np.abs(S - 0.51) < 0.004) & (T < 0.6))
        for sx in (0.38, 0.62):
            col = mix(col, np.asarray(st['jacket']) * 0.6, (np.abs(T - 0.3) < 0.006) & (np.abs(S - sx) < 0.06))
    elif kind == "clerk":
        # Suit jacket open over a white shirt and a dark red tie.
        v = (front < (T - 0.5) * 0.32) & (T > 0.5)
        col = mix(col, (0.86, 0.86, 0.84), v * 1.0)
        tie = (front < 0.018 + (0.8 - T) * 0.02) & (T > 0.42) & (T < 0.9)
        col = mix(col, (0.45, 0.06, 0.08), tie * 1.0)
        col = mix(col, (0.3, 0.03, 0.05), tie & (np.sin(T * 120 + S * 60) > 0.6))
        col = mix(col, np.asarray(st['jacket']) * 0.6, (np.abs(front - (T - 0.5) * 0.32) < 0.008) & (T > 0.5))
        for b in (0.33, 0.43):
            col = mix(col, (0.05, 0.05, 0.05), ellipse(S, T, 0.52, b, 0.01, 0.01) < 1)
        col = mix(col, np.asarray(st['jacket']) * 0.7, (np.abs(T - 0.6) < 0.005) & (np.abs(S - 0.38) < 0.05))
        col = mix(col, (0.8, 0.8, 0.78), (np.abs(T - 0.61) < 0.012) & (np.abs(S - 0.38) < 0.02))  # pocket square
        col = mix(col, st['trousers'], (T < 0.2) * 1.0)
        col = mix(col, (0.03, 0.03, 0.03), (np.abs(T - 0.2) < 0.015) * 1.0)
    A.paint("torso", col, height=h)


def paint_extra(A, kind, st, seed):
    if kind == "worker":
        S, T, col, h = body.paint_plain(A, "extra", (0.3, 0.32, 0.32), seed + 20, weave=2.0)  # knitted hat
        ribs = np.sin(S * math.pi * 40) * 0.5 + 0.5
        A.paint("extra", col * (0.85 + 0.15 * ribs)[..., None], height=ribs * 0.01)
        body.paint_plain(A, "acc", (0.35, 0.2, 0.1), seed + 21, rough=0.5)
    elif kind == "student":
        body.paint_plain(A, "extra", st['jacket'], seed + 20, weave=1.0)  # hood
        S, T, col, h = body.paint_plain(A, "acc", (0.12, 0.14, 0.18), seed + 21, weave=1.0)  # backpack
        col = mix(col, (0.6, 0.2, 0.15), (np.abs(T - 0.5) < 0.04) * 1.0)
        A.paint("acc", col, height=h)
    elif kind == "pensioner":
        S, T, col, h = body.paint_plain(A, "extra", st['jacket'], seed + 20, weave=1.0)  # coat skirt
        col = mix(col, np.asarray(st['jacket']) * 0.6, (np.abs(S - 0.51) < 0.004))
        A.paint("extra", col, height=h)
        S, T, col, h = body.paint_plain(A, "acc", (0.22, 0.2, 0.19), seed + 21, rough=0.7, weave=1.5)  # hat
        col = mix(col, (0.08, 0.07, 0.06), (np.abs(T - 0.45) < 0.06) * 1.0)
        # Scarf checks share the hat cell's lower band.
        A.paint("acc", col, height=h)
    elif kind == "clerk":
        body.paint_plain(A, "extra", (0.05, 0.05, 0.06), seed + 20, rough=0.25)  # glasses
        body.paint_plain(A, "acc", (0.25, 0.16, 0.1), seed + 21, rough=0.4)


def build_form(B, A, p, kind, st, monster):
    """The person or, with monster set, the same clothes on a body gone wrong."""
    skin = "mskin" if monster else "skin"
    mat_glow = 1
    body.torso(B, A, p, "torso")
    body.legs(B, A, p, "legs", width=1.12 if kind != "student" else 1.0, flare=0.006 if kind == "worker" else 0.0)
    body.shoes(B, A, p, "shoes", boot=st['boot'])
    ext = 0.26 * p['s'] if monster else 0.0
    body.arms(B, A, p, "sleeve", r=0.052 * p['girth'], extend=0.0)
    if monster:
        # The arm goes on past the cuff as bare, thin, too-long forearm.
        for side, f in (("L", lambda v: np.asarray(v, float)), ("R", lambda v: np.asarray(body.mirror(v), float))):
            el, wr = f(p['el']), f(p['wr'])
            d = (wr - el) / np.linalg.norm(wr - el)
            part = B.part(f"longarm.{side}", [f"forearm.{side}", f"hand.{side}"])
            rig.tube(part, A, skin, [wr - d * 0.03, wr + d * ext * 0.5, wr + d * ext], [0.026, 0.022, 0.018],
                     [0.026, 0.022, 0.018], segs=7)
        body.hands(B, A, p, skin, extend=ext, claws=True, finger_len=1.2)
    else:
        body.hands(B, A, p, "hands")
    body.neck(B, A, p, skin, r=0.058 if not monster else 0.042)
    if monster:
        body.head(B, A, p, "mhead", kind="monster", stretch=1.12)
        body.eyes_glow(B, A, p, "mhead", mat_glow, depth=0.084, size=0.014, z=0.012)
    else:
        body.head(B, A, p, "head", kind="human")
    s = p['s']
    hs = 1.12 if monster else 1.0  # the monster's head is longer: its hair must cover it
    # Hair, hats and the rest.
    if kind == "worker":
        body.hair_cap(B, A, p, "extra", front=0.45, back=-0.2, scale=1.1, lat_segs=6, stretch=hs)  # knitted hat
        part = B.part("hatfold", ["head"], rigid=True)
        body.lathe(part, A, "extra", (0, 0.006 * s, p['head_c'] + 0.035 * s),
                   [(0.092 * s, 0.0), (0.094 * s, 0.035 * s), (0.088 * s, 0.04 * s)], segs=18, sx=1.0, sy=1.22)
        body.hair_cap(B, A, p, "hair", front=0.0, back=-0.5, scale=1.04, lat_segs=3) if not monster else None
    elif kind == "student":
        body.hair_cap(B, A, p, "hair", front=0.5, back=-0.45, scale=1.09, lat_segs=7, stretch=hs, fringe=0.03,
                      bump=lambda lo, la: 0.008 * math.sin(lo * 9) * math.cos(la * 5))
        hood = B.part("hood", ["chest", "neck"])
        c = (0, -0.035 * s, p['neck_z'] - 0.02 * s)
        body.lathe(hood, A, "extra", c, [(0.07 * s, 0.0), (0.11 * s, 0.02 * s), (0.12 * s, 0.06 * s), (0.09 * s, 0.09 * s),
                                         (0.06 * s, 0.08 * s)], segs=16, sx=1.05, sy=0.95)
        pack = B.part("backpack", ["chest", "spine"])
        rig.tube(pack, A, "acc", [(0, -0.16 * s, p['chest'] - 0.2 * s), (0, -0.175 * s, p['chest']),
                                  (0, -0.165 * s, p['chest'] + 0.12 * s)],
                 [0.13 * s, 0.14 * s, 0.12 * s], [0.055 * s, 0.07 * s, 0.05 * s], segs=10, shape=4.0,
                 cap0=True, cap1=True)
    elif kind == "pensioner":
        body.hair_cap(B, A, p, "hair", front=0.1, back=-0.45, scale=1.05, lat_segs=4, fringe=0.015) if not monster else None
        hat = B.part("hat", ["head"], rigid=True)
        top = p['head_c'] + 0.13 * s
        brim = p['head_c'] + 0.055 * s
        body.lathe(hat, A, "acc", (0, 0.004 * s, 0),
                   [(0.0, top), (0.07 * s, top + 0.002), (0.088 * s, top - 0.02 * s), (0.094 * s, brim + 0.02 * s),
                    (0.096 * s, brim), (0.15 * s, brim - 0.012 * s), (0.15 * s, brim - 0.02 * s), (0.09 * s, brim - 0.008 * s)],
                   segs=20, sx=0.95, sy=1.15)
        scarf = B.part("scarf", ["chest", "neck"])
        body.lathe(scarf, A, "legs", (0, 0.008 * s, p['neck_z'] - 0.03 * s),
                   [(0.06 * s, 0.0), (0.085 * s, 0.015 * s), (0.08 * s, 0.055 * s), (0.058 * s, 0.065 * s)], segs=14)
        skirt = B.part("coat", ["hips", "thigh.L", "thigh.R", "shin.L", "shin.R"])
        z0 = p['hip_z'] + 0.06 * s
        rig.tube(skirt, A, "extra", [(0, 0, z0), (0, 0.005, p['knee'] + 0.25 * s), (0, 0.01, p['knee'] - 0.06 * s)],
                 [0.18 * s, 0.2 * s, 0.215 * s], [0.12 * s, 0.14 * s, 0.155 * s], segs=16, shape=2.2)
    elif kind == "clerk":
        body.hair_cap(B, A, p, "hair", front=0.6, back=-0.5, scale=1.06, lat_segs=6, stretch=hs, fringe=0.012,
                      bump=lambda lo, la: 0.006 * math.exp(-((lo + 0.5) / 0.4) ** 2) * (la > 0.6))
        if not monster:
            for side in (-1, 1):
                g = B.part(f"lens{side}", ["head"], rigid=True)
                cx = side * 0.034 * s
                ring = [(cx + 0.02 * s * math.cos(a), 0.012 * s + 0.102 * s, p['head_c'] + 0.014 * s * math.sin(a))
                        for a in np.linspace(0, 2 * math.pi, 13)]
                rig.tube(g, A, "extra", ring, 0.0022 * s, 0.0022 * s, segs=4, ref=(0, 1, 0))
            br = B.part("bridge", ["head"], rigid=True)
            rig.tube(br, A, "extra", [(-0.014 * s, 0.116 * s, p['head_c'] + 0.012 * s), (0.014 * s, 0.116 * s, p['head_c'] + 0.012 * s)],
                     0.002 * s, 0.002 * s, segs=4)


def visitor_clips(r):
    # Idle: breathing, a shift of weight, a look around. Arms in from the rest A-pose.
    down = {"upperarm.L": (0, -7, 0), "upperarm.R": (0, 7, 0), "forearm.L": (8, 0, 0), "forearm.R": (8, 0, 0)}

    def P(**extra):
        d = dict(down)
        for k, v in extra.items():
            d[k.replace("_", ".").replace(".loc", "@loc")] = v
        return d

    rig.add_clip(r, "Idle", [
        (0, P(chest=(0, 0, 0), head=(0, 0, 0), hips_loc=(0, 0, 0))),
        (30, P(chest=(-1.5, 0, 2), head=(3, 0, 8), hips_loc=(0.01, 0, -0.003), spine=(0, -1.5, 0))),
        (60, P(chest=(0.5, 0, -1), head=(-2, 0, -6), hips_loc=(-0.005, 0, 0), spine=(0, 1, 0))),
        (90, P(chest=(0, 0, 0), head=(0, 0, 0), hips_loc=(0, 0, 0))),
    ])

    def step(lead, k):
        # lead: the leg in front at this contact; k=1 contact, k=0 passing.
        other = "R" if lead == "L" else "L"
        if k == 1:
            pose = {f"thigh.{lead}": (26, 0, 0), f"shin.{lead}": (-6, 0, 0), f"foot.{lead}": (-8, 0, 0),
                    f"thigh.{other}": (-18, 0, 0), f"shin.{other}": (-22, 0, 0), f"foot.{other}": (12, 0, 0),
                    f"upperarm.{other}": (22, 7 if other == "R" else -7, 0), f"forearm.{other}": (20, 0, 0),
                    f"upperarm.{lead}": (-18, 7 if lead == "R" else -7, 0), f"forearm.{lead}": (8, 0, 0),
                    "hips@loc": (0, 0, -0.025), "spine": (0, 0, 5 if lead == "L" else -5),
                    "chest": (-3, 0, -6 if lead == "L" else 6), "head": (2, 0, 2 if lead == "L" else -2)}
        else:
            pose = {f"thigh.{lead}": (-4, 0, 0), f"shin.{lead}": (-4, 0, 0), f"foot.{lead}": (2, 0, 0),
                    f"thigh.{other}": (14, 0, 0), f"shin.{other}": (-55, 0, 0), f"foot.{other}": (5, 0, 0),
                    f"upperarm.{other}": (2, 7 if other == "R" else -7, 0), f"forearm.{other}": (14, 0, 0),
                    f"upperarm.{lead}": (0, 7 if lead == "R" else -7, 0), f"forearm.{lead}": (12, 0, 0),
                    "hips@loc": (0, 0, 0.012), "spine": (0, 0, 0), "chest": (-3, 0, 0), "head": (2, 0, 0)}
        return pose

    rig.add_clip(r, "Walk", [(0, step("L", 1)), (8, step("R", 0)), (16, step("R", 1)), (24, step("L", 0)),
                             (32, step("L", 1))])
    # Talk: the right hand comes up and turns while the head nods along.
    talk_a = P(upperarm_R=(25, 10, 0), forearm_R=(65, 0, -10), hand_R=(0, 0, 0), head=(-3, 0, 4), chest=(-1, 0, 2))
    talk_b = P(upperarm_R=(30, 16, 0), forearm_R=(80, 0, 20), hand_R=(-15, 20, 0), head=(4, 0, -3), chest=(0, 0, -2),
               upperarm_L=(8, -4, 0), forearm_L=(25, 0, 0))
    talk_c = P(upperarm_R=(20, 8, 0), forearm_R=(55, 0, -20), hand_R=(10, -10, 0), head=(-4, 2, 6), chest=(-1.5, 0, 1))
    rig.add_clip(r, "Talk", [(0, P()), (12, talk_a), (26, talk_b), (40, talk_c), (52, talk_b), (66, P())])
    # Pay: reach forward to the card reader, hold, take the hand back.
    reach = P(upperarm_R=(68, 8, 0), forearm_R=(22, 0, 0), hand_R=(-10, 0, 0), chest=(-6, 0, 5), spine=(-4, 0, 0),
              head=(-8, 0, 0))
    rig.add_clip(r, "Pay", [(0, P()), (14, reach), (34, reach), (50, P())])
    # Dance: what the tutorial's monster does out in the street; a loose,
    # lolling sway with the long arms thrown about, never quite in time.
    da = P(hips_loc=(0.06, 0, -0.03), spine=(0, 12, 0), chest=(4, 10, 15), head=(-25, 20, 10),
           upperarm_L=(30, 80, 0), forearm_L=(60, 0, 0), upperarm_R=(150, 20, 0), forearm_R=(30, 0, 0),
           thigh_L=(20, 0, 0), shin_L=(-35, 0, 0), thigh_R=(-5, 0, 0))
    db = P(hips_loc=(-0.06, 0, -0.01), spine=(0, -12, 0), chest=(6, -10, -20), head=(20, -25, -15),
           upperarm_L=(160, -25, 0), forearm_L=(20, 0, 0), upperarm_R=(10, -75, 0), forearm_R=(70, 0, 0),
           thigh_R=(25, 0, 0), shin_R=(-40, 0, 0), thigh_L=(-5, 0, 0))
    dc = P(hips_loc=(0, 0, -0.08), spine=(-20, 0, 0), chest=(-10, 0, 0), head=(35, 0, 0),
           upperarm_L=(40, -40, 0), upperarm_R=(40, 40, 0), forearm_L=(90, 0, 0), forearm_R=(90, 0, 0),
           thigh_L=(30, 0, 0), thigh_R=(30, 0, 0), shin_L=(-50, 0, 0), shin_R=(-50, 0, 0))
    rig.add_clip(r, "Dance", [(0, da), (9, db), (16, dc), (26, da), (33, db), (44, dc), (48, da)])


def glasses(B, A, p, cell):
    """Round glasses on the face, held by the head alone."""
    s = p['s']
    for side in (-1, 1):
        g = B.part(f"glass{side}", ["head"], rigid=True)
        cx = side * 0.034 * s
        ring = [(cx + 0.021 * s * math.cos(a), 0.118 * s, p['head_c'] + 0.015 * s * math.sin(a))
                for a in np.linspace(0, 2 * math.pi, 13)]
        rig.tube(g, A, cell, ring, 0.0024 * s, 0.0024 * s, segs=4, ref=(0, 1, 0))
    br = B.part("glassbridge", ["head"], rigid=True)
    rig.tube(br, A, cell, [(-0.013 * s, 0.12 * s, p['head_c'] + 0.013 * s), (0.013 * s, 0.12 * s, p['head_c'] + 0.013 * s)],
             0.0022 * s, 0.0022 * s, segs=4)


def bag(B, A, p, cell, kind):
    """A bag carried in the left hand: a briefcase, or a shopping bag for the pensioner."""
    s = p['s']
    wx, wy, wz = p['wr']
    top = wz - 0.1 * s
    depth = 0.26 * s if kind == "pensioner" else 0.22 * s
    half_w = 0.13 * s if kind == "pensioner" else 0.17 * s
    half_d = 0.05 * s if kind == "pensioner" else 0.04 * s
    box = B.part("bag", ["hand.L"], rigid=True)
    rig.tube(box, A, cell, [(wx, wy, top), (wx, wy, top - depth * 0.5), (wx, wy, top - depth)],
             [half_d, half_d * 1.08, half_d], [half_w, half_w * 1.02, half_w * 0.98], segs=12, shape=4.0,
             cap0=True, cap1=True)
    handle = B.part("baghandle", ["hand.L"], rigid=True)
    rig.tube(handle, A, cell, [(wx, wy - 0.05 * s, top), (wx, wy - 0.04 * s, wz - 0.06 * s),
                               (wx, wy + 0.04 * s, wz - 0.06 * s), (wx, wy + 0.05 * s, top)],
             0.008 * s, 0.008 * s, segs=5)


def build(kind, out_path, tex_dir):
    rig.reset()
    st = STYLE[kind]
    p = body.proportions(height=st['height'], girth=st['girth'], shoulder=st['shoulder'], head=1.1)
    A = rig.Atlas(f"visitor_{kind}")
    atlas_layout(A)
    paint(A, kind, st)
    images = A.save(tex_dir)
    mat = rig.atlas_material(f"visitor_{kind}", images)
    glow = rig.glow_material("MonsterEyes", (1.0, 0.92, 0.6), strength=6.0)
    r, segs = rig.make_armature("Skeleton", body.skeleton(p))
    B = rig.MeshBuilder()
    build_form(B, A, p, kind, st, monster=False)
    rig.build_mesh("Human", B, r, segs, [mat])
    M = rig.MeshBuilder()
    build_form(M, A, p, kind, st, monster=True)
    rig.build_mesh("Monster", M, r, segs, [mat, glow])
    # Accessories the game puts on some visitors and not others, worn by both forms.
    if kind != "clerk":
        G = rig.MeshBuilder()
        glasses(G, A, p, "acc" if kind == "worker" else "extra")
        rig.build_mesh("Glasses", G, r, segs, [mat])
    if kind != "student":
        G = rig.MeshBuilder()
        bag(G, A, p, "acc" if kind != "pensioner" else "legs", kind)
        rig.build_mesh("Bag", G, r, segs, [mat])
    visitor_clips(r)
    rig.export(out_path)
