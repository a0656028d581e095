# The things the player holds and works with: the drinks, the ingredients and
# the ready wrap. Static meshes (no skin, no clips), one per object, all
# painted into one small atlas, exported together as props.glb.
#
# Each mesh keeps the size and the centre of the primitives it replaces in the
# item templates, so colliders and hand positions stay as they are. Meshes are
# written in their own coordinates (object transforms applied), which is how
# the game draws them.
import math

import bpy
import bmesh
import numpy as np

import rig

ATLAS = 256


def _atlas():
    a = rig.Atlas("props", ATLAS)
    # Cells (x, y, w, h) in texels from the bottom-left corner.
    a.cell("can", 0, 128, 128, 128)
    a.cell("cup", 128, 128, 64, 128)
    a.cell("lavash", 192, 192, 64, 64)
    a.cell("meat", 192, 128, 64, 64)
    a.cell("tray", 0, 96, 64, 32)
    a.cell("wrap", 64, 64, 64, 64)
    a.cell("tomato", 0, 64, 32, 32)
    a.cell("cucumber", 32, 64, 32, 32)
    a.cell("onion", 0, 32, 32, 32)
    a.cell("metal", 32, 32, 32, 32)
    a.cell("lid", 0, 0, 32, 32)
    a.cell("sauce", 128, 64, 64, 64)
    a.cell("filling", 192, 64, 64, 64)
    a.cell("foil", 64, 32, 64, 32)
    a.cell("brass", 64, 0, 32, 32)
    a.cell("gauge", 96, 0, 32, 32)
    a.cell("ext", 128, 0, 64, 64)
    a.cell("card", 192, 0, 64, 64)
    return a


def _paint(a):
    n = rig.noise

    # Cola: red can, a white wave around it, a dark band with a pale label.
    S, T = a.grid("can")
    red = np.array([0.72, 0.04, 0.05])
    col = np.broadcast_to(red, S.shape + (3,)).copy()
    wave = 0.5 + 0.08 * np.sin(S * 2 * math.pi * 2)
    band = np.exp(-((T - wave) / 0.035) ** 2)
    col = rig.mix(col, np.array([0.95, 0.93, 0.9]), band)
    stripe = (np.abs(T - 0.3) < 0.03)
    col = rig.mix(col, np.array([0.15, 0.02, 0.02]), stripe.astype(np.float32))
    # Aluminium shows at the top and bottom ends of the cell (neck and base).
    ends = rig.smooth(0.88, 0.9, T) + (1 - rig.smooth(0.08, 0.1, T))
    col = rig.mix(col, np.array([0.7, 0.7, 0.72]), np.clip(ends, 0, 1))
    col *= 0.92 + 0.08 * n(S.shape, 11, 6)[..., None]
    a.paint("can", col, rough=0.25 + 0.2 * ends)

    # Coffee: white paper cup, a brown card sleeve in the middle with a ring.
    S, T = a.grid("cup")
    col = np.broadcast_to(np.array([0.9, 0.88, 0.84]), S.shape + (3,)).copy()
    sleeve = ((T > 0.3) & (T < 0.7)).astype(np.float32)
    kraft = np.array([0.55, 0.38, 0.22]) * (0.9 + 0.1 * n(S.shape, 12, 10))[..., None]
    col = rig.mix(col, kraft, sleeve)
    ring = np.exp(-(((S - 0.5) * 4) ** 2 + ((T - 0.5) / 0.08) ** 2))
    col = rig.mix(col, np.array([0.2, 0.1, 0.05]), np.clip(ring * 1.5, 0, 1))
    a.paint("cup", col, rough=0.8)
    S, T = a.grid("lid")
    a.paint("lid", np.broadcast_to(np.array([0.12, 0.1, 0.09]), S.shape + (3,)), rough=0.5)

    # Lavash: pale dough with brown toast spots and flour.
    S, T = a.grid("lavash")
    dough = np.array([0.86, 0.74, 0.52])
    spots = np.clip((n(S.shape, 13, 5, 4) - 0.58) * 5, 0, 1)
    col = rig.mix(np.broadcast_to(dough, S.shape + (3,)), np.array([0.45, 0.27, 0.12]), spots)
    col = rig.mix(col, np.array([0.96, 0.93, 0.86]), np.clip((n(S.shape, 14, 14) - 0.7) * 3, 0, 1))
    a.paint("lavash", col, rough=0.9)

    # Raw meat: red with fat streaks; the tray is white foam under cling film.
    S, T = a.grid("meat")
    streak = np.abs(np.sin((S * 3 + T * 1.4 + n(S.shape, 15, 3) * 0.8) * math.pi * 3))
    fat = np.clip((0.12 - streak) * 10, 0, 1)
    flesh = np.array([0.55, 0.09, 0.08]) * (0.8 + 0.3 * n(S.shape, 16, 8))[..., None]
    a.paint("meat", rig.mix(flesh, np.array([0.92, 0.82, 0.75]), fat), rough=0.35)
    S, T = a.grid("tray")
    a.paint("tray", np.broadcast_to(np.array([0.88, 0.88, 0.86]), S.shape + (3,)), rough=0.6)

    # The wrap: toasted lavash above, foil paper below, filling at the open end.
    S, T = a.grid("wrap")
    spots = np.clip((n(S.shape, 17, 6, 4) - 0.55) * 4, 0, 1)
    col = rig.mix(np.broadcast_to(np.array([0.82, 0.62, 0.36]), S.shape + (3,)), np.array([0.42, 0.23, 0.1]), spots)
    a.paint("wrap", col, rough=0.85)
    S, T = a.grid("foil")
    crinkle = n(S.shape, 18, 12)
    a.paint("foil", (0.72 + 0.25 * crinkle)[..., None] * np.array([0.95, 0.95, 0.97]), rough=0.3)
    S, T = a.grid("filling")
    bits = n(S.shape, 19, 9, 2)
    col = np.where((bits > 0.6)[..., None], np.array([0.75, 0.1, 0.08]),
                   np.where((bits < 0.35)[..., None], np.array([0.3, 0.55, 0.15]), np.array([0.55, 0.32, 0.18])))
    a.paint("filling", col.astype(np.float32), rough=0.6)

    # Extinguisher: glossy red with a white instruction label facing front (-Z
    # in the game, +Y here: a quarter turn round the lathe).
    S, T = a.grid("ext")
    col = np.broadcast_to(np.array([0.7, 0.04, 0.03]), S.shape + (3,)).copy()
    label = ((np.abs(S - 0.25) < 0.1) & (T > 0.3) & (T < 0.66)).astype(np.float32)
    col = rig.mix(col, np.array([0.92, 0.9, 0.84]), label)
    lines = label * (np.abs(np.sin(T * math.pi * 40)) < 0.25) * (np.abs(S - 0.25) < 0.08)
    col = rig.mix(col, np.array([0.15, 0.12, 0.1]), lines.astype(np.float32) * 0.8)
    band = ((np.abs(S - 0.25) < 0.1) & (np.abs(T - 0.56) < 0.02)).astype(np.float32)
    col = rig.mix(col, np.array([0.08, 0.08, 0.08]), band)
    a.paint("ext", col, rough=0.25 + 0.5 * label)
    S, T = a.grid("brass")
    a.paint("brass", np.array([0.72, 0.56, 0.22]) * (0.85 + 0.15 * n(S.shape, 21, 4))[..., None], rough=0.3)
    S, T = a.grid("gauge")
    d = np.hypot(S - 0.5, T - 0.5)
    col = np.where((d < 0.42)[..., None], np.array([0.94, 0.94, 0.9]), np.array([0.6, 0.6, 0.62]))
    green = ((d < 0.36) & (d > 0.28) & (S > 0.5)).astype(np.float32)
    col = rig.mix(col.astype(np.float32), np.array([0.1, 0.6, 0.2]), green)
    a.paint("gauge", col, rough=0.2)

    # Card reader, seen from above: dark plastic, a lit teal screen at the far
    # end (+Y here), a grid of grey keys at the near end.
    S, T = a.grid("card")
    col = np.broadcast_to(np.array([0.1, 0.1, 0.11]), S.shape + (3,)).copy()
    screen = ((S > 0.14) & (S < 0.86) & (T > 0.56) & (T < 0.9)).astype(np.float32)
    col = rig.mix(col, np.array([0.2, 0.55, 0.4]), screen)
    text = screen * ((np.abs(T - 0.78) < 0.025) | (np.abs(T - 0.68) < 0.02)) * (S < 0.6)
    col = rig.mix(col, np.array([0.75, 0.95, 0.85]), text.astype(np.float32))
    kx, ky = (S - 0.16) / 0.68 * 3, (T - 0.08) / 0.4 * 4
    keys = ((S > 0.16) & (S < 0.84) & (T > 0.08) & (T < 0.48) & (np.fmod(kx, 1) < 0.8) & (np.fmod(ky, 1) < 0.75))
    col = rig.mix(col, np.array([0.5, 0.5, 0.52]), keys.astype(np.float32))
    ok = keys & (kx > 2) & (ky < 1)
    col = rig.mix(col, np.array([0.15, 0.55, 0.15]), ok.astype(np.float32))
    a.paint("card", col, rough=np.where(screen > 0, 0.15, 0.6))

    # Vegetables and the sauce bottle.
    S, T = a.grid("tomato")
    a.paint("tomato", np.array([0.78, 0.1, 0.06]) * (0.85 + 0.15 * n(S.shape, 20, 3))[..., None], rough=0.2)
    S, T = a.grid("cucumber")
    stripes = 0.5 + 0.5 * np.sin(S * math.pi * 16)
    a.paint("cucumber", rig.mix(np.array([0.12, 0.32, 0.08]), np.array([0.32, 0.5, 0.18]), stripes * 0.5),
            rough=0.4)
    S, T = a.grid("onion")
    veins = 0.5 + 0.5 * np.sin(S * math.pi * 20)
    # A red onion, as the salad boxes hold: purple skin with paler veins, a dry tip.
    col = rig.mix(np.array([0.45, 0.12, 0.3]), np.array([0.7, 0.42, 0.58]), veins * 0.45)
    col = rig.mix(col, np.array([0.72, 0.58, 0.4]), rig.smooth(0.8, 0.95, T))
    a.paint("onion", col, rough=0.45)
    S, T = a.grid("metal")
    a.paint("metal", np.broadcast_to(np.array([0.75, 0.75, 0.78]), S.shape + (3,)), rough=0.25)
    S, T = a.grid("sauce")
    label = ((T > 0.35) & (T < 0.7)).astype(np.float32)
    col = rig.mix(np.array([0.85, 0.15, 0.07]), np.array([0.95, 0.92, 0.8]), label)
    a.paint("sauce", col, rough=0.3)


def _lathe(name, atlas, cell, profile, segs=24, cap_top=None, cap_bottom=None):
    """A surface of revolution around Blender's Z from (radius, z) points,
    bottom to top. u runs around, v along the profile (by length). Caps are
    flat discs in their own cells (or none)."""
    bm = bmesh.new()
    uv_layer = bm.loops.layers.uv.new("UVMap")
    lengths = [0.0]
    for (r0, z0), (r1, z1) in zip(profile, profile[1:]):
        lengths.append(lengths[-1] + math.hypot(r1 - r0, z1 - z0))
    total = lengths[-1] or 1.0
    rings = []
    for (r, z) in profile:
        ring = []
        for s in range(segs + 1):
            ang = 2 * math.pi * (s % segs) / segs
            ring.append(bm.verts.new((r * math.cos(ang), r * math.sin(ang), z)))
        rings.append(ring)
    for i in range(len(profile) - 1):
        for s in range(segs):
            vs = (rings[i][s], rings[i][s + 1], rings[i + 1][s + 1], rings[i + 1][s])
            if vs[0] is vs[1] or vs[2] is vs[3]:
                continue
            try:
                f = bm.faces.new(vs)
            except ValueError:
                continue
            for loop, (ds, di) in zip(f.loops, ((0, 0), (1, 0), (1, 1), (0, 1))):
                loop[uv_layer].uv = atlas.uv(cell, (s + ds) / segs, lengths[i + di] / total)
    for cap, ring, up in ((cap_top, rings[-1], True), (cap_bottom, rings[0], False)):
        if cap is None:
            continue
        vs = ring[:segs] if up else list(reversed(ring[:segs]))
        f = bm.faces.new(vs)
        for loop in f.loops:
            x, y, _ = loop.vert.co
            rad = max(profile[-1][0] if up else profile[0][0], 1e-6)
            loop[uv_layer].uv = atlas.uv(cap, 0.5 + 0.5 * x / rad, 0.5 + 0.5 * y / rad)
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-6)
    return _object(name, bm)


def _object(name, bm):
    bm.normal_update()
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    for p in me.polygons:
        p.use_smooth = True
    me.use_auto_smooth = True
    me.auto_smooth_angle = math.radians(50)
    ob = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(ob)
    return ob


def _join(name, parts):
    """One mesh out of several objects (materials and UVs kept)."""
    ctx = bpy.context
    for ob in ctx.scene.objects:
        ob.select_set(False)
    for ob in parts:
        ob.select_set(True)
    ctx.view_layer.objects.active = parts[0]
    bpy.ops.object.join()
    ob = parts[0]
    ob.name = name
    ob.data.name = name
    return ob


def _blob(name, atlas, cell, radii, segs=20, rings=12, bumps=None, seed=0):
    """A squashed sphere (vegetables), uv by longitude and latitude."""
    rng = np.random.default_rng(seed)
    phase = rng.uniform(0, 2 * math.pi, 4)
    profile = []
    for i in range(rings + 1):
        lat = -math.pi / 2 + math.pi * i / rings
        profile.append((max(math.cos(lat), 0.0) * radii[0], math.sin(lat) * radii[2]))
    ob = _lathe(name, atlas, cell, profile, segs)
    if bumps:
        for v in ob.data.vertices:
            ang = math.atan2(v.co.y, v.co.x)
            k = 1 + bumps * (math.sin(5 * ang + phase[0]) * 0.6 + math.sin(3 * ang + phase[1]) * 0.4)
            v.co.x *= k
            v.co.y *= k * radii[1] / radii[0]
    return ob


def build_props(out_path, texture_folder):
    rig.reset()
    atlas = _atlas()
    _paint(atlas)
    images = atlas.save(texture_folder)
    mat = rig.atlas_material("Props", images)

    made = []

    # Cola can: 0.066 across, 0.12 tall, centred (as the template's cylinder).
    can = [(0.0, -0.06), (0.026, -0.06), (0.031, -0.056), (0.033, -0.05), (0.033, 0.045), (0.03, 0.053),
           (0.027, 0.058), (0.0275, 0.06), (0.0, 0.0595)]
    made.append(_lathe("ColaCan", atlas, "can", can, 28))

    # Coffee cup: tapered paper cup 0.11 tall with a snap-on lid, centred.
    cup = _lathe("CoffeeCupBody", atlas, "cup",
                 [(0.0, -0.055), (0.029, -0.055), (0.0375, 0.05)], 28, cap_bottom=None)
    lid = _lathe("CoffeeCupLid", atlas, "lid",
                 [(0.0365, 0.047), (0.0395, 0.05), (0.039, 0.056), (0.03, 0.06), (0.026, 0.063), (0.0, 0.063)], 28)
    made.append(_join("CoffeeCup", [cup, lid]))

    # Lavash: a thin round flatbread 0.3 across that sags a little at its rim.
    prof = [(0.0, 0.008)]
    for i in range(1, 9):
        r = 0.15 * i / 8
        prof.append((r, 0.008 - 0.004 * (i / 8) ** 2))
    prof += [(0.15, -0.006), (0.0, -0.008)]
    lav = _lathe("Lavash", atlas, "lavash", prof, 32)
    rng = np.random.default_rng(3)
    wob = rng.uniform(0, 2 * math.pi, 3)
    for v in lav.data.vertices:
        ang = math.atan2(v.co.y, v.co.x)
        r = math.hypot(v.co.x, v.co.y) / 0.15
        v.co.z += 0.004 * r * r * math.sin(3 * ang + wob[0])
    made.append(lav)

    # Meat tray: a foam tray 0.18 x 0.12 with raw slices heaped on it.
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    bmesh.ops.scale(bm, vec=(0.18, 0.12, 0.015), verts=bm.verts)
    uvl = bm.loops.layers.uv.new("UVMap")
    for f in bm.faces:
        for loop in f.loops:
            loop[uvl].uv = atlas.uv("tray", loop.vert.co.x / 0.18 + 0.5, loop.vert.co.y / 0.12 + 0.5)
    tray = _object("MeatTrayFoam", bm)
    slices = []
    for k, (x, y, z, rot) in enumerate(((-0.03, 0.0, 0.012, 10), (0.025, 0.01, 0.014, -15), (0.0, -0.02, 0.022, 25))):
        sl = _blob(f"MeatSlice{k}", atlas, "meat", (0.05, 0.035, 0.008), 16, 6, bumps=0.12, seed=10 + k)
        sl.rotation_euler = (0, 0, math.radians(rot))
        sl.location = (x, y, z)
        slices.append(sl)
    made.append(_join("MeatTray", [tray] + slices))

    # The ready wrap: a roll 0.22 long and 0.072 across along X, paper round its lower half.
    roll = _lathe("WrapRoll", atlas, "wrap", [(0.0, -0.11), (0.03, -0.108), (0.036, -0.095), (0.036, 0.09),
                                              (0.033, 0.105), (0.0, 0.11)], 20)
    foil = _lathe("WrapFoil", atlas, "foil", [(0.0, -0.113), (0.034, -0.111), (0.0385, -0.1), (0.0385, 0.0),
                                              (0.0375, 0.01)], 20)
    top = _lathe("WrapFilling", atlas, "filling", [(0.0, 0.112), (0.028, 0.108)], 12)
    wrap = _join("ShawarmaWrap", [roll, foil, top])
    wrap.rotation_euler = (0, math.radians(90), 0)  # lying along X
    made.append(wrap)

    # Vegetables and the sauce, at the sizes of the spheres they replace.
    tomato = _blob("TomatoBody", atlas, "tomato", (0.04, 0.04, 0.0375), 20, 12, bumps=0.04, seed=1)
    stalk = _lathe("TomatoStalk", atlas, "cucumber", [(0.012, 0.034), (0.004, 0.038), (0.003, 0.044), (0.0, 0.045)], 8)
    made.append(_join("Tomato", [tomato, stalk]))
    onion = []
    for i in range(13):
        lat = -math.pi / 2 + math.pi * i / 12
        onion.append((max(math.cos(lat), 0.0) * 0.04, math.sin(lat) * 0.036))
    onion[-1] = (0.008, 0.04)
    onion += [(0.003, 0.05), (0.0, 0.052)]
    made.append(_lathe("Onion", atlas, "onion", onion, 20))
    cuc = [(0.0, -0.08)]
    for i in range(1, 12):
        z = -0.08 + 0.16 * i / 12
        cuc.append((0.0225 * math.sin(math.pi * i / 12) ** 0.35, z))
    cuc.append((0.0, 0.08))
    made.append(_lathe("Cucumber", atlas, "cucumber", cuc, 16))
    sauce = [(0.0, -0.07), (0.028, -0.07), (0.03, -0.065), (0.03, 0.05), (0.024, 0.065), (0.01, 0.075),
             (0.008, 0.1), (0.0, 0.102)]
    made.append(_lathe("SauceBottle", atlas, "sauce", sauce, 20))

    # Extinguisher, as the back door's bracket holds it: the body 0.16 across
    # and 0.46 tall round the origin, a brass valve, the lever and its grip
    # behind, a gauge in front, the hose and horn reaching forward (+Y here).
    def box(name, cell, size, at):
        bm = bmesh.new()
        bmesh.ops.create_cube(bm, size=1.0)
        bmesh.ops.scale(bm, vec=size, verts=bm.verts)
        bmesh.ops.translate(bm, vec=at, verts=bm.verts)
        uvl = bm.loops.layers.uv.new("UVMap")
        for f in bm.faces:
            for loop in f.loops:
                co = loop.vert.co
                loop[uvl].uv = atlas.uv(cell, min(max((co.x - at[0]) / size[0] + 0.5, 0), 1),
                                        min(max((co.y - at[1]) / size[1] + 0.5, 0), 1))
        return _object(name, bm)

    def forward(ob, at):
        ob.rotation_euler = (math.radians(-90), 0, 0)  # its own Z along +Y
        ob.location = at
        return ob

    ext = [
        _lathe("ExtBody", atlas, "ext", [(0.0, -0.23), (0.076, -0.23), (0.08, -0.222), (0.08, 0.2), (0.072, 0.245),
                                         (0.048, 0.268), (0.028, 0.275), (0.0, 0.275)], 28),
        _lathe("ExtFoot", atlas, "lid", [(0.0, -0.232), (0.083, -0.232), (0.083, -0.215), (0.0, -0.215)], 28),
        _lathe("ExtValve", atlas, "brass", [(0.0, 0.26), (0.026, 0.26), (0.026, 0.322), (0.0, 0.322)], 14),
        box("ExtLever", "lid", (0.03, 0.15, 0.014), (0.0, -0.03, 0.345)),
        box("ExtGrip", "lid", (0.03, 0.13, 0.012), (0.0, -0.045, 0.315)),
        forward(_lathe("ExtGauge", atlas, "gauge", [(0.0, 0.0), (0.018, 0.0), (0.018, 0.008), (0.0, 0.008)], 16),
                (0.0, 0.024, 0.3)),
        forward(_lathe("ExtHose", atlas, "lid", [(0.0, 0.0), (0.009, 0.0), (0.009, 0.2), (0.0, 0.2)], 10),
                (0.05, 0.02, 0.3)),
        forward(_lathe("ExtHorn", atlas, "lid", [(0.0, 0.0), (0.012, 0.0), (0.03, 0.12), (0.0, 0.12)], 16),
                (0.05, 0.21, 0.3)),
    ]
    made.append(_join("Extinguisher", ext))

    # Card reader: 0.09 wide, 0.16 long, 0.035 thick, keys toward the player.
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    bmesh.ops.scale(bm, vec=(0.09, 0.16, 0.035), verts=bm.verts)
    bmesh.ops.bevel(bm, geom=list(bm.edges), offset=0.004, segments=2, affect='EDGES')
    uvl = bm.loops.layers.uv.new("UVMap")
    for f in bm.faces:
        for loop in f.loops:
            co = loop.vert.co
            top = f.normal.z > 0.7
            u = co.x / 0.09 + 0.5 if top else 0.02
            v = co.y / 0.16 + 0.5 if top else 0.02
            loop[uvl].uv = atlas.uv("card", min(max(u, 0), 1), min(max(v, 0), 1))
    made.append(_object("CardReader", bm))

    for ob in made:
        ob.data.materials.clear()
        ob.data.materials.append(mat)
        # Apply placement into the vertices: the game draws a mesh in its own coordinates.
        ob.select_set(True)
    ctx = bpy.context
    ctx.view_layer.objects.active = made[0]
    bpy.ops.object.transform_apply(location=True, rotation=True, scale=True)
    rig.export(out_path)
