"""Prints the benchmark table: each figure beside its reference, both from the same run, and
their ratio. Usage: report.py BENCH_JSON OPENSSL_SPEED_OUTPUT"""
import json
import os
import re
import sys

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

index, brute = bench("BM_ElevationGrid/0"), bench("BM_ElevationGrid/1")
session, without = bench("BM_LoadCourseShapeData"), bench("BM_RsaOperationsWithoutSession")
load, change = bench("BM_CourseLoadToHoleLoaded"), bench("BM_HoleChangeToHoleLoaded")
frame, stress = bench("BM_HoleFrame"), bench("BM_LifecycleStress")
cycles, bare = bench("BM_LoadUnloadCycles/1"), bench("BM_LoadUnloadCycles/0")

rows = [
    ("elevation grid, index vs brute force", f"{ms(index):.2f} ms", f"{ms(brute):.0f} ms",
     ms(brute) / ms(index), "x faster"),
    ("RSA operations per load, per-load unwrap vs per file", f"{session['rsa_ops_per_load']:.0f}",
     f"{without['rsa_ops_per_load']:.0f}", without["rsa_ops_per_load"] / max(session["rsa_ops_per_load"], 1), "x fewer"),
    ("decryption, ours vs openssl speed (16 KiB blocks)", f"{ours_gbs:.2f} GB/s", f"{openssl_gbs:.2f} GB/s",
     ours_gbs / openssl_gbs, "of openssl"),
    ("course load, message to callback vs course data alone", f"{ms(load):.0f} ms", f"{ms(session):.1f} ms",
     ms(load) / ms(session), "x"),
    ("hole change, message to callback vs course load", f"{ms(change):.0f} ms", f"{ms(load):.0f} ms",
     ms(change) / ms(load), "of a load"),
    ("hole frame CPU time vs the 60 fps budget", f"{frame['cpu_time']:.1f} ms", "16.7 ms",
     frame["cpu_time"] / 16.7, "of budget"),
    ("draw calls per hole frame vs objects drawn", f"{frame['draw_calls']:.0f}",
     f"{frame['trees'] + frame['labels']:.0f}", frame["draw_calls"] / (frame["trees"] + frame["labels"]), ""),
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
    print(f"{label:<{width}}  {value:>12}  {reference:>12}  {ratio:.3g} {unit}".rstrip())
