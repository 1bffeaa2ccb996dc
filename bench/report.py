"""Prints the benchmark table: each figure beside its reference, both from the same run, and
their ratio. Usage: report.py BENCH_JSON OPENSSL_SPEED_OUTPUT GOLFVIEW_CLI COURSE_FOLDER
VIEWER_MEMORY_HOST [BENCH_JSON_ON_2_CORES]

The peak memory of a viewer is measured in a process of its own (the benchmarks' process holds
everything they ran): a host that links only the library, as an app does, loads the course,
draws, changes holes and loads it again. The command-line host does the same beside it; it also
carries GDAL's libraries for its import command. Where a load's memory goes follows the table:
the command-line host's resident peak frame by frame (host-script memory lines) and what the GL
and the scenes hold by owner once the hole shows."""
import json
import os
import re
import resource
import subprocess
import sys
import tempfile

results = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") != "aggregate"}
speed = open(sys.argv[2]).read()


def bench(prefix):
    for name, b in results.items():
        if name.startswith(prefix):
            if b.get("error_occurred"):
                raise SystemExit(f"{name}: {b.get('error_message')}")
            return b
    raise SystemExit(f"no benchmark {prefix}")


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


# openssl speed: the last column (16384-byte blocks) of the aes-256-cbc line, in kB/s.
line = next(l for l in speed.splitlines() if l.lower().startswith("aes-256-cbc") or l.startswith("AES-256-CBC"))
openssl_gbs = float(line.split()[-1].rstrip("k")) * 1000 / 1e9
ours = bench("BM_DecryptFileStream")
ours_gbs = ours["bytes_per_second"] / 1e9
evp_gbs = bench("BM_OpenSslAesCbcDecrypt")["bytes_per_second"] / 1e9

index, brute = bench("BM_ElevationGrid/0"), bench("BM_ElevationGrid/1")
session, without = bench("BM_LoadCourseShapeData"), bench("BM_RsaOperationsWithoutSession")
load, change = bench("BM_CourseLoadToHoleLoaded/0"), bench("BM_HoleChangeToHoleLoaded/0")
frame, full, floor = bench("BM_HoleFrame/0"), bench("BM_HoleFrame/1"), bench("BM_EmptyFrame")
moving, moving_full = bench("BM_HoleFrame/2"), bench("BM_HoleFrame/3")
moving_golfer, hole3 = bench("BM_HoleFrame/8"), bench("BM_HoleDrawCalls")
swipe, swipe_golfer = bench("BM_HoleFrame/9"), bench("BM_HoleFrame/10")
settled, coarsest = bench("BM_HoleFrame/4"), bench("BM_HoleFrame/5")
described, golfer = bench("BM_GolferViewFrame/0"), bench("BM_GolferViewFrame/1")
# In a window, which needs an X server (./golf bench runs under Xvfb): none when there is none.
every_present, new_only = (next((b for n, b in results.items() if n.startswith(prefix)
                                 and not b.get("error_occurred")), None)
                           for prefix in ("BM_WindowSettledFrame/0/", "BM_WindowSettledFrame/1/"))
stress = bench("BM_LifecycleStress")


def cpu_ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["cpu_time"] * scale


def viewer_peak_mib(cli, course):
    with tempfile.TemporaryDirectory() as work:
        load = json.dumps({"FilesPath": course, "HoleNumber": 1})
        lines = [f"Load3DView {load}", "wait-hole", "frames 60"]
        for hole in (2, 3, 4):
            lines += [f'ShowHole {{"HoleNumber": {hole}}}', "wait-hole", "frames 10"]
        lines += [f"Load3DView {load}", "wait-hole", "frames 10", f"snapshot {work}/last.png"]
        script = os.path.join(work, "memory.hostscript")
        open(script, "w").write("\n".join(lines) + "\n")
        subprocess.run([cli, "host-script", script], check=True, stdout=subprocess.DEVNULL)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0


cli_peak = viewer_peak_mib(sys.argv[3], sys.argv[4])
host_out = subprocess.run([sys.argv[5], sys.argv[4]], check=True, capture_output=True, text=True)
peak = float(host_out.stdout.split()[-1]) / 1024.0
cycles, bare = bench("BM_LoadUnloadCycles/1"), bench("BM_LoadUnloadCycles/0")

rows = [
    ("elevation grid, index vs brute force", f"{ms(index):.2f} ms", f"{ms(brute):.0f} ms",
     ms(brute) / ms(index), "x faster"),
    ("RSA operations per load, per-load unwrap vs per file", f"{session['rsa_ops_per_load']:.0f}",
     f"{without['rsa_ops_per_load']:.0f}", without["rsa_ops_per_load"] / max(session["rsa_ops_per_load"], 1), "x fewer"),
    ("decryption of a course file vs OpenSSL's EVP over the same bytes in memory", f"{ours_gbs:.2f} GB/s",
     f"{evp_gbs:.2f} GB/s", ours_gbs / evp_gbs, "(goal 0.7)"),
    ("  the same vs openssl speed (16 KiB blocks)", f"{ours_gbs:.2f} GB/s", f"{openssl_gbs:.2f} GB/s",
     ours_gbs / openssl_gbs, "of openssl"),
    ("course load, message to callback vs course data alone", f"{ms(load):.0f} ms", f"{ms(session):.1f} ms",
     ms(load) / ms(session), "x (goal 15)"),
    ("hole change, message to callback vs course data alone", f"{ms(change):.0f} ms", f"{ms(session):.1f} ms",
     ms(change) / ms(session), "x (goal 5)"),
    ("  load, message to the first frame that shows the hole", f"{load['first_frame_ms']:.0f} ms",
     f"{ms(session):.1f} ms", load["first_frame_ms"] / ms(session), "x"),
    ("  hole change, message to the first frame that shows it", f"{change['first_frame_ms']:.0f} ms",
     f"{ms(session):.1f} ms", change["first_frame_ms"] / ms(session), "x"),
    ("triangles per hole frame, level of detail vs full detail", f"{frame['triangles'] / 1e3:.0f} k",
     f"{full['triangles'] / 1e3:.0f} k", frame["triangles"] / full["triangles"], "(goal 250 k)"),
    ("hole frame drawn, CPU time of all threads vs full detail", f"{cpu_ms(frame):.0f} ms", f"{cpu_ms(full):.0f} ms",
     cpu_ms(frame) / cpu_ms(full), "(goal 0.15)"),
    ("  the same, every terrain chunk at its coarsest (a bound: the terrains' triangles free)",
     f"{cpu_ms(coarsest):.0f} ms", f"{cpu_ms(full):.0f} ms", cpu_ms(coarsest) / cpu_ms(full), ""),
    ("  the same with the sun's map drawn each frame, as while the sun turns", f"{cpu_ms(moving):.0f} ms",
     f"{cpu_ms(moving_full):.0f} ms", cpu_ms(moving) / cpu_ms(moving_full), ""),
    ("a frame while the view moves (a swipe, every frame drawn), CPU time of all threads vs the floor's",
     f"{cpu_ms(swipe):.0f} ms", f"{cpu_ms(floor):.1f} ms", cpu_ms(swipe) / cpu_ms(floor), "x (goal 4.5)"),
    ("  the same in the golfer's view", f"{cpu_ms(swipe_golfer):.0f} ms", f"{cpu_ms(floor):.1f} ms",
     cpu_ms(swipe_golfer) / cpu_ms(floor), "x (goal 5)"),
    ("  the sun's map drawn whole a swipe frame, described view and golfer's",
     f"{swipe['shadow_map_draws']:.3f}", f"{swipe_golfer['shadow_map_draws']:.3f}", None, ""),
    ("a frame while the sun turns (its map drawn each frame), CPU time of all threads vs the floor's",
     f"{cpu_ms(moving):.0f} ms", f"{cpu_ms(floor):.1f} ms", cpu_ms(moving) / cpu_ms(floor), "x"),
    ("  the same in the golfer's view", f"{cpu_ms(moving_golfer):.0f} ms", f"{cpu_ms(floor):.1f} ms",
     cpu_ms(moving_golfer) / cpu_ms(floor), "x"),
    ("draw calls, hole 3 of the benchmarks' course (terrain chunks among what they draw)",
     f"{hole3['draw_calls']:.0f}", f"{hole3['terrain_chunks']:.0f}", hole3["draw_calls"] / 120.0, "of the goal (120)"),
    ("a settled hole view's frame (nothing changed, nothing drawn) vs the floor's CPU time",
     f"{cpu_ms(settled):.2f} ms", f"{cpu_ms(floor):.1f} ms", cpu_ms(settled) / cpu_ms(floor), "x"),
] + ([
    ("  the same in a window, presenting new pictures only vs every frame", f"{cpu_ms(new_only):.2f} ms",
     f"{cpu_ms(every_present):.1f} ms", cpu_ms(new_only) / cpu_ms(every_present), "x"),
] if every_present and new_only else [
    ("  the same in a window: no X display", "", "", None, ""),
]) + [
    ("golfer's view hole frame, CPU time of all threads vs the described view", f"{cpu_ms(golfer):.0f} ms",
     f"{cpu_ms(described):.0f} ms", cpu_ms(golfer) / cpu_ms(described), "x (goal 1.3)"),
    ("  the same, wall time", f"{ms(golfer):.1f} ms", f"{ms(described):.1f} ms", ms(golfer) / ms(described), "x"),
    ("hole frame wall time vs the floor (sky, screen texts)", f"{ms(frame):.1f} ms", f"{ms(floor):.2f} ms",
     ms(frame) / ms(floor), "x (goal 10)"),
    ("  the same at full detail", f"{ms(full):.1f} ms", f"{ms(floor):.2f} ms", ms(full) / ms(floor), "x"),
    ("  CPU time of all threads vs the floor's", f"{cpu_ms(frame):.0f} ms", f"{cpu_ms(floor):.1f} ms",
     cpu_ms(frame) / cpu_ms(floor), "x"),
    ("fragments shaded per pixel, level of detail vs full detail", f"{frame['fragments_per_pixel']:.2f}",
     f"{full['fragments_per_pixel']:.2f}", frame["fragments_per_pixel"] / full["fragments_per_pixel"], ""),
    ("draw calls per hole frame (terrain chunks among them)", f"{frame['draw_calls']:.0f}",
     f"{frame['terrain_chunks']:.0f}", frame["draw_calls"] / max(frame["terrain_chunks"], 1), ""),
    ("build stages, each vs the course data alone:", "", "", None, ""),
] + [
    (f"  {label}", f"{ms(bench(name)):.2f} ms", f"{ms(session):.1f} ms", ms(bench(name)) / ms(session), "")
    for label, name in [
        ("height map from the grid, hole (513)", "BM_UpdateTerrainHeightMap/513"),
        ("height map from the grid, course (1025)", "BM_UpdateTerrainHeightMap/1025"),
        ("base texture (1024 splat)", "BM_TerrainBaseTexture"),
        ("layer picture decoded into the splat", "BM_SplatDecode"),
        ("layer paint: render, read back, decode", "BM_ApplyTextureForLayer"),
        ("terrain chunks, hole (513)", "BM_TerrainChunks/513"),
        ("terrain chunks, course (1025)", "BM_TerrainChunks/1025"),
        ("cart-path ribbons", "BM_PathRibbons"),
    ]
] + [
    ("peak resident memory of a viewer: load, frames, hole changes, reload", f"{peak:.0f} MiB", "200 MiB",
     peak / 200.0, "of the goal"),
    ("  the same in the command-line host (GDAL's libraries too)", f"{cli_peak:.0f} MiB", "200 MiB",
     cli_peak / 200.0, ""),
    ("peak resident memory (course load) vs after 1 load/unload", f"{load['peak_rss_MiB']:.0f} MiB",
     f"{cycles['rss_after_1_MiB']:.0f} MiB", load["peak_rss_MiB"] / cycles["rss_after_1_MiB"], ""),
    ("resident memory after 100 load/unload cycles vs after 1", f"{cycles['rss_after_100_MiB']:.0f} MiB",
     f"{cycles['rss_after_1_MiB']:.0f} MiB", cycles["rss_after_100_MiB"] / cycles["rss_after_1_MiB"], ""),
    ("  the same with the allocator's free pages given back", f"{cycles['rss_after_100_trimmed_MiB']:.0f} MiB",
     f"{cycles['rss_after_1_trimmed_MiB']:.0f} MiB",
     cycles["rss_after_100_trimmed_MiB"] / cycles["rss_after_1_trimmed_MiB"], "(limit 1.05)"),
    ("  the same without a renderer (the viewer's own memory)", f"{bare['rss_after_100_trimmed_MiB']:.1f} MiB",
     f"{bare['rss_after_1_trimmed_MiB']:.1f} MiB",
     bare["rss_after_100_trimmed_MiB"] / bare["rss_after_1_trimmed_MiB"], "(limit 1.05)"),
    ("lifecycle stress: steps, hole builds, broken invariants", f"{stress['steps']:.0f}",
     f"{stress['hole_builds']:.0f} builds", stress["failures"], "failures"),
]
width = max(len(r[0]) for r in rows)
print(f"golfview benchmarks on {os.cpu_count()} cores (release build, headless llvmpipe at 1280 x 720)\n")
print(f"{'figure':<{width}}  {'measured':>12}  {'reference':>12}  ratio")
for label, value, reference, ratio, unit in rows:
    shown = "" if ratio is None else f"{ratio:.3g} {unit}"
    print(f"{label:<{width}}  {value:>12}  {reference:>12}  {shown}".rstrip())

# The load, memory and decryption goals, each beside its reference from the same run: on every
# core and on two (`taskset -c 0,1`; the benchmarks' second run, when given, in sys.argv[6]),
# in the described view and the golfer's.
TWO_CORES = ["taskset", "-c", "0,1"]


def peak_rss_mib(command):
    """The peak resident memory of one run of `command`, a process of its own."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        raise SystemExit(f"{' '.join(command)} failed ({status})")
    return usage.ru_maxrss / 1024.0


def course_peaks(cli, course, prefix, golfer):
    """The command-line host's peak drawing nothing (a renderer, no course), and with a load of
    the course and its first frames, in one run each."""
    with tempfile.TemporaryDirectory() as work:
        none = os.path.join(work, "none.hostscript")
        open(none, "w").write(f"frames 10\nsnapshot {work}/none.png\n")
        loaded = os.path.join(work, "load.hostscript")
        load_json = json.dumps({"FilesPath": course, "HoleNumber": 1})
        open(loaded, "w").write(f"Load3DView {load_json}\nwait-hole\nframes 10\nsnapshot {work}/load.png\n")
        view = ["--golfer-view"] if golfer else []
        bare = peak_rss_mib(prefix + [cli, "host-script", none] + view)
        with_course = peak_rss_mib(prefix + [cli, "host-script", loaded] + view)
    return bare, with_course


def goal_rows(found, prefix, golfer):
    suffix = "/1" if golfer else "/0"
    data = ms(found("BM_LoadCourseShapeData"))
    first_load, first_change = found("BM_CourseLoadToHoleLoaded" + suffix), found("BM_HoleChangeToHoleLoaded" + suffix)
    decrypt, evp = found("BM_DecryptFileStream"), found("BM_OpenSslAesCbcDecrypt")
    bare, with_course = course_peaks(sys.argv[3], sys.argv[4], prefix, golfer)
    return [
        ("what a course adds to the command-line host's peak (host-script load vs no course)",
         f"{with_course - bare:.0f} MiB", f"{bare:.0f} MiB", (with_course - bare) / 32.0, "of the goal (32 MiB)"),
        ("the command-line host drawing nothing (a renderer, no course)", f"{bare:.0f} MiB", "100 MiB",
         bare / 100.0, "of the goal"),
        ("load, message to the first frame that shows the hole, vs the course data", f"{first_load['first_frame_ms']:.0f} ms",
         f"{data:.1f} ms", first_load["first_frame_ms"] / data, "x (goal 8)"),
        ("  the callback, and the first frame's tick after it", f"{ms(first_load):.0f} ms",
         f"{first_load['first_frame_tick_ms']:.0f} ms", None, ""),
        ("  a new viewer's first load (its shaders compiled), and the loads after it",
         f"{first_load['first_frame_first_ms']:.0f} ms", f"{first_load['first_frame_later_ms']:.0f} ms", None, ""),
        ("hole change, message to its first frame, vs the course data", f"{first_change['first_frame_ms']:.0f} ms",
         f"{data:.1f} ms", first_change["first_frame_ms"] / data, "x (goal 3)"),
        ("  the callback, and the first frame's tick after it", f"{ms(first_change):.0f} ms",
         f"{first_change['first_frame_tick_ms']:.0f} ms", None, ""),
        ("decryption of a course file vs OpenSSL's EVP in memory", f"{decrypt['bytes_per_second'] / 1e9:.2f} GB/s",
         f"{evp['bytes_per_second'] / 1e9:.2f} GB/s", decrypt["bytes_per_second"] / evp["bytes_per_second"], "(goal 0.7)"),
    ]


def finder(found_results):
    def found(prefix):
        for name, b in found_results.items():
            if name.startswith(prefix) and not b.get("error_occurred"):
                return b
        raise SystemExit(f"no benchmark {prefix}")
    return found


sections = [(f"{os.cpu_count()} cores", finder(results), [])]
if len(sys.argv) > 6:
    two = {b["name"]: b for b in json.load(open(sys.argv[6]))["benchmarks"] if b.get("run_type") != "aggregate"}
    sections.append(("2 cores (taskset -c 0,1)", finder(two), TWO_CORES))
goals = []
for cores, found, prefix in sections:
    for golfer in (False, True):
        view = "the golfer's view" if golfer else "the described view"
        goals.append((f"{cores}, {view}:", "", "", None, ""))
        goals += [(f"  {label}", value, reference, ratio, unit)
                  for label, value, reference, ratio, unit in goal_rows(found, prefix, golfer)]
width = max(len(r[0]) for r in goals)
load_now = os.getloadavg()[0]
print(f"\nload, memory and decryption goals (load average {load_now:.1f} at the end of the run)\n")
print(f"{'figure':<{width}}  {'measured':>12}  {'reference':>12}  ratio")
for label, value, reference, ratio, unit in goals:
    shown = "" if ratio is None else f"{ratio:.3g} {unit}"
    print(f"{label:<{width}}  {value:>12}  {reference:>12}  {shown}".rstrip())


def load_stages(cli, course, golfer):
    """A load in the command-line host frame by frame: each frame's own peak resident memory (a
    host-script memory line after every frame), and what the GL and the scenes hold by owner
    once the hole shows."""
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "stages.hostscript")
        load_json = json.dumps({"FilesPath": course, "HoleNumber": 1})
        open(script, "w").write("memory\n" + f"Load3DView {load_json}\n" + "frames 1\nmemory\n" * 8
                                + "frames 10\nmemory\n")
        view = ["--golfer-view"] if golfer else []
        out = subprocess.run([cli, "host-script", script] + view, check=True, capture_output=True,
                             text=True).stdout
    peaks, loaded, owners = [], None, {}
    for line in out.splitlines():
        if m := re.match(r"frame (\d+): memory: resident ([\d.]+) MiB, peak ([\d.]+) MiB", line):
            peaks.append((int(m[1]), float(m[3])))
        elif m := re.match(r"frame (\d+): orbelHoleLoaded", line):
            loaded = loaded or int(m[1])
        elif m := re.match(r"frame \d+: memory: (GL|scenes) ([\d.]+) MiB: (.*)", line):
            owners[m[1]] = (float(m[2]), m[3])
    return peaks, loaded, owners


print(f"\nwhere a load's memory goes, the command-line host ({os.cpu_count()} cores; frame by frame, "
      "each frame's own peak, then what is held once the hole shows, MiB)")
for golfer in (False, True):
    peaks, loaded, owners = load_stages(sys.argv[3], sys.argv[4], golfer)
    view = "the golfer's view" if golfer else "the described view"
    frames = ", ".join(f"{frame}{'*' if frame == loaded else ''}: {peak:.0f}" for frame, peak in peaks)
    print(f"  {view}: frame 0 before the load, * the callback's frame; {frames}")
    for owner in ("GL", "scenes"):
        if owner in owners:
            total, parts = owners[owner]
            print(f"    {owner} {total:.1f}: {parts}")
