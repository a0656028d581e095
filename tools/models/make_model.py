# Entry point: blender -b --factory-startup -P make_model.py -- <model> <out.glb> <texture folder>
import os
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import visitors  # noqa: E402
import threats  # noqa: E402
import props  # noqa: E402

MODELS = {
    "visitor_worker": lambda o, t: visitors.build("worker", o, t),
    "visitor_student": lambda o, t: visitors.build("student", o, t),
    "visitor_pensioner": lambda o, t: visitors.build("pensioner", o, t),
    "visitor_clerk": lambda o, t: visitors.build("clerk", o, t),
    "screamer": threats.build_screamer,
    "underground_creature": threats.build_creature,
    "door_creature": threats.build_door_creature,
    "props": props.build_props,
}

args = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
if len(args) != 3 or args[0] not in MODELS:
    print("usage: blender -b --factory-startup -P make_model.py -- <%s> <out.glb> <texture folder>" % "|".join(MODELS))
    sys.exit(2)
MODELS[args[0]](args[1], args[2])
