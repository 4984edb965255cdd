#!/usr/bin/env python3
# Writes show.json, the example show, from the few building blocks below
# (backdrop, fades, beat-driven expressions). The build packs show.json only;
# run this after editing:  python3 examples/first-show/make-show-json.py examples/first-show/show.json
import json

END = 63.5
def kick(scale):
    """The kick drum's loudness times scale (expressions have no parentheses)."""
    return "%g*fft(1)+%g*fft(2)" % (scale, scale)


def keys(*pairs, shape="linear"):
    return [{"time": t, "value": v, "shape": shape} for t, v in pairs]

def env(*pairs, shape="linear"):
    return {"envelope": {"class": "Envelope", "keys": keys(*pairs, shape=shape)}}

def venv(n, *frames, shape="linear"):
    """frames: (time, [components])"""
    names = "xyzw"[:n]
    e = {"class": "Vector%dEnvelope" % n}
    for i, c in enumerate(names):
        e[c] = {"class": "Envelope", "keys": keys(*[(t, v[i]) for t, v in frames], shape=shape)}
    return {"envelope": e}

def sel(text, mode=0):
    return {"class": "SEL", "source": text, "combineMode": mode}

def fade(start, end, rgb=(1, 1, 1), alpha=1.0, fin=1.0, fout=1.0):
    r, g, b = rgb
    frames = [(start, [r, g, b, 0]), (start + fin, [r, g, b, alpha]), (end - fout, [r, g, b, alpha]), (end, [r, g, b, 0])]
    return venv(4, *frames)

def image(name, start, end, texture=None, w=640, h=480, pos=(320, 240), mode=0, **variables):
    v = {"Width": w, "Height": h, "Position": list(pos), "DrawMode": mode}
    if texture:
        v["Texture"] = texture
    v.update(variables)
    return {"class": "ImageEffect", "name": name, "startTime": start, "endTime": end, "variables": v}

def text(name, start, end, words, pos=(320, 240), mode=0, **variables):
    v = {"Font": "sans.ttf", "Text": words, "Position": list(pos), "DrawMode": mode}
    v.update(variables)
    return {"class": "TextEffect", "name": name, "startTime": start, "endTime": end, "variables": v}

def target(name, start, end, to, clear=0, colour=(0, 0, 0, 1)):
    return {"class": "RenderTargetEffect", "name": name, "startTime": start, "endTime": end,
            "variables": {"RenderTarget": to, "ClearMask": clear, "Color": list(colour)}}

def effect(cls, name, start, end, **variables):
    return {"class": cls, "name": name, "startTime": start, "endTime": end, "variables": variables}

def sequence(name, start, end, children):
    return {"class": "Sequence", "name": name, "startTime": start, "endTime": end, "children": children}

def backdrop(start, end):
    """Sky, rising sun with a beating glow, and the neon floor."""
    return [
        image("sky", start, end, "sky.png", Color=fade(start, end, fin=2.0 if start == 0 else 0.01, fout=0.01)),
        image("sun glow", start, end, "glow.png", 520, 520, mode=9,
              Position=venv(2, (0, [320, 420]), (8, [320, 230]), (64, [320, 230]), shape="tcb"),
              Color={"value": [1, 0.5, 0.6, 0.6], "functionW": sel(kick(0.6))},
              Scale={"value": [1, 1], "functionX": sel(kick(0.25)), "functionY": sel(kick(0.25))}),
        image("sun", start, end, "sun.png", 256, 256,
              Position=venv(2, (0, [320, 430]), (8, [320, 230]), (64, [320, 230]), shape="tcb")),
        image("floor", start, end, "grid.png", 1280, 640, pos=(320, 560), mode=9,
              Color={"value": [1, 1, 1, 0.8], "functionW": sel(kick(0.4))},
              Scale={"value": [1, 0.45]},
              PivotPoint=[0, -320]),
    ]

# ---- Creation bursts and the tunnel ------------------------------------------
# Coordinates of the bursts are in the unit square (y down); the sun stands at
# (0.5, 0.48) once it has risen. Bursts are born on the beat: each copy of a
# burst effect makes one element per beat (Frequency 2 at 120 BPM) with an
# angle of its own, so that every beat brings `copies` elements at once.

SUN = [0.5, 0.479]

def tunnel_flight(start, end):
    """Approach a checkered tube, fly through it with its walls beating to the kick,
    and leave it at its end into the sunrise."""
    return [effect("TunnelEffect", "tunnel", start, end, Texture="checker.png", DrawMode=9,
                   **{"Z Position": env((start, -40), (start + 1.5, 0), (end - 1.5, 30), (end, 110), shape="tcb"),
                      "Linear Amplitude": {"value": 0.2, "function": sel(kick(1.5))},
                      "Linear Speed": 6, "Circular Speed": 4, "Circular Amplitude": 0.3,
                      "Rotation": env((start, 0), (end, 25), shape="tcb")})]

def bursts(cls, name, start, end, copies, **variables):
    return [effect(cls, name, start, end, Frequency=2, **variables) for _ in range(copies)]

def sun_rays(start, end):
    """Warm strokes of light converging on the risen sun, eight a beat."""
    return bursts("CreationRaysEffect", "sun rays", start, end, 8, Texture="glow.png", DrawMode=9,
                  Position=SUN, Color=[1, 0.75, 0.45, 0.9], LineSize=3, Size=0.14, Radius=0.55,
                  Duration=0.5, Randomness=0.03)

def sun_squares(start, end):
    """Squares cut from the sun picture flying through it, six a beat."""
    return bursts("CreationQuadsEffect", "sun squares", start, end, 6, Texture="sun.png", DrawMode=0,
                  Position=SUN, Color=[1, 1, 1, 1], Size=0.09, Radius=0.7, Duration=1.0, Randomness=0.1)
# --- Explosions -------------------------------------------------------------
# Both draw in the unit square (y down). On the last bar of the spin the
# picture cracks on the beat and its shards fly apart, over black.
def shatter():
    return sequence("shatter", 45, 48, [
        image("shatter black", 46, 48, None, mode=0, Color=[0, 0, 0, 1]),
        effect("KnifeExplosionEffect", "shards", 45, 48, Texture="scene", Knives=14, Randomness=0.15,
               DrawMode=0, Gravity=0.5,
               Outline=env((45, 0), (46, 1.5), (47, 0)),
               Explode=env((46, 0), (47, 0.15), (48, 0.7)),
               Angle=env((46, 0), (48, 20)),
               Color=venv(4, (45, [1, 1, 1, 1]), (47, [1, 1, 1, 1]), (48, [1, 1, 1, 0]))),
    ])

# At the very end the sun stays while the world goes black, then crumbles
# on the beat into glowing dust, one speck per pixel, pulsing with the kick,
# gone before the last half second. It lies exactly over the backdrop's sun,
# under the closing words.
def sun_dust():
    return [effect("BitmapExplosionEffect", "sun dust", 60, END, Texture="sun.png", Particle="glow.png",
                   DrawMode=0, Position=[0.5, 230 / 480], Width=256 / 640, Height=256 / 480,
                   Explode=env((61.5, 0), (62.5, 0.5), (63, 1.2)),
                   Scale={"value": 1, "function": sel(kick(0.06))},
                   Color=venv(4, (60, [1, 1, 1, 1]), (62.25, [1, 1, 1, 1]), (63, [1, 0.6, 0.4, 0])))]



# ---------------------------------------------------------------------------
# The 3D stage (4-16 s, under the intro's title): a chrome torus over a neon
# floor between two rows of pillars, lit by three coloured lights, seen by
# two orbiting camera rigs that cut on the beat. Nodes are static, so motion
# comes from the camera list: one camera per quarter beat along each rig's
# path, and the scene effect's time offset speeds the path up towards the end.
import math

STAGE_START, STAGE_END = 4.0, 16.0
STAGE_STEP = 0.125  # a quarter beat at 120 BPM

def look_at(eye, target):
    """Heading, pitch and bank for a camera at eye looking at target, level.
    The view is RotY(-h)·RotX(-p)·RotZ(-b)·T(-eye) with the engine's
    matrices, i.e. the standard rotation Ry(h)·Rx(p)·Rz(b) taking world to
    eye space: its rows are the camera's right, up and back axes."""
    f = [t - e for t, e in zip(target, eye)]
    n = math.sqrt(sum(c * c for c in f))
    f = [c / n for c in f]
    r = [f[1] * 0 - f[2] * 1, f[2] * 0 - f[0] * 0, f[0] * 1 - f[1] * 0]  # f x up
    n = math.sqrt(sum(c * c for c in r))
    r = [c / n for c in r]
    u = [r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]]
    k = [-c for c in f]
    pitch = math.asin(max(-1.0, min(1.0, -u[2])))
    bank = math.atan2(u[0], u[1])
    heading = math.atan2(r[2], k[2])
    return [heading, pitch, bank]

def aim(direction):
    """Heading and pitch that turn a light's direction, the third row of its
    world matrix, (sin h, -cos h sin p, cos h cos p), onto `direction`."""
    n = math.sqrt(sum(c * c for c in direction))
    x, y, z = (c / n for c in direction)
    return [round(math.asin(x), 5), round(math.atan2(-y, z), 5), 0]

def stage_camera(name, eye, target, fov):
    return {"class": "PerspectiveCamera", "name": name, "position": [round(c, 3) for c in eye],
            "rotation": [round(a, 5) for a in look_at(eye, target)], "near": 1, "far": 400, "fieldOfView": fov}

def orbit_eye(t):
    """The wide rig: a slow circle high around the torus."""
    a = 0.35 + t * 0.22
    return [50 * math.sin(a), 17 + 5 * math.sin(t * 0.5), 50 * math.cos(a)]

def low_eye(t):
    """The close rig: low over the floor, circling the other way."""
    a = 2.6 - t * 0.3
    return [19 * math.sin(a), 5, 19 * math.cos(a)]

def stage_cameras():
    """(camera nodes, camera list): the wide rig alone while the kick comes in,
    then the rigs take turns every two beats once the snare joins at 8 s."""
    nodes, entries = [], []
    steps = int(round((STAGE_END - STAGE_START) / STAGE_STEP)) + 16  # room for the offset's speed-up
    for i in range(steps):
        t = i * STAGE_STEP
        wide = STAGE_START + t < 8 or int(t) % 2 == 0
        name = "%s %03d" % ("wide" if wide else "close", i)
        if wide:
            nodes.append(stage_camera(name, orbit_eye(t), [0, 7, 0], 50))
        else:
            nodes.append(stage_camera(name, low_eye(t), [0, 6.5, 0], 62))
        entries.append({"camera": name, "start": t})
    return nodes, entries

# ---- What the stage's controllers do ----------------------------------------
# Controllers run on the scene's time, which the scene effect's time offset
# runs faster from 10 s on; beats are placed by the track's time and moved
# into the scene's, so that what happens on the beat stays on it.

def stage_scene_time(track_time):
    offset = -STAGE_START if track_time <= 10 else -STAGE_START + 1.5 * (track_time - 10) / (STAGE_END - 10)
    return track_time + offset

STAGE_BEATS = [stage_scene_time(STAGE_START + 0.5 * k) for k in range(int((STAGE_END - STAGE_START) * 2))]

def key(t, v, shape="linear"):
    return {"time": round(t, 4), "value": round(v, 4), "shape": shape}

def envelope(key_list):
    return {"class": "Envelope", "keys": key_list}

def kicks(beats, peak, hold=0.0, fall=0.35):
    """A value that jumps to peak on each beat (a beat's own sign if peak is
    a function of the beat's index) and falls back to 0."""
    out = []
    for i, b in beats:
        p = peak(i) if callable(peak) else peak
        out += [key(b, p, "stepped")] + ([key(b + hold, p)] if hold else []) + [key(b + fall, 0)]
    return out

def controller(cls, **variables):
    return {"class": cls, "variables": variables}

def transform(position, rotation=None):
    """A transform controller: the node's position (and rotation) by
    variables, as the lag controller and the solver's target need."""
    v = {"Position": position}
    if rotation is not None:
        v["Rotation"] = rotation
    return controller("TransformController", **v)

def model(name, mesh, position=(0, 0, 0), controllers=(), **fields):
    m = {"class": "Model", "name": name, "mesh": mesh, "position": list(position)}
    if controllers:
        m["controllers"] = list(controllers)
    m.update(fields)
    return m

def group(name, children, position=(0, 0, 0), **fields):
    g = {"class": "Group", "name": name, "position": list(position), "children": children}
    g.update(fields)
    return g

def torus_ripple():
    """Waves run round the torus, as high as the kick is loud."""
    amplitude = {"value": 0.35, "function": sel(kick(1.0))}
    # Centred on the ring itself, so that the waves run round it.
    return controller("SinWaveController", Axis=1, Center=[7, 0, 0], **{"Amplitude 1": amplitude,
                      "Amplitude 2": amplitude, "Wave": 0.25, "Phase": {"value": 0, "function": sel("time*0.6")},
                      "Flex": 1})

def twisting_columns():
    """Two neon columns behind the torus that twist on every beat, one way
    and then the other. They share one mesh, so one twist moves both."""
    beats = list(enumerate(STAGE_BEATS))
    twist = controller("TwistController", Axis=1, Radius=20,
                       Angle={"envelope": envelope(kicks(beats, lambda i: 1.3 if i % 2 == 0 else -1.3,
                                                         hold=0.06, fall=0.45))})
    return [model("left column", "column.msh", (-17, 0, -16), [twist]),
            model("right column", "column.msh", (17, 0, -16), rotation=[0.8, 0, 0])]

# The blob and the ball are UV spheres; make-assets.cpp builds the same
# points in the same order (rings from the top pole, seam points repeated).
def sphere_directions(segments, rings):
    out = []
    for j in range(rings + 1):
        for i in range(segments + 1):
            theta, phi = math.pi * j / rings, 2 * math.pi * i / segments
            out.append(((math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi)),
                        (i / segments, j / rings)))
    return out

def sphere_polygons(segments, rings):
    row = segments + 1
    out = []
    for j in range(rings):
        for i in range(segments):
            a = j * row + i
            b, c, d = a + 1, a + row, a + row + 1
            out.append((j, i, [a, d, c] if j == 0 else [a, b, c] if j == rings - 1 else [a, b, d, c]))
    return out

def normalised(v):
    n = math.sqrt(sum(c * c for c in v)) or 1.0
    return [c / n for c in v]

def morph_target(name, segments, rings, radius_at):
    """A target whose point in direction u lies at radius_at(u) along it;
    normals from the surface's slopes, estimated numerically."""
    def point(theta, phi):
        u = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
        r = radius_at(u)
        return [r * c for c in u]
    positions, normals, uvs = [], [], []
    for j in range(rings + 1):
        for i in range(segments + 1):
            theta, phi = math.pi * j / rings, 2 * math.pi * i / segments
            p = point(theta, phi)
            h = 1e-3
            t = [a - b for a, b in zip(point(theta + h, phi), point(theta - h, phi))]
            f = [a - b for a, b in zip(point(max(theta, h), phi + h), point(max(theta, h), phi - h))]
            n = [t[2] * f[1] - t[1] * f[2], t[0] * f[2] - t[2] * f[0], t[1] * f[0] - t[0] * f[1]]
            if sum(a * b for a, b in zip(n, p)) < 0:
                n = [-c for c in n]
            n = normalised(n) if sum(c * c for c in n) > 1e-12 else normalised(p)
            positions.append([round(c, 3) for c in p])
            normals.append([round(c, 3) for c in n])
            uvs.append([round(i / segments, 3), round(j / rings, 3)])
    # A target lists each of its vertices' fields in vertex order.
    return {"name": name, "position": positions, "normal": normals, "uv": uvs}

BLOB_SEGMENTS, BLOB_RINGS, BLOB_RADIUS = 20, 14, 3.0

def morphing_blob():
    """A pink drop of liquid chrome turning into a rounded cube, then a
    star, and back into a sphere; it rests a moment in each shape."""
    def sphere(u):
        return BLOB_RADIUS
    def cube(u):
        return BLOB_RADIUS * 0.95 / sum(abs(c) ** 6 for c in u) ** (1 / 6)
    def star(u):
        x, y, z = u
        return BLOB_RADIUS * (0.75 + 0.6 * max(abs(x), abs(y), abs(z)) ** 8)
    targets = [morph_target(n, BLOB_SEGMENTS, BLOB_RINGS, f) for n, f in (("sphere", sphere), ("cube", cube), ("star", star))]
    morph = {"class": "MorphController", "variables": {"Amount": {"envelope": envelope(
                 [key(t, v, "tcb") for t, v in ((0, 0), (0.8, 0), (1.6, 1), (2.6, 1), (3.4, 2), (4.4, 2), (5.2, 3),
                                                (6.2, 3), (7.0, 4), (8.0, 4), (8.8, 5), (9.8, 5), (10.6, 6))])}},
             "vertexCount": len(targets[0]["position"]), "targets": targets}
    spin = transform([-9, 5, -13], {"value": [0, 0.3, 0], "functionX": sel("time*0.7")})
    return model("morphing blob", "blob.msh", (-9, 5, -13), [spin, morph], scale=[1.5, 1.5, 1.5])

BALL_SEGMENTS, BALL_RINGS = 10, 6

def popping_ball():
    """A gold disco ball whose panels jump out on the beat, half of them
    on one beat and the other half on the next, like a checkerboard."""
    points = sphere_directions(BALL_SEGMENTS, BALL_RINGS)
    items, face = [], 0
    for j, i, corners in sphere_polygons(BALL_SEGMENTS, BALL_RINGS):
        faces = len(corners) - 2
        direction = normalised([sum(points[c][0][k] for c in corners) for k in range(3)])
        parity = (i + j) % 2
        beats = [(k, b) for k, b in enumerate(STAGE_BEATS) if k % 2 == parity]
        for f in range(face, face + faces):
            items.append({"face": f, "direction": [round(c * 1.6, 4) for c in direction],
                          "envelope": envelope(kicks(beats, 1.0, fall=0.4))})
        face += faces
    pop = {"class": "ExtrudeController", "items": items}
    spin = transform([12, 5, -9], {"value": [0, 0.2, 0], "functionX": sel("time*0.5")})
    return model("disco ball", "ball.msh", (12, 5, -9), [spin, pop], scale=[1.4, 1.4, 1.4])

def lagging_bar():
    """A neon bar sweeping the floor under the torus, swinging back and
    forth every two beats; its far end follows later than its root, so the
    bar whips round in an S."""
    swings = [key(b, 1.4 if k % 4 == 0 else -1.4, "tcb") for k, b in enumerate(STAGE_BEATS) if k % 2 == 0]
    heading = {"envelope": {"class": "Vector3Envelope", "x": envelope(swings),
                            "y": envelope([key(0, 0)]), "z": envelope([key(0, 0)])}}
    return model("lagging bar", "bar.msh", (0, 0.6, 0),
                 [transform([0, 0.6, 0], heading), controller("VectorSlimeController", LagRate=0.045)])

def reaching_arm():
    """A robot arm on a plinth reaching for a glowing ball that flies round
    it: three bones (a turning shoulder, an elbow and a wrist) solved by
    inverse kinematics every frame."""
    def joint(name, axes, low, high):
        return {"class": "IKJoint", "name": name, "rotateAxes": axes, "rotateMin": low, "rotateMax": high,
                "rotateFactor": [1, 1, 1]}
    def bone(name, length, width, rotation, children, position):
        return group(name, [model(name + " mesh", "bone.msh", scale=[width, length, width])] + children,
                     position, rotation=rotation)
    tip = group("arm tip", [], (0, 3, 0))
    wrist = bone("wrist bone", 3, 1.0, [0, 0.3, 0], [joint("wrist", [0, 1, 0], [0, -1.5, 0], [0, 1.5, 0]), tip], (0, 8, 0))
    elbow = bone("elbow bone", 8, 1.4, [0, 0.8, 0], [joint("elbow", [0, 1, 0], [0, -2.4, 0], [0, 2.4, 0]), wrist], (0, 9, 0))
    shoulder = bone("shoulder bone", 9, 1.8, [0, 0.3, 0],
                    [joint("shoulder", [1, 1, 0], [-9, -1.3, 0], [9, 1.3, 0]), elbow], (0, 1.5, 0))
    # The ball's flight, a loop round the plinth, high and low.
    path = []
    for k in range(16):
        a = k * 1.15
        path.append((k * 1.0, [8 * math.sin(a), 9 + 5 * math.sin(k * 1.9), 8 * math.cos(a)]))
    target = model("arm target", "orb.msh", scale=[1.3, 1.3, 1.3], controllers=[transform(venv(3, *path, shape="tcb"))],
                   children=[{"class": "Billboard", "name": "arm target glow", "lit": False, "mode": 2,
                              "width": 7, "height": 7, "shader": "flare"}])
    goal = {"class": "IKGoal", "name": "reach", "target": "arm target", "effector": "arm tip", "weight": 1}
    solver = {"class": "IKController", "name": "arm solver", "joints": ["shoulder", "elbow", "wrist"], "goals": ["reach"]}
    plinth = model("arm plinth", "bone.msh", scale=[4, 1.5, 4])
    return group("arm", [target, plinth, shoulder, goal, solver], (-21, 0, -2))

def emitter(cls, name, position, **props):
    e = {"class": cls, "name": name, "position": list(position)}
    e.update(props)
    return e

def particle_systems():
    """Flames on the tops of the pillars and a neon rain over the stage."""
    torches = [emitter("FireEmitter", "torch %d" % i, (x, 12.4, z), rate=45, lifeBase=0.8, lifeSpread=0.2,
                       sizeBase=1.3, sizeSpread=0.3, sizeRate=1.3, energyDecay=1.1, jitter=2.5, drift=[0, 4, 0],
                       colour=[1, 0.45, 0.12, 0.9], colourSpread=[0, 0.2, 0.08, 0])
               for i, (x, z) in enumerate((x, z) for x in (-30, 30) for z in range(-60, 61, 20))]
    # Three clouds darting along their own figures spread the drops
    # over the stage (a rain emitter only scatters them by one drop's size).
    clouds = []
    for i, (fx, fz, phase) in enumerate(((13.7, 9.1, 0), (11.3, 15.9, 1.3), (17.1, 7.7, 2.9))):
        place = {"value": [0, 0, 0], "functionX": sel("sin(time*%g+%g)*24" % (fx, phase)),
                 "functionZ": sel("cos(time*%g+%g)*24" % (fz, phase))}
        clouds.append(emitter("RainEmitter", "rain cloud %d" % i, (0, 0, 0), controllers=[transform(place)],
                              rate=110, lifeBase=3, sizeBase=0.9, sizeRate=0, speedBase=24, energyDecay=0,
                              drift=[0, -14, 0], upper=28, lower=0, colour=[0.5, 0.85, 1, 0.55]))
    fire = {"class": "Particles", "name": "flames", "lit": False, "shader": "flare",
            "emitters": [{"name": t["name"]} for t in torches]}
    rain = {"class": "Particles", "name": "rain", "lit": False, "shader": "rain drop",
            "emitters": [{"name": c["name"]} for c in clouds]}
    return torches + clouds + [fire, rain]

def stage_scene():
    cameras, entries = stage_cameras()
    models = [
        {"class": "Model", "name": "floor", "mesh": "floor.msh", "rotation": [0, math.pi / 2, 0]},
        {"class": "Model", "name": "torus", "mesh": "torus.lwo", "position": [0, 10, 0], "rotation": [0.5, 1.25, 0.2]},
        {"class": "Array", "name": "pillars", "mesh": "box.msh", "position": [30, 6, 0],  # two copies: -30, +30
         "countX": 2, "countY": 1, "countZ": 7, "spacing": [60, 1, 20]},
        {"class": "Billboard", "name": "flare", "position": [0, 10, 0], "lit": False,
         "mode": 2, "width": 12, "height": 12, "shader": "flare"},
    ]
    lights = [
        # A directional light's direction points towards the light.
        {"class": "DirectionalLight", "name": "moon", "rotation": aim([-0.4, 0.7, 0.6]),
         "ambient": [0.12, 0.06, 0.18, 1], "diffuse": [0.3, 0.25, 0.45, 1], "specular": [0.6, 0.5, 0.8, 1]},
        {"class": "PointLight", "name": "magenta lamp", "position": [-16, 16, 12], "range": 40,
         "ambient": [0, 0, 0, 1], "diffuse": [1, 0.2, 0.7, 1], "specular": [1, 0.5, 0.9, 1]},
        {"class": "SpotLight", "name": "cyan spot", "position": [4, 34, 4], "rotation": aim([-4, -34, -4]),
         "cutoff": 45, "exponent": 2, "attenuation": [1, 0, 0],
         "ambient": [0, 0, 0, 1], "diffuse": [0, 1, 1, 1], "specular": [0.6, 1, 1, 1]},
    ]
    models[1]["controllers"] = [torus_ripple()]
    props = twisting_columns() + [morphing_blob(), popping_ball(), lagging_bar(), reaching_arm()]
    root = {"class": "Group", "name": "stage root",
            "children": models + props + particle_systems() + lights + cameras}
    return {"class": "Scene", "name": "stage", "root": root, "cameras": entries}

def stage_shaders():
    """Shaders named after the meshes' surfaces, and the flare's."""
    def material(diffuse, specular=(0, 0, 0, 1), emission=(0, 0, 0, 1), shininess=0.0):
        return {"class": "MaterialState", "enabled": True, "colorMaterial": 0, "ambient": list(diffuse),
                "diffuse": list(diffuse), "specular": list(specular), "emission": list(emission),
                "shininess": shininess}
    def texture(name, mode=2, tex_gen=0, planes=None):
        env = {"class": "TextureEnv", "mode": mode, "texGen": tex_gen}
        env.update(planes or {})
        return {"class": "TextureState", "enabled": True, "texture": name, "environment": env}
    # The floor's far edge melts into the sky's colour at the horizon.
    haze = {"class": "FogState", "enabled": True, "mode": 0, "start": 70, "end": 190,
            "color": [0.3, 0.07, 0.33, 1]}
    return [
        {"class": "Shader", "name": "chrome", "states": [
            material((0.7, 0.7, 0.75, 1), (1, 1, 1, 1), (0.45, 0.45, 0.45, 1), 80),
            texture("chrome.png", tex_gen=2)]},
        {"class": "Shader", "name": "neon pillar", "states": [
            material((0.14, 0.06, 0.3, 1), (1, 0.6, 1, 1), (0.05, 0.0, 0.1, 1), 30),
            texture("grid.png", mode=1), haze]},
        # Ten grid cells per 20 units of floor, by object-space planes.
        {"class": "Shader", "name": "neon floor", "states": [
            material((0.16, 0.14, 0.26, 1), (0.6, 0.4, 0.8, 1), shininess=20),
            texture("grid.png", mode=1, tex_gen=3,
                    planes={"planeS": [0.025, 0, 0, 0], "planeT": [0, 0.025, 0, 0]}), haze]},
        {"class": "Shader", "name": "neon column", "states": [
            material((0.05, 0.2, 0.3, 1), (0.6, 1, 1, 1), (0.0, 0.12, 0.2, 1), 40),
            texture("grid.png", mode=1), haze]},
        {"class": "Shader", "name": "neon bar", "states": [
            material((0.3, 0.05, 0.25, 1), (1, 0.6, 1, 1), (0.85, 0.15, 0.6, 1), 20)]},
        {"class": "Shader", "name": "robot", "states": [
            material((0.55, 0.6, 0.7, 1), (1, 1, 1, 1), (0.2, 0.2, 0.25, 1), 60),
            texture("chrome.png", tex_gen=2)]},
        {"class": "Shader", "name": "morph skin", "states": [
            material((1, 0.35, 0.75, 1), (1, 1, 1, 1), (0.35, 0.08, 0.25, 1), 70),
            texture("chrome.png", tex_gen=2)]},
        {"class": "Shader", "name": "disco", "states": [
            material((1, 0.8, 0.35, 1), (1, 1, 0.8, 1), (0.4, 0.3, 0.1, 1), 90),
            texture("chrome.png", tex_gen=2)]},
        {"class": "Shader", "name": "rain drop", "states": [
            {"class": "BlendState", "enabled": True, "srcRGB": 4, "dstRGB": 1},
            {"class": "ZBufferState", "enabled": True, "depthWrite": 0, "function": 2},
            texture("streak.png")]},
        {"class": "Shader", "name": "flare", "states": [
            {"class": "BlendState", "enabled": True, "srcRGB": 4, "dstRGB": 1},
            {"class": "ZBufferState", "enabled": True, "depthWrite": 0, "function": 2},
            texture("glow.png")]},
    ]

def stage_resources():
    # Flags: normals and texture coordinates, drawn from GL buffers (8) or,
    # for the meshes that controllers deform, from client memory (16).
    def mesh(name, flags=11):
        return {"class": "MeshResource", "name": name, "data": {"file": name},
                "properties": [{"class": "IntegerProperty", "name": "Flags", "value": flags}]}
    deformed = ["torus.lwo", "column.msh", "bar.msh", "blob.msh", "ball.msh"]
    return [mesh("box.msh"), mesh("floor.msh"), mesh("bone.msh"), mesh("orb.msh")] + [mesh(m, 19) for m in deformed] + [
            {"class": "SceneResource", "scenes": [stage_scene()]}]

def stage_effects():
    """Drawn between the intro's backdrop and its title: the scene, then a
    pink bloom that breathes with the kick."""
    return [
        effect("SceneEffect", "stage", STAGE_START, STAGE_END, Scene="stage",
               **{"Time Offset": env((STAGE_START, -STAGE_START), (10, -STAGE_START), (STAGE_END, -STAGE_START + 1.5))}),
        image("stage bloom", STAGE_START, STAGE_END, "glow.png", 1100, 900, pos=(320, 260), mode=9,
              Color={"value": [1, 0.35, 0.8, 0.15], "functionW": sel(kick(0.35))}),
        text("stage caption", 10, STAGE_END, "scenes, cameras, lights", pos=(320, 430), Scale=[0.4, 0.4],
             Color=fade(10, STAGE_END, rgb=(0.7, 1, 1), fin=0.5, fout=0.5)),
    ]

# ---- Grids, brushes and tentacles -------------------------------------------

def tentacles(start, end):
    """Two glowing tentacles growing from the bottom corners, reaching for a
    point that circles the sun; each joint may bend half a radian."""
    out = []
    for name, root, fx, fy in (("left tentacle", [110, 490], 1.3, 1.7), ("right tentacle", [530, 490], 1.1, 2.3)):
        out.append(effect("TentacleEffect", name, start, end, Texture="glow.png", DrawMode=9,
                          Position=root, Direction=math.pi / 2, Length=330,
                          **{"Num. Joints": 16, "Num. Iterations": 20, "Max. Change": 0.003,
                             "Min. Angle": -0.35, "Max. Angle": 0.35, "Start Size": 44, "End Size": 12,
                             "Effector": {"value": [320, 230], "functionX": sel("sin(time*%g)*170" % fx),
                                          "functionY": sel("cos(time*%g)*110" % fy)},
                             "Color": fade(start, end, rgb=(0.1, 0.9, 0.8), alpha=0.55, fin=1.0, fout=0.01)}))
    return out

def swirl(start, end):
    """The picture stirred round its middle, harder on each kick."""
    return effect("DiffusionEffect", "swirl", start, end, Texture="scene", DrawMode=1, Type=5, Resolution=64,
                  Scale=dict(venv(2, (start, [0, 0]), ((start + end) / 2, [1.4, 1.4]), (end, [0, 0]), shape="tcb"),
                             functionX=sel(kick(0.3)), functionY=sel(kick(0.3))))

def brush_wipe(start, end):
    """The last picture of the filters, frozen by a copy, is wiped away by
    a soft brush sweeping to and fro, showing the spinning checkers."""
    path = [(start + 0.16 * k, [[60, 580][k % 2], 40 + 34 * k]) for k in range(13)]
    return effect("SplineBrushEffect", "wipe", start, end, Texture="frozen", Brush="glow.png",
                  BrushSize=110, Dissolve=1.0, Segments=50, Position=venv(2, *path))

def stir(start, end):
    """A swirling brush stirring the blurred picture along a figure eight."""
    path = [(start + 0.5 * k, [0.5 + 0.3 * math.sin(k * 0.785), 0.5 + 0.22 * math.sin(k * 1.57)])
            for k in range(int((end - start) * 2) + 1)]
    return effect("DeformerEffect", "stir", start, end, Texture="blurred", DrawMode=1, Operator=1,
                  Radius=0.22, Pressure=0.35, Duration=0.8, Segments=16, Rows=48, Cols=64,
                  Position=venv(2, *path, shape="tcb"))

def glitch(start, end):
    """The blurred picture jittered a dozen times a second, by the kick."""
    return effect("DistortEffect", "glitch", start, end, Texture="blurred", DrawMode=1, Rows=24, Cols=32,
                  Frequency=12, Distort={"value": 0.01, "function": sel(kick(0.08))})

def assemble(start, end):
    """Tiles of the next picture fly in from all sides and lock together."""
    return [image("blocks black", start, end, None, mode=0, Color=[0, 0, 0, 1]),
            effect("BlocksEffect", "tiles", start, end, Texture="scene", DrawMode=0, Rows=12, Cols=16,
                   Distance=0.9, Randomness=0.5, Angle=300, Outline=1.5,
                   Closure=env((start, 1), (end - 0.4, 0), shape="tcb"),
                   Color=venv(4, (start, [1, 1, 1, 0]), (start + 0.6, [1, 1, 1, 1])))]

def show():
    # 0-4: a flight through the tunnel into the sunrise; 4-16: the 3D stage.
    intro = sequence("intro", 0, 16, backdrop(0, 16)[:1] + tunnel_flight(0, 4) + backdrop(0, 16)[1:] +
                     stage_effects() + [
        text("title", 2, 16, "ZORVO", pos=(320, 150),
             Color=fade(2, 16, fin=2.0, fout=0.5),
             Scale={"value": [1, 1], "functionX": sel(kick(0.3)), "functionY": sel(kick(0.3))}),
        text("subtitle", 8, 16, "a real-time demo player", pos=(320, 230),
             Color=fade(8, 16, rgb=(1, 0.8, 0.9), fin=1.0, fout=0.5), Scale=[0.45, 0.45]),
    ])

    # 16-32: the same picture drawn off-screen, then post-processed.
    post = sequence("post", 16, 32, [
        target("to scene", 16, 32, "scene", clear=3),
        *backdrop(16, 32),
        *tentacles(16, 32),
        text("title", 16, 32, "ZORVO", pos=(320, 150),
             Scale={"value": [1, 1], "functionX": sel(kick(0.3)), "functionY": sel(kick(0.3))}),
        text("line", 16, 20, "glow", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(16, 20, fin=0.3, fout=0.3)),
        text("line", 20, 24, "diffusion", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(20, 24, fin=0.3, fout=0.3)),
        text("line", 24, 28, "posterize", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(24, 28, fin=0.3, fout=0.3)),
        # Gone before the last picture is frozen for the brush.
        text("line", 28, 32, "pixelate", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(28, 31.9, fin=0.3, fout=0.3)),
        target("to screen", 16, 32, "screen"),
        effect("GlowEffect", "glow", 16, 20, Source="scene", Destination="glow", Iterations=2,
               Multiply=1.6, Factor=1.1, Color=[0.35, 0.35, 0.35, 0]),
        image("scene", 16, 20, "scene", mode=1),
        image("glow", 16, 20, "glow", mode=9, Scale=[1, -1], Color={"value": [1, 1, 1, 0.8], "functionW": sel(kick(0.5))}),
        swirl(20, 24),
        effect("PosterizeEffect", "posterize", 24, 28, Texture="scene", DrawMode=1,
               PosterizeLevel=env((24, 12), (28, 3))),
        effect("PixelateEffect", "pixelate", 28, 32, Texture="scene", DrawMode=1,
               PixelateSize=env((28, 256), (31.5, 24), (32, 256), shape="tcb")),
        # The last picture is kept for the brush that wipes it away at 32 s.
        # A copy keeps the GL's bottom-up rows, which the brush would show
        # upside down: the copy is taken of the picture drawn upside down.
        # The last copy is taken before the backdrop fades out at 32 s.
        target("to flip", 31, 31.95, "flipped", clear=3),
        image("scene", 31, 31.95, "scene", mode=1, Scale=[1, -1]),
        effect("CopyTextureEffect", "freeze", 31, 31.95, Destination="frozen"),
        target("to screen", 31, 31.95, "screen"),
    ])

    # 32-48: spinning checkers through spiral and radial blurs, displaced.
    spin = sequence("spin", 32, 48, [
        target("to scene", 32, 48, "scene", clear=3),
        image("checker", 32, 48, "checker.png", 900, 900,
              Angle={"value": 0, "function": sel("time*40")},
              Scale={"value": [1, 1], "functionX": sel(kick(0.2)), "functionY": sel(kick(0.2))}),
        image("sun", 32, 48, "sun.png", 256, 256, mode=0),
        text("spin title", 32, 48, "ZORVO", Color=[0.1, 0.0, 0.2, 1], Scale=[1.2, 1.2]),
        target("to screen", 32, 48, "screen"),
        effect("SpiralBlurEffect", "spiral", 32, 40, Source="scene", Destination="blurred",
               Radius={"value": 4, "function": sel(kick(40))},
               Twist=env((32, 0), (36, 60), (40, -60))),
        effect("RadialBlurEffect", "radial", 40, 48, Source="scene", Destination="blurred",
               Radius={"value": 2, "function": sel(kick(60))}),
        # The blurs use a corner of the screen as scratch: covered first.
        image("scratch cover", 32, 48, None, mode=0, Color=[0, 0, 0, 1]),
        image("blurred", 32, 36, "blurred", mode=1),
        stir(36, 40),
        glitch(40, 44),
        image("blurred", 44, 48, "blurred", mode=1),
        brush_wipe(32, 34.2),
        effect("DisplacementEffect", "displace", 44, 48, Texture="scene", DrawMode=0,
               **{"Displacement Map": "grid.png",
                  "Displacement Scale": venv(2, (44, [0, 0]), (46, [24, 12]), (48, [0, 0]), shape="tcb"),
                  "Color": [1, 1, 1, 0.6]}),
        text("caption", 32, 34, "spline brush", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(32, 34, fin=0.3, fout=0.3)),
        text("caption", 34, 36, "spiral blur", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(34, 36, fin=0.3, fout=0.3)),
        text("caption", 36, 40, "deformer", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(36, 40, fin=0.3, fout=0.3)),
        text("caption", 40, 44, "radial blur, distorted", pos=(320, 420), Scale=[0.5, 0.5],
             Color=fade(40, 44, fin=0.3, fout=0.3)),
        text("caption", 44, 48, "displacement", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(44, 48, fin=0.3, fout=0.3)),
    ])

    # 48-64: filters and blends over the backdrop, then the credits and the end.
    finale = sequence("finale", 48, END, [
        target("to scene", 48, END, "scene", clear=3),
        *backdrop(48, END),
        target("to screen", 48, END, "screen"),
        # Blurs use the corner of the screen as scratch: before the picture.
        effect("BoxBlurEffect", "soften", 56, END, Source="scene", Destination="blurred",
               Radius=env((56, 1), (63.5, 16))),
        effect("BlurEffect", "blur", 58, END, Source="scene", Destination="glow", Iterations=3, Factor=1.0),
        *assemble(48, 50),
        effect("FilterEffect", "edges", 50, 52, Texture="scene", Filter="filter-edges.glsl", DrawMode=1,
               Width=512, Height=512),
        effect("FilterEffect", "emboss", 52, 54, Texture="scene", Filter="filter-emboss.glsl", DrawMode=1,
               Width=512, Height=512),
        effect("BlendEffect", "blend", 54, 56, Base="scene", Decal="checker.png", Blender="blend-screen.glsl",
               DrawMode=1, Color=[1, 1, 1, 1]),
        effect("TonemappingEffect", "tonemap", 56, END, Texture="scene", DrawMode=1,
               Color={"value": [1, 1, 1, 1], "functionX": sel(kick(0.5)), "functionY": sel(kick(0.3))}),
        image("soft", 56, END, "blurred", mode=9, Scale=[1, -1], Color=fade(56, END, alpha=0.5, fin=2, fout=0.01)),
        image("blurry", 58, END, "glow", mode=9, Scale=[1, -1], Color=fade(58, END, alpha=0.7, fin=2, fout=0.01)),
        text("caption", 48, 50, "blocks", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(48, 50, fin=0.3, fout=0.3)),
        text("caption", 50, 52, "edge filter", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(50, 52, fin=0.3, fout=0.3)),
        text("caption", 52, 54, "emboss", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(52, 54, fin=0.3, fout=0.3)),
        text("caption", 54, 56, "screen blend", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(54, 56, fin=0.3, fout=0.3)),
        text("credits", 56, 61, "music, pictures and code:\nall made by Zorvo", pos=(320, 380),
             Scale=[0.42, 0.42], Color=fade(56, 61, fin=1, fout=1)),
        image("black", 60, END, None, mode=0, Color=venv(4, (60, [0, 0, 0, 0]), (62, [0, 0, 0, 1]))),
        *sun_dust(),
        text("thanks", 61, END, "thanks for watching", Scale=[0.45, 0.45], Color=fade(61, END, fin=0.8, fout=0.5)),
    ])

    # Bursts over the finished picture.
    creation = sequence("creation", 8, 60, sun_rays(8, 16) + sun_squares(56, 60))

    track = {"class": "Track", "name": "first show", "startTime": 0, "endTime": END,
             "variables": {"BPM": 120}, "children": [intro, post, spin, finale, creation, shatter()]}

    def png(name, alpha=True):
        return {"class": "ImageResource", "name": name, "data": {"file": name},
                "properties": [{"class": "StringProperty", "name": "Type", "value": "2D"},
                               {"class": "IntegerProperty", "name": "Format", "value": 8 if alpha else 7},
                               {"class": "StringProperty", "name": "Alias", "value": name}]}

    def program(name):
        cls = "GLSLResource" if name.endswith(".glsl") else "FragmentProgramResource"
        return {"class": cls, "name": name, "data": {"file": "programs/" + name}}

    programs = ["blur.glsl", "glow.glsl", "displacement.glsl", "tonemapping.glsl", "pixelate.glsl",
                "posterize.glsl", "filter-edges.glsl", "filter-emboss.glsl", "filter-sharpen.glsl",
                "blend-screen.glsl", "blend-multiply.glsl", "blend-overlay.glsl", "blend-difference.glsl",
                "blur.fp", "glow.fp", "displacement.fp", "tonemapping.fp", "pixelate.fp", "posterize.fp"]
    pictures = ["sky.png", "sun.png", "grid.png", "glow.png", "checker.png", "chrome.png", "streak.png"]
    textures = [{"class": "TextureImage", "filter": 1, "image": p} for p in pictures] + [
        {"class": "PBufferTexture", "filter": 1, "renderTarget": "scene", "width": 512, "height": 512, "mipmap": 0},
        {"class": "PBufferTexture", "filter": 1, "renderTarget": "flipped", "width": 512, "height": 512, "mipmap": 0},
        {"class": "InternalTexture", "filter": 1, "name": "blurred", "width": 256, "height": 256, "format": 8},
        {"class": "InternalTexture", "filter": 1, "name": "glow", "width": 256, "height": 256, "format": 8},
        {"class": "InternalTexture", "filter": 1, "name": "frozen", "width": 512, "height": 512, "format": 8},
    ]
    resources = [{"class": "Resource", "name": "music.ogg", "data": {"file": "music.ogg"}}]
    resources += [png(p) for p in pictures]
    resources += [{"class": "FontResource", "name": "sans.ttf", "data": {"file": "DejaVuSans-Bold.ttf"},
                   "properties": [{"class": "IntegerProperty", "name": "Height", "value": 72}]}]
    resources += [program(p) for p in programs]
    resources += [{"class": "RendResource", "textures": textures, "shaders": stage_shaders()}]
    resources += stage_resources()
    resources += [{"class": "TrackResource", "track": track}]
    return {"resources": resources}

def compact(value, indent=0):
    """JSON with one line per effect variable or small object; long lists
    of small items (envelope keys, vertices) share lines."""
    pad = "  " * indent
    flat = json.dumps(value)
    if len(flat) + len(pad) <= 110 or not isinstance(value, (dict, list)):
        return flat
    if isinstance(value, list):
        items = [compact(v, indent + 1) for v in value]
        lines, line = [], ""
        for item in items:
            if line and ("\n" in item or "\n" in line or len(pad) + len(line) + len(item) + 4 > 160):
                lines.append(line)
                line = ""
            line = item if not line else line + ", " + item
        lines.append(line)
        return "[\n" + ",\n".join(pad + "  " + l for l in lines) + "\n" + pad + "]"
    return "{\n" + ",\n".join(pad + "  " + json.dumps(k) + ": " + compact(v, indent + 1) for k, v in value.items()) + "\n" + pad + "}"

import sys
open(sys.argv[1], "w").write(compact(show()) + "\n")
