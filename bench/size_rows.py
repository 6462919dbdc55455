#!/usr/bin/env python3
"""Whole-process rows at sizes past the editor's defaults, for compare.sh.

    size_rows.py QUILLORA MAKE_NOISE SCRATCH RUNS SIZE [SIZE ...]

SIZE is WIDTHxDEPTH. For each size a realistic image (make_noise
--realistic) is made as IMAGE.PCX and IMAGE.pgm in a folder of its own. The
program opens IMAGE.PCX named on the command line with --large and
--undo-memory 0, runs the row's operation on the entire image, saves it and
exits; the peers (vips, netpbm, ImageMagick, each where it has the
operation) read IMAGE.pgm and write PEER_OUTPUT files. Each command runs
once to warm the cache, then RUNS times in turn, ours and each peer's one
after the other. Two tables come out: at the largest size, the median time
and the peak memory of each command and peer / ours (above 1: we are
faster); and the program's time per pixel at every size. With
COMPARE_THREADS set (thread counts, "1 8"), our command also runs with
QUILLORA_THREADS at each count in the same turns, for a third table: the
default threads against those counts at every size, with peak memory.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

from run_rows import cpu_model, thread_counts

SAVE = ("menu File Save Image Entire_Image\nanswer yes\ntype OUT\nkey Enter\nwait\n")
ENTIRE = "menu Entire_Image\nanswer yes\nwait\n"

# label, our script between the title screen and the save (None: load only,
# no save), vips, netpbm, ImageMagick.
ROWS = [
    ("load", None, "vips avg IMAGE.pgm", "pamsumm -mean IMAGE.pgm", "convert IMAGE.pgm -format %[mean] info:"),
    ("load + save", "", "vips copy IMAGE.pgm PEER_OUTPUT.pgm", "pamtopnm IMAGE.pgm > PEER_OUTPUT.pgm",
     "convert IMAGE.pgm PEER_OUTPUT.pgm"),
    ("Negative", "menu Edit Data Negative Entire_Image\nanswer yes\nwait\n",
     "vips invert IMAGE.pgm PEER_OUTPUT.pgm", "pnminvert IMAGE.pgm > PEER_OUTPUT.pgm",
     "convert IMAGE.pgm -negate PEER_OUTPUT.pgm"),
    ("Sharpen", "menu Edit Filter Sharpen\nkey Enter\n" + ENTIRE,
     "vips conv IMAGE.pgm PEER_OUTPUT.pgm SHARPEN.mat --precision integer", "",
     "convert IMAGE.pgm -morphology Convolve '3x3: -1,-1,-1 -1,9,-1 -1,-1,-1' PEER_OUTPUT.pgm"),
    ("Mirror", "menu Edit Position Mirror\n" + ENTIRE,
     "vips flip IMAGE.pgm PEER_OUTPUT.pgm horizontal", "pamflip -lr IMAGE.pgm > PEER_OUTPUT.pgm",
     "convert IMAGE.pgm -flop PEER_OUTPUT.pgm"),
    ("Rotate 180", "menu Edit Position Rotate\n" + ENTIRE,
     "vips rot IMAGE.pgm PEER_OUTPUT.pgm d180", "pamflip -r180 IMAGE.pgm > PEER_OUTPUT.pgm",
     "convert IMAGE.pgm -rotate 180 PEER_OUTPUT.pgm"),
    ("Reduce_All 50%", "menu Edit Size Reduce_All\nkey Enter\nkey Enter\nanswer yes\nwait\n",
     "vips resize IMAGE.pgm PEER_OUTPUT.pgm 0.5", "pamscale 0.5 IMAGE.pgm > PEER_OUTPUT.pgm",
     "convert IMAGE.pgm -resize 50% PEER_OUTPUT.pgm"),
    # The histogram is counted and plotted; nothing is saved.
    ("Histogram", "menu Analyze Histogram Entire_Image\nanswer yes\nwait\nkey Enter\n",
     "vips hist_find IMAGE.pgm PEER_OUTPUT.v", "pgmhist IMAGE.pgm > PEER_OUTPUT.txt",
     "convert IMAGE.pgm -format %c histogram:info:PEER_OUTPUT.txt"),
    ("Equalize", "menu Edit Data Equalize Entire_Image\nanswer yes\nwait\n",
     "vips hist_equal IMAGE.pgm PEER_OUTPUT.pgm", "pnmhisteq IMAGE.pgm > PEER_OUTPUT.pgm",
     "convert IMAGE.pgm -equalize PEER_OUTPUT.pgm"),
    ("Burkes", "menu Edit Dither/Halftone Burkes_Dither\nanswer yes\nwait\n", "", "", ""),
]
PEERS = ["vips", "netpbm", "ImageMagick"]
PEER_TOOLS = ["vips", "pamflip", "convert"]


def run_once(command, folder):
    """Seconds and peak resident kilobytes of one run, or None when it failed."""
    start = time.perf_counter()
    child = subprocess.Popen(["bash", "-c", command], cwd=folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    return (elapsed, usage.ru_maxrss) if os.waitstatus_to_exitcode(status) == 0 else None


def our_command(quillora, label, script, width, save):
    name = "run_" + label.split()[0].replace("%", "") + ".txt"
    body = "key Enter\n" + (script or "") + (SAVE if save and script is not None else "") + "exit\n"
    return name, body, (f"'{quillora}' --headless --script {name} --large --undo-memory 0 "
                        f"--max-width {max(width, 2048)} IMAGE.PCX")


def make_folder(scratch, make_noise, width, depth, here):
    folder = os.path.join(scratch, f"size-{width}x{depth}")
    os.makedirs(folder, exist_ok=True)
    subprocess.run([make_noise, "--realistic", str(width), str(depth), "IMAGE.PCX", "IMAGE.pgm"],
                   cwd=folder, check=True)
    for f in ["DEFAULT.MAP", "DEFAULT.AVG", "DEFAULT.THR", "DITHER.PRT", "DEFAULT.FIL"]:
        shutil.copy(os.path.join(here, "data", f), folder)
    with open(os.path.join(folder, "SHARPEN.mat"), "w") as m:
        m.write("3 3 1 0\n-1 -1 -1\n-1 9 -1\n-1 -1 -1\n")
    return folder


def median(values):
    return statistics.median(values) if values else None


def main():
    quillora, make_noise, scratch, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    sizes = [tuple(int(v) for v in s.split("x")) for s in sys.argv[5:]]
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    have = [shutil.which(t) is not None for t in PEER_TOOLS]
    largest = max(sizes, key=lambda s: s[0] * s[1])
    per_pixel = {}
    peers_at_largest = {}
    counts = thread_counts()
    fixed_rows = []  # label, size, default and fixed (time, memory)
    for width, depth in sizes:
        folder = make_folder(scratch, make_noise, width, depth, here)
        for label, script, *peer_commands in ROWS:
            name, body, ours = our_command(quillora, label, script, width, label != "Histogram")
            with open(os.path.join(folder, name), "w") as f:
                f.write(body)
            commands = [ours]
            peers = len(PEERS) if (width, depth) == largest else 0
            if peers:
                commands += [c if c and have[k] else "" for k, c in enumerate(peer_commands)]
            commands += ["export QUILLORA_THREADS=%d; %s" % (n, ours) for n in counts]
            results = [[] for _ in commands]
            for k, c in enumerate(commands):
                if c and run_once(c, folder) is None:
                    commands[k] = None  # failed: shown as such
            for _ in range(runs):
                for k, c in enumerate(commands):
                    if c:
                        r = run_once(c, folder)
                        if r:
                            results[k].append(r)
            times = [median([t for t, _ in r]) for r in results]
            memory = [max((m for _, m in r), default=None) for r in results]
            if times[0]:
                per_pixel.setdefault(label, {})[(width, depth)] = times[0] / (width * depth) * 1e9
            if (width, depth) == largest:
                peers_at_largest[label] = (commands, times, memory)
            if counts:
                fixed_rows.append((label, (width, depth),
                                   [(times[k], memory[k]) for k in [0] + list(range(1 + peers, len(commands)))]))
        shutil.rmtree(folder)

    w, d = largest
    print(f"\n### At {w} x {d}: whole process, median of {runs} runs, peak memory\n")
    print(f"Ran on {cpu_model()}, forms: {os.environ.get('QUILLORA_FORMS_LINE') or 'unknown'}.\n")
    print("| Row | ours | " + " | ".join(f"{p} | {p} / ours" for p in PEERS) + " |")
    print("|---|---|" + "---|---|" * len(PEERS))
    for label, (commands, times, memory) in peers_at_largest.items():
        def cell(k):
            if commands[k] is None:
                return "failed"
            if not commands[k] or times[k] is None:
                return "-"
            return f"{times[k]:.2f} s, {memory[k] / 1024:.0f} MiB"
        cells = [cell(0)]
        for k in range(1, len(PEERS) + 1):
            ratio = f"{times[k] / times[0]:.2f}" if commands[k] and times[k] and times[0] else "-"
            cells += [cell(k), ratio]
        print(f"| {label} | " + " | ".join(cells) + " |")

    if counts:
        print_fixed_counts(fixed_rows, counts, runs)

    print(f"\n### Time per pixel (ns), ours, whole process\n")
    print(f"Ran on {cpu_model()}, forms: {os.environ.get('QUILLORA_FORMS_LINE') or 'unknown'}.\n")
    print("| Row | " + " | ".join(f"{sw} x {sd}" for sw, sd in sizes) + " |")
    print("|---|" + "---|" * len(sizes))
    for label, by_size in per_pixel.items():
        print(f"| {label} | " + " | ".join(
            f"{by_size[s]:.2f}" if s in by_size else "-" for s in sizes) + " |")


def print_fixed_counts(fixed_rows, counts, runs):
    print(f"\n### The default threads against fixed counts, at each size\n")
    print(f"Ran on {cpu_model()}, forms: {os.environ.get('QUILLORA_FORMS_LINE') or 'unknown'}; "
          f"medians of {runs} runs in the same turns, s, and peak memory; `=N` is "
          "QUILLORA_THREADS=N, and below 1.0 the default is slower than that count.\n")
    print("| Row | Size | default | " + " | ".join(f"={n}" for n in counts)
          + " | best fixed / default |")
    print("|---|---|---:|" + "---:|" * len(counts) + "---:|")
    for label, (w, d), cells in fixed_rows:
        if any(t is None for t, _ in cells):
            continue
        shown = [f"{t:.3f}, {m / 1024:.0f} MiB" for t, m in cells]
        fixed = [t for t, _ in cells[1:]]
        best = min(fixed)
        print(f"| {label} | {w} x {d} | " + " | ".join(shown)
              + f" | {best / cells[0][0]:.2f} (={counts[fixed.index(best)]}) |")


if __name__ == "__main__":
    main()
