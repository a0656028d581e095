# Renders a model to a PNG under a dim, moody light, to judge it by eye:
# blender -b --factory-startup -P render_preview.py -- <model.glb> <out.png> [clip] [frame] [meshes to show, a,b]
import math
import sys

import bpy
import mathutils
import numpy

# Blender 3.4's glTF importer still uses numpy.bool, which numpy 1.24 removed.
if 'bool' not in numpy.__dict__:
    numpy.bool = bool

args = sys.argv[sys.argv.index("--") + 1:]
src, out = args[0], args[1]
clip = args[2] if len(args) > 2 else ""
frame = int(args[3]) if len(args) > 3 else 0
show = [n for n in (args[4] if len(args) > 4 else "").split(",") if n]  # meshes to show, comma-separated
close = len(args) > 5 and args[5] == "close"

bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=src)
scene = bpy.context.scene
rig = next((o for o in scene.objects if o.type == 'ARMATURE'), None)
meshes = [o for o in scene.objects if o.type == 'MESH']
for m in meshes:
    if show and m.name not in show:
        m.hide_render = True
if rig and clip:
    act = bpy.data.actions.get(clip) or next((a for a in bpy.data.actions if a.name.startswith(clip)), None)
    rig.animation_data_create()
    if rig.animation_data.nla_tracks:
        for t in list(rig.animation_data.nla_tracks):
            rig.animation_data.nla_tracks.remove(t)
    rig.animation_data.action = act
scene.frame_set(frame)
bpy.context.view_layer.update()

lo = mathutils.Vector((1e9, 1e9, 1e9))
hi = -lo
for m in meshes:
    if m.hide_render:
        continue
    dg = bpy.context.evaluated_depsgraph_get()
    ev = m.evaluated_get(dg)
    for v in ev.data.vertices:
        w = ev.matrix_world @ v.co
        lo = mathutils.Vector(map(min, lo, w))
        hi = mathutils.Vector(map(max, hi, w))
centre = (lo + hi) / 2
size = max(hi.z - lo.z, hi.x - lo.x)
floor = lo.z
if close:
    # Frame the head and shoulders.
    size = (hi.z - lo.z) * 0.28
    centre = mathutils.Vector((centre.x, centre.y, hi.z - size * 0.45))

world = bpy.data.worlds.new("Night")
world.use_nodes = True
world.node_tree.nodes["Background"].inputs[0].default_value = (0.004, 0.005, 0.008, 1)
scene.world = world
ground = bpy.data.meshes.new("Ground")
ground.from_pydata([(-20, -20, floor), (20, -20, floor), (20, 20, floor), (-20, 20, floor)], [], [(0, 1, 2, 3)])
g = bpy.data.objects.new("Ground", ground)
gm = bpy.data.materials.new("Asphalt")
gm.use_nodes = True
gm.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.03, 0.03, 0.03, 1)
ground.materials.append(gm)
scene.collection.objects.link(g)


def light(kind, loc, energy, color, size=0.3):
    ld = bpy.data.lights.new(kind + str(loc), kind)
    ld.energy = energy
    ld.color = color
    if kind == 'SPOT':
        ld.spot_size = math.radians(60)
        ld.spot_blend = 0.6
    ld.shadow_soft_size = size
    ob = bpy.data.objects.new(ld.name, ld)
    ob.location = loc
    d = centre - mathutils.Vector(loc)
    ob.rotation_euler = d.to_track_quat('-Z', 'Y').to_euler()
    scene.collection.objects.link(ob)


# A sodium street lamp above and to one side, a cold fill from the kiosk's window.
light('SPOT', (centre.x - size * 0.6, centre.y + size * 0.5, hi.z + size * 0.6), 260 * size * size, (1.0, 0.72, 0.42))
light('POINT', (centre.x + size * 0.7, centre.y + size * 1.2, centre.z), 25 * size * size, (0.45, 0.6, 1.0))
light('POINT', (centre.x + size * 0.2, centre.y - size * 0.9, hi.z), 30 * size * size, (0.5, 0.55, 0.7))

cam_d = bpy.data.cameras.new("Cam")
cam_d.lens = 50
cam = bpy.data.objects.new("Cam", cam_d)
dist = size * 1.75
cam.location = (centre.x + dist * 0.35, centre.y + dist, centre.z + size * 0.05)
cam.rotation_euler = (centre - cam.location).to_track_quat('-Z', 'Y').to_euler()
scene.collection.objects.link(cam)
scene.camera = cam

scene.render.engine = 'CYCLES'
scene.cycles.device = 'CPU'
scene.cycles.samples = 24
scene.cycles.use_denoising = False
scene.render.resolution_x = 360
scene.render.resolution_y = 480
scene.view_settings.view_transform = 'Filmic'
scene.view_settings.look = 'Medium High Contrast'
scene.render.filepath = out
bpy.ops.render.render(write_still=True)
