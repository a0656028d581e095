# Shared kit for the character scripts: procedural meshes (lofted tubes, a
# sculpted head), an armature with envelope-style weights, generated texture
# atlases, keyed clips and the glTF export. Runs inside Blender's Python.
#
# Coordinates here are Blender's: X is the character's right, Y its front,
# Z up. The exporter turns that into glTF's Y up with the character facing -Z,
# which is the game's forward.
import math
import os

import bpy
import bmesh
import mathutils
import numpy as np

FPS = 30
ATLAS = 256  # texels; a phone holds this easily


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    scene.frame_end = 60
    return scene


# ---------------------------------------------------------------- texture atlas

class Atlas:
    """A square atlas split into named cells. Each cell is painted by a
    function of its local (s, t) grid, for colour, roughness and height."""

    def __init__(self, name, size=ATLAS):
        self.name = name
        self.size = size
        self.color = np.zeros((size, size, 3), np.float32)
        self.rough = np.full((size, size), 0.8, np.float32)
        self.height = np.zeros((size, size), np.float32)
        self.cells = {}

    def cell(self, name, x, y, w, h):
        # Pixel rectangle from the bottom-left corner, in the image's own (u, v) order.
        self.cells[name] = (x, y, w, h)

    def grid(self, name):
        x, y, w, h = self.cells[name]
        s = (np.arange(w) + 0.5) / w
        t = (np.arange(h) + 0.5) / h
        S, T = np.meshgrid(s, t)
        return S, T

    def paint(self, name, color, rough=None, height=None):
        x, y, w, h = self.cells[name]
        self.color[y:y + h, x:x + w] = color
        if rough is not None:
            self.rough[y:y + h, x:x + w] = rough
        if height is not None:
            self.height[y:y + h, x:x + w] = height

    def uv(self, name, s, t):
        # Cell-local (s, t) in 0..1 to atlas UV, kept a texel inside the cell so
        # mipmaps do not bleed the neighbour in.
        x, y, w, h = self.cells[name]
        pad = 1.0
        u = (x + pad + s * (w - 2 * pad)) / self.size
        v = (y + pad + t * (h - 2 * pad)) / self.size
        return u, v

    def normal_map(self, strength=2.0):
        gy, gx = np.gradient(self.height * self.size)
        n = np.dstack([-gx * strength, -gy * strength, np.ones_like(gx)])
        n /= np.linalg.norm(n, axis=2, keepdims=True)
        return n * 0.5 + 0.5

    def save(self, folder):
        os.makedirs(folder, exist_ok=True)
        base = save_image(f"{self.name}_base", self.color, folder, quality=90)
        rough = np.dstack([np.ones_like(self.rough), self.rough, np.zeros_like(self.rough)])
        mr = save_image(f"{self.name}_mr", rough, folder, quality=90)
        nrm = save_image(f"{self.name}_normal", self.normal_map(), folder, quality=92)
        mr.colorspace_settings.name = 'Non-Color'
        nrm.colorspace_settings.name = 'Non-Color'
        return base, mr, nrm


def save_image(name, rgb, folder, quality=90):
    """Writes an RGB array (rows from the bottom) as JPEG and loads it back, so
    the exporter embeds the small file as it is."""
    h, w, _ = rgb.shape
    img = bpy.data.images.new(name + "_src", w, h, alpha=False)
    rgba = np.dstack([np.clip(rgb, 0, 1), np.ones((h, w), np.float32)]).astype(np.float32)
    img.pixels.foreach_set(rgba.ravel())
    scene = bpy.context.scene
    scene.view_settings.view_transform = 'Standard'
    scene.view_settings.look = 'None'
    scene.view_settings.exposure = 0
    scene.view_settings.gamma = 1
    scene.display_settings.display_device = 'sRGB'
    settings = scene.render.image_settings
    settings.file_format = 'JPEG'
    settings.color_mode = 'RGB'
    settings.quality = quality
    path = os.path.join(folder, name + ".jpg")
    img.save_render(path, scene=scene)
    bpy.data.images.remove(img)
    out = bpy.data.images.load(path)
    out.name = name
    return out


def noise(shape, seed, scale=1.0, octaves=3):
    """Smooth value noise, deterministic from its seed."""
    rng = np.random.default_rng(seed)
    h, w = shape
    out = np.zeros(shape, np.float32)
    amp, total = 1.0, 0.0
    for o in range(octaves):
        n = max(2, int(4 * scale * (2 ** o)))
        g = rng.random((n + 1, n + 1)).astype(np.float32)
        ys = np.linspace(0, n, h, endpoint=False)
        xs = np.linspace(0, n, w, endpoint=False)
        y0 = ys.astype(int)
        x0 = xs.astype(int)
        fy = (ys - y0)[:, None]
        fx = (xs - x0)[None, :]
        fy = fy * fy * (3 - 2 * fy)
        fx = fx * fx * (3 - 2 * fx)
        a = g[y0][:, x0]
        b = g[y0][:, x0 + 1]
        c = g[y0 + 1][:, x0]
        d = g[y0 + 1][:, x0 + 1]
        out += amp * ((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy)
        total += amp
        amp *= 0.5
    return out / total


def fabric(shape, seed, weave=24, depth=0.5):
    """Colour variation and a woven height field for cloth."""
    h, w = shape
    S, T = np.meshgrid(np.arange(w), np.arange(h))
    height = (np.sin(S * 2 * math.pi / (w / weave)) * np.sin(T * 2 * math.pi / (h / weave))) * 0.02 * depth
    n = noise(shape, seed, 2.0)
    return n, height


def ellipse(S, T, cs, ct, rs, rt):
    return ((S - cs) / rs) ** 2 + ((T - ct) / rt) ** 2


def mix(a, b, m):
    m = np.clip(m, 0, 1)[..., None]
    return a * (1 - m) + np.asarray(b, np.float32) * m


def smooth(edge0, edge1, x):
    t = np.clip((x - edge0) / (edge1 - edge0), 0, 1)
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- meshes

class Part:
    def __init__(self, name, bones, rigid=False, material=0):
        self.name = name
        self.bones = bones      # bones this part may follow
        self.rigid = rigid      # follows bones[0] only
        self.material = material
        self.weigh = None       # optional: position -> {bone: weight}, instead of distances
        self.verts = []
        self.uvs = []
        self.faces = []


class MeshBuilder:
    def __init__(self):
        self.parts = []

    def part(self, name, bones, rigid=False, material=0):
        p = Part(name, bones, rigid, material)
        self.parts.append(p)
        return p


def _frame(t, ref):
    n = ref - np.dot(ref, t) * t
    if np.linalg.norm(n) < 1e-6:
        n = np.array([0, 0, 1.0]) - np.dot([0, 0, 1.0], t) * t
    n /= np.linalg.norm(n)
    b = np.cross(t, n)
    return n, b


def tube(part, atlas, cell, path, rx, ry, segs=10, shape=2.0, ref=(0, 1, 0), cap0=False, cap1=False,
         offsets=None, u_range=(0.0, 1.0)):
    """A loft of superelliptic rings along a polyline. rx: half width across
    (side), ry: half depth (front). Texture u runs around (0.5 is the front,
    the seam at the back), v along the path."""
    path = np.asarray(path, float)
    n = len(path)
    rx = np.broadcast_to(np.asarray(rx, float), (n,))
    ry = np.broadcast_to(np.asarray(ry, float), (n,))
    ref = np.asarray(ref, float)
    lengths = np.concatenate([[0], np.cumsum(np.linalg.norm(np.diff(path, axis=0), axis=1))])
    vs = lengths / max(lengths[-1], 1e-6)
    base = len(part.verts)
    for i in range(n):
        if i == 0:
            t = path[1] - path[0]
        elif i == n - 1:
            t = path[-1] - path[-2]
        else:
            t = path[i + 1] - path[i - 1]
        t = t / np.linalg.norm(t)
        fr, side = _frame(t, ref)
        off = np.zeros(3) if offsets is None else np.asarray(offsets[i], float)
        for j in range(segs + 1):
            u = j / segs
            a = 2 * math.pi * u - math.pi / 2
            c, s = math.cos(a), math.sin(a)
            ce = math.copysign(abs(c) ** (2 / shape), c)
            se = math.copysign(abs(s) ** (2 / shape), s)
            p = path[i] + off + side * (rx[i] * ce) + fr * (ry[i] * se)
            part.verts.append(p)
            uu = u_range[0] + (u_range[1] - u_range[0]) * u
            part.uvs.append(atlas.uv(cell, uu, vs[i]))
    w = segs + 1
    for i in range(n - 1):
        for j in range(segs):
            a = base + i * w + j
            part.faces.append((a, a + 1, a + w + 1, a + w))
    for cap, i in ((cap0, 0), (cap1, n - 1)):
        if not cap:
            continue
        centre = len(part.verts)
        part.verts.append(path[i] + (np.zeros(3) if offsets is None else np.asarray(offsets[i], float)))
        part.uvs.append(atlas.uv(cell, 0.5, vs[i]))
        for j in range(segs):
            a = base + i * w + j
            part.faces.append((a, a + 1, centre) if i == 0 else (a + 1, a, centre))


def sphere_grid(part, atlas, cell, centre, radii, displace=None, lon_segs=20, lat_segs=14,
                lat_range=(-math.pi / 2, math.pi / 2), lat_of_lon=None, u_warp=0.6):
    """A sculpted ellipsoid: lon 0 faces front (+Y), the seam at the back.
    displace(lon, lat) -> metres along the normal. Texture u is warped so that
    the front (the face) gets most of the texels."""
    cx, cy, cz = centre
    ax, ay, az = radii
    base = len(part.verts)
    rows = lat_segs + 1
    cols = lon_segs + 1
    for i in range(rows):
        for j in range(cols):
            lon = -math.pi + 2 * math.pi * j / lon_segs
            if lat_of_lon is not None:
                lo = lat_of_lon(lon)
                lat = lo + (lat_range[1] - lo) * i / lat_segs
            else:
                lat = lat_range[0] + (lat_range[1] - lat_range[0]) * i / lat_segs
            d = np.array([math.sin(lon) * math.cos(lat), math.cos(lon) * math.cos(lat), math.sin(lat)])
            p = np.array([cx + ax * d[0], cy + ay * d[1], cz + az * d[2]])
            if displace is not None:
                nrm = np.array([d[0] / ax, d[1] / ay, d[2] / az])
                nrm /= np.linalg.norm(nrm)
                p = p + nrm * displace(lon, lat)
            part.verts.append(p)
            part.uvs.append(atlas.uv(cell, head_u(lon, u_warp), head_v(lat)))
    for i in range(rows - 1):
        for j in range(lon_segs):
            a = base + i * cols + j
            part.faces.append((a, a + cols, a + cols + 1, a + 1))


def head_u(lon, warp=0.6):
    x = lon / math.pi
    return 0.5 + 0.5 * math.copysign(abs(x) ** warp, x)


def head_v(lat):
    return lat / math.pi + 0.5


def gauss(lon, lat, clon, clat, slon, slat):
    return math.exp(-(((lon - clon) / slon) ** 2 + ((lat - clat) / slat) ** 2))


# ---------------------------------------------------------------- armature

def make_armature(name, bones):
    """bones: list of (name, head, tail, parent). Each bone's local Z is turned
    towards the front (or up, for bones that point forward), so poses read
    the same on both sides."""
    arm = bpy.data.armatures.new(name)
    ob = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(ob)
    bpy.context.view_layer.objects.active = ob
    ob.select_set(True)
    bpy.ops.object.mode_set(mode='EDIT')
    for bname, head, tail, parent in bones:
        b = arm.edit_bones.new(bname)
        b.head = head
        b.tail = tail
        d = np.asarray(tail, float) - np.asarray(head, float)
        d /= np.linalg.norm(d)
        b.align_roll((0, 0, 1) if abs(d[1]) > 0.7 else (0, 1, 0))
        if parent:
            b.parent = arm.edit_bones[parent]
            b.use_connect = False
    bpy.ops.object.mode_set(mode='OBJECT')
    segs = {}
    for bname, head, tail, parent in bones:
        segs[bname] = (np.asarray(head, float), np.asarray(tail, float))
    return ob, segs


def _seg_dist(p, a, b):
    ab = b - a
    t = np.clip(np.dot(p - a, ab) / max(np.dot(ab, ab), 1e-12), 0, 1)
    return np.linalg.norm(p - (a + t * ab))


def build_mesh(name, builder, rig, segs, materials, falloff=5.0):
    """Joins the parts into one skinned mesh object bound to the armature.
    Within a part, vertices at the same place are welded (texture seams live
    on the face corners), so the shading runs smoothly over seams and poles."""
    verts, faces, corner_uvs, mats, weights = [], [], [], [], []
    for part in builder.parts:
        seen = {}
        remap = []
        for v in part.verts:
            p = np.asarray(v, float)
            key = tuple(np.round(p, 6))
            if key in seen:
                remap.append(seen[key])
                continue
            if part.weigh is not None:
                w = part.weigh(p)
            elif part.rigid or len(part.bones) == 1:
                w = {part.bones[0]: 1.0}
            else:
                ds = [(max(_seg_dist(p, *segs[b]), 0.004), b) for b in part.bones]
                ws = [(d ** -falloff, b) for d, b in ds]
                ws.sort(reverse=True)
                ws = ws[:3]
                total = sum(x for x, _ in ws)
                w = {b: x / total for x, b in ws if x / total > 0.02}
                total = sum(w.values())
                w = {b: x / total for b, x in w.items()}
            seen[key] = len(verts)
            remap.append(len(verts))
            weights.append(w)
            verts.append(tuple(p))
        for f in part.faces:
            idx, uvs = [], []
            for i in f:
                if remap[i] not in idx:
                    idx.append(remap[i])
                    uvs.append(part.uvs[i])
            if len(idx) < 3:
                continue  # collapsed onto a pole
            faces.append(tuple(idx))
            corner_uvs.append(uvs)
            mats.append(part.material)
    me = bpy.data.meshes.new(name)
    me.from_pydata(verts, [], faces)
    uvl = me.uv_layers.new(name="UVMap")
    for poly in me.polygons:
        for k, li in enumerate(poly.loop_indices):
            uvl.data[li].uv = corner_uvs[poly.index][k]
        poly.use_smooth = True
        poly.material_index = mats[poly.index]
    for m in materials:
        me.materials.append(m)
    me.validate()
    if len(me.vertices) != len(verts):
        raise RuntimeError(f"{name}: the mesh lost vertices when checked")
    bm = bmesh.new()
    bm.from_mesh(me)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    bm.to_mesh(me)
    bm.free()
    ob = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(ob)
    ob.parent = rig
    groups = {}
    for b in segs:
        groups[b] = ob.vertex_groups.new(name=b)
    for i, w in enumerate(weights):
        for b, x in w.items():
            groups[b].add([i], x, 'REPLACE')
    mod = ob.modifiers.new("Armature", 'ARMATURE')
    mod.object = rig
    return ob


def atlas_material(name, images, rough_scale=1.0):
    base, mr, nrm = images
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nt = m.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    t_base = nt.nodes.new('ShaderNodeTexImage')
    t_base.image = base
    nt.links.new(t_base.outputs['Color'], bsdf.inputs['Base Color'])
    t_mr = nt.nodes.new('ShaderNodeTexImage')
    t_mr.image = mr
    sep = nt.nodes.new('ShaderNodeSeparateColor')
    nt.links.new(t_mr.outputs['Color'], sep.inputs['Color'])
    nt.links.new(sep.outputs['Green'], bsdf.inputs['Roughness'])
    nt.links.new(sep.outputs['Blue'], bsdf.inputs['Metallic'])
    t_n = nt.nodes.new('ShaderNodeTexImage')
    t_n.image = nrm
    nm = nt.nodes.new('ShaderNodeNormalMap')
    nt.links.new(t_n.outputs['Color'], nm.inputs['Color'])
    nt.links.new(nm.outputs['Normal'], bsdf.inputs['Normal'])
    bsdf.inputs['Specular'].default_value = 0.35
    m.use_backface_culling = True
    return m


def flat_material(name, color, roughness=0.9):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs['Base Color'].default_value = (*color, 1)
    bsdf.inputs['Roughness'].default_value = roughness
    m.use_backface_culling = True
    return m


def glow_material(name, color, strength=4.0):
    """A flat colour that also shines (eyes): the game draws emission over 1 as glowing."""
    m = flat_material(name, color, roughness=0.3)
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs['Emission'].default_value = (*color, 1)
    bsdf.inputs['Emission Strength'].default_value = strength
    return m


# ---------------------------------------------------------------- clips

AXES = {'x': (1, 0, 0), 'y': (0, 1, 0), 'z': (0, 0, 1)}


def world_rot(x=0.0, y=0.0, z=0.0):
    """Armature-space rotation from degrees about the character's right (x),
    front (y) and up (z) axes, applied z, then y, then x."""
    q = mathutils.Quaternion(AXES['x'], math.radians(x))
    q = q @ mathutils.Quaternion(AXES['y'], math.radians(y))
    q = q @ mathutils.Quaternion(AXES['z'], math.radians(z))
    return q


def add_clip(rig, name, keys, interpolation='LINEAR'):
    """keys: list of (frame, pose) where pose maps a bone to (x, y, z) degrees
    in armature axes, or '<bone>@loc' to an (x, y, z) offset in metres. Every
    bone keyed anywhere in the clip is keyed on every frame listed, so the
    clip is complete on its own."""
    act = bpy.data.actions.new(name)
    rig.animation_data_create()
    rig.animation_data.action = act
    rot_bones = sorted({b for _, pose in keys for b in pose if '@' not in b})
    loc_bones = sorted({b.split('@')[0] for _, pose in keys for b in pose if b.endswith('@loc')})
    for pb in rig.pose.bones:
        pb.rotation_mode = 'QUATERNION'
    prev = {}
    for frame, pose in keys:
        for b in rot_bones:
            pb = rig.pose.bones[b]
            rest = pb.bone.matrix_local.to_quaternion()
            q = rest.inverted() @ world_rot(*pose.get(b, (0, 0, 0))) @ rest
            if b in prev and prev[b].dot(q) < 0:
                q.negate()
            prev[b] = q.copy()
            pb.rotation_quaternion = q
            pb.keyframe_insert("rotation_quaternion", frame=frame, group=b)
        for b in loc_bones:
            pb = rig.pose.bones[b]
            rest = pb.bone.matrix_local.to_3x3()
            off = mathutils.Vector(pose.get(b + '@loc', (0, 0, 0)))
            pb.location = rest.inverted() @ off
            pb.keyframe_insert("location", frame=frame, group=b)
    for fc in act.fcurves:
        for k in fc.keyframe_points:
            k.interpolation = interpolation
    track = rig.animation_data.nla_tracks.new()
    track.name = name
    strip = track.strips.new(name, int(keys[0][0]), act)
    strip.name = name
    rig.animation_data.action = None
    for pb in rig.pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)
    return act


def export(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format='GLB', export_animations=True, export_skins=True,
        export_force_sampling=False, export_nla_strips=True, export_def_bones=False,
        export_image_format='AUTO', export_texcoords=True, export_normals=True,
        export_tangents=False, export_colors=False, export_cameras=False, export_lights=False,
        export_extras=False, export_yup=True, export_apply=False, export_morph=False,
        export_optimize_animation_size=False)
