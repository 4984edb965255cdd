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
    root = {"class": "Group", "name": "stage root", "children": models + lights + cameras}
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
        {"class": "Shader", "name": "flare", "states": [
            {"class": "BlendState", "enabled": True, "srcRGB": 4, "dstRGB": 1},
            {"class": "ZBufferState", "enabled": True, "depthWrite": 0, "function": 2},
            texture("glow.png")]},
    ]

def stage_resources():
    def mesh(name):
        return {"class": "MeshResource", "name": name, "data": {"file": name},
                "properties": [{"class": "IntegerProperty", "name": "Flags", "value": 11}]}
    return [mesh("box.msh"), mesh("floor.msh"), mesh("torus.lwo"),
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
        text("title", 16, 32, "ZORVO", pos=(320, 150),
             Scale={"value": [1, 1], "functionX": sel(kick(0.3)), "functionY": sel(kick(0.3))}),
        text("line", 16, 24, "glow", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(16, 24, fin=0.3, fout=0.3)),
        text("line", 24, 28, "posterize", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(24, 28, fin=0.3, fout=0.3)),
        text("line", 28, 32, "pixelate", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(28, 32, fin=0.3, fout=0.3)),
        target("to screen", 16, 32, "screen"),
        effect("GlowEffect", "glow", 16, 24, Source="scene", Destination="glow", Iterations=2,
               Multiply=1.6, Factor=1.1, Color=[0.35, 0.35, 0.35, 0]),
        image("scene", 16, 24, "scene", mode=1),
        image("glow", 16, 24, "glow", mode=9, Scale=[1, -1], Color={"value": [1, 1, 1, 0.8], "functionW": sel(kick(0.5))}),
        effect("PosterizeEffect", "posterize", 24, 28, Texture="scene", DrawMode=1,
               PosterizeLevel=env((24, 12), (28, 3))),
        effect("PixelateEffect", "pixelate", 28, 32, Texture="scene", DrawMode=1,
               PixelateSize=env((28, 256), (31.5, 24), (32, 256), shape="tcb")),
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
        image("blurred", 32, 48, "blurred", mode=1),
        effect("DisplacementEffect", "displace", 44, 48, Texture="scene", DrawMode=0,
               **{"Displacement Map": "grid.png",
                  "Displacement Scale": venv(2, (44, [0, 0]), (46, [24, 12]), (48, [0, 0]), shape="tcb"),
                  "Color": [1, 1, 1, 0.6]}),
        text("caption", 33, 40, "spiral blur", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(33, 40, fin=0.5, fout=0.5)),
        text("caption", 40, 44, "radial blur", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(40, 44, fin=0.3, fout=0.3)),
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
        effect("FilterEffect", "edges", 48, 52, Texture="scene", Filter="filter-edges.glsl", DrawMode=1,
               Width=512, Height=512),
        effect("FilterEffect", "emboss", 52, 54, Texture="scene", Filter="filter-emboss.glsl", DrawMode=1,
               Width=512, Height=512),
        effect("BlendEffect", "blend", 54, 56, Base="scene", Decal="checker.png", Blender="blend-screen.glsl",
               DrawMode=1, Color=[1, 1, 1, 1]),
        effect("TonemappingEffect", "tonemap", 56, END, Texture="scene", DrawMode=1,
               Color={"value": [1, 1, 1, 1], "functionX": sel(kick(0.5)), "functionY": sel(kick(0.3))}),
        image("soft", 56, END, "blurred", mode=9, Scale=[1, -1], Color=fade(56, END, alpha=0.5, fin=2, fout=0.01)),
        image("blurry", 58, END, "glow", mode=9, Scale=[1, -1], Color=fade(58, END, alpha=0.7, fin=2, fout=0.01)),
        text("caption", 48, 52, "edge filter", pos=(320, 420), Scale=[0.5, 0.5], Color=fade(48, 52, fin=0.3, fout=0.3)),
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
    pictures = ["sky.png", "sun.png", "grid.png", "glow.png", "checker.png", "chrome.png"]
    textures = [{"class": "TextureImage", "filter": 1, "image": p} for p in pictures] + [
        {"class": "PBufferTexture", "filter": 1, "renderTarget": "scene", "width": 512, "height": 512, "mipmap": 0},
        {"class": "InternalTexture", "filter": 1, "name": "blurred", "width": 256, "height": 256, "format": 8},
        {"class": "InternalTexture", "filter": 1, "name": "glow", "width": 256, "height": 256, "format": 8},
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
    """JSON with one line per effect variable, key or small object."""
    pad = "  " * indent
    flat = json.dumps(value)
    if len(flat) + len(pad) <= 110 or not isinstance(value, (dict, list)):
        return flat
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + "  " + compact(v, indent + 1) for v in value) + "\n" + pad + "]"
    return "{\n" + ",\n".join(pad + "  " + json.dumps(k) + ": " + compact(v, indent + 1) for k, v in value.items()) + "\n" + pad + "}"

import sys
open(sys.argv[1], "w").write(compact(show()) + "\n")
