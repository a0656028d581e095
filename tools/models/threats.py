# The night's threats: the screamer, the creature under the street and the
# thing at the back door. One skinned mesh each ("Body"), glowing eyes as a
# second material.
import math

import numpy as np

import rig
import body
from rig import mix, smooth, ellipse, noise


def layout(A):
    A.cell("head", 0, 128, 128, 128)
    A.cell("torso", 128, 128, 128, 128)
    A.cell("limbs", 0, 64, 64, 64)
    A.cell("cloth", 64, 64, 64, 64)
    A.cell("hair", 128, 64, 64, 64)
    A.cell("dark", 192, 64, 32, 32)
    A.cell("claws", 224, 64, 32, 32)
    A.cell("mouth", 192, 96, 32, 32)
    A.cell("hands", 0, 0, 64, 64)


def paint_dead_skin(A, cell, color, seed, veins=0.6, ribs=0.0, spine=False):
    S, T, col, h = body.paint_plain(A, cell, color, seed, rough=0.45, spots=0.6)
    v = np.abs(np.sin(S * 31 + 5 * noise(S.shape, seed + 1, 3.0)) + 0.3 * np.sin(T * 17)) < 0.06
    col = mix(col, np.asarray(color) * np.array([0.6, 0.65, 0.72]), v * veins)
    h = h - v * 0.004
    if ribs > 0:
        front = np.abs(S - 0.5)
        # Ribs curve down from the breastbone; thin shadowed gaps between them.
        tt = T + (front * 0.6) ** 2
        band = (tt > 0.5) & (tt < 0.86) & (front < 0.26)
        rib = np.sin((tt - 0.5) * math.pi * 2 * 6.5) * 0.5 + 0.5
        gap = smooth(0.3, 0.05, rib) * band
        col = mix(col, np.asarray(color) * 0.55, gap * 0.6 * min(ribs, 1.0))
        col = mix(col, np.asarray(color) * 1.12, smooth(0.7, 1.0, rib) * band * 0.5)
        h = h + band * rib * 0.003 * ribs
        sternum = (front < 0.015) & (T > 0.5) & (T < 0.85)
        col = mix(col, np.asarray(color) * 0.6, sternum * 0.6)
    if spine:
        back = np.minimum(S, 1 - S)
        knobs = (back < 0.03) * (np.sin(T * math.pi * 2 * 12) > 0.2) * (T > 0.3)
        col = mix(col, np.asarray(color) * 1.1, knobs * 0.8)
        h = h + knobs * 0.015
    A.paint(cell, col, height=h)


def paint_dead_face(A, cell, color, hair, seed, mouth="gash", sockets=1.0, hairline=0.55):
    lon, lat = body.lonlat_grid(A, cell)
    n = noise(lon.shape, seed, 3.0)
    col = np.ones(lon.shape + (3,), np.float32) * np.asarray(color, np.float32) * (0.88 + 0.16 * n)[..., None]
    h = (n - 0.5) * 0.006
    for e in (-1, 1):
        # Black sockets, darkened cheeks under the bone.
        sock = np.exp(-ellipse(lon, lat, e * 0.36, 0.03, 0.17, 0.11) ** 1.5 * 1.2)
        col = mix(col, (0.015, 0.01, 0.01), sock * sockets)
        col = mix(col, np.asarray(color) * 0.55, np.exp(-ellipse(lon, lat, e * 0.58, -0.35, 0.2, 0.14)) * 0.6)
        vein = np.abs(np.sin(lon * 25 + lat * 9 + e)) < 0.04
        col = mix(col, np.asarray(color) * 0.6, vein * (np.abs(lon) > 0.5) * 0.5)
    if mouth == "gash":
        # A torn slit far wider than a mouth, wet dark red at its lips.
        m = ellipse(lon, lat, 0, -0.48 + 0.025 * np.sin(lon * 30), 0.62, 0.05 + 0.03 * np.abs(np.sin(lon * 11)))
        col = mix(col, (0.45, 0.05, 0.04), smooth(2.6, 1.1, m))
        col = mix(col, (0.03, 0.0, 0.0), smooth(1.1, 0.5, m))
        h = h - smooth(1.5, 0.5, m) * 0.02
    elif mouth == "grin":
        m = ellipse(lon, lat, 0, -0.45 - 0.12 * (lon / 0.9) ** 2 * -1, 0.95, 0.07)
        col = mix(col, (0.03, 0.01, 0.01), smooth(1.2, 0.8, m))
        teeth = (np.abs(np.sin(lon * 60)) > 0.4) & (np.abs(lat + 0.45 - 0.12 * (lon / 0.9) ** 2) < 0.03) & (m < 1)
        col = mix(col, (0.8, 0.75, 0.6), teeth * 1.0)
    hl = hairline - 1.1 * (np.abs(lon) / math.pi) ** 1.3
    if hair is not None:
        col = mix(col, hair, smooth(hl - 0.05, hl + 0.05, lat))
    A.paint(cell, col, rough=0.4 + 0.2 * n, height=h)


def ribbon(B, A, cell, root, drop, width, bones, sway=0.0, seed=0, segs=4):
    """A lank strand of hair hanging from root by drop metres."""
    rng = np.random.default_rng(seed)
    pts = [np.asarray(root, float)]
    for k in range(1, 5):
        pts.append(pts[0] + np.array([sway * k * 0.25 + rng.normal(0, 0.004), -0.01 * k, -drop * k / 4]))
    part = B.part(f"strand{seed}", bones, rigid=True)
    rig.tube(part, A, cell, pts, [width, width * 0.9, width * 0.8, width * 0.6, width * 0.3],
             [width * 0.35] * 5, segs=segs, ref=(0, 1, 0))


# ---------------------------------------------------------------- the screamer

def gaunt_body(B, A, p, chest_w, belly, leg_w, shoe_cell, shoe_size, arm_r, finger_len, neck_r, stretch, eye, mouth):
    """The starved, clawed body the screamer and the door creature share, with a
    dark hole behind the hanging jaw. eye: (depth, size, z) of the glowing eyes;
    mouth: (drop below the head's centre, width, depth) of the hole, in body scale."""
    body.torso(B, A, p, "torso", chest_w=chest_w, belly=belly)
    body.legs(B, A, p, "limbs", width=leg_w)
    body.shoes(B, A, p, shoe_cell, size=shoe_size)
    body.arms(B, A, p, "limbs", r=arm_r)
    body.hands(B, A, p, "hands", claws=True, finger_len=finger_len)
    body.neck(B, A, p, "limbs", r=neck_r)
    body.head(B, A, p, "head", kind="gaunt", stretch=stretch, bones=("head", "jaw"))
    body.eyes_glow(B, A, p, "head", 1, depth=eye[0], size=eye[1], z=eye[2])
    s = p['s']
    drop, width, depth = mouth
    inner = B.part("mouthhole", ["head"], rigid=True)
    rig.sphere_grid(inner, A, "mouth", (0, 0.05 * s, p['head_c'] - drop * s), (width * s, 0.04 * s, depth * s),
                    lon_segs=8, lat_segs=5)


def build_screamer(out_path, tex_dir):
    rig.reset()
    p = body.proportions(height=2.05, shoulder=0.15, hip=0.075, arm=1.3, neck=1.9, girth=0.78, head=1.05)
    A = rig.Atlas("screamer")
    layout(A)
    grey = (0.5, 0.51, 0.49)
    paint_dead_face(A, "head", grey, (0.015, 0.015, 0.017), 51, mouth="gash", hairline=0.7)
    paint_dead_skin(A, "torso", grey, 52, ribs=1.0, spine=True)
    paint_dead_skin(A, "limbs", grey, 53)
    paint_dead_skin(A, "hands", grey, 54)
    S, T, col, h = body.paint_plain(A, "cloth", (0.04, 0.035, 0.04), 55, rough=0.95, streak=0.6)
    stain = noise(S.shape, 56, 3.0)
    A.paint("cloth", mix(col, (0.1, 0.03, 0.02), smooth(0.62, 0.75, stain) * 0.8), height=h)
    body.paint_plain(A, "hair", (0.015, 0.015, 0.017), 57, rough=0.35, streak=1.0)
    body.paint_plain(A, "dark", (0.01, 0.005, 0.005), 58)
    body.paint_plain(A, "claws", (0.14, 0.12, 0.09), 59, rough=0.3)
    body.paint_plain(A, "mouth", (0.05, 0.0, 0.0), 60, rough=0.2)
    images = A.save(tex_dir)
    mat = rig.atlas_material("screamer", images)
    glow = rig.glow_material("ScreamerEyes", (1.0, 0.12, 0.05), strength=8.0)
    r, segs = rig.make_armature("Skeleton", body.skeleton(p, jaw=True))
    B = rig.MeshBuilder()
    gaunt_body(B, A, p, chest_w=0.82, belly=0.75, leg_w=0.62, shoe_cell="limbs", shoe_size=0.9, arm_r=0.036,
               finger_len=1.4, neck_r=0.034, stretch=1.15, eye=(0.079, 0.011, 0.01), mouth=(0.06, 0.05, 0.035))
    s = p['s']
    # Lank black hair from the crown over the face's sides and the back.
    body.hair_cap(B, A, p, "hair", front=0.75, back=-0.1, scale=1.05, lat_segs=5)
    k = 0
    for lon in np.linspace(-2.9, 2.9, 13):
        if abs(lon) < 0.5:
            continue
        ss = s * p['headscale']
        root = (0.082 * ss * math.sin(lon), 0.012 * ss + 0.1 * ss * math.cos(lon), p['head_c'] + 0.05 * ss)
        drop = 0.3 + 0.15 * (abs(lon) > 1.6)
        ribbon(B, A, "hair", root, drop * s, 0.026 * s, ["head"], sway=0.01 * math.sin(lon * 3), seed=k)
        k += 1
    # A ragged gown from the waist to the ankles, torn at the hem.
    gown = B.part("gown", ["hips", "thigh.L", "thigh.R", "shin.L", "shin.R"])
    rng = np.random.default_rng(61)
    zs = [p['waist'] + 0.02 * s, p['hip_z'], p['knee'] + 0.15 * s, p['knee'] - 0.15 * s, p['ankle'] + 0.08 * s]
    rig.tube(gown, A, "cloth", [(0, 0, z) for z in zs], [0.13 * s, 0.16 * s, 0.19 * s, 0.21 * s, 0.23 * s],
             [0.09 * s, 0.12 * s, 0.15 * s, 0.17 * s, 0.19 * s], segs=18, shape=2.0)
    w = 19
    for j in range(w):
        v = gown.verts[4 * w + j]
        v[2] += rng.uniform(-0.02, 0.14) * s
    gown.verts[4 * w + w - 1] = gown.verts[4 * w].copy()
    body_ob = rig.build_mesh("Body", B, r, segs, [mat, glow])
    screamer_clips(r)
    rig.export(out_path)


def screamer_clips(r):
    hang = {"upperarm.L": (0, -4, 0), "upperarm.R": (0, 4, 0), "forearm.L": (6, 0, 0), "forearm.R": (6, 0, 0),
            "chest": (-8, 0, 0), "neck": (-10, 0, 0), "head": (-6, 0, 0)}

    def P(base=hang, **kw):
        d = dict(base)
        for k, v in kw.items():
            d[k.replace("_", ".").replace(".loc", "@loc")] = v
        return d

    # Idle: stillness broken by snaps; each pose is held, then jumps to the next.
    rig.add_clip(r, "Idle", [
        (0, P()),
        (11, P(head=(-2, 14, 10), upperarm_R=(4, 6, 0))),
        (14, P(head=(-12, -8, -4), neck=(-14, 0, 4))),
        (31, P(head=(-4, 6, 22), forearm_L=(16, 0, 0))),
        (35, P(head=(-6, -18, -6), chest=(-10, 0, 6))),
        (52, P(head=(-20, 4, 2), upperarm_L=(6, -8, 0), forearm_L=(14, 0, 0))),
        (55, P()),
        (72, P()),
    ], interpolation='CONSTANT')
    # HeadTurn: from looking away over its shoulder to staring at the player.
    away = P(head=(12, 22, 105), neck=(-6, 0, 20))
    rig.add_clip(r, "HeadTurn", [(0, away), (4, away), (9, P(head=(-4, -6, -8))), (12, P(head=(-8, 0, 0)))])
    # Lunge: a lean and a grab straight at the viewer.
    grab = P(hips_loc=(0, 0.55, -0.06), spine=(-22, 0, 0), chest=(-14, 0, 0), neck=(10, 0, 0), head=(14, 0, 0),
             upperarm_L=(85, -14, 0), upperarm_R=(85, 14, 0), forearm_L=(8, 0, 0), forearm_R=(8, 0, 0),
             hand_L=(10, 0, 0), hand_R=(10, 0, 0), jaw=(-30, 0, 0), thigh_L=(30, 0, 0), shin_L=(-20, 0, 0),
             thigh_R=(-15, 0, 0))
    rig.add_clip(r, "Lunge", [(0, P()), (5, P(spine=(6, 0, 0), head=(8, 0, 0), jaw=(-10, 0, 0))), (14, grab)])
    # Scream: head thrown back, jaw hanging open, arms spread and shaking.
    sa = P(head=(18, 0, 0), neck=(8, 0, 0), jaw=(-38, 0, 0), chest=(6, 0, 0), upperarm_L=(10, 40, 0),
           upperarm_R=(10, -40, 0), forearm_L=(20, 0, 0), forearm_R=(20, 0, 0))
    sb = P(head=(15, 0, 4), neck=(8, 0, -2), jaw=(-42, 0, 0), chest=(6, 0, 0), upperarm_L=(14, 44, 0),
           upperarm_R=(6, -37, 0), forearm_L=(26, 0, 0), forearm_R=(16, 0, 0))
    rig.add_clip(r, "Scream", [(0, P()), (6, sa), (9, sb), (12, sa), (15, sb), (18, sa), (21, sb), (24, sa),
                               (30, sb), (36, sa)])


# ---------------------------------------------------------------- the creature under the street

def build_creature(out_path, tex_dir):
    rig.reset()
    # A giant hunched upper body: the waist is the origin and the street line
    # of each stage is set by the scene data.
    # Matched to the old figure the scene's stage heights were set for: shoulders
    # 1.2 m and eyes 1.9 m above the waist, arms about a metre to the wrist.
    p = body.proportions(height=5.5, shoulder=0.142, hip=0.06, arm=0.62, neck=1.59, girth=0.72, head=0.95, hand=0.6)
    A = rig.Atlas("underground_creature")
    layout(A)
    skin = (0.56, 0.58, 0.52)
    paint_dead_face(A, "head", skin, None, 71, mouth="gash", sockets=1.0)
    paint_dead_skin(A, "torso", skin, 72, ribs=1.2, spine=True)
    paint_dead_skin(A, "limbs", skin, 73, veins=0.8)
    paint_dead_skin(A, "hands", skin, 74)
    S, T, col, h = body.paint_plain(A, "cloth", (0.2, 0.17, 0.12), 75, rough=0.95, spots=1.0)  # earth caked on
    A.paint("cloth", col, height=h)
    body.paint_plain(A, "claws", (0.12, 0.1, 0.07), 76, rough=0.3)
    body.paint_plain(A, "mouth", (0.04, 0.0, 0.0), 77, rough=0.2)
    body.paint_plain(A, "dark", (0.01, 0.005, 0.005), 78)
    body.paint_plain(A, "hair", skin, 79)
    images = A.save(tex_dir)
    mat = rig.atlas_material("underground_creature", images)
    glow = rig.glow_material("CreatureEyes", (1.0, 0.14, 0.05), strength=8.0)
    bones = [b for b in body.skeleton(p, jaw=True) if not b[0].startswith(("thigh", "shin", "foot"))]
    r, segs = rig.make_armature("Skeleton", bones)
    B = rig.MeshBuilder()
    body.torso(B, A, p, "torso", chest_w=0.95, belly=0.7, bones=["hips", "spine", "chest", "neck"])
    body.arms(B, A, p, "limbs", r=0.052)
    body.hands(B, A, p, "hands", claws=True, finger_len=1.3)
    body.neck(B, A, p, "limbs", r=0.035)
    body.head(B, A, p, "head", kind="gaunt", stretch=1.05, bones=("head", "jaw"))
    body.eyes_glow(B, A, p, "head", 1, depth=0.079, size=0.012, z=0.01)
    s = p['s'] * p['headscale']
    inner = B.part("mouthhole", ["head"], rigid=True)
    rig.sphere_grid(inner, A, "mouth", (0, 0.05 * s, p['head_c'] - 0.06 * s), (0.05 * s, 0.04 * s, 0.035 * s),
                    lon_segs=8, lat_segs=5)
    rig.build_mesh("Body", B, r, segs, [mat, glow])
    r.location = (0, 0, -p['waist'])
    creature_clips(r)
    rig.export(out_path)


def creature_clips(r):
    base = {"neck": (-12, 0, 0), "head": (-6, 0, 8)}

    def P(**kw):
        d = dict(base)
        for k, v in kw.items():
            d[k.replace("_", ".").replace(".loc", "@loc")] = v
        return d

    # One held pose per stage, from the last life (Pose0) to the first (Pose5).
    poses = {
        # Only the crown and eyes are out; one claw has found the street's edge.
        "Pose5": P(head=(28, 0, 10), neck=(10, 0, 0), upperarm_L=(0, -5, 0), upperarm_R=(150, -25, 0),
                   forearm_R=(25, 0, 0), hand_R=(-50, 0, 0)),
        # Both hands grip the edge either side of the head.
        "Pose4": P(head=(14, 0, -6), upperarm_L=(95, 40, 0), upperarm_R=(100, -40, 0), forearm_L=(25, 0, 0),
                   forearm_R=(20, 0, 0), hand_L=(-45, 0, 0), hand_R=(-45, 0, 0)),
        # Shoulders out, hands flat on the street.
        "Pose3": P(head=(4, 0, 6), chest=(-12, 0, 0), upperarm_L=(45, 45, 0), upperarm_R=(45, -45, 0),
                   forearm_L=(30, 0, 0), forearm_R=(30, 0, 0), hand_L=(-40, 0, 0), hand_R=(-40, 0, 0)),
        "Pose2": P(head=(0, 0, -8), chest=(-4, 0, 0), upperarm_L=(10, 72, 0), upperarm_R=(10, -72, 0),
                   forearm_L=(25, 0, 20), forearm_R=(25, 0, -20), jaw=(-15, 0, 0)),
        "Pose1": P(head=(-4, 0, 6), chest=(-8, 0, -6), upperarm_L=(10, 32, 0), upperarm_R=(88, -20, 0),
                   forearm_L=(20, 0, 0), forearm_R=(10, 0, 0), hand_R=(10, 0, 0), jaw=(-25, 0, 0)),
        "Pose0": P(head=(-10, 0, 0), chest=(-16, 0, 0), spine=(-10, 0, 0), upperarm_L=(110, 10, 0),
                   upperarm_R=(106, -10, 0), forearm_L=(8, 0, 0), forearm_R=(8, 0, 0), jaw=(-35, 0, 0)),
    }
    for name in sorted(poses):
        rig.add_clip(r, name, [(0, poses[name]), (1, poses[name])])
    # Idle: a slow heave of breath and a tilt of the head, laid over a pose.
    rig.add_clip(r, "Idle", [(0, P()), (40, P(chest=(3, 0, 0), head=(-10, 0, 14), neck=(-8, 0, -4), jaw=(-8, 0, 0))),
                             (80, P())])
    # Reach: an arm clawing forward and back, for the last stages.
    rig.add_clip(r, "Reach", [(0, poses["Pose1"]),
                              (12, P(upperarm_R=(112, -12, 0), forearm_R=(0, 0, 0), chest=(-14, 0, -10),
                                     upperarm_L=(10, 32, 0), jaw=(-35, 0, 0))),
                              (30, poses["Pose1"])])


# ---------------------------------------------------------------- the thing at the back door

def build_door_creature(out_path, tex_dir):
    rig.reset()
    p = body.proportions(height=2.55, shoulder=0.13, hip=0.1, arm=1.45, neck=2.2, girth=0.66, head=1.0)
    A = rig.Atlas("door_creature")
    layout(A)
    skin = (0.3, 0.27, 0.25)
    paint_dead_face(A, "head", skin, None, 81, mouth="grin", sockets=1.0)
    paint_dead_skin(A, "torso", skin, 82, ribs=1.4, spine=True)
    paint_dead_skin(A, "limbs", skin, 83, veins=0.4)
    paint_dead_skin(A, "hands", skin, 84)
    body.paint_plain(A, "claws", (0.06, 0.05, 0.04), 85, rough=0.3)
    body.paint_plain(A, "mouth", (0.03, 0.0, 0.0), 86, rough=0.2)
    body.paint_plain(A, "cloth", skin, 87)
    body.paint_plain(A, "dark", (0.01, 0.005, 0.005), 88)
    body.paint_plain(A, "hair", skin, 89)
    images = A.save(tex_dir)
    mat = rig.atlas_material("door_creature", images)
    glow = rig.glow_material("DoorCreatureEyes", (0.9, 0.95, 1.0), strength=6.0)
    r, segs = rig.make_armature("Skeleton", body.skeleton(p, jaw=True))
    B = rig.MeshBuilder()
    gaunt_body(B, A, p, chest_w=0.8, belly=0.6, leg_w=0.55, shoe_cell="hands", shoe_size=0.85, arm_r=0.032,
               finger_len=1.8, neck_r=0.03, stretch=1.45, eye=(0.078, 0.008, 0.02), mouth=(0.07, 0.06, 0.04))
    rig.build_mesh("Body", B, r, segs, [mat, glow])
    door_clips(r)
    rig.export(out_path)


def door_clips(r):
    hunch = {"spine": (-14, 0, 0), "chest": (-16, 0, 0), "neck": (-20, 0, 0), "head": (35, 0, 12),
             "upperarm.L": (8, -3, 0), "upperarm.R": (8, 3, 0), "forearm.L": (10, 0, 0), "forearm.R": (10, 0, 0),
             "thigh.L": (12, 0, 0), "thigh.R": (12, 0, 0), "shin.L": (-18, 0, 0), "shin.R": (-18, 0, 0),
             "foot.L": (6, 0, 0), "foot.R": (6, 0, 0), "hips@loc": (0, 0, -0.05)}

    def P(**kw):
        d = dict(hunch)
        for k, v in kw.items():
            d[k.replace("_", ".").replace(".loc", "@loc")] = v
        return d

    rig.add_clip(r, "Idle", [(0, P()), (45, P(head=(30, 0, -14), chest=(-18, 0, 4), jaw=(-10, 0, 0))), (90, P())])
    up = P(upperarm_R=(150, -10, 0), forearm_R=(40, 0, 0), hand_R=(20, 0, 0), chest=(-10, 0, -8))
    hit = P(upperarm_R=(95, -5, 0), forearm_R=(10, 0, 0), hand_R=(-10, 0, 0), chest=(-20, 0, -4))
    rig.add_clip(r, "Knock", [(0, P()), (8, up), (11, hit), (17, up), (20, hit), (26, up), (29, hit), (45, P())])
    # Attack: it straightens to its full height, then falls on the player.
    tall = P(spine=(4, 0, 0), chest=(0, 0, 0), neck=(0, 0, 0), head=(0, 0, 0), upperarm_L=(20, 60, 0),
             upperarm_R=(20, -60, 0), jaw=(-45, 0, 0), thigh_L=(0, 0, 0), thigh_R=(0, 0, 0), shin_L=(0, 0, 0),
             shin_R=(0, 0, 0), hips_loc=(0, 0, 0))
    fall = P(hips_loc=(0, 0.6, -0.1), spine=(-30, 0, 0), chest=(-20, 0, 0), neck=(10, 0, 0), head=(20, 0, 0),
             upperarm_L=(100, 20, 0), upperarm_R=(100, -20, 0), forearm_L=(10, 0, 0), forearm_R=(10, 0, 0),
             jaw=(-50, 0, 0), thigh_L=(40, 0, 0), shin_L=(-30, 0, 0))
    rig.add_clip(r, "Attack", [(0, P()), (10, tall), (16, tall), (24, fall)])
