#!/usr/bin/env python3
"""Times the rows bench/compare.sh recorded and prints the Markdown tables.

    run_rows.py ROWS.tsv RUNS BENCH_OPS HAVE_IMAGEMAGICK HAVE_NETPBM HAVE_VIPS

Whole-process rows: each command is run once to warm the cache (a command
that fails shows as "failed"), then RUNS times in turn, ours and each
peer's one after the other, so that a change in the machine's load falls on
all of them alike. A row shows the median time of each command and, for
each peer, the ratio of the medians (peer / ours: above 1, we are faster)
with the lowest and highest ratio of one turn's pair of runs. Each table
names the processor and the instruction forms the program ran in
($QUILLORA_FORMS_LINE, from its --version).

With COMPARE_THREADS set (thread counts, "1 2 4 8"), each of our commands
also runs with QUILLORA_THREADS at each count, in the same turns, and a
table sets the default against one thread and against the best fixed count.

In-process rows: one run of bench_ops with RUNS repetitions of every
benchmark asked for and of BM_copy, the plain copy of the image's bytes;
the median of each, over BM_copy's median.
"""
import json
import os
import statistics
import subprocess
import sys
import time

IMAGES = ["noise", "realistic", "dithered"]


def read_rows(path):
    rows = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            fields += [""] * (9 - len(fields))
            kind, section, image, folder, label = fields[:5]
            rows.append(dict(kind=kind, section=section, image=image, folder=folder,
                             label=label, commands=fields[5:9]))
    return rows


def run_once(command, folder):
    start = time.perf_counter()
    done = subprocess.run(["bash", "-c", command], cwd=folder, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    return elapsed if done.returncode == 0 else None


def thread_counts():
    return [int(n) for n in os.environ.get("COMPARE_THREADS", "").split() if n.isdigit()]


def time_row(row, runs, have):
    """Per command: its times, None when it failed, [] when there is none.
    Ours, the three peers, then ours at each of thread_counts()."""
    folder = row["folder"]
    ours = row["commands"][0]
    fixed = ["export QUILLORA_THREADS=%d; %s" % (n, ours) for n in thread_counts()]
    commands = [c if c and have[k] else "" for k, c in enumerate(row["commands"])]
    commands += fixed
    ok = [bool(c) and run_once(c, folder) is not None for c in commands]
    times = [[] for _ in commands]
    for _ in range(runs):
        for k, c in enumerate(commands):
            if ok[k]:
                t = run_once(c, folder)
                if t is None:
                    ok[k] = False
                else:
                    times[k].append(t)
    return [[] if not c else times[k] if ok[k] else None for k, c in enumerate(commands)]


def seconds(times):
    if times is None:
        return "failed"
    if not times:
        return "-"
    return "%.3f" % statistics.median(times)


def ratio(peer, ours):
    if not peer or not ours:
        return "-", None
    median = statistics.median(peer) / statistics.median(ours)
    pairs = [p / o for p, o in zip(peer, ours)]
    return "%.2f (%.2f-%.2f)" % (median, min(pairs), max(pairs)), median


def run_benchmarks(rows, runs, bench_ops):
    names = sorted({r["commands"][0] for r in rows if r["kind"] == "inproc"} | {"BM_copy"})
    pattern = "^(" + "|".join(names) + ")$"
    out = "ops.json"
    subprocess.run([bench_ops, "--benchmark_filter=" + pattern,
                    "--benchmark_repetitions=%d" % runs, "--benchmark_format=json",
                    "--benchmark_out=" + out, "--benchmark_out_format=json"],
                   stdout=subprocess.DEVNULL, check=False)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = {}
    try:
        data = json.load(open(out))
    except (OSError, ValueError):
        return {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration" and "error_occurred" not in b:
            name = b.get("run_name", b["name"])
            times.setdefault(name, []).append(b["real_time"] * scale[b["time_unit"]])
    return times


def cpu_model():
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "this machine"


def main():
    rows_path, runs, bench_ops, have_im, have_nb, have_vips = sys.argv[1:7]
    runs = int(runs)
    have = [True, have_im == "1", have_nb == "1", have_vips == "1"] + [True] * len(thread_counts())
    ran_on = "%s, forms: %s" % (cpu_model(), os.environ.get("QUILLORA_FORMS_LINE") or "unknown")
    rows = read_rows(rows_path)
    load_before = os.getloadavg()
    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())

    sections = []
    for r in rows:
        if r["section"] not in sections:
            sections.append(r["section"])
    whole = {}
    for r in rows:
        if r["kind"] == "whole":
            print("  timing: %s (%s)" % (r["label"], r["image"]), file=sys.stderr, flush=True)
            whole[id(r)] = time_row(r, runs, have)
            ours = whole[id(r)][0]
            print("    " + " | ".join([seconds(ours)] + ["%s %s" % (seconds(p), ratio(p, ours)[0])
                                                          for p in whole[id(r)][1:]]),
                  file=sys.stderr, flush=True)
    print("Running bench_ops ...", file=sys.stderr)
    bench = run_benchmarks(rows, runs, bench_ops)
    load_after = os.getloadavg()

    copy = bench.get("BM_copy", [])
    copy_median = statistics.median(copy) if copy else None
    print("Measured %s on %s (%d processors; forms: %s), %d interleaved runs of each command;"
          % (started, cpu_model(), os.cpu_count() or 0,
             os.environ.get("QUILLORA_FORMS_LINE") or "unknown", runs))
    print("load average %.1f before and %.1f after the run. BM_copy (a plain copy of"
          % (load_before[0], load_after[0]))
    if copy:
        print("2048 x 16 000 bytes): median %.2f ms, fastest %.2f ms." % (copy_median, min(copy)))
    else:
        print("2048 x 16 000 bytes) did not run.")

    summary = {image: [] for image in IMAGES}
    for title in sections:
        members = [r for r in rows if r["section"] == title]
        w = [r for r in members if r["kind"] == "whole"]
        p = [r for r in members if r["kind"] == "inproc"]
        if not w and not p:
            continue
        print()
        print("### " + title)
        print()
        print("Ran on " + ran_on + ".")
        if w:
            print()
            print("| Whole process | Image | Quillora (s) | ImageMagick (s) | ImageMagick / Quillora "
                  "| netpbm (s) | netpbm / Quillora | vips (s) | vips / Quillora |")
            print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
            labels = []
            for r in w:
                if r["label"] not in labels:
                    labels.append(r["label"])
            for label in labels:
                for r in w:
                    if r["label"] != label:
                        continue
                    ours, im, nb, vips = whole[id(r)][:4]
                    im_ratio, im_value = ratio(im, ours)
                    nb_ratio, nb_value = ratio(nb, ours)
                    vips_ratio, vips_value = ratio(vips, ours)
                    peers = [v for v in (im_value, nb_value, vips_value) if v is not None]
                    if peers:
                        summary[r["image"]].append((min(peers), label))
                    print("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                        label, r["image"], seconds(ours), seconds(im), im_ratio, seconds(nb),
                        nb_ratio, seconds(vips), vips_ratio))
        if p:
            print()
            print("| In process | Image | Benchmark | Median (ms) | Median / BM_copy |")
            print("|---|---|---|---:|---:|")
            for r in p:
                name = r["commands"][0]
                t = bench.get(name)
                median = statistics.median(t) if t else None
                shown = "%.2f" % median if median is not None else "failed"
                over = "%.2f" % (median / copy_median) if median is not None and copy_median else "-"
                print("| %s | %s | `%s` | %s | %s |" % (r["label"], r["image"], name, shown, over))

    counts = thread_counts()
    if counts:
        print_threads_table(rows, whole, counts, ran_on)

    print()
    print("### Against the fastest peer")
    print()
    print("Ran on " + ran_on + ".")
    print()
    print("| Image | Rows | Median of the rows | Lowest | Rows below 1.0 |")
    print("|---|---:|---:|---:|---|")
    for image in IMAGES:
        values = summary[image]
        if not values:
            continue
        ratios = sorted(v for v, _ in values)
        below = ", ".join("%s (%.2f)" % (label, v) for v, label in values if v < 1.0) or "none"
        print("| %s | %d | %.2f | %.2f | %s |" % (image, len(values), statistics.median(ratios),
                                                 ratios[0], below))


def print_threads_table(rows, whole, counts, ran_on):
    """The default threads against each fixed count: medians in ms, one
    thread's median over the default's, and the best fixed count's."""
    print()
    print("### The default threads against fixed counts")
    print()
    print("Ran on " + ran_on + ". Medians in ms; `=N` is QUILLORA_THREADS=N. Below 1.0 the")
    print("default is slower than that count.")
    print()
    print("| Whole process | Image | default | " + " | ".join("=%d" % n for n in counts)
          + " | =1 / default | best fixed / default |")
    print("|---|---|---:|" + "---:|" * len(counts) + "---:|---:|")
    for r in rows:
        if r["kind"] != "whole":
            continue
        times = whole[id(r)]
        ours, fixed = times[0], times[4:]
        if not ours or any(not t for t in fixed):
            continue
        default = statistics.median(ours)
        medians = [statistics.median(t) for t in fixed]
        one = medians[counts.index(1)] / default if 1 in counts else None
        best = min(medians)
        print("| %s | %s | %.1f | %s | %s | %.2f (=%d) |" % (
            r["label"], r["image"], default * 1e3, " | ".join("%.1f" % (m * 1e3) for m in medians),
            "%.2f" % one if one else "-", best / default, counts[medians.index(best)]))


if __name__ == "__main__":
    main()
